#pragma once

#include "platform/ui/tableview.h"
#include "shell/forumbaseviewcontroller.h"
#include "videos/videomanager.h"
#include "videos/videoplayback.h"

#include <optional>

class CommentPanel;
class CommentThread;
class LikeToggle;
class VideoHeaderView;

// One video: its header (picture, title, by-line, duration, description, counts, like and comment
// buttons), its comments with older pages above, and the comment bar. A tap on the picture plays
// the video (VideoPlayback). Every request names the video by the id it was opened with, and
// nothing is asked or sent for it before the video has arrived.
class VideoItemViewController : public ForumBaseViewController,
                                public VideoManagerDelegate,
                                public TableViewDataSource,
                                public TableViewDelegate
{
    Q_OBJECT
public:
    static inline const QString RefusedText = QStringLiteral("This video cannot be played here.");
    static inline const QString LoadMoreText = QStringLiteral("Load more comments >");

    explicit VideoItemViewController(QWidget *parent = nullptr);
    ~VideoItemViewController() override;

    void setVideoID(qint32 videoID) { m_videoID = videoID; }
    qint32 videoID() const { return m_videoID; }
    const std::optional<VideoObject> &currentObj() const { return m_currentObj; }
    VideoHeaderView *headerView() const { return m_header; }
    TableView *videoTableview() const { return m_videoTableview; }
    CommentPanel *commentPanel() const { return m_panel; }
    CommentThread *commentThread() const { return m_thread; }
    LikeToggle *likeToggle() const { return m_likes; }

    void getDetailVideoResult(const VideoObject &video) override;
    void getdetailVideoError(const QString &error) override;

    // The tap on the picture: plays the video as VideoPlayback chooses.
    void playVideoFromURL();
    void likeButtonPressed();
    void commentButtonPressed();

    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    qreal heightForHeader(TableView *table, int section) override;
    QWidget *viewForHeader(TableView *table, int section) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

signals:
    void videoShown();

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();
    void showLikeState(bool liked, int count);

    qint32 m_videoID = 0;
    std::optional<VideoObject> m_currentObj;
    VideoHeaderView *m_header = nullptr;
    TableView *m_videoTableview = nullptr;
    CommentThread *m_thread = nullptr;
    CommentPanel *m_panel = nullptr;
    LikeToggle *m_likes = nullptr;
};
