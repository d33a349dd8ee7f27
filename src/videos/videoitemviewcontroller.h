#pragma once

#include "feed/itemviewcontroller.h"
#include "videos/videomanager.h"
#include "videos/videoplayback.h"

#include <optional>

class VideoHeaderView;

// One video: its header (picture, title, by-line, duration, description, counts, like and comment
// buttons), its comments with older pages above, and the comment bar. A tap on the picture plays
// the video (VideoPlayback). Every request names the video by the id it was opened with, and
// nothing is asked or sent for it before the video has arrived.
class VideoItemViewController : public ItemViewController, public VideoManagerDelegate
{
    Q_OBJECT
public:
    static inline const QString RefusedText = QStringLiteral("This video cannot be played here.");

    explicit VideoItemViewController(QWidget *parent = nullptr);

    void setVideoID(qint32 videoID) { m_videoID = videoID; }
    qint32 videoID() const { return m_videoID; }
    const std::optional<VideoObject> &currentObj() const { return m_currentObj; }
    VideoHeaderView *headerView() const { return m_header; }
    TableView *videoTableview() const { return itemTable(); }

    void getDetailVideoResult(const VideoObject &video) override;
    void getdetailVideoError(const QString &error) override;

    // The tap on the picture: plays the video as VideoPlayback chooses.
    void playVideoFromURL();

protected:
    void requestItem() override;
    void showLike(bool liked, int count) override;
    void commentAdded() override;

private:
    qint32 m_videoID = 0;
    std::optional<VideoObject> m_currentObj;
    VideoHeaderView *m_header = nullptr;
};
