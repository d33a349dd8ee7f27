// The song screen against the fixture site, with the site's WAV decoded and played for real: the
// header, the player's states and time label, playing before the file is in, silence after
// leaving by any way, the download's refusals, like and comments.

#include "feed/commentpanel.h"
#include "feed/commentthread.h"
#include "feed/liketoggle.h"
#include "feed/screentesting.h"
#include "fixture-site/area_music.h"
#include "music/songdetailviewcontroller.h"
#include "music/songdownload.h"
#include "music/songinforview.h"
#include "music/songplayer.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "shell/textlabel.h"
#include "support/testsupport.h"

#include <QAudioDevice>
#include <QFontMetricsF>
#include <QJsonObject>
#include <QLineEdit>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>

using namespace fixture::music;

namespace {

const QString Token = QStringLiteral("song-token");

// Which of the three player buttons shows.
QString shownButton(const SongInforView *header)
{
    QStringList shown;
    if (header->playButton()->isVisibleTo(header))
        shown << QStringLiteral("play");
    if (header->pauseButton()->isVisibleTo(header))
        shown << QStringLiteral("pause");
    if (header->resumeButton()->isVisibleTo(header))
        shown << QStringLiteral("resume");
    return shown.join(QLatin1Char('+'));
}

} // namespace

class TestSongScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    // A song screen for `songId` pushed in a shown window, with its header shown.
    std::unique_ptr<screentesting::Stack> open(qint32 songId, SongDetailViewController **screen,
                                               const std::function<void(SongDetailViewController *)> &prepare = {})
    {
        auto *song = new SongDetailViewController;
        song->setSongID(songId);
        if (prepare)
            prepare(song);
        auto stack = std::make_unique<screentesting::Stack>(song);
        *screen = song;
        return stack;
    }

    static bool headerShown(const SongDetailViewController *screen) { return screen->viewHeader() != nullptr; }

