#include "music/songdetailviewcontroller.h"

#include "core/phrases.h"
#include "feed/commentpanel.h"
#include "feed/commentthread.h"
#include "feed/feedimages.h"
#include "feed/liketoggle.h"
#include "music/logging.h"
#include "music/songclock.h"
#include "music/songdownload.h"
#include "music/songinforview.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "shell/shellstyle.h"
#include "shell/textlabel.h"

#include <QLineEdit>
#include <QSlider>

SongDetailViewController::SongDetailViewController(QWidget *parent)
    : ForumBaseViewController(parent)
    , m_player(new SongPlayer(this))
    , m_download(new SongDownload(this))
    , m_commentThread(new CommentThread(CommentThread::OlderPages::OnTopReversed, this))
    , m_like(new LikeToggle(LikeToggle::Mode::Confirmed, this))
{
    connect(m_download, &SongDownload::finished, m_player, &SongPlayer::setAudio);
    connect(m_download, &SongDownload::failed, this, [this](const QString &message) {
        m_downloadRefused = true;
        showProblem(message);
    });
    connect(m_player, &SongPlayer::failed, this, &SongDetailViewController::showProblem);
    connect(m_player, &SongPlayer::stateChanged, this, &SongDetailViewController::showPlayerState);
    connect(m_player, &SongPlayer::positionShown, this, [this](double seconds, const QString &label) {
        if (!m_viewHeader)
            return;
        m_viewHeader->labelDuration()->setText(label);
        m_viewHeader->timerSlider()->setValue(int(seconds * 1000));
    });
    connect(m_player, &SongPlayer::durationKnown, this, [this](double seconds) {
        if (m_viewHeader)
            m_viewHeader->timerSlider()->setMaximum(int(seconds * 1000));
    });
    connect(m_like, &LikeToggle::changed, this, &SongDetailViewController::showLike);
    connect(m_like, &LikeToggle::busyChanged, this, [this](bool busy) {
        if (m_viewHeader)
            m_viewHeader->likeButton()->setEnabled(!busy);
    });
    connect(m_like, &LikeToggle::failed, this,
            [this](const QString &) { Alert::show(QString(), LikeToggle::FailureText, this); });
}

SongDetailViewController::~SongDetailViewController()
{
    leave();
}

void SongDetailViewController::viewDidLoad()
{
    ForumBaseViewController::viewDidLoad();
    MusicManager &manager = MusicManager::defaultManager();
    manager.setMusicManagerDelegate(this);
    manager.getSongDetailWithSongID(m_songID);
    addButton()->hide();

    m_songTableView = new TableView(this);
    m_songTableView->setBackgroundColor(ShellStyle::color(QStringLiteral("dddddd")));
    m_songTableView->setDataSource(this);
    m_songTableView->setDelegate(this);

    m_commentPanel = new CommentPanel(this, m_songTableView, m_commentThread);
    m_commentPanel->setLoadMoreText(LoadMoreText);
    m_commentPanel->setSectionHeaderHeights(1, 0);
    connect(m_commentPanel, &CommentPanel::commentAdded, this, [this] {
        if (!m_currentObj)
            return;
        ++m_currentObj->sTotalComment;
        if (m_viewHeader)
            m_viewHeader->labelTotalComment()->setText(QString::number(m_currentObj->sTotalComment));
    });
    // Nothing can be written before the song is known.
    m_commentPanel->commentView()->setEnabled(false);
    layoutContent();
}

void SongDetailViewController::layoutContent()
{
    if (!m_songTableView)
        return;
    const int top = navigationbarBackground()->geometry().bottom() + 1;
    m_songTableView->setGeometry(5, top + 5, width() - 10, height() - top - CommentPanel::BarHeight - 5);
    m_commentPanel->layout();
}

void SongDetailViewController::resizeEvent(QResizeEvent *event)
{
    ForumBaseViewController::resizeEvent(event);
    layoutContent();
}

void SongDetailViewController::viewWillAppear(bool animated)
{
    ForumBaseViewController::viewWillAppear(animated);
    // Back on screen after leaving: the file is fetched again and plays as it did the first time.
    if (m_songShown && !m_player->hasAudio() && !m_download->isRunning() && !m_downloadRefused)
        startDownload();
}

void SongDetailViewController::viewWillDisappear(bool animated)
{
    leave();
    ForumBaseViewController::viewWillDisappear(animated);
}

void SongDetailViewController::leave()
{
    m_download->cancel();
    m_player->stop();
}

void SongDetailViewController::backButtonPressed()
{
    leave();
    ForumBaseViewController::backButtonPressed();
}

