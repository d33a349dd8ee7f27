#include "videos/videoitemviewcontroller.h"

#include "core/routes.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "shell/routeopener.h"
#include "videos/logging.h"
#include "videos/videoheaderview.h"

VideoItemViewController::VideoItemViewController(QWidget *parent)
    : ForumBaseViewController(parent)
{
}

void VideoItemViewController::viewDidLoad()
{
    ForumBaseViewController::viewDidLoad();
    addButton()->hide();
    m_header = new VideoHeaderView;
    connect(m_header, &VideoHeaderView::photoTapped, this, &VideoItemViewController::playVideoFromURL);

    VideoManager &manager = VideoManager::defaultManager();
    manager.setVideoManagerDelegate(this);
    manager.getDetailVideoWithVideoID(m_videoID);
}

void VideoItemViewController::getDetailVideoResult(const VideoObject &video)
{
    m_currentObj = video;
    m_header->showVideo(video);
}

void VideoItemViewController::getdetailVideoError(const QString &error)
{
    // The screen keeps its loading look, as before the answer.
    qCInfo(lcVideos).noquote() << "video" << m_videoID << "failed:" << error;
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
