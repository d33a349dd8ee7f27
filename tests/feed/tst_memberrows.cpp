// A member who signed up on the demo site writes as themselves: a status posted with the composer, a
// comment sent from the comment screen and a share from the share screen come back from the site in
// the member's own rows, with the member's name and picture, not the demo account's.
#include "core/entities.h"
#include "core/entitystore.h"
#include "core/sessionstate.h"
#include "feed/centerviewcontroller.h"
#include "feed/commentcell.h"
#include "feed/commentviewcontroller.h"
#include "feed/customfeedcell.h"
#include "feed/sharestatusviewcontroller.h"
#include "feed/shareviewcontroller.h"
#include "feed/statusviewcontroller.h"
#include "fixture-site/area_session.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/navigationcontroller.h"
#include "screentesting.h"
#include "shell/textlabel.h"
#include "support/testsupport.h"

#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

namespace {

// The member the sign-up form makes first on a fresh demo site.
constexpr int NewcomerId = 101;
const QString NewcomerName = QStringLiteral("Ann Brook");

// Whether `view` shows the site's picture `name`: the two alike at a glance (an 8 by 8 sketch of
// each), where two different pictures of the site are not.
bool showsPicture(const ImageView *view, const QString &name)
{
    const QImage shown = view->image();
    if (shown.isNull())
        return false;
    const auto sketch = [](const QImage &image) {
        return image.convertToFormat(QImage::Format_RGB32)
            .scaled(8, 8, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage a = sketch(shown);
    const QImage b = sketch(QImage::fromData(fixture::FixtureSite::makePicture(name)));
    int difference = 0;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const QColor p = a.pixelColor(x, y);
            const QColor q = b.pixelColor(x, y);
            difference += qAbs(p.red() - q.red()) + qAbs(p.green() - q.green()) + qAbs(p.blue() - q.blue());
        }
    }
    return difference / 64 < 40;
}

} // namespace

