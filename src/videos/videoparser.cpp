#include "videos/videoparser.h"

#include "core/jsonread.h"

using namespace Qt::StringLiterals;

namespace {

QString textOr(const QJsonObject &object, QLatin1StringView key)
{
    return JsonRead::text(object, key).value_or(QString());
}

qint32 integerOr0(const QJsonObject &object, QLatin1StringView key)
{
    return JsonRead::integer(object, key).value_or(0);
}

}

VideoObject VideoParser::parseVideo(const QJsonObject &record, Source source)
{
    VideoObject video;
    video.vVideoID = integerOr0(record, "id"_L1);
    video.vCanPostComment = JsonRead::truth(record, u"can_post_comment"_s);
    video.vDuration = textOr(record, "duration"_L1);
    video.vFullname = JsonRead::text(record, "full_name"_L1);
    video.isLikedByMe = JsonRead::truth(record, u"is_liked"_s);
    video.vPhoto = textOr(record, "photo"_L1);
    video.vText = textOr(record, "text"_L1);
    video.vTimeStamp = textOr(record, "time_stamp"_L1);
    video.vTitle = textOr(record, "title"_L1);
    video.vTotalComment = integerOr0(record, "total_comment"_L1);
    video.vTotalLike = integerOr0(record, "total_like"_L1);
    video.vUserID = integerOr0(record, "user_id"_L1);
    video.vEmbed = textOr(record, "embed_code"_L1);
    video.vUserImagePath = textOr(record, "user_image_path"_L1);
    if (source == Source::List) {
        video.vVideoURL = JsonRead::text(record, "video_url"_L1);
    } else {
        video.vVideoURL = textOr(record, "embed_url"_L1);
        video.vYoutubeURL = textOr(record, "youtube_video_url"_L1);
    }
    return video;
}

VideoObject VideoParser::parseDetail(const QJsonValue &output)
{
    return parseVideo(output.toObject(), Source::Detail);
}

VideoParser::VideoPage VideoParser::parsePage(const QJsonValue &answer)
{
    const QJsonObject object = answer.toObject();
    const QJsonValue output = object.value("output"_L1);
    VideoPage page;
    if (!output.isArray())
        return page;
    page.total = integerOr0(object.value("api"_L1).toObject(), "total"_L1);
    VideoList videos;
    const QList<QJsonObject> records = JsonRead::objects(output);
    videos.reserve(records.size());
    for (const QJsonObject &record : records)
        videos.append(parseVideo(record, Source::List));
    page.videos = std::move(videos);
    return page;
}
