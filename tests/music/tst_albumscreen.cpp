// The music album screen against the fixture site: the header's texts (decoded) and its height
// (measured on the description as received), the like state read by value and the like's lock,
// the music button that waits for the album, and the comments with the bar that is always there
// but takes text only once the album is known.

#include "core/routes.h"
#include "core/screenfactory.h"
#include "feed/commentpanel.h"
#include "feed/commentthread.h"
#include "feed/liketoggle.h"
#include "feed/screentesting.h"
#include "fixture-site/area_music.h"
#include "music/albumdetailviewcontroller.h"
#include "music/albuminforview.h"
#include "music/listtrackalbumvc.h"
#include "music/musicscreens.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/tableview.h"
#include "platform/ui/textmeasure.h"
#include "shell/customtextfield.h"
#include "shell/popupcell.h"
#include "support/testsupport.h"
#include "support/wrappedtexts.h"

#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QtMath>

using namespace fixture::music;

namespace {

const QString GetAlbum = QStringLiteral("accountapi.getAlbum");
const QString Comments = QStringLiteral("accountapi.getFeedComments");

} // namespace

class TestAlbumScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    std::unique_ptr<screentesting::Stack> open(qint32 albumId, AlbumDetailViewController **screen,
                                               const std::shared_ptr<AlbumObject> &row = {})
    {
        auto *album = new AlbumDetailViewController;
        album->setAlbumID(albumId);
        album->setCurrentObj(row);
        *screen = album;
        return std::make_unique<screentesting::Stack>(album);
    }

    // The next album asked for is the entity album with this description.
    void scriptDescription(const QString &text)
    {
        QJsonObject album{{"album_id", QString::number(EntityAlbumId)},
                          {"name", "Notes"},
                          {"user_id", 2},
                          {"full_name", "Ana"},
                          {"text", text},
                          {"total_comment", 3},
                          {"is_liked", 0}};
        m_site->scriptNext(GetAlbum, fixture::Response::json(QJsonObject{{"output", album}}));
    }

