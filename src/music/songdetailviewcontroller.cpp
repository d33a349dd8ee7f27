/*
 * Runs the song screen. requestItem asks MusicManager for the song, getSongDetailResult copies the
 * answer into the shared object, and showSong builds the header once, fills it and passes the like
 * and comment data to ItemViewController. The download's bytes go straight to the SongPlayer,
 * whose signals drive the buttons, the time label and the slider. leave() cancels the download and
 * stops the player when the screen disappears, when back is pressed and when the screen is
 * destroyed.
 */
#include "music/songdetailviewcontroller.h"

#include "core/phrases.h"
#include "feed/commentpanel.h"
#include "feed/feedimages.h"
#include "music/logging.h"
#include "music/songclock.h"
#include "music/songdownload.h"
#include "music/songinforview.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "shell/shellstyle.h"
#include "shell/textlabel.h"

#include <QSlider>

namespace {

ItemViewController::Shape songShape()
{
    return ItemViewController::arrowCommentShape(QStringLiteral("music_song"), QMargins(5, 5, 5, 5));
}

}

SongDetailViewController::SongDetailViewController(QWidget *parent)
    : ItemViewController(songShape(), parent)
    , m_player(new SongPlayer(this))
    , m_download(new SongDownload(this))
{
    // The downloaded bytes go straight to the player; the screen never keeps them.
    connect(m_download, &SongDownload::finished, m_player, &SongPlayer::setAudio);
    connect(m_download, &SongDownload::failed, this, [this](const QString &message) {
        // The failure is remembered so viewWillAppear does not fetch the file again; startDownload
        // clears the flag.
        m_downloadRefused = true;
        showProblem(message);
    });
    connect(m_player, &SongPlayer::failed, this, &SongDetailViewController::showProblem);
    connect(m_player, &SongPlayer::unheard, this, &SongDetailViewController::showProblem);
    connect(m_player, &SongPlayer::stateChanged, this, &SongDetailViewController::showPlayerState);
    connect(m_player, &SongPlayer::positionShown, this, [this](double seconds, const QString &label) {
        if (!m_viewHeader)
            return;
        m_viewHeader->labelDuration()->setText(label);
        // The slider counts milliseconds: a position of 75.5 seconds sets it to 75500.
        m_viewHeader->timerSlider()->setValue(int(seconds * 1000));
    });
    connect(m_player, &SongPlayer::durationKnown, this, [this](double seconds) {
        if (m_viewHeader)
            m_viewHeader->timerSlider()->setMaximum(int(seconds * 1000));
    });
}

SongDetailViewController::~SongDetailViewController()
{
    // Destruction stops the sound and the fetch as well, covering a screen that goes without
    // disappearing first.
    leave();
}

void SongDetailViewController::requestItem()
{
    MusicManager &manager = MusicManager::defaultManager();
    // The screen makes itself the delegate just before asking, so the answer comes back to
    // getSongDetailResult or getSongDetailError.
    manager.setMusicManagerDelegate(this);
    manager.getSongDetailWithSongID(m_songID);
}

void SongDetailViewController::commentAdded()
{
    if (!m_currentObj)
        return;
    // The new comment is counted on the shared object, so the list row that opened this screen
    // shows it too.
    ++m_currentObj->sTotalComment;
    if (m_viewHeader)
        m_viewHeader->labelTotalComment()->setText(QString::number(m_currentObj->sTotalComment));
}

void SongDetailViewController::viewWillAppear(bool animated)
{
    ItemViewController::viewWillAppear(animated);
    // Back on screen after leaving: the file is fetched again and plays as it did the first time.
    if (m_songShown && !m_player->hasAudio() && !m_download->isRunning() && !m_downloadRefused)
        startDownload();
}

void SongDetailViewController::viewWillDisappear(bool animated)
{
    // Sound and fetch stop before the base class handles the disappearance.
    leave();
    ItemViewController::viewWillDisappear(animated);
}

void SongDetailViewController::leave()
{
    m_download->cancel();
    m_player->stop();
}

void SongDetailViewController::backButtonPressed()
{
    leave();
    ItemViewController::backButtonPressed();
}

void SongDetailViewController::getSongDetailResult(const std::shared_ptr<SongObject> &song)
{
    // An answer without a song (id 0) is a failed load.
    if (!song || song->sSongID == 0) {
        qCInfo(lcMusic) << "The site sent no song for" << m_songID;
        itemFailed();
        return;
    }
    // Copying into the existing object keeps the list row's pointer and updates what the row
    // shows; without a row, the loaded object is kept as it is.
    if (m_currentObj)
        *m_currentObj = *song;
    else
        m_currentObj = song;
    showSong();
}

