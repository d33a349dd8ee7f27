// The comment panel as every item screen that composes it shows it, against the fixture site: the
// member's echo stands for page 1 (the load-more row then asks page 2), text typed while a comment
// is on its way stays, SUBMIT is off meanwhile, and a comment that got no answer gets the screen's
// own alert while the site's refusal gets "Please try again.".

#include "../feed/commenttesting.h"
#include "../feed/screentesting.h"
#include "blogs/blogcommentviewcontroller.h"
#include "feed/commentpanel.h"
#include "feed/commentthread.h"
#include "fixture-site/area_blogs.h"
#include "fixture-site/area_music.h"
#include "marketplace/marketitemviewcontroller.h"
#include "music/albumdetailviewcontroller.h"
#include "music/songdetailviewcontroller.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/tableview.h"
#include "videos/videoitemviewcontroller.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

const QString Comments = QStringLiteral("accountapi.getFeedComments");
const QString SendComment = QStringLiteral("accountapi.comment");

// One item screen with its panel, pushed in a shown window.
struct Opened
{
    std::unique_ptr<screentesting::Stack> stack;
    CommentPanel *panel = nullptr;
    CommentThread *thread = nullptr;
    ItemViewController *screen = nullptr;
};

template<class Screen> Opened push(Screen *screen)
{
    Opened opened;
    opened.stack = std::make_unique<screentesting::Stack>(screen);
    opened.panel = screen->commentPanel();
    opened.thread = screen->commentThread();
    opened.screen = screen;
    return opened;
}

// The item screens by the name of their row; each opens an item the fixture site knows.
Opened open(const QString &screen)
{
    if (screen == u"listing") {
        auto *listing = new MarketItemViewController;
        listing->setListtingID(700);
        return push(listing);
    }
    if (screen == u"video") {
        auto *video = new VideoItemViewController;
        video->setVideoID(801);
        return push(video);
    }
    if (screen == u"song") {
        auto *song = new SongDetailViewController;
        song->setSongID(fixture::music::LikedSevenSongId);
        return push(song);
    }
    if (screen == u"album") {
        auto *album = new AlbumDetailViewController;
        album->setAlbumID(fixture::music::PlainAlbumId);
        return push(album);
    }
    auto *entry = new BlogCommentViewController;
    entry->setBlogID(fixture::blogs::FirstBlogId + 1);
    return push(entry);
}

// The item has arrived and its first comment page with it.
bool ready(const Opened &opened)
{
    return QTest::qWaitFor(
        [&] {
            return opened.thread->itemId() != 0 && !opened.thread->isLoading() &&
                opened.panel->sendButton()->isEnabled();
        },
        testsupport::EventTimeoutMs);
}

// The site takes the next comment after a while, so a second send can come while it is on its way.
void answerTheNextCommentSlowly(fixture::FixtureSite &site)
{
    fixture::Response slow = fixture::Response::output(QJsonObject{{"comment_id", 1}});
    slow.delayMs = 300;
    site.scriptNext(SendComment, slow);
}

void addScreenRows()
{
    QTest::addColumn<QString>("screen");
    for (const char *screen : {"listing", "video", "song", "album", "blog entry"})
        QTest::newRow(screen) << QString::fromLatin1(screen);
}

} // namespace

class TestCommentPanels : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    RecordingAlertPresenter *m_alerts = nullptr;

