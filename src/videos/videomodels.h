#pragma once

#include "core/categoryparser.h"
#include "core/entities.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One video as the site describes it; made per answer, never stored.
struct VideoObject
{
    qint32 vVideoID = 0; // 0: the site gave none, so nothing may act on the video
    QString vTitle; // may hold HTML entities
    QString vText; // may hold HTML entities
    qint32 vTotalLike = 0;
    qint32 vTotalComment = 0;
    QString vPhoto;
    bool isLikedByMe = false;
    std::optional<QString> vFullname; // absent when the site sent no name
    qint32 vUserID = 0;
    QString vUserImagePath;
    QString vTimeStamp; // as the site words it
    // List answers: "video_url" (absent when missing); one-video answers: the embed address.
    std::optional<QString> vVideoURL;
    bool vCanPostComment = false;
    QString vDuration;
    QString vEmbed; // the site's embed markup, may hold HTML entities
    // One-video answers only: the player's video id, empty when the video is not played there.
    std::optional<QString> vYoutubeURL;

    bool operator==(const VideoObject &) const = default;
};

using VideoList = QList<VideoObject>;