class TestMemberRows : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    std::shared_ptr<User> m_member;

    struct Home
    {
        std::unique_ptr<NavigationController> navigation;
        CenterViewController *screen = nullptr;
    };

    // The home feed, shown, its first page in.
    static Home showHome()
    {
        Home home;
        home.screen = new CenterViewController;
        home.navigation = std::make_unique<NavigationController>(home.screen);
        home.navigation->resize(ViewController::DefaultSize);
        home.navigation->show();
        return home;
    }

    // The feed row of `home` whose status reads `status`, once it shows.
    static CustomFeedCell *rowWithStatus(const Home &home, const QString &status)
    {
        for (CustomFeedCell *cell : home.screen->findChildren<CustomFeedCell *>()) {
            if (cell->isVisible() && cell->feedStatusLabel()->text() == status)
                return cell;
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        m_site = screentesting::start(fixture::session::signedUpToken(NewcomerId));
        QVERIFY(fixture::session::signUp(*m_site, NewcomerName, QStringLiteral("ann@example.org"),
                                         fixture::session::passwordHash(QStringLiteral("kettle42")))
                    .isEmpty());
        QVERIFY(fixture::session::signedUpMember(*m_site, NewcomerId));
        // The client holds the newcomer as its signed-in member.
        m_member = EntityStore::shared().create<User>();
        m_member->uID = NewcomerId;
        m_member->uFullName = NewcomerName;
        m_member->uImage = m_site->pictureUrl(QStringLiteral("member-%1").arg(NewcomerId));
        SessionState::shared().userGlobal = m_member;
        // The two pictures tell apart.
        QImage demo = QImage::fromData(fixture::FixtureSite::makePicture(QStringLiteral("member-1")));
        ImageView probe;
        probe.setImage(demo);
        QVERIFY(!showsPicture(&probe, QStringLiteral("member-%1").arg(NewcomerId)));
    }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // A status from the composer: the home feed's row names the newcomer and shows their picture.
    void aStatusIsTheWriters()
    {
        const QString status = QStringLiteral("First morning on the harbour");
        QPointer<StatusViewController> composer = new StatusViewController;
        composer->setParentViewString(QString());
        composer->setCurrentUser(m_member);
        {
            screentesting::Stack stack(composer);
            composer->commentTextView()->setPlainText(status);
            QTest::mouseClick(composer->doneButton(), Qt::LeftButton);
            QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.updateStatus")).size(), 1);
            QTRY_VERIFY(!stack.shows(composer));
        }
        QVERIFY(testsupport::quietSite(*m_site));
        const Home home = showHome();
        QTRY_VERIFY(rowWithStatus(home, status));
        CustomFeedCell *row = rowWithStatus(home, status);
        QCOMPARE(row->feedActionLabel()->text(), NewcomerName);
        QTRY_VERIFY(showsPicture(row->userImage(), QStringLiteral("member-%1").arg(NewcomerId)));
    }

    // A comment from the comment screen: the list the site gives back names the newcomer.
    void aCommentIsTheWriters()
    {
        const Home home = showHome();
        QTRY_VERIFY(!home.screen->newFeeds().isEmpty());
        std::shared_ptr<Feed> item;
        for (const std::shared_ptr<Feed> &feed : home.screen->newFeeds()) {
            if (feed->fIsCommentEnabled.value_or(false) && feed->fUserName.value_or(QString()) != NewcomerName) {
                item = feed;
                break;
            }
        }
        QVERIFY(item);
        const QString text = QStringLiteral("Welcome from a newcomer!");
        {
            QPointer<CommentViewController> screen = new CommentViewController;
            screen->setCurrentFeed(item);
            screentesting::Stack stack(screen);
            QTRY_VERIFY(!screen->commentTableView()->isHidden());
            screen->commentTextField()->setText(text);
            QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
            QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.comment")).size(), 1);
            QVERIFY(testsupport::quietSite(*m_site));
        }
        // Read again from the site.
        QPointer<CommentViewController> again = new CommentViewController;
        again->setCurrentFeed(item);
        screentesting::Stack stack(again);
        const auto mine = [&]() -> CommentCell * {
            for (CommentCell *cell : again->findChildren<CommentCell *>()) {
                if (cell->isVisible() && cell->commentLabel()->text() == text)
                    return cell;
            }
            return nullptr;
        };
        QTRY_VERIFY(mine());
        QCOMPARE(mine()->userNameLabel()->text(), NewcomerName);
        QTRY_VERIFY(showsPicture(mine()->userImageView(), QStringLiteral("member-%1").arg(NewcomerId)));
    }

    // A share on the newcomer's own wall: the feed's row says the newcomer shared it.
    void aShareIsTheWriters()
    {
        std::shared_ptr<Feed> item;
        {
            const Home home = showHome();
            QTRY_VERIFY(!home.screen->newFeeds().isEmpty());
            for (const std::shared_ptr<Feed> &feed : home.screen->newFeeds()) {
                if (feed->fIsShareEnabled.value_or(false) && feed->fUserName.value_or(QString()) != NewcomerName) {
                    item = feed;
                    break;
                }
            }
            QVERIFY(item);
        }
        QVERIFY(testsupport::quietSite(*m_site));
        const QString comment = QStringLiteral("Worth a look, harbour folks");
        {
            QPointer<ShareViewController> screen = new ShareViewController;
            screen->setCurrentFeed(item);
            screentesting::Stack stack(screen);
            QVERIFY(screen->wallPage());
            screen->wallPage()->commentTextField()->setText(comment);
            QTest::mouseClick(screen->doneButton(), Qt::LeftButton);
            QTRY_VERIFY(!stack.shows(screen));
            QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.postShare")).size(), 1);
        }
        QVERIFY(testsupport::quietSite(*m_site));
        const Home home = showHome();
        QTRY_VERIFY(rowWithStatus(home, comment));
        CustomFeedCell *row = rowWithStatus(home, comment);
        QVERIFY2(row->feedActionLabel()->text().startsWith(NewcomerName + QStringLiteral(" shared")),
                 qPrintable(row->feedActionLabel()->text()));
        QTRY_VERIFY(showsPicture(row->userImage(), QStringLiteral("member-%1").arg(NewcomerId)));
    }
};

QTEST_MAIN(TestMemberRows)
#include "tst_memberrows.moc"
