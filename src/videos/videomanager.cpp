/*
 * Describes the three video requests as Api::Operation values and sends them for delegate-style
 * callers. Each static operation names the API method, its parameters and how the answer is
 * parsed. The get methods send that operation and route the parsed value, or the error's full
 * description, to the matching delegate method. defaultManager returns one shared instance, so
 * callers that use it share one delegate slot.
 */
#include "videos/videomanager.h"

#include "videos/logging.h"

VideoManager &VideoManager::defaultManager()
{
    // A function-local static, created on first use and returned by reference on every call.
    static VideoManager manager;
    return manager;
}

VideoManager::VideoManager(QObject *parent)
    : QObject(parent)
{
}

Api::Operation<VideoParser::VideoPage> VideoManager::videoPageOperation(const QString &kind, qint32 categoryID,
                                                                        qint32 page)
{
    // Numbers are sent as decimal strings; the page number is passed on exactly as the caller
    // gives it.
    return {QStringLiteral("accountapi.getVideos"),
            {{QStringLiteral("category"), QString::number(categoryID)},
             {QStringLiteral("list"), kind},
             {QStringLiteral("page"), QString::number(page)}},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) {
                // Parses the whole answer value rather than "output" alone, because the total is
                // read from "api"/"total".
                VideoParser::VideoPage page = VideoParser::parsePage(answer.value);
                // A count of -1 in this log means the answer held no list.
                qCDebug(lcVideos) << "video page:" << (page.videos ? page.videos->size() : -1) << "videos, total"
                                  << page.total;
                return page;
            }};
}

Api::Operation<std::optional<CategoryList>> VideoManager::categoriesOperation()
{
    // Always asks with category "0" and parses only the answer's "output".
    return {QStringLiteral("accountapi.getVideoCategories"),
            {{QStringLiteral("category"), QStringLiteral("0")}},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return CategoryParser::parseCategories(answer.output); }};
}

Api::Operation<VideoObject> VideoManager::videoOperation(qint32 videoID)
{
    return Api::Operation<VideoObject>(
               QStringLiteral("accountapi.getVideoById"), {{QStringLiteral("videoId"), QString::number(videoID)}},
               Api::WithoutOutput::Success,
               [](const Api::Answer &answer) { return VideoParser::parseDetail(answer.output); })
        .needingItem(QLatin1StringView("id"), videoID);
}

void VideoManager::getAllVideoWithType(const QString &kind, qint32 categoryID, qint32 page)
{
    Api::send<VideoManagerDelegate, VideoParser::VideoPage>(
        videoPageOperation(kind, categoryID, page), this, Api::target(m_videoManagerDelegate),
        [](VideoManagerDelegate &target, const VideoParser::VideoPage &answer) {
            // Unpacks the page into the two delegate arguments, videos first and total second.
            target.getListVideoResults(answer.videos, answer.total);
        },
        Api::fullDescription(&VideoManagerDelegate::getListVideoError));
}

void VideoManager::getCategoriesInVideo()
{
    Api::send<VideoManagerDelegate, std::optional<CategoryList>>(
        categoriesOperation(), this, Api::target(m_videoManagerDelegate), &VideoManagerDelegate::getCategoryResults,
        Api::fullDescription(&VideoManagerDelegate::getCategoryError));
}

void VideoManager::getDetailVideoWithVideoID(qint32 videoID)
{
    // The parsed video goes straight to getDetailVideoResult, and a failure to getdetailVideoError
    // as its full description.
    Api::send<VideoManagerDelegate, VideoObject>(videoOperation(videoID), this, Api::target(m_videoManagerDelegate),
                                                 &VideoManagerDelegate::getDetailVideoResult,
                                                 Api::fullDescription(&VideoManagerDelegate::getdetailVideoError));
}
