// Pictures of the photo viewer (large and small forms of a named picture, and one that arrives
// late) and the albums and photos of members, pages and the whole site. Likes, unlikes and
// comments of photos are served by the feed area.

#include "fixture-site/area_photos.h"

#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"

#include <QJsonArray>
#include <QJsonObject>

namespace fixture::photos {

namespace {

QString sized(const FixtureSite &site, const QString &name, int width, int height)
{
    return site.pictureUrl(name) + QStringLiteral("?w=%1&h=%2").arg(width).arg(height);
}

const QStringList AlbumNames{
    QStringLiteral("Summer at the lake"), QStringLiteral("Rock &amp; Roll nights"),
    QStringLiteral("Trail running"),      QStringLiteral("Family"),
    QStringLiteral("Old town walks"),     QStringLiteral("Kitchen experiments"),
    QStringLiteral("Harbour lights"),     QStringLiteral("Garden diary"),
};

// Ranges of ids that tell whose recent photo it is.
constexpr int MemberPhotoBase = 2000000;
constexpr int PagePhotoBase = 3000000;
constexpr int SitePhotoBase = 4000000;

constexpr int DemoPageCount = 5;
constexpr int PageAlbumBase = 10000;

QString pictureOf(const FixtureSite &site, const QString &name, int serial)
{
    // Landscape, portrait and square pictures, as members upload them.
    static const int shapes[3][2] = {{1024, 768}, {600, 800}, {700, 700}};
    const int *shape = shapes[serial % 3];
    return sized(site, name, shape[0], shape[1]);
}

QJsonObject photoElement(const FixtureSite &site, int photoId, int albumId, int serial)
{
    const QString picture = pictureOf(site, QStringLiteral("photo-%1").arg(photoId), serial);
    return {{QStringLiteral("photo_id"), photoId},
            {QStringLiteral("album_id"), albumId},
            // A liked photo counts the member's like.
            {QStringLiteral("total_like"), qMax(serial % 9, serial % 3 == 0 ? 1 : 0)},
            {QStringLiteral("total_comment"), serial % 4},
            {QStringLiteral("is_liked"), serial % 3 == 0 ? QStringLiteral("1") : QString()},
            {QStringLiteral("photo_sizes"),
             QJsonObject{{QStringLiteral("1024"), picture}, {QStringLiteral("500"), picture}}}};
}

QJsonObject albumElement(const FixtureSite &site, int albumId, int serial, const QString &owner)
{
    const int photos = albumPhotoCount(albumId);
    QJsonObject album{{QStringLiteral("album_id"), albumId},
                      {QStringLiteral("name"), AlbumNames.at(serial % AlbumNames.size())},
                      {QStringLiteral("description"), QStringLiteral("Photos by %1").arg(owner)},
                      {QStringLiteral("time_phrase"), fixture::timePhrase((serial + 2) * fixture::MinutesPerDay)},
                      {QStringLiteral("total_photo"), photos}};
    if (photos > 0)
        album.insert(QStringLiteral("photo_sizes"),
                     QJsonObject{{QStringLiteral("1024"),
                                  pictureOf(site, QStringLiteral("photo-%1").arg(albumId * 100 + 1), 0)}});
    return album;
}

// Elements `first` (from 0) to `first + count` of a list of `total`, made by `make(index)`.
template<class Make> QJsonArray slice(int total, int first, int count, Make make)
{
    QJsonArray elements;
    for (int i = first; i < total && i < first + count; ++i)
        elements.append(make(i));
    return elements;
}

int pageNumber(const Request &request)
{
    return std::max(1, request.param(QStringLiteral("page")).toInt());
}

Response albums(const FixtureSite &site, const Request &request)
{
    const int page = pageNumber(request);
    if (request.param(QStringLiteral("module")) == QLatin1StringView("pages")) {
        const int pageId = request.param(QStringLiteral("item_id")).toInt();
        return Response::output(
            slice(pageAlbumCount(pageId), (page - 1) * AlbumsPerPage, AlbumsPerPage, [&site, pageId](int i) {
                return albumElement(site, PageAlbumBase + pageId * 100 + i + 1, i, QStringLiteral("the page"));
            }));
    }
    if (request.hasParam(QStringLiteral("user_id"))) {
        const int userId = request.param(QStringLiteral("user_id")).toInt();
        const int limit = std::max(1, request.param(QStringLiteral("limit")).toInt());
        const DemoMember *member = demoMember(userId);
        return Response::output(
            slice(memberAlbumCount(userId), (page - 1) * limit, limit, [&site, userId, member](int i) {
                return albumElement(site, userId * 100 + i + 1, i, member->fullName);
            }));
    }
    const QList<DemoMember> &members = demoMembers();
    return Response::output(slice(int(members.size()), 0, int(members.size()), [&site, &members](int i) {
        return albumElement(site, members.at(i).id * 100 + 1, i, members.at(i).fullName);
    }));
}

Response photos(const FixtureSite &site, const Request &request)
{
    if (request.hasParam(QStringLiteral("album_id"))) {
        // The album whole, whatever "page" says.
        const int albumId = request.param(QStringLiteral("album_id")).toInt();
        return Response::output(slice(albumPhotoCount(albumId), 0, albumPhotoCount(albumId), [&site, albumId](int i) {
            return photoElement(site, albumId * 100 + i + 1, albumId, i);
        }));
    }
    const int first = (pageNumber(request) - 1) * RecentPhotosPerPage;
    if (request.param(QStringLiteral("module")) == QLatin1StringView("pages")) {
        const int pageId = request.param(QStringLiteral("item_id")).toInt();
        const int total = pageId >= 1 && pageId <= DemoPageCount ? PageRecentPhotoCount : 0;
        return Response::output(slice(total, first, RecentPhotosPerPage, [&site, pageId](int i) {
            return photoElement(site, PagePhotoBase + pageId * 1000 + i + 1, PageAlbumBase + pageId * 100 + 1, i);
        }));
    }
    if (request.hasParam(QStringLiteral("user_id"))) {
        const int userId = request.param(QStringLiteral("user_id")).toInt();
        return Response::output(
            slice(memberRecentPhotoCount(userId), first, RecentPhotosPerPage, [&site, userId](int i) {
                return photoElement(site, MemberPhotoBase + userId * 1000 + i + 1, userId * 100 + 1, i);
            }));
    }
    return Response::output(slice(SiteRecentPhotoCount, first, RecentPhotosPerPage,
                                  [&site](int i) { return photoElement(site, SitePhotoBase + i + 1, 101, i); }));
}

void install(FixtureSite &site)
{
    site.onApi(QStringLiteral("accountapi.getPhotoAlbums"),
               [&site](const Request &request) { return albums(site, request); });
    site.onApi(QStringLiteral("accountapi.getPhotos"),
               [&site](const Request &request) { return photos(site, request); });
    site.onPath(QStringLiteral("/slow-pictures/*"), [](const Request &request) {
        QString name = request.path.mid(QStringLiteral("/slow-pictures/").size());
        if (!name.endsWith(QLatin1StringView(".png")) || name.size() <= 4)
            return Response::text("no such picture", 404);
        name.chop(4);
        Response response = Response::png(FixtureSite::makePicture(name, LargeWidth, LargeHeight));
        response.delayMs = SlowDelayMs;
        return response;
    });
}

AreaRegistration photosArea("photos", &install);

}

int memberAlbumCount(int userId)
{
    if (!demoMember(userId))
        return 0;
    return userId == demoAccount().id ? 23 : 3;
}

int pageAlbumCount(int pageId)
{
    return pageId >= 1 && pageId <= DemoPageCount ? 12 : 0;
}

int albumPhotoCount(int albumId)
{
    const int owner = albumId >= PageAlbumBase ? (albumId - PageAlbumBase) / 100 : albumId / 100;
    const int number = albumId % 100;
    const bool known = albumId >= PageAlbumBase ? number <= pageAlbumCount(owner) : number <= memberAlbumCount(owner);
    if (!known || number < 1 || number == 2)
        return 0;
    return 3 + (albumId * 7) % 15;
}

int memberRecentPhotoCount(int userId)
{
    if (!demoMember(userId))
        return 0;
    return userId == demoAccount().id ? 46 : 9;
}

QString largePictureUrl(const FixtureSite &site, const QString &name)
{
    return sized(site, name, LargeWidth, LargeHeight);
}

QString smallPictureUrl(const FixtureSite &site, const QString &name)
{
    return sized(site, name, SmallWidth, SmallHeight);
}

QString slowPictureUrl(const FixtureSite &site, const QString &name)
{
    return site.url() + QStringLiteral("slow-pictures/") + name + QStringLiteral(".png");
}

}
