/*
 * Maps the site's JSON records to VideoObject field by field through JsonRead helpers that supply
 * defaults, then wraps this for the one-video answer and the list answer.
 */
#include "videos/videoparser.h"

#include "core/jsonread.h"

using namespace Qt::StringLiterals;

VideoObject VideoParser::parseVideo(const QJsonObject &record, Source source)
{
    VideoObject video;
    video.vVideoID = JsonRead::id(record, "id"_L1);
    video.vCanPostComment = JsonRead::truth(record, u"can_post_comment"_s);
    video.vDuration = JsonRead::textOr(record, "duration"_L1);
    // Unlike textOr, text keeps an absent name absent, so the row's by-line can leave it out.
    video.vFullname = JsonRead::text(record, "full_name"_L1);
    video.isLikedByMe = JsonRead::truth(record, u"is_liked"_s);
    video.vPhoto = JsonRead::textOr(record, "photo"_L1);
    video.vText = JsonRead::textOr(record, "text"_L1);
    video.vTimeStamp = JsonRead::textOr(record, "time_stamp"_L1);
    video.vTitle = JsonRead::textOr(record, "title"_L1);
    video.vTotalComment = JsonRead::count(record, "total_comment"_L1);
    video.vTotalLike = JsonRead::count(record, "total_like"_L1);
    video.vUserID = JsonRead::id(record, "user_id"_L1);
    video.vEmbed = JsonRead::textOr(record, "embed_code"_L1);
    video.vUserImagePath = JsonRead::textOr(record, "user_image_path"_L1);
    // The two answers fill vVideoURL from different keys. A list record keeps a missing
    // "video_url" absent, while a one-video record falls back to the default of "embed_url".
    // vYoutubeURL is set only for a one-video record.
    if (source == Source::List) {
        video.vVideoURL = JsonRead::text(record, "video_url"_L1);
    } else {
        video.vVideoURL = JsonRead::textOr(record, "embed_url"_L1);
        video.vYoutubeURL = JsonRead::textOr(record, "youtube_video_url"_L1);
    }
    return video;
}

VideoObject VideoParser::parseDetail(const QJsonValue &output)
{
    // A non-object output converts to an empty object, so every field takes its default.
    return parseVideo(output.toObject(), Source::Detail);
}

VideoParser::VideoPage VideoParser::parsePage(const QJsonValue &answer)
{
    // JsonRead::page gathers both the items and the total; parseVideo runs once for each record it
    // yields.
    auto page =
        JsonRead::page<VideoList>(answer, [](const QJsonObject &record) { return parseVideo(record, Source::List); });
    return {std::move(page.items), page.total};
}