private slots:
    void initTestCase() { m_site = screentesting::start(QStringLiteral("comment-panels-token")); }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init()
    {
        screentesting::signInDemoMember(*m_site);
        QVERIFY(testsupport::quietSite(*m_site));
        m_alerts = new RecordingAlertPresenter;
    }
    void cleanup()
    {
        delete m_alerts;
        m_alerts = nullptr;
    }

    // An item without comments: "Hi" sent, then "Load more comments" asks page 2, never page 1
    // again, so "Hi" is listed once.
    void theEchoStandsForPageOne_data() { addScreenRows(); }
    void theEchoStandsForPageOne()
    {
        QFETCH(QString, screen);
        m_site->scriptNext(Comments, fixture::Response::output(QJsonArray()));
        Opened opened = open(screen);
        QVERIFY(ready(opened));
        QVERIFY(opened.thread->comments().isEmpty());
        QSignalSpy sent(opened.thread, &CommentThread::commentSent);
        opened.panel->commentTextField()->setText(QStringLiteral("Hi"));
        opened.panel->sendButtonPressed();
        QVERIFY(sent.wait(testsupport::EventTimeoutMs));
        m_site->clearRequests();

        QVERIFY(opened.thread->loadMore());
        QTRY_VERIFY_WITH_TIMEOUT(!opened.thread->isLoading(), testsupport::EventTimeoutMs);
        QCOMPARE(m_site->requestsFor(Comments).size(), 1);
        QCOMPARE(m_site->requestsFor(Comments).constFirst().param(QStringLiteral("page")), QStringLiteral("2"));
        int his = 0;
        for (const std::shared_ptr<Comment> &comment : opened.thread->comments())
            his += comment->cContent == std::optional<QString>(QStringLiteral("Hi"));
        QCOMPARE(his, 1);
    }

    // Return in the field sends the comment as SUBMIT does, and a second Return while it is on its
    // way sends nothing more.
    void returnSendsTheComment_data() { addScreenRows(); }
    void returnSendsTheComment()
    {
        QFETCH(QString, screen);
        Opened opened = open(screen);
        QVERIFY(ready(opened));
        QLineEdit *field = opened.panel->commentTextField();
        QSignalSpy sent(opened.thread, &CommentThread::commentSent);
        answerTheNextCommentSlowly(*m_site);
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("Sent with Return"));
        QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(sent.wait(testsupport::EventTimeoutMs));
        QCOMPARE(m_site->requestsFor(SendComment).size(), 1);
        QVERIFY(field->text().isEmpty());
        QCOMPARE(m_site->requestsFor(SendComment).constFirst().param(QStringLiteral("comment")),
                 QStringLiteral("Sent with Return"));
        QCOMPARE(m_alerts->count(), 0);
    }

    // SUBMIT is off while a comment is on its way; when it is echoed, the field empties only if it
    // still holds just what was sent.
    void typingWhileSendingStays_data() { addScreenRows(); }
    void typingWhileSendingStays()
    {
        QFETCH(QString, screen);
        Opened opened = open(screen);
        QVERIFY(ready(opened));
        QLineEdit *field = opened.panel->commentTextField();
        QSignalSpy sent(opened.thread, &CommentThread::commentSent);

        answerTheNextCommentSlowly(*m_site);
        field->setText(QStringLiteral("First"));
        QTest::mouseClick(opened.panel->sendButton(), Qt::LeftButton);
        QVERIFY(!opened.panel->sendButton()->isEnabled());
        // A second click while it is on its way posts nothing.
        QTest::mouseClick(opened.panel->sendButton(), Qt::LeftButton);
        field->setText(QStringLiteral("Second, typed meanwhile"));
        QVERIFY(sent.wait(testsupport::EventTimeoutMs));
        QCOMPARE(field->text(), QStringLiteral("Second, typed meanwhile"));
        QVERIFY(opened.panel->sendButton()->isEnabled());
        QCOMPARE(m_site->requestsFor(SendComment).size(), 1);

        opened.panel->sendButtonPressed();
        QVERIFY(sent.wait(testsupport::EventTimeoutMs));
        QVERIFY(field->text().isEmpty());
        QCOMPARE(m_alerts->count(), 0);
    }

    // A first comment page that failed says so on the load-more row, never looks like "no
    // comments"; a tap on the row asks it again and the comments show.
    void aFailedPageSaysSoAndRetries_data() { addScreenRows(); }
    void aFailedPageSaysSoAndRetries()
    {
        QFETCH(QString, screen);
        m_site->scriptNext(Comments, fixture::Response::text("down", 500));
        Opened opened = open(screen);
        QVERIFY(ready(opened));
        QVERIFY(opened.thread->pageHasFailed());
        TableView *table = opened.screen->itemTable();
        int loadMore = 0;
        while (!opened.panel->ownsSection(loadMore))
            ++loadMore;
        QCOMPARE(table->numberOfRows(loadMore), 1);
        table->scrollToRow(IndexPath{loadMore, 0}, TableView::ScrollPosition::Top, false);
        QTRY_VERIFY(table->cellForRow(IndexPath{loadMore, 0}));
        QCOMPARE(table->cellForRow(IndexPath{loadMore, 0})->textLabel()->text(), CommentPanel::pageFailedText());

        m_site->scriptNext(Comments, fixture::Response::output(commenttesting::commentPage("back", 2)));
        opened.screen->didSelectRow(table, IndexPath{loadMore, 0});
        QTRY_COMPARE(opened.thread->comments().size(), 2);
        QVERIFY(!opened.thread->pageHasFailed());
        QCOMPARE(table->numberOfRows(loadMore + 1), 2);
        QCOMPARE(m_site->requestsFor(Comments).size(), 2);
        QCOMPARE(m_site->requestsFor(Comments).constLast().param(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(m_alerts->count(), 0);
    }

    void failuresAndRefusals_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("networkTitle");
        QTest::addColumn<QString>("networkMessage");
        for (const char *screen : {"listing", "video", "song", "album"})
            QTest::newRow(screen) << QString::fromLatin1(screen) << QString() << QStringLiteral("Please try again.");
        QTest::newRow("blog entry") << QStringLiteral("blog entry") << QStringLiteral("Request Problem")
                                    << QStringLiteral("Server is down");
    }
    void failuresAndRefusals()
    {
        QFETCH(QString, screen);
        QFETCH(QString, networkTitle);
        QFETCH(QString, networkMessage);
        Opened opened = open(screen);
        QVERIFY(ready(opened));
        QLineEdit *field = opened.panel->commentTextField();
        const qsizetype shown = opened.thread->comments().size();

        // No answer: the screen's own alert.
        testsupport::dropEveryTry(*m_site, SendComment);
        field->setText(QStringLiteral("Hello"));
        opened.panel->sendButtonPressed();
        QTRY_COMPARE_WITH_TIMEOUT(m_alerts->count(), 1, testsupport::EventTimeoutMs);
        m_site->forgetScripts(SendComment);
        QCOMPARE(m_alerts->last().title, networkTitle);
        QCOMPARE(m_alerts->last().message, networkMessage);

        // The site's refusal (it takes no comment of blanks alone): "Please try again.".
        field->setText(QStringLiteral("   "));
        opened.panel->sendButtonPressed();
        QTRY_COMPARE_WITH_TIMEOUT(m_alerts->count(), 2, testsupport::EventTimeoutMs);
        QCOMPARE(m_alerts->last().title, QString());
        QCOMPARE(m_alerts->last().message, QStringLiteral("Please try again."));
        // The text stays to be sent again, and nothing was added.
        QCOMPARE(field->text(), QStringLiteral("   "));
        QCOMPARE(opened.thread->comments().size(), shown);
    }
};

QUORVIA_TEST_MAIN(TestCommentPanels)
#include "tst_commentpanels.moc"
