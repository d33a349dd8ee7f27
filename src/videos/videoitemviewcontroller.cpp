#include "videos/videoitemviewcontroller.h"

#include "core/routes.h"
#include "feed/commentpanel.h"
#include "feed/commentthread.h"
#include "feed/liketoggle.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"
#include "videos/logging.h"
#include "videos/videoheaderview.h"

#include <QLineEdit>
#include <QResizeEvent>

VideoItemViewController::VideoItemViewController(QWidget *parent)
    : ForumBaseViewController(parent)
{
    m_thread = new CommentThread(CommentThread::OlderPages::OnTopReversed, this);
    m_likes = new LikeToggle(LikeToggle::Mode::Confirmed, this);
    connect(m_likes, &LikeToggle::changed, this, &VideoItemViewController::showLikeState);
    // The like button takes no press while its request runs.
    connect(m_likes, &LikeToggle::busyChanged, this, [this](bool busy) {
        if (m_header)
            m_header->buttonLike()->setEnabled(!busy);
    });
    connect(m_likes, &LikeToggle::failed, this,
            [this](const QString &) { Alert::show(QString(), LikeToggle::FailureText, this); });
}

VideoItemViewController::~VideoItemViewController() = default;

void VideoItemViewController::viewDidLoad()
{
    ForumBaseViewController::viewDidLoad();
    addButton()->hide();

    m_videoTableview = new TableView(this, TableView::Style::Plain);
    m_videoTableview->setBackgroundColor(ShellStyle::color(QStringLiteral("dddddd")));
    m_videoTableview->setDataSource(this);
    m_videoTableview->setDelegate(this);

    m_header = new VideoHeaderView;
    connect(m_header, &VideoHeaderView::photoTapped, this, &VideoItemViewController::playVideoFromURL);
    connect(m_header->buttonLike(), &Button::clicked, this, &VideoItemViewController::likeButtonPressed);
    connect(m_header->buttonComment(), &Button::clicked, this, &VideoItemViewController::commentButtonPressed);
    // Nothing can be liked or commented on before the video is there.
    m_header->buttonLike()->hide();
    m_header->buttonComment()->hide();

    m_panel = new CommentPanel(this, m_videoTableview, m_thread);
    m_panel->setLoadMoreText(LoadMoreText);
    m_panel->setSectionHeaderHeights(1, 0);
    m_panel->commentView()->hide();
    connect(m_panel, &CommentPanel::commentAdded, this, [this] {
        if (!m_currentObj)
            return;
        ++m_currentObj->vTotalComment;
        m_header->showComments(m_currentObj->vTotalComment);
    });
    m_videoTableview->setTableHeaderView(m_header);
    layoutContent();
    m_videoTableview->reloadData();

    VideoManager &manager = VideoManager::defaultManager();
    manager.setVideoManagerDelegate(this);
    manager.getDetailVideoWithVideoID(m_videoID);
}

void VideoItemViewController::resizeEvent(QResizeEvent *event)
{
    ForumBaseViewController::resizeEvent(event);
    if (m_videoTableview)
        layoutContent();
}

void VideoItemViewController::layoutContent()
{
    const QRect bar = navigationbarBackground()->geometry();
    const int barBottom = bar.y() + bar.height();
    m_videoTableview->setGeometry(10, barBottom, width() - 20, height() - barBottom - CommentPanel::BarHeight);
    m_panel->layout();
}

void VideoItemViewController::getDetailVideoResult(const VideoObject &video)
{
    m_currentObj = video;
    m_header->showVideo(video);
    // The header grew with the description: set it again so the table takes its height.
    m_videoTableview->setTableHeaderView(nullptr);
    m_videoTableview->setTableHeaderView(m_header);

    // A video the site gave no id for names nothing the member could like or comment on.
    const bool actionable = video.vVideoID != 0 && m_videoID != 0;
    m_header->buttonLike()->setVisible(actionable);
    m_header->buttonComment()->setVisible(actionable && video.vCanPostComment);
    m_panel->commentView()->setVisible(actionable && video.vCanPostComment);
    m_likes->setItem(actionable ? m_videoID : 0, VideoManager::ItemType, video.isLikedByMe, video.vTotalLike);
    m_header->buttonLike()->setEnabled(!m_likes->isBusy());

    // Comments are listed and paged even where the member may not write one.
    m_thread->setItem(actionable ? m_videoID : 0, VideoManager::ItemType);
    m_videoTableview->reloadData();
    m_thread->start();
    emit videoShown();
}

void VideoItemViewController::getdetailVideoError(const QString &error)
{
    // The screen keeps its loading look, as before the answer.
    qCInfo(lcVideos).noquote() << "video" << m_videoID << "failed:" << error;
}

void VideoItemViewController::showLikeState(bool liked, int count)
{
    if (m_currentObj) {
        m_currentObj->isLikedByMe = liked;
        m_currentObj->vTotalLike = count;
    }
    if (m_header)
        m_header->showLikes(liked, count);
}

void VideoItemViewController::likeButtonPressed()
{
    m_likes->press();
}

void VideoItemViewController::commentButtonPressed()
{
    m_panel->focusField();
}

void VideoItemViewController::playVideoFromURL()
{
    if (!m_currentObj)
        return;
    using Kind = VideoPlayback::Choice::Kind;
    const VideoPlayback::Choice choice = VideoPlayback::choose(*m_currentObj);
    switch (choice.kind) {
    case Kind::EmbedPage:
        RouteOpener::open(this, Routes::webHtml(choice.html));
        return;
    case Kind::EmbedAddress:
        RouteOpener::open(this, Routes::webPage(choice.url.toString(QUrl::FullyEncoded)));
        return;
    case Kind::Player:
        qCDebug(lcVideos) << "playing video" << m_currentObj->vVideoID << "in the player";
        RouteOpener::open(this, Routes::videoPlayer(choice.url));
        return;
    case Kind::Refused:
        qCInfo(lcVideos) << "video" << m_currentObj->vVideoID << "has no address the client plays";
        Alert::show(QString(), RefusedText, this);
        return;
    }
}

int VideoItemViewController::numberOfSections(TableView *)
{
    return CommentPanel::SectionCount;
}

int VideoItemViewController::numberOfRows(TableView *, int section)
{
    return m_panel->numberOfRows(section);
}

TableViewCell *VideoItemViewController::cellForRow(TableView *table, const IndexPath &path)
{
    return m_panel->cellForRow(table, path);
}

qreal VideoItemViewController::heightForRow(TableView *, const IndexPath &path)
{
    return m_panel->heightForRow(path);
}

qreal VideoItemViewController::heightForHeader(TableView *, int section)
{
    return m_panel->heightForHeader(section);
}

QWidget *VideoItemViewController::viewForHeader(TableView *, int section)
{
    return m_panel->viewForHeader(section);
}

void VideoItemViewController::didSelectRow(TableView *table, const IndexPath &path)
{
    m_panel->didSelectRow(table, path);
}
