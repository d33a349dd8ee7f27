// The video screen against the fixture site: the video by id, the header it fills, and the
// three ways of playing: the embed markup reduced to one https frame in the isolated web profile
// (the script payload never runs), the embed address in the web screen, the player page of a
// checked id; an address or id the client does not load is refused with a message.

#include "../feed/screentesting.h"
#include "platform/settings.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/webview.h"
#include "shell/webviewwithbackcontroller.h"
#include "videos/videoheaderview.h"
#include "videos/videoitemviewcontroller.h"
#include "videos/videoplayerviewcontroller.h"
#include "videos/videosscreens.h"

#include <QLabel>
#include <QSignalSpy>
#include <QWebEngineProfile>

using screentesting::Stack;

namespace {

const QString Token = QStringLiteral("video-screen-token-77");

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
    if (!QTest::qWaitFor([&] { return done; }, 10000))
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
        return QTest::qWaitFor([screen] { return screen->currentObj().has_value(); }, 10000);
    }

private slots:
    void initTestCase()
    {
        m_site = screentesting::start(Token);
        VideosScreens::registerScreens();
        // The player page is never fetched from outside: a closed loopback port stands in.
        Settings::standard().setString(VideoPlayback::PlayerUrlKey, QStringLiteral("https://127.0.0.1:1/player/"));
    }
    void cleanupTestCase() { screentesting::stop(m_site); }
    void init() { m_site->clearRequests(); }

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
        // The strip sits under the description, and the header ends with it.
        QCOMPARE(header->viewCommentLike()->y(), header->labelText()->geometry().bottom() + 1);
        QCOMPARE(header->height(), header->viewCommentLike()->geometry().bottom() + 1);
        const QList<fixture::Request> asked = m_site->requestsFor(QStringLiteral("accountapi.getVideoById"));
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.first().param(QStringLiteral("videoId")), QStringLiteral("801"));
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
        QCOMPARE(web->moduleWebView()->page()->profile(), WebPage::isolatedProfile());
        QVERIFY(WebPage::isolatedProfile() != WebPage::sharedProfile());
        QVERIFY(WebPage::isolatedProfile()->isOffTheRecord());

        QWebEnginePage *page = web->moduleWebView()->page();
        QTRY_COMPARE_WITH_TIMEOUT(evaluate<int>(page, QStringLiteral("document.getElementsByTagName('iframe').length")),
                                  1, 20000);
        QCOMPARE(evaluate<int>(page, QStringLiteral("document.getElementsByTagName('script').length")), 0);
        QCOMPARE(evaluate<QString>(page, QStringLiteral("document.getElementsByTagName('iframe')[0].src")), frame);
        // Nothing the payload would have fetched reached the site.
        QTest::qWait(300);
        QCOMPARE(m_site->requestsFor(QStringLiteral("/stolen")).size(), 0);
    }

    void embedAddressOpensInTheWebScreen()
    {
        VideoItemViewController *screen = open(904);
        Stack stack(screen);
        QVERIFY(loaded(screen));
        tapPicture(screen);
        auto *web = qobject_cast<WebViewWithBackController *>(stack.top());
        QVERIFY(web);
        QCOMPARE(web->linkForWebView(), m_site->url() + QStringLiteral("videos/embed/904.html"));
        QVERIFY(web->embedString().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(QStringLiteral("/videos/embed/904.html")).size(), 1, 20000);
        // The address goes as the site gave it: no login token is added.
        QVERIFY(!m_site->requestsFor(QStringLiteral("/videos/embed/904.html")).first().rawTarget.contains(Token));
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
        QCOMPARE(player->playerView()->page()->profile(), WebPage::isolatedProfile());
        QVERIFY(player->isVisible());
        QTest::mouseClick(player->doneButton(), Qt::LeftButton);
        QTRY_VERIFY(!screen->findChild<VideoPlayerViewController *>());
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
