/*
 * Shows one video in the feed's item screen. The constructor builds the header with its like and
 * comment buttons hidden. requestItem asks the shared VideoManager for the video, with this screen
 * as the delegate. The result fills the header and hands the counts to ItemViewController through
 * itemArrived. The video received is kept in m_currentObj: commentAdded and showLike update it so
 * the header follows later actions, and playVideoFromURL reads it when the picture is tapped. The
 * request sends whatever m_videoID holds, which is 0 until setVideoID is called.
 */
#include "videos/videoitemviewcontroller.h"

#include "core/routes.h"
#include "platform/html.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "shell/routeopener.h"
#include "videos/logging.h"
#include "videos/videoheaderview.h"

namespace {

ItemViewController::Shape videoShape()
{
    // Starts from the shared arrow-and-comment shape for the video item type with 10 px side
    // margins, then moves only the table's content down by 10.
    ItemViewController::Shape shape =
        ItemViewController::arrowCommentShape(VideoManager::ItemType, QMargins(10, 0, 10, 0));
    shape.tableContentTop = 10;
    return shape;
}

}

VideoItemViewController::VideoItemViewController(QWidget *parent)
    : ItemViewController(videoShape(), parent)
    , m_header(new VideoHeaderView)
{
    // A tap on the header's picture goes straight to playback, which does nothing until a video
    // has arrived.
    connect(m_header, &VideoHeaderView::photoTapped, this, &VideoItemViewController::playVideoFromURL);
    setHeaderButtons(m_header->buttonLike(), m_header->buttonComment());
    // Nothing can be liked or commented on before the video is there.
    m_header->buttonLike()->hide();
    m_header->buttonComment()->hide();
    setHeader(m_header);
}

void VideoItemViewController::requestItem()
{
    VideoManager &manager = VideoManager::defaultManager();
    // The shared manager keeps one delegate, so this screen sets itself just before sending for
    // the answer to come back here.
    manager.setVideoManagerDelegate(this);
    manager.getDetailVideoWithVideoID(m_videoID);
}

void VideoItemViewController::getDetailVideoResult(const VideoObject &video)
{
    m_currentObj = video;
    m_header->showVideo(video);
    // The header grew with the description.
    setHeader(m_header);

    // A video the site gave no id for names nothing the member could like or comment on.
    const bool actionable = video.vVideoID != 0 && m_videoID != 0;
    // When either id is 0 the comment button stays hidden even if the site allows comments;
    // otherwise it follows vCanPostComment.
    m_header->buttonComment()->setVisible(actionable && video.vCanPostComment);
    // Comments are listed and paged even where the member may not write one.
    itemArrived({actionable ? m_videoID : 0, video.isLikedByMe, video.vTotalLike, video.vCanPostComment,
                 video.vTotalComment, Html::plainText(video.vTitle)});
}

void VideoItemViewController::getdetailVideoError(const QString &error)
{
    qCInfo(lcVideos).noquote() << "video" << m_videoID << "failed:" << error;
    itemFailed();
}

void VideoItemViewController::commentAdded()
{
    // A comment posted before the video arrived has no stored count to raise, so it is ignored.
    if (!m_currentObj)
        return;
    // Only the local count changes; the video is not fetched again, so the header shows the old
    // total plus one.
    ++m_currentObj->vTotalComment;
    m_header->showComments(m_currentObj->vTotalComment);
}

void VideoItemViewController::showLike(bool liked, int count)
{
    // Keeps the stored video in step, so currentObj() reports the new like state. The header is
    // updated even before any video is stored.
    if (m_currentObj) {
        m_currentObj->isLikedByMe = liked;
        m_currentObj->vTotalLike = count;
    }
    if (m_header)
        m_header->showLikes(liked, count);
}

void VideoItemViewController::playVideoFromURL()
{
    if (!m_currentObj)
        return;
    using Kind = VideoPlayback::PlaybackChoice::Kind;
    // The choice depends only on the stored video's fields; each of the four kinds below opens a
    // route or an alert and returns.
    const VideoPlayback::PlaybackChoice choice = VideoPlayback::choose(*m_currentObj);
    // The player's bar names the video, whatever its page calls itself.
    const QString title = Html::plainText(m_currentObj->vTitle).simplified();
    switch (choice.kind) {
    case Kind::EmbedPage:
        RouteOpener::open(this, Routes::webHtml(choice.html, title));
        return;
    case Kind::EmbedAddress:
        // The address is handed to the route as a fully encoded string.
        RouteOpener::open(this, Routes::isolatedWebPage(choice.url.toString(QUrl::FullyEncoded), title));
        return;
    case Kind::Player:
        qCDebug(lcVideos) << "playing video" << m_currentObj->vVideoID << "in the player";
        RouteOpener::open(this, Routes::videoPlayer(choice.url, title));
        return;
    case Kind::Refused:
        qCInfo(lcVideos) << "video" << m_currentObj->vVideoID << "has no address the client plays";
        // The alert has an empty title and the fixed refusal text.
        Alert::show(QString(), RefusedText, this);
        return;
    }
}