private slots:
    void initTestCase()
    {
        m_site = screentesting::start(Token);
        QVERIFY(m_site);
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void showsTheSongAndPlaysIt()
    {
        SongDetailViewController *screen = nullptr;
        auto stack = open(LikedSevenSongId, &screen);
        QTRY_VERIFY_WITH_TIMEOUT(headerShown(screen), testsupport::EventTimeoutMs);
        const SongInforView *header = screen->viewHeader();
        QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.getSong")).first().param(QStringLiteral("songId")),
                 QStringLiteral("905"));
        QCOMPARE(header->labelTitle()->text(), QStringLiteral("Seven Likes"));
        QCOMPARE(header->labelTotalLike()->text(), QStringLiteral("7"));
        QCOMPARE(header->labelTotalComment()->text(), QStringLiteral("1"));
        QCOMPARE(header->labelTotalShare()->text(), QStringLiteral("0"));
        QCOMPARE(header->likeButton()->title(), QStringLiteral("Like"));
        QCOMPARE(header->labelDuration()->text(), QStringLiteral("0:00 / 0:02"));
        QCOMPARE(header->height(), 191);

        // The file arrives and plays by itself.
        QTRY_VERIFY_WITH_TIMEOUT(screen->player()->isSounding(), testsupport::EventTimeoutMs);
        QCOMPARE(shownButton(header), QStringLiteral("pause"));
        QVERIFY(screen->player()->isTicking());
        QTRY_COMPARE_WITH_TIMEOUT(header->timerSlider()->maximum(), 2000, testsupport::EventTimeoutMs);
        // Where the desktop has no sound device, the screen says the song is not heard.
        if (QMediaDevices::audioOutputs().isEmpty()) {
            QVERIFY(header->labelStatus()->isVisibleTo(header));
            QCOMPARE(header->labelStatus()->text(), SongPlayer::NoSoundDeviceText);
        } else {
            QVERIFY(!header->labelStatus()->isVisibleTo(header));
        }

        // Comments of page 1 asked for by the song's id and type.
        const auto comments = m_site->requestsFor(QStringLiteral("accountapi.getFeedComments"));
        QCOMPARE(comments.size(), 1);
        QCOMPARE(comments.first().param(QStringLiteral("item_id")), QStringLiteral("905"));
        QCOMPARE(comments.first().param(QStringLiteral("type")), QStringLiteral("music_song"));
        QCOMPARE(comments.first().param(QStringLiteral("page")), QStringLiteral("1"));
        screen->backButtonPressed();
    }

    // The header takes the width of the song's list, narrower than the phone: the time and the
    // texts keep one right inset there, the time ends where the title ends, and the slider stops
    // short of the time.
    void theTimeKeepsTheTextsInset()
    {
        SongDetailViewController *screen = nullptr;
        auto stack = open(LikedSevenSongId, &screen);
        QTRY_VERIFY_WITH_TIMEOUT(headerShown(screen), testsupport::EventTimeoutMs);
        const SongInforView *header = screen->viewHeader();
        QVERIFY2(header->width() < SongInforView::Width, qPrintable(QString::number(header->width())));
        const int right = header->width() - SongInforView::TextRightInset;
        for (const TextLabel *text : {header->labelTitle(), header->labelPostedBy(), header->labelTimeStamp(),
                                      header->labelDuration(), header->labelStatus()})
            QCOMPARE(text->geometry().right() + 1, right);
        QVERIFY(header->timerSlider()->geometry().right() < header->labelDuration()->x());
        // The longest time shown fits its label whole.
        const TextLabel *duration = header->labelDuration();
        QVERIFY(QFontMetricsF(duration->font()).horizontalAdvance(QStringLiteral("59:59 / 59:59")) <=
                duration->width());
        // Every status the screen may show reads whole at this width, clear of the player button.
        TextLabel *status = header->labelStatus();
        QVERIFY(status->y() >= header->playButton()->geometry().bottom());
        QVERIFY(status->geometry().bottom() < header->viewFooter()->y());
        for (const QString &message :
             {SongPlayer::NoSoundDeviceText, SongPlayer::UnplayableText, SongDownload::RefusedAddressText,
              SongDownload::TooLargeText, SongDownload::NotAudioText, SongDownload::FailedText,
              SongDownload::TimedOutText}) {
            status->setText(message);
            QCOMPARE(status->shownText(), message);
        }
        screen->backButtonPressed();
    }

    // Ready -> Playing -> Paused -> Playing -> Ready, on the real decoded WAV.
    void theStateMachine()
    {
        SongDetailViewController *screen = nullptr;
        auto stack = open(ShortSongId, &screen);
        QTRY_VERIFY_WITH_TIMEOUT(headerShown(screen) && screen->player()->isSounding(), testsupport::EventTimeoutMs);
        SongPlayer *player = screen->player();
        const SongInforView *header = screen->viewHeader();
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 0.3, testsupport::EventTimeoutMs);

        screen->pauseButtonPressed();
        QCOMPARE(player->state(), SongPlayer::State::Paused);
        QCOMPARE(shownButton(header), QStringLiteral("resume"));
        QVERIFY(!player->isTicking());
        // The pipeline settles on its paused position, then stays there.
        QTest::qWait(100);
        const double paused = player->position();
        QTest::qWait(400); // wait-ok: the paused position stays
        QVERIFY(qAbs(player->position() - paused) < 0.05);

        QSignalSpy states(player, &SongPlayer::stateChanged);
        screen->resumeButtonPressed();
        QCOMPARE(shownButton(header), QStringLiteral("pause"));
        QVERIFY(player->isTicking());
        QTRY_VERIFY(player->isSounding());
        // On from where it was, not from the start.
        QVERIFY2(player->position() >= paused - 0.05, qPrintable(QString::number(player->position())));
        // Resume while playing changes nothing.
        screen->resumeButtonPressed();
        QCOMPARE(states.size(), 1);

        // A tick shows the position.
        screen->playMusic();
        static const QRegularExpression playingLabel(QStringLiteral("^0:0[0-2] / 0:02$"));
        QVERIFY2(playingLabel.match(header->labelDuration()->text()).hasMatch(),
                 qPrintable(header->labelDuration()->text()));
        QVERIFY(header->timerSlider()->value() > 0);

        // The end: back to Ready at 0:00, no timer; play starts again from the beginning.
        QTRY_COMPARE_WITH_TIMEOUT(player->state(), SongPlayer::State::Ready, testsupport::EventTimeoutMs);
        QCOMPARE(shownButton(header), QStringLiteral("play"));
        QCOMPARE(header->labelDuration()->text(), QStringLiteral("0:00 / 0:02"));
        QCOMPARE(header->timerSlider()->value(), 0);
        QVERIFY(!player->isTicking());
        screen->playButtonPressed();
        QTRY_VERIFY(player->isSounding());
        // From the beginning, not from where it ended.
        QVERIFY2(player->position() < 1.5, qPrintable(QString::number(player->position())));
        screen->backButtonPressed();
        QVERIFY(!player->isSounding());
    }

    // The play button works before the file is in: the state moves on, ticks show 0:00, and the
    // sound begins when the file arrives.
    void playBeforeTheDownloadArrives()
    {
        SongDetailViewController *screen = nullptr;
        auto stack = open(SlowSongId, &screen);
        QTRY_VERIFY_WITH_TIMEOUT(headerShown(screen), testsupport::EventTimeoutMs);
        QVERIFY(screen->download()->isRunning());
        screen->playButtonPressed();
        QCOMPARE(screen->player()->state(), SongPlayer::State::Playing);
        QCOMPARE(shownButton(screen->viewHeader()), QStringLiteral("pause"));
        QVERIFY(!screen->player()->hasAudio());
        screen->playMusic();
        QCOMPARE(screen->viewHeader()->labelDuration()->text(), QStringLiteral("0:00 / 0:02"));
        QTRY_VERIFY_WITH_TIMEOUT(screen->player()->isSounding(), testsupport::EventTimeoutMs);
        QCOMPARE(screen->player()->state(), SongPlayer::State::Playing);
        screen->backButtonPressed();
    }

    // However the screen goes, nothing sounds, ticks or arrives afterwards.
    void nothingPlaysAfterLeaving_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("whilePlaying"); // else while the slow file is still on its way
        for (const char *how : {"back button", "popped", "covered", "destroyed"}) {
            QTest::addRow("%s, playing", how) << QString::fromLatin1(how) << true;
            QTest::addRow("%s, downloading", how) << QString::fromLatin1(how) << false;
        }
    }
    void nothingPlaysAfterLeaving()
    {
        QFETCH(QString, how);
        QFETCH(bool, whilePlaying);
        SongDetailViewController *screen = nullptr;
        auto stack = open(whilePlaying ? ShortSongId : SlowSongId, &screen);
        QPointer<SongDetailViewController> alive(screen);
        QTRY_VERIFY_WITH_TIMEOUT(headerShown(screen), testsupport::EventTimeoutMs);
        QPointer<QMediaPlayer> media;
        if (whilePlaying) {
            QTRY_VERIFY_WITH_TIMEOUT(screen->player()->isSounding(), testsupport::EventTimeoutMs);
            media = qobject_cast<QMediaPlayer *>(screen->player()->mediaPlayer());
            QVERIFY(media);
        } else {
            screen->playButtonPressed();
            QVERIFY(screen->download()->isRunning());
        }

        if (how == u"back button") {
            screen->backButtonPressed();
        } else if (how == u"popped") {
            stack->navigation->popViewController(false);
        } else if (how == u"covered") {
            stack->navigation->pushViewController(new ViewController, false);
        } else {
            delete screen;
        }
        stack->navigation->finishTransition();
        QTest::qWait(whilePlaying ? 300 : SlowDelayMs + 500);
        QVERIFY(media.isNull() || media->playbackState() != QMediaPlayer::PlayingState);
        if (alive) {
            QVERIFY(!alive->player()->isSounding());
            QVERIFY(!alive->player()->hasAudio());
            QVERIFY(!alive->player()->isTicking());
            QVERIFY(!alive->download()->isRunning());
        }
    }

    void refusedDownloadsSaySo_data()
    {
        QTest::addColumn<int>("songId");
        QTest::addColumn<QString>("message");
        QTest::newRow("a file address") << FileSongId << SongDownload::RefusedAddressText;
        QTest::newRow("too large") << LargeSongId << SongDownload::TooLargeText;
        QTest::newRow("not audio") << NotAudioSongId << SongDownload::NotAudioText;
    }
    void refusedDownloadsSaySo()
    {
        QFETCH(int, songId);
        QFETCH(QString, message);
        SongDetailViewController *screen = nullptr;
        auto stack =
            open(songId, &screen, [](SongDetailViewController *s) { s->download()->setSizeLimit(1024 * 1024); });
        QTRY_VERIFY_WITH_TIMEOUT(headerShown(screen), testsupport::EventTimeoutMs);
        const TextLabel *status = screen->viewHeader()->labelStatus();
        QTRY_VERIFY_WITH_TIMEOUT(status->isVisibleTo(screen->viewHeader()), testsupport::EventTimeoutMs);
        QCOMPARE(status->text(), message);
        QVERIFY(!screen->player()->hasAudio());
        // The file address never reaches the network.
        if (songId == FileSongId)
            QTRY_COMPARE_WITH_TIMEOUT(m_site->requests().size(), 2,
                                      testsupport::EventTimeoutMs); // the song and its comments
        // Play still switches the buttons; nothing sounds.
        screen->playButtonPressed();
        QCOMPARE(shownButton(screen->viewHeader()), QStringLiteral("pause"));
        QVERIFY(!screen->player()->isSounding());
        screen->backButtonPressed();
    }

    void likeAndUnlike()
    {
        RecordingAlertPresenter alerts;
        SongDetailViewController *screen = nullptr;
        auto row = std::make_shared<SongObject>();
        row->sSongID = LikedSevenSongId;
        auto stack = open(LikedSevenSongId, &screen, [row](SongDetailViewController *s) { s->setCurrentObj(row); });
        QTRY_VERIFY_WITH_TIMEOUT(headerShown(screen), testsupport::EventTimeoutMs);
        Button *like = screen->viewHeader()->likeButton();

        screen->likeButtonPressed();
        // One request at a time: the button takes no presses until the answer.
        QVERIFY(!like->isEnabled());
        screen->likeButtonPressed();
        QTRY_VERIFY_WITH_TIMEOUT(like->isEnabled(), testsupport::EventTimeoutMs);
        QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.like")).size(), 1);
        QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.like")).first().param(QStringLiteral("type")),
                 QStringLiteral("music_song"));
        QCOMPARE(screen->viewHeader()->labelTotalLike()->text(), QStringLiteral("8"));
        QCOMPARE(like->title(), QStringLiteral("Unlike"));
        // The list's row shows the new count too.
        QCOMPARE(row->sTotalLike, 8);
        QVERIFY(row->isLike);

        // A failed unlike: the alert, nothing changed, the button usable again.
        m_site->scriptNext(QStringLiteral("accountapi.unlike"), fixture::Response::text("busy", 500));
        screen->likeButtonPressed();
        QTRY_COMPARE_WITH_TIMEOUT(alerts.shown().size(), 1, testsupport::EventTimeoutMs);
        QCOMPARE(alerts.shown().first().request.message, QStringLiteral("Please try again."));
        QVERIFY(like->isEnabled());
        QCOMPARE(screen->viewHeader()->labelTotalLike()->text(), QStringLiteral("8"));
        QCOMPARE(like->title(), QStringLiteral("Unlike"));

        screen->likeButtonPressed();
        QTRY_COMPARE_WITH_TIMEOUT(screen->viewHeader()->labelTotalLike()->text(), QStringLiteral("7"),
                                  testsupport::EventTimeoutMs);
        QCOMPARE(like->title(), QStringLiteral("Like"));
        screen->backButtonPressed();
    }

    void comments()
    {
        SongDetailViewController *screen = nullptr;
        auto stack = open(LikedSevenSongId, &screen);
        QTRY_VERIFY_WITH_TIMEOUT(headerShown(screen), testsupport::EventTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(screen->commentThread()->comments().size(), 1, testsupport::EventTimeoutMs);
        CommentPanel *panel = screen->commentPanel();
        QVERIFY(panel->commentView()->isVisibleTo(screen));
        panel->commentTextField()->setText(QStringLiteral("Lovely tune"));
        screen->sendButtonPressed();
        QTRY_COMPARE_WITH_TIMEOUT(screen->commentThread()->comments().size(), 2, testsupport::EventTimeoutMs);
        QCOMPARE(screen->commentThread()->comments().last()->cContent, QStringLiteral("Lovely tune"));
        QCOMPARE(screen->viewHeader()->labelTotalComment()->text(), QStringLiteral("2"));
        QCOMPARE(screen->currentObj()->sTotalComment, 2);
        screen->backButtonPressed();
    }

    // A song closed to comments has no bar; its comments are still listed and paged.
    void noBarWhenCommentsAreClosed()
    {
        SongDetailViewController *screen = nullptr;
        auto stack = open(SilentSongId, &screen);
        QTRY_VERIFY_WITH_TIMEOUT(headerShown(screen), testsupport::EventTimeoutMs);
        QVERIFY(!screen->commentPanel()->commentView()->isVisibleTo(screen));
        QCOMPARE(screen->viewHeader()->labelDuration()->text(), QStringLiteral("0:00 / -:--"));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->commentThread()->isLoading(), testsupport::EventTimeoutMs);
        screen->loadMoreComments();
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(QStringLiteral("accountapi.getFeedComments")).size(), 2,
                                  testsupport::EventTimeoutMs);
        screen->backButtonPressed();
    }

    // Before the song is known nothing can be written or asked for.
    void nothingActsBeforeTheSongArrives()
    {
        fixture::Response late = fixture::Response::json(QJsonObject{{"output", QJsonObject{{"song_id", "905"}}}});
        // Held until the checks before its arrival are done, however slow the machine.
        auto released = std::make_shared<bool>(false);
        late.heldUntil = [released] { return *released; };
        m_site->scriptNext(QStringLiteral("accountapi.getSong"), late);
        SongDetailViewController *screen = nullptr;
        auto stack = open(LikedSevenSongId, &screen);
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.getSong")).size(), 1);
        QVERIFY(!screen->commentPanel()->commentView()->isEnabled());
        screen->loadMoreComments();
        QTest::qWait(100); // wait-ok: nothing is asked while the song is unknown
        QVERIFY(m_site->requestsFor(QStringLiteral("accountapi.getFeedComments")).isEmpty());
        *released = true;
        QTRY_VERIFY_WITH_TIMEOUT(headerShown(screen), testsupport::EventTimeoutMs);
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.getFeedComments")).size(), 1);
        screen->backButtonPressed();
    }
};

QUORVIA_TEST_MAIN(TestSongScreen)
#include "tst_songscreen.moc"