private slots:
    void initTestCase()
    {
        m_site = screentesting::start(QStringLiteral("album-screen-token"));
        MusicScreens::registerScreens();
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void theHeader()
    {
        AlbumDetailViewController *screen = nullptr;
        auto stack = open(EntityAlbumId, &screen);
        QTRY_VERIFY(screen->viewHeader());
        const AlbumInforView *header = screen->viewHeader();
        QCOMPARE(m_site->requestsFor(GetAlbum).first().param("album_id"), QStringLiteral("15"));
        QCOMPARE(header->labelNameAlbum()->text(), QStringLiteral("Caf\u00e9 & Tea"));
        QCOMPARE(header->labelPostedBy()->text(), QStringLiteral("by Ana & The Lanterns"));
        QCOMPARE(header->labelPlay()->text(), QStringLiteral("Play: %1").arg(EntityAlbumId * 53));
        QCOMPARE(header->labelTrack()->text(), QStringLiteral("Track: 2"));
        QCOMPARE(header->labelTotalShare()->text(), QStringLiteral("0"));
        QCOMPARE(header->labelTotalComment()->text(), QStringLiteral("3"));

        // The description shows as plain text; its height is measured on the text shown.
        const QString received = screen->currentObj()->aText;
        QVERIFY(received.contains(QStringLiteral("&quot;")));
        const QString shown = header->labelText()->text();
        QVERIFY(shown.contains(QStringLiteral("\"unplugged\" at the Caf\u00e9")));
        // Measured where it is drawn: inside the header's insets, 300 points in the 310-point table.
        QCOMPARE(header->textWidth(), header->labelText()->contentsRect().width());
        QCOMPARE(header->textWidth(), screen->itemTable()->viewport()->width() - 10);
        const int h = qCeil(TextMeasure::height(shown, TextMeasure::systemFont(13), header->textWidth()));
        QVERIFY(h > 20); // two lines or more
        QCOMPARE(header->height(), h + 160);
        QCOMPARE(header->labelText()->geometry(), QRect(5, 85, header->width() - 10, h));
        QCOMPARE(header->viewTotal()->y(), 80 + h + 10);
        QCOMPARE(header->viewAction()->geometry().bottom() + 1, 80 + h + 10 + 29 + 37);
        QCOMPARE(header->labelText()->textFormat(), Qt::PlainText);
    }

    void withoutDescriptionTheHeaderIs160High()
    {
        AlbumDetailViewController *screen = nullptr;
        auto stack = open(PlainAlbumId, &screen);
        QTRY_VERIFY(screen->viewHeader());
        QCOMPARE(screen->viewHeader()->height(), 160);
        QCOMPARE(screen->viewHeader()->labelText()->geometry(), QRect(5, 85, screen->viewHeader()->width() - 10, 0));
    }

    // Once the table scrolls, its scroll bar narrows the header: the description is measured again
    // at the width it is now drawn at, so its last line is not cut, and the strips move down.
    void theDescriptionIsMeasuredAtTheWidthItIsDrawnAt()
    {
        // A description that needs one line more a few points narrower than 300.
        const QFont font = TextMeasure::systemFont(13);
        QString text = QStringLiteral("Recorded");
        for (int n = 0; n < 2000 && TextMeasure::height(text, font, 294) <= TextMeasure::height(text, font, 300); ++n)
            text += n % 3 ? QStringLiteral(" take") : QStringLiteral(" w%1").arg(n);
        scriptDescription(text);
        AlbumDetailViewController *screen = nullptr;
        auto stack = open(EntityAlbumId, &screen);
        QTRY_VERIFY(screen->viewHeader());
        AlbumInforView *header = screen->viewHeader();
        QCOMPARE(header->text(), text);

        TableView *table = screen->itemTable();
        stack->navigation->resize(ViewController::DefaultSize.width(), 300);
        QTRY_VERIFY(table->verticalScrollBar()->isVisible());
        QTRY_COMPARE(header->width(), table->viewport()->width());
        const QRect drawn = header->labelText()->contentsRect();
        QVERIFY(drawn.width() < 300);
        QCOMPARE(drawn.height(), qCeil(TextMeasure::height(text, font, drawn.width())));
        QCOMPARE(header->height(), drawn.height() + 160);
        QCOMPARE(header->viewTotal()->y(), header->labelText()->geometry().bottom() + 1 + 5);
        QCOMPARE(header->viewAction()->geometry().bottom() + 1, 80 + drawn.height() + 10 + 29 + 37);
    }

    // The description's label is as high as its text wraps to at the width it has inside the
    // header's insets, and the strips follow it: nothing is cut, nothing overlaps.
    void theDescriptionTakesTheHeightItWrapsTo_data() { testsupport::addWrappedTextRows(); }
    void theDescriptionTakesTheHeightItWrapsTo()
    {
        QFETCH(QString, received);
        QFETCH(QString, shown);
        scriptDescription(received);
        AlbumDetailViewController *screen = nullptr;
        auto stack = open(EntityAlbumId, &screen);
        QTRY_VERIFY(screen->viewHeader());
        const AlbumInforView *header = screen->viewHeader();
        QLabel *text = header->labelText();
        QCOMPARE(text->text(), shown);
        QCOMPARE(text->height(), text->heightForWidth(text->width()));
        QCOMPARE(text->width(), header->width() - 10);
        QCOMPARE(header->viewTotal()->y(), text->geometry().bottom() + 1 + 5);
        QCOMPARE(header->height(), text->height() + 160);
    }

    // Liked is read by value: 1 is liked, 0 and null are not.
    void likeState_data()
    {
        QTest::addColumn<int>("albumId");
        QTest::addColumn<QString>("title");
        QTest::newRow("is_liked 1") << LongAlbumId << "Unlike";
        QTest::newRow("is_liked 0") << ShortAlbumId << "Like";
        QTest::newRow("is_liked null") << EmptyAlbumId << "Like";
    }
    void likeState()
    {
        QFETCH(int, albumId);
        QFETCH(QString, title);
        AlbumDetailViewController *screen = nullptr;
        auto stack = open(albumId, &screen);
        QTRY_VERIFY(screen->viewHeader());
        QCOMPARE(screen->viewHeader()->likeButton()->title(), title);
        QCOMPARE(screen->viewHeader()->labelTotalLike()->text(), QString::number(albumId % 5));
    }

    void likeAndUnlike()
    {
        RecordingAlertPresenter alerts;
        auto row = std::make_shared<AlbumObject>();
        row->aAlbumID = ShortAlbumId;
        AlbumDetailViewController *screen = nullptr;
        auto stack = open(ShortAlbumId, &screen, row);
        QTRY_VERIFY(screen->viewHeader());
        Button *like = screen->viewHeader()->likeButton();
        QCOMPARE(screen->viewHeader()->labelTotalLike()->text(), QStringLiteral("2"));

        screen->likeButtonPressed();
        // One request at a time: the button takes no presses until the answer.
        QVERIFY(!like->isEnabled());
        screen->likeButtonPressed();
        QTRY_VERIFY(like->isEnabled());
        const QList<fixture::Request> likes = m_site->requestsFor(QStringLiteral("accountapi.like"));
        QCOMPARE(likes.size(), 1);
        QCOMPARE(likes.first().param("type"), QStringLiteral("music_album"));
        QCOMPARE(likes.first().param("item_id"), QStringLiteral("12"));
        QCOMPARE(screen->viewHeader()->labelTotalLike()->text(), QStringLiteral("3"));
        QCOMPARE(like->title(), QStringLiteral("Unlike"));
        QCOMPARE(row->aTotalLike, 3);

        // A failed unlike: the alert, nothing changed, the button usable again.
        m_site->scriptNext(QStringLiteral("accountapi.unlike"), fixture::Response::text("busy", 500));
        screen->likeButtonPressed();
        QTRY_COMPARE(alerts.shown().size(), 1);
        QCOMPARE(alerts.shown().first().request.message, LikeToggle::FailureText);
        QVERIFY(like->isEnabled());
        QCOMPARE(screen->viewHeader()->labelTotalLike()->text(), QStringLiteral("3"));

        screen->likeButtonPressed();
        QTRY_COMPARE(screen->viewHeader()->labelTotalLike()->text(), QStringLiteral("2"));
        QCOMPARE(like->title(), QStringLiteral("Like"));
    }

    // Opened by id only, nothing acts before the album arrives: no comment can be written or
    // asked for and the music button waits; then everything names the album by its id.
    void nothingActsBeforeTheAlbumArrives()
    {
        fixture::Response late = fixture::Response::json(
            QJsonObject{{"output", QJsonObject{{"album_id", "11"}, {"name", "Morning Sessions"}}}});
        // Held until the checks before its arrival are done, however slow the machine.
        auto released = std::make_shared<bool>(false);
        late.heldUntil = [released] { return *released; };
        m_site->scriptNext(GetAlbum, late);
        AlbumDetailViewController *screen = nullptr;
        auto stack = open(LongAlbumId, &screen);
        CommentPanel *panel = screen->commentPanel();
        QTRY_VERIFY(panel->commentView()->isVisibleTo(screen));
        QVERIFY(!panel->commentView()->isEnabled());
        QVERIFY(!screen->musicButton()->isEnabled());
        screen->viewListTrackOfAlbum();
        screen->loadMoreComments();
        QTest::qWait(100); // wait-ok: nothing is pushed or asked while the album is unknown
        QCOMPARE(stack->top(), screen);
        QVERIFY(m_site->requestsFor(Comments).isEmpty());
        *released = true;

        QTRY_VERIFY(screen->viewHeader());
        QVERIFY(panel->commentView()->isEnabled());
        QVERIFY(screen->musicButton()->isEnabled());
        QTRY_COMPARE(m_site->requestsFor(Comments).size(), 1);
        const fixture::Request comments = m_site->requestsFor(Comments).first();
        QCOMPARE(comments.param("item_id"), QStringLiteral("11"));
        QCOMPARE(comments.param("type"), QStringLiteral("music_album"));
        QCOMPARE(comments.param("page"), QStringLiteral("1"));

        screen->viewListTrackOfAlbum();
        stack->navigation->finishTransition();
        auto *tracks = qobject_cast<ListTrackAlbumVC *>(stack->top());
        QVERIFY(tracks);
        QCOMPARE(tracks->albumObj(), screen->currentObj());
        QCOMPARE(tracks->albumObj()->aAlbumID, LongAlbumId);
    }

    // From the album list the row's album is known at once: the music button works even when
    // the album itself does not load; the bar stays, without header or comments.
    void aFailedAlbumKeepsTheListsAlbum()
    {
        m_site->scriptNext(GetAlbum, fixture::Response::text("down", 500));
        auto row = std::make_shared<AlbumObject>();
        row->aAlbumID = ShortAlbumId;
        row->aNameAlbum = QStringLiteral("Night &amp; Day");
        AlbumDetailViewController *screen = nullptr;
        auto stack = open(ShortAlbumId, &screen, row);
        QTRY_COMPARE(m_site->requestsFor(GetAlbum).size(), 1);
        QTRY_VERIFY(screen->commentPanel()->commentView()->isVisibleTo(screen));
        QTest::qWait(300);
        QVERIFY(!screen->viewHeader());
        QVERIFY(screen->commentPanel()->commentView()->isVisibleTo(screen));
        QVERIFY(m_site->requestsFor(Comments).isEmpty());
        QVERIFY(screen->musicButton()->isEnabled());
        screen->viewListTrackOfAlbum();
        stack->navigation->finishTransition();
        auto *tracks = qobject_cast<ListTrackAlbumVC *>(stack->top());
        QVERIFY(tracks);
        QCOMPARE(tracks->albumObj(), row);
    }

    void comments()
    {
        auto row = std::make_shared<AlbumObject>();
        row->aAlbumID = LongAlbumId;
        AlbumDetailViewController *screen = nullptr;
        auto stack = open(LongAlbumId, &screen, row);
        QTRY_VERIFY(screen->viewHeader());
        QTRY_COMPARE(screen->commentThread()->comments().size(), 3);
        CommentPanel *panel = screen->commentPanel();
        panel->commentTextField()->setText(QStringLiteral("Lovely record"));
        screen->sendButtonPressed();
        QTRY_COMPARE(screen->commentThread()->comments().size(), 4);
        QCOMPARE(screen->commentThread()->comments().last()->cContent, QStringLiteral("Lovely record"));
        const fixture::Request sent = m_site->requestsFor(QStringLiteral("accountapi.comment")).first();
        QCOMPARE(sent.param("type"), QStringLiteral("music_album"));
        QCOMPARE(screen->viewHeader()->labelTotalComment()->text(), QStringLiteral("4"));
        QCOMPARE(row->aTotalComment, 4);
    }

    // A feed or notification row names the album by type and id.
    void routesOpenIt()
    {
        const Route route = Routes::item(QStringLiteral("music_album"), ShortAlbumId, QString());
        QCOMPARE(route.screen, ScreenNames::AlbumDetailViewController);
        QObject *made = ScreenFactory::shared().make(route.request());
        auto *screen = qobject_cast<AlbumDetailViewController *>(made);
        QVERIFY(screen);
        QCOMPARE(screen->albumID(), ShortAlbumId);
        delete made;
    }
};

QUORVIA_TEST_MAIN(TestAlbumScreen)
#include "tst_albumscreen.moc"