void SongDetailViewController::getSongDetailResult(const std::shared_ptr<SongObject> &song)
{
    // An answer without a song (id 0) shows nothing, as a failure does.
    if (!song || song->sSongID == 0) {
        qCInfo(lcMusic) << "The site sent no song for" << m_songID;
        return;
    }
    if (m_currentObj)
        *m_currentObj = *song;
    else
        m_currentObj = song;
    showSong();
}

void SongDetailViewController::getSongDetailError(const QString &error)
{
    qCInfo(lcMusic).noquote() << "The song did not load:" << error;
}

void SongDetailViewController::showSong()
{
    const SongObject &song = *m_currentObj;
    if (!m_viewHeader) {
        m_viewHeader = SongInforView::customView();
        m_viewHeader->resize(SongInforView::Width, SongInforView::Height);
        SongInforView *header = m_viewHeader;
        connect(header->playButton(), &Button::clicked, this, &SongDetailViewController::playButtonPressed);
        connect(header->pauseButton(), &Button::clicked, this, &SongDetailViewController::pauseButtonPressed);
        connect(header->resumeButton(), &Button::clicked, this, &SongDetailViewController::resumeButtonPressed);
        connect(header->likeButton(), &Button::clicked, this, &SongDetailViewController::likeButtonPressed);
        connect(header->commentButton(), &Button::clicked, this, &SongDetailViewController::commentButtonPressed);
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
    header->timerSlider()->setRange(0, 0);
    header->timerSlider()->setValue(0);
    header->labelDuration()->setText(SongClock::label(0, song.sDuration));
    header->labelStatus()->hide();
    FeedImages::load(header->userImageView(), song.sUserImageURL, QStringLiteral("no-image.png"),
                     FeedImages::Appearance::Plain);
    m_player->setDurationText(song.sDuration);
    showPlayerState(m_player->state());
    m_songTableView->setTableHeaderView(header);

    // Requests name the song by the id the screen was opened with.
    m_like->setItem(m_songID, ItemType, song.isLike, song.sTotalLike);
    m_commentThread->setItem(m_songID, ItemType);
    if (song.canPostComment) {
        m_commentPanel->commentView()->setEnabled(true);
    } else {
        // No comments may be written: the bar goes for the rest of the screen's life.
        m_commentPanel->commentView()->hide();
    }
    m_commentThread->start();
    m_songShown = true;
    m_songTableView->reloadData();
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
    m_viewHeader->playButton()->setVisible(state == SongPlayer::State::Ready);
    m_viewHeader->pauseButton()->setVisible(state == SongPlayer::State::Playing);
    m_viewHeader->resumeButton()->setVisible(state == SongPlayer::State::Paused);
}

void SongDetailViewController::showLike(bool liked, int count)
{
    if (m_currentObj) {
        m_currentObj->isLike = liked;
        m_currentObj->sTotalLike = count;
    }
    if (!m_viewHeader)
        return;
    m_viewHeader->labelTotalLike()->setText(QString::number(count));
    // The music like button shows the phrase as the dictionary holds it.
    m_viewHeader->likeButton()->setTitle(
        Phrases::phrase(liked ? QStringLiteral("feed.unlike") : QStringLiteral("feed.like")));
}

void SongDetailViewController::showProblem(const QString &message)
{
    if (!m_viewHeader)
        return;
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
    m_player->tick();
}

void SongDetailViewController::likeButtonPressed()
{
    m_like->press();
}

void SongDetailViewController::commentButtonPressed()
{
    if (m_commentPanel->commentView()->isVisible())
        m_commentPanel->focusField();
}

void SongDetailViewController::sendButtonPressed()
{
    m_commentPanel->sendButtonPressed();
}

void SongDetailViewController::loadMoreComments()
{
    m_commentThread->loadMore();
}

int SongDetailViewController::numberOfSections(TableView *)
{
    return CommentPanel::SectionCount;
}

int SongDetailViewController::numberOfRows(TableView *, int section)
{
    return m_commentPanel->numberOfRows(section);
}

TableViewCell *SongDetailViewController::cellForRow(TableView *table, const IndexPath &path)
{
    return m_commentPanel->cellForRow(table, path);
}

qreal SongDetailViewController::heightForRow(TableView *, const IndexPath &path)
{
    return m_commentPanel->heightForRow(path);
}

qreal SongDetailViewController::heightForHeader(TableView *, int section)
{
    return m_commentPanel->heightForHeader(section);
}

QWidget *SongDetailViewController::viewForHeader(TableView *, int section)
{
    return m_commentPanel->viewForHeader(section);
}

void SongDetailViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    m_commentPanel->didSelectRow(table, path);
}
