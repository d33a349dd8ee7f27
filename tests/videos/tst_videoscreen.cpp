// The video screen against the fixture site: the video by id, the header it fills, its comments
// (older pages above, reversed; listed even where the member may not write; nothing asked before
// the video is there), the like button locked while its request runs, and the three ways of
// playing: the embed markup reduced to one https frame in the isolated web profile
// (the script payload never runs), the embed address in the web screen, isolated too, the player page of a
// checked id; an address or id the client does not load is refused with a message.

#include "../feed/commenttesting.h"
#include "../feed/screentesting.h"
#include "feed/commentpanel.h"
#include "feed/commentthread.h"
#include "feed/liketoggle.h"
#include "platform/settings.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/tableview.h"
#include "platform/ui/webview.h"
#include "shell/webviewwithbackcontroller.h"
#include "support/countcaption.h"
#include "support/webengine.h"
#include "support/wrappedtexts.h"
#include "videos/videoheaderview.h"
#include "videos/videoitemviewcontroller.h"
#include "videos/videoplayerviewcontroller.h"
#include "videos/videosscreens.h"

#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>

using screentesting::Stack;

namespace {

const QString Token = QStringLiteral("video-screen-token-77");
const QString Comments = QStringLiteral("accountapi.getFeedComments");

using commenttesting::commentPage;
using commenttesting::texts;

void tapPicture(VideoItemViewController *screen)
{
    ImageView *picture = screen->headerView()->photoImageView();
    QTest::mouseClick(picture, Qt::LeftButton, {}, picture->rect().center());
}

template<class T> T evaluate(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    if (!QTest::qWaitFor([&] { return done; }, testsupport::EventTimeoutMs))
        return T();
    return result.value<T>();
}

} // namespace

class TestVideoScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    VideoItemViewController *open(qint32 videoId)
    {
        auto *screen = new VideoItemViewController;
        screen->setVideoID(videoId);
        return screen;
    }
    static bool loaded(VideoItemViewController *screen)
    {
        return QTest::qWaitFor([screen] { return screen->currentObj().has_value(); }, testsupport::EventTimeoutMs);
    }