void SongDetailViewController::getSongDetailError(const QString &error)
{
    qCInfo(lcMusic).noquote() << "The song did not load:" << error;
    itemFailed();
}

void SongDetailViewController::showSong()
{
    // m_currentObj is always set here, because getSongDetailResult assigns it before calling.
    const SongObject &song = *m_currentObj;
    // The header is made and wired only once; later loads refresh its texts only, so its button
    // connections are never doubled.
    if (!m_viewHeader) {
        m_viewHeader = SongInforView::customView();
        m_viewHeader->resize(SongInforView::Width, SongInforView::Height);
        SongInforView *header = m_viewHeader;
        connect(header->playButton(), &Button::clicked, this, &SongDetailViewController::playButtonPressed);
        connect(header->pauseButton(), &Button::clicked, this, &SongDetailViewController::pauseButtonPressed);
        connect(header->resumeButton(), &Button::clicked, this, &SongDetailViewController::resumeButtonPressed);
        setHeaderButtons(header->likeButton(), header->commentButton());
        header->commentButton()->setTitle(Phrases::decodedPhrase(QStringLiteral("feed.comment")));
        header->shareButton()->setTitle(Phrases::decodedPhrase(QStringLiteral("feed.share")));
        ShellStyle::setBackgroundColor(header->viewFooter(), ShellStyle::color(QStringLiteral("efeff4")));
    }
    SongInforView *header = m_viewHeader;
    header->labelTitle()->setText(song.sTitle);
    header->labelPostedBy()->setText(song.sShortText);
    header->labelTimeStamp()->setText(song.sTimeStamp);
    header->labelTotalComment()->setText(QString::number(song.sTotalComment));
    header->labelTotalShare()->setText(QStringLiteral("0"));
    // The slider stays at 0..0 until the player reports a duration through durationKnown.
    header->timerSlider()->setRange(0, 0);
    header->timerSlider()->setValue(0);
    // Shows zero against the site's length, for example "0:00 / 3:20", until the player reports a
    // position.
    header->labelDuration()->setText(SongClock::label(0, song.sDuration));
    header->labelStatus()->hide();
    FeedImages::load(header->userImageView(), song.sUserImageURL, QStringLiteral("no-image.png"),
                     FeedImages::Appearance::Plain);
    m_player->setDurationText(song.sDuration);
    // The buttons are set from the player's present state instead of waiting for its next
    // stateChanged.
    showPlayerState(m_player->state());
    setHeader(header);

    // Requests name the song by the id the screen was opened with.
    itemArrived({m_songID, song.isLike, song.sTotalLike, song.canPostComment, song.sTotalComment, song.sTitle});
    m_songShown = true;
    // A song that arrives while the screen is hidden waits for viewWillAppear, which starts the
    // download because m_songShown is now set.
    if (isOnScreen())
        startDownload();
}

void SongDetailViewController::startDownload()
{
    m_downloadRefused = false;
    m_download->start(m_currentObj->sURLSong);
}

void SongDetailViewController::showPlayerState(SongPlayer::State state)
{
    if (!m_viewHeader)
        return;
    // Exactly one of the three buttons shows for Ready, Playing or Paused; in any other state all
    // three are hidden.
    m_viewHeader->playButton()->setVisible(state == SongPlayer::State::Ready);
    m_viewHeader->pauseButton()->setVisible(state == SongPlayer::State::Playing);
    m_viewHeader->resumeButton()->setVisible(state == SongPlayer::State::Paused);
}

void SongDetailViewController::showLike(bool liked, int count)
{
    if (m_currentObj) {
        // The shared object is kept in step, so the list row shows the new like and count when the
        // list comes back.
        m_currentObj->isLike = liked;
        m_currentObj->sTotalLike = count;
    }
    if (!m_viewHeader)
        return;
    m_viewHeader->labelTotalLike()->setText(QString::number(count));
    m_viewHeader->likeButton()->setTitle(
        Phrases::phrase(liked ? QStringLiteral("feed.unlike") : QStringLiteral("feed.like")));
}

void SongDetailViewController::showProblem(const QString &message)
{
    if (!m_viewHeader)
        return;
    // The label stays visible until showSong hides it on the next load.
    m_viewHeader->labelStatus()->setText(message);
    m_viewHeader->labelStatus()->show();
}

void SongDetailViewController::playButtonPressed()
{
    m_player->play();
}

void SongDetailViewController::pauseButtonPressed()
{
    m_player->pause();
}

void SongDetailViewController::resumeButtonPressed()
{
    m_player->resume();
}

void SongDetailViewController::playMusic()
{
    // Each timer tick is handed to the player, which owns the position.
    m_player->tick();
}
