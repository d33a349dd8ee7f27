#pragma once

#include "core/apioperation.h"
#include "core/weakdelegate.h"
#include "videos/videoparser.h"

#include <QObject>
#include <QString>

#include <optional>

// Results of the video requests; every method is optional.
class VideoManagerDelegate
{
public:
    virtual ~VideoManagerDelegate() = default;
    // No list when the answer's "output" was not an array (the total is then 0).
    virtual void getListVideoResults(const std::optional<VideoList> & /*videos*/, qint32 /*total*/) { }
    virtual void getListVideoError(const QString & /*error*/) { }
    // No list when the answer's "output" was not an array.
    virtual void getCategoryResults(const std::optional<CategoryList> & /*categories*/) { }
    virtual void getCategoryError(const QString & /*error*/) { }
    virtual void getDetailVideoResult(const VideoObject & /*video*/) { }
    virtual void getdetailVideoError(const QString & /*error*/) { }
};

// The videos' data manager: pages of videos by list kind and category, the categories, and one
// video by id. Each request answers the delegate set when it was sent, and only while that object
// still exists. Likes and comments of videos go through the feed's manager with type "video".
class VideoManager : public QObject
{
public:
    static inline const QString ItemType = QStringLiteral("video");

    static VideoManager &defaultManager();
    explicit VideoManager(QObject *parent = nullptr);

    void setVideoManagerDelegate(VideoManagerDelegate *delegate) { m_videoManagerDelegate = delegate; }
    VideoManagerDelegate *videoManagerDelegate() const { return m_videoManagerDelegate.get(); }

    // `kind` is sent as it is: "all", "my" or "friend"; category 0 means every category.
    void getAllVideoWithType(const QString &kind, qint32 categoryID, qint32 page);
    void getCategoriesInVideo();
    void getDetailVideoWithVideoID(qint32 videoID);

    // The operations behind them, for callers that take the answer themselves (Api::call).
    static Api::Operation<VideoParser::VideoPage> videoPageOperation(const QString &kind, qint32 categoryID,
                                                                     qint32 page);
    static Api::Operation<std::optional<CategoryList>> categoriesOperation();
    static Api::Operation<VideoObject> videoOperation(qint32 videoID);

private:
    WeakDelegate<VideoManagerDelegate> m_videoManagerDelegate;
};
