// Pictures of the photo viewer (large and small forms of a named picture, and one that arrives
// late) and the albums and photos of members, pages and the whole site, with the albums the demo
// account makes and the photos it posts. Likes, unlikes and comments of photos are served by the
// feed area.

#include "fixture-site/area_photos.h"

#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>

#include <iterator>
#include <memory>

namespace fixture::photos {

namespace {

QString sized(const FixtureSite &site, const QString &name, int width, int height)
{
    return site.pictureUrl(name) + QStringLiteral("?w=%1&h=%2").arg(width).arg(height);
}

// As many names as the demo account has albums, so its album picker names each album once.
const QStringList AlbumNames{
    QStringLiteral("Summer at the lake"), QStringLiteral("Rock &amp; Roll nights"),
    QStringLiteral("Trail running"),      QStringLiteral("Family"),
    QStringLiteral("Old town walks"),     QStringLiteral("Kitchen experiments"),
    QStringLiteral("Harbour lights"),     QStringLiteral("Garden diary"),
    QStringLiteral("First snow"),         QStringLiteral("Grandmother at ninety"),
    QStringLiteral("Market mornings"),    QStringLiteral("Bike trip to the coast"),
    QStringLiteral("Concert night"),      QStringLiteral("Autumn forest"),
    QStringLiteral("New flat"),           QStringLiteral("Street art"),
    QStringLiteral("Camping weekend"),    QStringLiteral("School play"),
    QStringLiteral("Rainy days"),         QStringLiteral("Sunday brunch"),
    QStringLiteral("Island ferry"),       QStringLiteral("Pottery class"),
    QStringLiteral("Winter lights"),      QStringLiteral("Lakeside picnic"),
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

// How the `serial`-th photo of a list stands in the demo data; a liked photo counts the member's like.
DemoBase demoPhoto(int serial)
{
    const bool liked = serial % 3 == 0;
    return DemoBase{liked, qMax(serial % 9, liked ? 1 : 0), serial % 4};
}

QJsonObject photoElement(const FixtureSite &site, int photoId, int albumId, int serial)
{
    const QString picture = pictureOf(site, QStringLiteral("photo-%1").arg(photoId), serial);
    const DemoBase demo = demoPhoto(serial);
    return {{QStringLiteral("photo_id"), photoId},
            {QStringLiteral("album_id"), albumId},
            {QStringLiteral("total_like"), demo.likes},
            {QStringLiteral("total_comment"), demo.comments},
            {QStringLiteral("is_liked"), demo.liked ? QStringLiteral("1") : QString()},
            {QStringLiteral("photo_sizes"),
             QJsonObject{{QStringLiteral("1024"), picture}, {QStringLiteral("500"), picture}}}};
}

// What the owner wrote about the album; a page's albums say whose they are.
QString albumDescription(int serial, const QString &owner)
{
    static const char *const lines[] = {
        "The ones that came out best.",      "A few favourites from the day.",
        "Mostly blurry, but we were happy.", "Shot on the old film camera, scanned at last.",
        "For the family, who asked twice.",  "Too many photos of the dog, as usual.",
    };
    if (owner == QLatin1StringView("the page"))
        return QStringLiteral("Photos of the page");
    return QString::fromUtf8(lines[serial % std::size(lines)]);
}

QJsonObject albumElement(const FixtureSite &site, int albumId, int serial, const QString &owner)
{
    const int photos = albumPhotoCount(albumId);
    QJsonObject album{
        {QStringLiteral("album_id"), albumId},
        {QStringLiteral("name"), AlbumNames.at(serial % AlbumNames.size())},
        {QStringLiteral("description"), albumDescription(serial, owner)},
        {QStringLiteral("time_phrase"),
         fixture::phraseSince(fixture::DemoStore::of(site).demoMoment((serial + 2) * fixture::MinutesPerDay))},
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

constexpr int PostedPhotoBase = 5000000;
// Albums made by members other than the demo account: apart from every demo and page album.
constexpr int MadeAlbumBase = 6000000;

// What the members made on one site: albums (newest first), photos posted into each album and all
// photos posted (newest first), each with the member who made it.
struct MemberState
{
    struct Album
    {
        int id = 0;
        QString name;
        QString description;
        QDateTime madeAt;
        int owner = 1;
    };
    QList<Album> albums;
    QHash<int, QJsonArray> albumPhotos;
    QJsonArray recent;
    QList<int> recentOwners; // beside `recent`
    int nextPhotoId = PostedPhotoBase + 1;

    QList<Album> albumsOf(int owner) const
    {
        QList<Album> made;
        for (const Album &album : albums) {
            if (album.owner == owner)
                made.append(album);
        }
        return made;
    }
    QJsonArray recentOf(int owner) const
    {
        QJsonArray posted;
        for (qsizetype i = 0; i < recent.size(); ++i) {
            if (recentOwners.value(i) == owner)
                posted.append(recent.at(i));
        }
        return posted;
    }
};

// One state per running site, gone with it. Handlers run on the site's thread, tests may ask from
// theirs.
struct MemberStates
{
    QMutex mutex;
    QHash<const FixtureSite *, std::shared_ptr<MemberState>> states;
};

MemberStates &memberStates()
{
    static MemberStates states;
    return states;
}

std::shared_ptr<MemberState> stateOf(const FixtureSite &site)
{
    MemberStates &all = memberStates();
    QMutexLocker lock(&all.mutex);
    std::shared_ptr<MemberState> &state = all.states[&site];
    if (!state) {
        state = std::make_shared<MemberState>();
        QObject::connect(&site, &QObject::destroyed, [key = &site] {
            MemberStates &states = memberStates();
            QMutexLocker lock(&states.mutex);
            states.states.remove(key);
        });
    }
    return state;
}

QJsonObject postedPhotoElement(int photoId, int albumId, const QString &picture)
{
    return {{QStringLiteral("photo_id"), photoId},
            {QStringLiteral("album_id"), albumId},
            {QStringLiteral("total_like"), 0},
            {QStringLiteral("total_comment"), 0},
            {QStringLiteral("is_liked"), QString()},
            {QStringLiteral("photo_sizes"),
             QJsonObject{{QStringLiteral("1024"), pictureAtSize(picture, 1024)},
                         {QStringLiteral("500"), pictureAtSize(picture, 500)}}}};
}

// Album `index` (from 0) of a member's albums: those they made, newest first, then the demo ones;
// posted photos count, and the newest is the cover.
QJsonObject ownAlbum(const FixtureSite &site, const MemberState &state, int index, int owner)
{
    const DemoMember *found = demoMember(owner, &site);
    const DemoMember &me = found ? *found : demoAccount();
    const QList<MemberState::Album> albums = state.albumsOf(me.id);
    QJsonObject album;
    if (index < albums.size()) {
        const MemberState::Album &made = albums.at(index);
        album = QJsonObject{{QStringLiteral("album_id"), made.id},
                            {QStringLiteral("name"), made.name},
                            {QStringLiteral("description"), made.description},
                            {QStringLiteral("time_phrase"), fixture::phraseSince(made.madeAt)},
                            {QStringLiteral("total_photo"), 0}};
    } else {
        const int number = index - int(albums.size());
        album = albumElement(site, me.id * 100 + number + 1, number, me.fullName);
    }
    const QJsonArray posted = state.albumPhotos.value(album.value(QLatin1StringView("album_id")).toInt());
    if (!posted.isEmpty()) {
        album.insert(QStringLiteral("total_photo"),
                     album.value(QLatin1StringView("total_photo")).toInt() + int(posted.size()));
        album.insert(QStringLiteral("photo_sizes"),
                     posted.first().toObject().value(QLatin1StringView("photo_sizes")).toObject());
    }
    return album;
}

int ownAlbumCount(const MemberState &state, int owner)
{
    return int(state.albumsOf(owner).size()) + memberAlbumCount(owner);
}

// The album picker's list: every album of the asking member at once.
Response pickerAlbums(const FixtureSite &site)
{
    const std::shared_ptr<MemberState> state = stateOf(site);
    const int me = demoAsker(site).id;
    return Response::output(slice(ownAlbumCount(*state, me), 0, ownAlbumCount(*state, me),
                                  [&](int i) { return ownAlbum(site, *state, i, me); }));
}

Response addAlbum(const FixtureSite &site, const Request &request)
{
    const QString title = request.param(QStringLiteral("title"));
    if (title.trimmed().isEmpty())
        return Response::output(QJsonObject{{QStringLiteral("error"), QStringLiteral("Name the album.")}});
    const std::shared_ptr<MemberState> state = stateOf(site);
    const int me = demoAsker(site).id;
    // After the demo albums' numbers, so no demo album shares the id; another member's apart.
    const int id = me == demoAccount().id ? me * 100 + ownAlbumCount(*state, me) + 1
                                          : MadeAlbumBase + me * 100 + ownAlbumCount(*state, me) + 1;
    state->albums.prepend({id, storedForm(title), storedForm(request.param(QStringLiteral("description"))),
                           request.receivedAt.isValid() ? request.receivedAt : QDateTime::currentDateTimeUtc(), me});
    return Response::output(QJsonObject{{QStringLiteral("album_id"), id}});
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
        if (!demoMember(userId, &site))
            return Response::output(QJsonArray());
        const std::shared_ptr<MemberState> state = stateOf(site);
        return Response::output(slice(ownAlbumCount(*state, userId), (page - 1) * limit, limit,
                                      [&](int i) { return ownAlbum(site, *state, i, userId); }));
    }
    // The site's albums: those the member made lead, newest first, then every member's first.
    const QList<DemoMember> &members = demoMembers();
    const std::shared_ptr<MemberState> state = stateOf(site);
    const int made = int(state->albums.size());
    return Response::output(slice(made + int(members.size()), 0, made + int(members.size()), [&](int i) {
        if (i < made) {
            // Its place among its maker's albums.
            const int owner = state->albums.at(i).owner;
            int index = 0;
            for (int j = 0; j < i; ++j)
                index += state->albums.at(j).owner == owner ? 1 : 0;
            return ownAlbum(site, *state, index, owner);
        }
        return albumElement(site, members.at(i - made).id * 100 + 1, i - made, members.at(i - made).fullName);
    }));
}

Response photos(const FixtureSite &site, const Request &request)
{
    if (request.hasParam(QStringLiteral("album_id"))) {
        // The album whole, whatever "page" says.
        const int albumId = request.param(QStringLiteral("album_id")).toInt();
        // Photos posted into it come first.
        QJsonArray all = stateOf(site)->albumPhotos.value(albumId);
        for (const QJsonValue &photo :
             slice(albumPhotoCount(albumId), 0, albumPhotoCount(albumId),
                   [&site, albumId](int i) { return photoElement(site, albumId * 100 + i + 1, albumId, i); }))
            all.append(photo);
        return Response::output(all);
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
        // The member's posted photos lead their recent ones.
        const QJsonArray posted = stateOf(site)->recentOf(userId);
        const int postedCount = int(posted.size());
        return Response::output(slice(postedCount + memberRecentPhotoCount(userId), first, RecentPhotosPerPage,
                                      [&site, userId, &posted, postedCount](int i) {
                                          if (i < postedCount)
                                              return posted.at(i).toObject();
                                          const int n = i - postedCount;
                                          return photoElement(site, MemberPhotoBase + userId * 1000 + n + 1,
                                                              userId * 100 + 1, n);
                                      }));
    }
    // The site's recent photos: what the member posted leads.
    const QJsonArray posted = stateOf(site)->recent;
    const int postedCount = int(posted.size());
    return Response::output(
        slice(postedCount + SiteRecentPhotoCount, first, RecentPhotosPerPage, [&site, &posted, postedCount](int i) {
            if (i < postedCount)
                return posted.at(i).toObject();
            return photoElement(site, SitePhotoBase + i - postedCount + 1, 101, i - postedCount);
        }));
}

// A list of photos as answered: each with the member's like and the comments made since.
Response withActions(const FixtureSite &site, const Response &answer)
{
    QJsonObject body = QJsonDocument::fromJson(answer.body).object();
    QJsonArray photos = body.value(QLatin1StringView("output")).toArray();
    const DemoStore &store = DemoStore::of(site);
    for (qsizetype i = 0; i < photos.size(); ++i) {
        const QJsonObject photo = photos.at(i).toObject();
        photos[i] =
            store.withActions(QStringLiteral("photo"), photo.value(QLatin1StringView("photo_id")).toInt(), photo);
    }
    return Response::output(photos);
}

// How a photo of this area stands in the demo data, by its id.
std::optional<DemoBase> demoPhotoById(const FixtureSite &site, int photoId)
{
    if (photoId >= PostedPhotoBase)
        return photoId < stateOf(site)->nextPhotoId ? std::optional<DemoBase>(DemoBase{}) : std::nullopt;
    if (photoId > MemberPhotoBase)
        return demoPhoto((photoId - 1) % 1000);
    // Photos of albums: the album's id and the photo's number in it.
    const int albumId = photoId / 100;
    const int number = photoId % 100;
    if (number < 1 || number > albumPhotoCount(albumId))
        return std::nullopt;
    return demoPhoto(number - 1);
}

// The member's uploads are kept under the site's paths; their full addresses are known once it listens.
Response resolved(const FixtureSite &site, const Response &answer)
{
    return Response::json(resolveAddresses(QJsonDocument::fromJson(answer.body).object(), site));
}

void install(FixtureSite &site)
{
    site.onApi(QStringLiteral("accountapi.getPhotoAlbums"),
               [&site](const Request &request) { return resolved(site, albums(site, request)); });
    site.onApi(QStringLiteral("accountapi.getPhotos"),
               [&site](const Request &request) { return resolved(site, withActions(site, photos(site, request))); });
    DemoStore::of(site).describe(QStringLiteral("photo"), [&site](int id) { return demoPhotoById(site, id); });
    // The members' albums, those the member made among them, with their first photos.
    DemoStore::of(site).addCatalogue([&site] {
        QList<DemoItem> items;
        const std::shared_ptr<MemberState> state = stateOf(site);
        QList<const DemoMember *> members;
        for (const DemoMember &member : demoMembers())
            members.append(&member);
        members += DemoStore::of(site).joinedMembers();
        for (const DemoMember *each : std::as_const(members)) {
            const DemoMember &member = *each;
            const QList<MemberState::Album> made = state->albumsOf(member.id);
            const int count = ownAlbumCount(*state, member.id);
            for (int i = 0; i < count; ++i) {
                const QJsonObject album = ownAlbum(site, *state, i, member.id);
                const int id = album.value(QLatin1StringView("album_id")).toInt();
                Request asked;
                asked.params.insert(QStringLiteral("album_id"), QString::number(id));
                const QJsonArray inAlbum = QJsonDocument::fromJson(photos(site, asked).body)
                                               .object()
                                               .value(QLatin1StringView("output"))
                                               .toArray();
                QStringList pictures;
                for (qsizetype p = 0; p < inAlbum.size() && p < 12; ++p)
                    pictures.append(
                        inAlbum.at(p)[QLatin1StringView("photo_sizes")][QLatin1StringView("1024")].toString());
                // An album the member made is as old as its making; a demo album as its list says.
                const QDateTime at = i < made.size()
                    ? made.at(i).madeAt
                    : DemoStore::of(site).demoMoment((int(i - made.size()) + 2) * MinutesPerDay);
                items.append({QStringLiteral("photo_album"), id, album.value(QLatin1StringView("name")).toString(),
                              album.value(QLatin1StringView("description")).toString(), member.id, pictures,
                              QStringLiteral("photo/album/%1/").arg(id), at});
            }
        }
        return items;
    });
    site.onApi(QStringLiteral("accountapi.getPhotoAlbum"),
               [&site](const Request &) { return resolved(site, pickerAlbums(site)); });
    site.onApi(QStringLiteral("accountapi.addAlbum"),
               [&site](const Request &request) { return addAlbum(site, request); });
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

void photosPosted(const FixtureSite &site, int albumId, const QStringList &pictureUrls)
{
    const std::shared_ptr<MemberState> state = stateOf(site);
    // Newest first: the last picture of the post leads; the member who posted it is its owner.
    for (const QString &picture : pictureUrls) {
        const QJsonObject photo = postedPhotoElement(state->nextPhotoId++, albumId, picture);
        state->recent.prepend(photo);
        state->recentOwners.prepend(demoAsker(site).id);
        if (albumId > 0)
            state->albumPhotos[albumId].prepend(photo);
    }
}

QString pictureAtSize(const QString &picture, int longSide)
{
    if (!picture.startsWith(QLatin1StringView("site:feed-uploads/")))
        return picture;
    return picture.section(QLatin1Char('?'), 0, 0) + QStringLiteral("?size=%1").arg(longSide);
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
