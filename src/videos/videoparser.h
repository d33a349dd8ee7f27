#pragma once

#include "videos/videomodels.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// Reads the videos' answers. A value of the wrong kind reads as absent and takes the field's
// default, elements that are not objects are skipped, and nothing here fails a whole answer.
namespace VideoParser {

// Which answer a record comes from: list records carry "video_url", one-video records the embed
// address and the player's video id.
enum class Source { List, Detail };

VideoObject parseVideo(const QJsonObject &record, Source source);
// The one-video answer's "output": every field at its default when it is not an object.
VideoObject parseDetail(const QJsonValue &output);

// A page of "accountapi.getVideos": the videos (absent when "output" is not an array) and the
// total under "api"/"total" (0 when that is missing or unreadable, or "output" is not an array).
struct VideoPage
{
    static constexpr bool IsListPage = true; // a list's page: read aside when large
    std::optional<VideoList> videos;
    qint32 total = 0;
};
VideoPage parsePage(const QJsonValue &answer);

}