private slots:
    void initTestCase()
    {
        m_site = screentesting::start(Token);
        VideosScreens::registerScreens();
        // The player page is never fetched from outside: a closed loopback port stands in.
        Settings::standard().setString(VideoPlayback::PlayerUrlKey, QStringLiteral("https://127.0.0.1:1/player/"));
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void fillsTheHeader()
    {
        VideoItemViewController *screen = open(801);
        Stack stack(screen);
        QVERIFY(loaded(screen));
        const VideoHeaderView *header = screen->headerView();
        QCOMPARE(header->labelTitle()->text(), QStringLiteral("Learning the cello, week 12"));
        QCOMPARE(header->labelTitle()->textFormat(), Qt::PlainText);
        QVERIFY(header->labelPhrase()->text().startsWith(QStringLiteral("by ")));
        QVERIFY(header->labelText()->text().contains(QStringLiteral("phone & edited")));
        QCOMPARE(header->labelDuration()->text(), QStringLiteral("2:13"));
        // The counts on the strip say what they count.
        QCOMPARE(testsupport::countCaption(header->labelTotalLike()), QStringLiteral("photo_like"));
        QCOMPARE(testsupport::countCaption(header->labelTotalComment()), QStringLiteral("photo_comment"));
        // The strip sits under the description, and the header ends with it.
        QCOMPARE(header->viewCommentLike()->y(),
                 header->labelText()->geometry().bottom() + 1 + VideoHeaderView::TextBottomSpace);
        QCOMPARE(header->height(), header->viewCommentLike()->geometry().bottom() + 1);
        // The table keeps 10 points above the header, scrolling with it.
        TableView *table = screen->itemTable();
        QCOMPARE(table->contentOffset(), 0.0);
        QCOMPARE(header->mapTo(table, QPoint(0, 0)).y(), 10);
        QVERIFY(table->contentHeight() >= 10 + header->height());
        const QList<fixture::Request> asked = m_site->requestsFor(QStringLiteral("accountapi.getVideoById"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().param(QStringLiteral("videoId")), QStringLiteral("801"));
    }

    // Given less than its width (the list beside a scroll bar), the header keeps the picture
    // across it and the duration, texts and buttons at their right insets, none past its edge.
    void keepsItsInsetsAtTheWidthItIsGiven_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("its own width") << int(VideoHeaderView::Width);
        QTest::addRow("beside a scroll bar") << VideoHeaderView::Width - 8;
    }

    void keepsItsInsetsAtTheWidthItIsGiven()
    {
        QFETCH(int, width);
        VideoHeaderView header;
        header.resize(width, header.height());
        header.show();
        const auto insetOf = [width](const QWidget *view) {
            return width - view->mapTo(view->window(), QPoint(view->width(), 0)).x();
        };
        QCOMPARE(header.photoImageView()->width(), width);
        QCOMPARE(insetOf(header.labelDuration()), 6);
        QCOMPARE(insetOf(header.labelTitle()), 6);
        QCOMPARE(insetOf(header.labelPhrase()), 6);
        QCOMPARE(insetOf(header.buttonComment()), 5);
        QCOMPARE(header.buttonLike()->geometry().right() + 1 + 5, header.buttonComment()->x());
        QCOMPARE(header.viewCommentLike()->width(), width);
    }

    // A long title shows whole, on the lines it needs; the by-line and the description move down
    // under it, and the header grows with it.
    void aLongTitleShowsWhole()
    {
        const QString title = QStringLiteral("Learning the cello &amp; the viola, week 12: scales, bowing, vibrato "
                                             "and the first duet with the quartet from the music school");
        m_site->scriptNext(QStringLiteral("accountapi.getVideoById"),
                           fixture::Response::output(QJsonObject{{"id", 902}, {"title", title}, {"text", "Notes"}}));
        VideoItemViewController *screen = open(902);
        Stack stack(screen);
        QVERIFY(loaded(screen));
        const VideoHeaderView *header = screen->headerView();
        QLabel *shown = header->labelTitle();
        QCOMPARE(shown->text(), QString(title).replace(QStringLiteral("&amp;"), QStringLiteral("&")));
        QVERIFY(shown->heightForWidth(shown->width()) > 2 * QFontMetrics(shown->font()).height());
        QCOMPARE(shown->height(), shown->heightForWidth(shown->width()));
        QCOMPARE(shown->width(), header->width() - 64);
        QVERIFY(header->labelPhrase()->y() > shown->geometry().bottom());
        QVERIFY(header->labelText()->y() > header->labelPhrase()->geometry().bottom());
        QCOMPARE(header->height(), header->viewCommentLike()->geometry().bottom() + 1);
    }

    // The by-line takes the width the header gives it: a name the list row cuts shows whole here.
    void theByLineShowsWholeWhereItHasRoom()
    {
        const QString name = QStringLiteral("Chloé Marchand-Lefèvre");
        m_site->scriptNext(QStringLiteral("accountapi.getVideoById"),
                           fixture::Response::output(QJsonObject{
                               {"id", 904}, {"title", "Notes"}, {"full_name", name}, {"time_stamp", "10 days ago"}}));
        VideoItemViewController *screen = open(904);
        Stack stack(screen);
        QVERIFY(loaded(screen));
        const QLabel *phrase = screen->headerView()->labelPhrase();
        QCOMPARE(phrase->text(), QStringLiteral("by ") + name + QStringLiteral("   10 days ago"));
        QVERIFY(QFontMetrics(phrase->font()).horizontalAdvance(phrase->text()) <= phrase->width());
    }

    // The description's label is as high as its text wraps to at the width it is drawn at, and the
    // strip follows it: nothing is cut, nothing overlaps.
    void theDescriptionTakesTheHeightItWrapsTo_data() { testsupport::addWrappedTextRows(); }
    void theDescriptionTakesTheHeightItWrapsTo()
    {
        QFETCH(QString, received);
        QFETCH(QString, shown);
        m_site->scriptNext(QStringLiteral("accountapi.getVideoById"),
                           fixture::Response::output(QJsonObject{{"id", 903}, {"title", "Notes"}, {"text", received}}));
        VideoItemViewController *screen = open(903);
        Stack stack(screen);
        QVERIFY(loaded(screen));
        const VideoHeaderView *header = screen->headerView();
        QLabel *text = header->labelText();
        QCOMPARE(text->text(), shown);
        QCOMPARE(text->width(), header->width() - 20);
        QCOMPARE(text->height(), text->heightForWidth(text->width()));
        // 15 points of room under the description.
        QCOMPARE(header->viewCommentLike()->y(), text->geometry().bottom() + 1 + 15);
        QCOMPARE(header->height(), header->viewCommentLike()->geometry().bottom() + 1);
    }

    // Until the video is there, the picture plays nothing.
    void pictureWaitsForTheVideo()
    {
        fixture::Response late = fixture::Response::output(QJsonObject{{"id", 901}, {"embed_url", ""}});
        late.delayMs = 500;
        m_site->scriptNext(QStringLiteral("accountapi.getVideoById"), late);
        VideoItemViewController *screen = open(901);
        Stack stack(screen);
        tapPicture(screen);
        QCOMPARE(stack.top(), screen);
        QVERIFY(loaded(screen));
    }

    // The first page when the video arrives, for the id the screen was opened with; older pages
    // go above, each read upwards.
    void commentPages()
    {
        m_site->scriptNext(Comments, fixture::Response::output(commentPage(QStringLiteral("a"), 10)));
        VideoItemViewController *screen = open(802);
        Stack stack(screen);
        QVERIFY(loaded(screen));
        QTRY_COMPARE(texts(*screen->commentThread()).size(), 10);
        const fixture::Request first = m_site->requestsFor(Comments).first();
        QCOMPARE(first.param(QStringLiteral("item_id")), QStringLiteral("802"));
        QCOMPARE(first.param(QStringLiteral("type")), QStringLiteral("video"));
        QCOMPARE(first.param(QStringLiteral("page")), QStringLiteral("1"));

        m_site->scriptNext(Comments, fixture::Response::output(commentPage(QStringLiteral("b"), 3)));
        screen->didSelectRow(screen->videoTableview(), IndexPath{0, 0});
        QTRY_COMPARE(texts(*screen->commentThread()).size(), 13);
        QCOMPARE(m_site->requestsFor(Comments).last().param(QStringLiteral("page")), QStringLiteral("2"));
        QStringList expected{"b3", "b2", "b1"};
        for (int i = 1; i <= 10; ++i)
            expected << QStringLiteral("a%1").arg(i);
        QCOMPARE(texts(*screen->commentThread()), expected);
        // The load-more row reads as the video screen words it, while the video counts more.
        screen->commentThread()->setTotal(30);
        screen->videoTableview()->reloadData();
        auto *row = screen->videoTableview()->cellForRow(IndexPath{0, 0});
        QVERIFY(row);
        QCOMPARE(row->textLabel()->text(), ItemViewController::LoadMoreArrowText);
    }

    // Comments closed: no bar, no comment button, but the comments list and page.
    void commentsClosedStillList()
    {
        m_site->scriptNext(Comments, fixture::Response::output(commentPage(QStringLiteral("c"), 2)));
        VideoItemViewController *screen = open(908);
        Stack stack(screen);
        QVERIFY(loaded(screen));
        QTRY_COMPARE(texts(*screen->commentThread()).size(), 2);
        QVERIFY(screen->commentPanel()->commentView()->isHidden());
        QVERIFY(screen->headerView()->buttonComment()->isHidden());
        QVERIFY(!screen->headerView()->buttonLike()->isHidden());
        m_site->scriptNext(Comments, fixture::Response::output(commentPage(QStringLiteral("d"), 1)));
        screen->didSelectRow(screen->videoTableview(), IndexPath{0, 0});
        QTRY_COMPARE(texts(*screen->commentThread()).size(), 3);
    }

    // Before the video has arrived nothing names it: the bar takes no text, and the load-more row
    // asks nothing.
    void nothingIsAskedBeforeTheVideo()
    {
        fixture::Response late = fixture::Response::output(QJsonObject{{"id", 801}, {"can_post_comment", 1}});
        // Held until the checks before its arrival are done, however slow the machine.
        auto released = std::make_shared<bool>(false);
        late.heldUntil = [released] { return *released; };
        m_site->scriptNext(QStringLiteral("accountapi.getVideoById"), late);
        VideoItemViewController *screen = open(801);
        Stack stack(screen);
        QVERIFY(!screen->commentPanel()->commentView()->isEnabled());
        QVERIFY(screen->headerView()->buttonLike()->isHidden());
        screen->didSelectRow(screen->videoTableview(), IndexPath{0, 0});
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.getVideoById")).size(), 1);
        QTest::qWait(100); // wait-ok: nothing is asked while the video is unknown
        QCOMPARE(m_site->requestsFor(Comments).size(), 0);
        *released = true;
        QVERIFY(loaded(screen));
        QTRY_COMPARE(m_site->requestsFor(Comments).size(), 1);
        QVERIFY(screen->commentPanel()->commentView()->isVisible());
        QVERIFY(screen->commentPanel()->commentView()->isEnabled());
    }

    // The like button takes no press while its request runs, and takes presses again after a
    // yes, a no or a failure; only a yes changes the count and the title.
    void likeButtonLocksWhilePending()
    {
        RecordingAlertPresenter alerts;
        VideoItemViewController *screen = open(804); // not liked, 20 % 17 = 3 likes
        Stack stack(screen);
        QVERIFY(loaded(screen));
        VideoHeaderView *header = screen->headerView();
        Button *like = header->buttonLike();
        QCOMPARE(like->title(), QStringLiteral("Like"));
        const int likes = header->labelTotalLike()->text().toInt();

        const auto pressAndSettle = [&](const fixture::Response &answer) {
            fixture::Response slow = answer;
            slow.delayMs = 300;
            m_site->scriptNext(QStringLiteral("accountapi.like"), slow);
            like->click();
            QVERIFY(!like->isEnabled());
            like->click(); // refused while the first runs
            QTRY_VERIFY(like->isEnabled());
        };
        // A refusal inside a 200 is a failure like any other: undone and told.
        pressAndSettle(fixture::Response::output(QJsonObject{{"like", false}}));
        QCOMPARE(like->title(), QStringLiteral("Like"));
        QCOMPARE(header->labelTotalLike()->text().toInt(), likes);
        QTRY_COMPARE(alerts.count(), 1);
        pressAndSettle(fixture::Response::text("busy", 500));
        QTRY_COMPARE(alerts.count(), 2);
        QCOMPARE(alerts.last().message, LikeToggle::FailureText);
        QCOMPARE(like->title(), QStringLiteral("Like"));
        pressAndSettle(fixture::Response::output(QJsonObject{{"like", true}}));
        QCOMPARE(like->title(), QStringLiteral("Unlike"));
        QCOMPARE(header->labelTotalLike()->text().toInt(), likes + 1);
        // One request per accepted press, for the id the screen was opened with.
        const QList<fixture::Request> sent = m_site->requestsFor(QStringLiteral("accountapi.like"));
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.last().param(QStringLiteral("item_id")), QStringLiteral("804"));
        QCOMPARE(sent.last().param(QStringLiteral("type")), QStringLiteral("video"));

        like->click();
        QTRY_VERIFY(like->isEnabled());
        QCOMPARE(like->title(), QStringLiteral("Like"));
        QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.unlike")).size(), 1);
    }

    // A video the site does not know is a failed load: the screen says so, holds no video and
    // asks for no comments.
    void unknownVideoOffersNothing()
    {
        VideoItemViewController *screen = open(4242);
        Stack stack(screen);
        QTRY_VERIFY_WITH_TIMEOUT(screen->failureLabel()->isVisible(), testsupport::EventTimeoutMs);
        QVERIFY(!screen->currentObj().has_value());
        QTest::qWait(100); // wait-ok: the load has failed; nothing more may be asked
        QCOMPARE(m_site->requestsFor(Comments).size(), 0);
    }

    void embedMarkupPlaysOnlyItsFrame_data()
    {
        QTest::addColumn<int>("videoId");
        QTest::addColumn<QString>("frame");
        QTest::newRow("plain frame") << 901 << "https://player.quorvia.test/embed/901";
        QTest::newRow("script payload") << 902 << "https://player.quorvia.test/embed/902";
        QTest::newRow("escaped markup") << 903 << "https://player.quorvia.test/embed/903?a=1&b=2";
    }
    void embedMarkupPlaysOnlyItsFrame()
    {
        QFETCH(int, videoId);
        QFETCH(QString, frame);
        VideoItemViewController *screen = open(videoId);
        Stack stack(screen);
        QVERIFY(loaded(screen));
        tapPicture(screen);
        auto *web = qobject_cast<WebViewWithBackController *>(stack.top());
        QVERIFY(web);
        QVERIFY(!web->embedString().contains(QStringLiteral("<script"), Qt::CaseInsensitive));
        QVERIFY(web->embedString().contains("<iframe src=\"" + frame.toHtmlEscaped() + "\""));
        // Apart from the member's session.
        QWebEnginePage *page = testsupport::enginePage(web->moduleWebView());
        QVERIFY(page);
        QCOMPARE(page->profile(), testsupport::engineProfile(WebProfile::Isolated));
        QVERIFY(testsupport::engineProfile(WebProfile::Isolated) != testsupport::engineProfile(WebProfile::Site));
        QVERIFY(page->profile()->isOffTheRecord());

        QTRY_COMPARE_WITH_TIMEOUT(evaluate<int>(page, QStringLiteral("document.getElementsByTagName('iframe').length")),
                                  1, testsupport::EventTimeoutMs);
        QCOMPARE(evaluate<int>(page, QStringLiteral("document.getElementsByTagName('script').length")), 0);
        QCOMPARE(evaluate<QString>(page, QStringLiteral("document.getElementsByTagName('iframe')[0].src")), frame);
        // Nothing the payload would have fetched reached the site.
        QTest::qWait(300);
        QCOMPARE(m_site->requestsFor(QStringLiteral("/stolen")).size(), 0);
    }

    void embedAddressOpensApartFromTheSession()
    {
        VideoItemViewController *screen = open(904);
        Stack stack(screen);
        QVERIFY(loaded(screen));
        tapPicture(screen);
        auto *web = qobject_cast<WebViewWithBackController *>(stack.top());
        QVERIFY(web);
        QCOMPARE(web->linkForWebView(), m_site->url() + QStringLiteral("videos/embed/904.html"));
        QVERIFY(web->embedString().isEmpty());
        // The bar names the video from the start, whatever its page calls itself.
        const QString title = screen->headerView()->labelTitle()->text();
        QVERIFY(!title.isEmpty());
        QCOMPARE(web->titleLabel()->text(), title);
        // Whoever set the address chose what runs there: never beside the member's cookies.
        QCOMPARE(testsupport::enginePage(web->moduleWebView())->profile(),
                 testsupport::engineProfile(WebProfile::Isolated));
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(QStringLiteral("/videos/embed/904.html")).size(), 1,
                                  testsupport::EventTimeoutMs);
        // The address goes as the site gave it: no login token is added.
        QVERIFY(!m_site->requestsFor(QStringLiteral("/videos/embed/904.html")).first().rawTarget.contains(Token));
        QTRY_VERIFY_WITH_TIMEOUT(!web->moduleWebView()->isLoading(), testsupport::EventTimeoutMs);
        QVERIFY(web->moduleWebView()->failureLabel()->isHidden());
        QCOMPARE(web->titleLabel()->text(), title);
    }

    // The site's player page is on loopback: a video element with a clip the site serves.
    void thePlayerPageAndItsClipAreServedOnLoopback()
    {
        QNetworkAccessManager network;
        const auto get = [&network](const QString &link) {
            std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(link))));
            QSignalSpy finished(reply.get(), &QNetworkReply::finished);
            finished.wait(testsupport::EventTimeoutMs);
            return std::make_pair(reply->header(QNetworkRequest::ContentTypeHeader).toString(), reply->readAll());
        };
        const auto [pageType, page] = get(m_site->url() + QStringLiteral("videos/embed/800.html"));
        QVERIFY(page.contains("<video src=\"/videos/clip.webm\""));
        const auto [clipType, clip] = get(m_site->url() + QStringLiteral("videos/clip.webm"));
        QCOMPARE(clipType, QStringLiteral("video/webm"));
        // The WebM signature (EBML).
        QVERIFY(clip.startsWith(QByteArray::fromHex("1a45dfa3")));

        // The clip travels inside the site: the demo site runs wherever it is copied, so no folder
        // of the source tree is compiled into it.
        const QByteArray media = qgetenv("QUORVIA_SOURCE_DIR") + "/tools/fixture-site/media";
        QFile original(QString::fromLocal8Bit(media + "/clip.webm"));
        QVERIFY(original.open(QIODevice::ReadOnly));
        QCOMPARE(clip, original.readAll());
        QFile demoSite(QCoreApplication::applicationDirPath() + QStringLiteral("/../../bin/quorvia-fixture-site"));
        if (!demoSite.open(QIODevice::ReadOnly))
            QSKIP("the demo site is not built");
        const QByteArray program = demoSite.readAll();
        // Either way a path may be written: as bytes, or as a string literal's UTF-16.
        const QString mediaPath = QString::fromLocal8Bit(media);
        QVERIFY(!program.contains(media));
        QVERIFY(!program.contains(QByteArray(reinterpret_cast<const char *>(mediaPath.utf16()), mediaPath.size() * 2)));
    }

    // A player page that cannot be reached says so on screen, over the engine's own page.
    void aPlayerPageThatFailsSaysSo()
    {
        VideoItemViewController *screen = open(906);
        Stack stack(screen);
        QVERIFY(loaded(screen));
        tapPicture(screen);
        VideoPlayerViewController *player = screen->findChild<VideoPlayerViewController *>();
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(player->playerView()->failureLabel()->isVisible(), testsupport::EventTimeoutMs);
        QCOMPARE(player->playerView()->failureLabel()->text(), QStringLiteral("The page could not be loaded."));
        QCOMPARE(player->playerView()->failureLabel()->geometry(), player->playerView()->rect());
        QTest::mouseClick(player->doneButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen->findChild<VideoPlayerViewController *>());
    }

    void playerIdOpensThePlayer()
    {
        VideoItemViewController *screen = open(906);
        Stack stack(screen);
        QVERIFY(loaded(screen));
        tapPicture(screen);
        QCOMPARE(stack.top(), screen);
        VideoPlayerViewController *player = screen->findChild<VideoPlayerViewController *>();
        QVERIFY(player);
        QCOMPARE(player->linkForWebView(), QStringLiteral("https://127.0.0.1:1/player/Qv1d3o-Id_0"));
        QCOMPARE(player->titleLabel()->text(), screen->headerView()->labelTitle()->text());
        QCOMPARE(testsupport::enginePage(player->playerView())->profile(),
                 testsupport::engineProfile(WebProfile::Isolated));
        QVERIFY(player->isVisible());
        // Escape closes the player, not the video screen it covers.
        QTest::keyClick(player->window(), Qt::Key_Escape);
        QTRY_VERIFY(!screen->findChild<VideoPlayerViewController *>());
        QCOMPARE(stack.top(), screen);
        // The embed page and address are not used.
        QCOMPARE(m_site->requestsFor(QStringLiteral("/videos/embed/906.html")).size(), 0);
    }

    void refusedAddressesOpenNothing_data()
    {
        QTest::addColumn<int>("videoId");
        QTest::newRow("javascript: embed address") << 905;
        QTest::newRow("invalid player id") << 907;
    }
    void refusedAddressesOpenNothing()
    {
        QFETCH(int, videoId);
        RecordingAlertPresenter alerts;
        VideoItemViewController *screen = open(videoId);
        Stack stack(screen);
        QVERIFY(loaded(screen));
        tapPicture(screen);
        QCOMPARE(stack.top(), screen);
        QVERIFY(!screen->findChild<VideoPlayerViewController *>());
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().message, VideoItemViewController::RefusedText);
        QCOMPARE(m_site->requestsFor(QStringLiteral("/videos/embed/907.html")).size(), 0);
    }
};

QUORVIA_TEST_MAIN(TestVideoScreen)
#include "tst_videoscreen.moc"
