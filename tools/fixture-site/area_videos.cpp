// The videos of the fixture site: categories (ids as text and as numbers, one entity-escaped
// name), video pages by kind and category with "api"/"total", and videos by id. Among the
// videos kept for the item screen: a plain frame, a script payload around a frame, markup the
// site stores entity-escaped, an embed address, an address that is not a web address, a valid
// player id and an invalid one. Likes and comments of type "video" are the feed area's.

#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace {

using fixture::FixtureSite;
using fixture::Request;
using fixture::Response;

// Videos per page of accountapi.getVideos: page 2 holds entries 10 to 19 of the chosen list.
constexpr int PageSize = 10;

// One video as kept: its answer JSON before addresses are resolved, plus the owner and category as
// ints, which getVideos filters on without reading the JSON.
struct Video
{
    QJsonObject json; // "photo" and "user_image_path" as "pic:<name>" or "site:<path>"
    int owner = 0;
    int category = 0;
};

// Shared by every handler install registers, through a shared_ptr each lambda captures. fillDemo
// fills it once, and no handler writes to it afterwards.
struct VideoState
{
    QList<Video> videos; // newest first
    QDateTime now; // the demo's "now": videos are older than it by their age
};

// One entry of getVideoCategories. When idAsText is set, its "category_id" goes out as a string,
// so the answer mixes strings and numbers.
struct CategoryRecord
{
    int id;
    const char *name;
    bool idAsText;
};

// Built once. fillDemo deals the 22 videos over these seven by index, so category 1 gets four
// videos (indexes 0, 7, 14 and 21) and every other category gets three.
const QList<CategoryRecord> &categories()
{
    static const QList<CategoryRecord> list{
        {1, "Music", true},   {2, "Sports", false}, {3, "Film &amp; Animation", true}, {4, "Travel", false},
        {5, "Science", true}, {6, "Comedy", false}, {7, "How-to &amp; Style", true},
    };
    return list;
}

// The embed markup of a video that plays in a plain frame.
QString frameMarkup(int id)
{
    // Only the id varies. The markup holds no "site:", so answerFor's replacement leaves it as it
    // is.
    return QStringLiteral("<iframe width=\"560\" height=\"315\" src=\"https://player.quorvia.test/embed/%1\" "
                          "frameborder=\"0\" allowfullscreen></iframe>")
        .arg(id);
}

// A video as its answer holds it, `index` + 1 days before `now` (kept for its "time_stamp").
QJsonObject record(const QDateTime &now, int id, const QString &title, int owner, int category, int index)
{
    // An owner that is not a known member gives null here, which leaves "full_name" and
    // "user_image_path" as empty strings.
    const fixture::DemoMember *member = fixture::demoMember(owner);
    // Odd indexes give the id as a string and even ones as a number, and idOf reads both. Worked
    // values: index 3 gives total_like qMax(15, 1) = 15; index 0 gives qMax(0, 1) = 1 with
    // is_liked 1; index 4 gives duration "5:52".
    QJsonObject json{
        {QStringLiteral("id"), index % 2 ? QJsonValue(QString::number(id)) : QJsonValue(id)},
        {QStringLiteral("title"), title},
        {QStringLiteral("text"),
         QStringLiteral("A short film about %1. Shot on a phone &amp; edited the same evening.").arg(title.toLower())},
        // A liked video counts the member's like.
        {QStringLiteral("total_like"), qMax((index * 5) % 17, index % 3 == 0 ? 1 : 0)},
        {QStringLiteral("total_comment"), id % 4},
        {QStringLiteral("photo"), QStringLiteral("pic:video-%1").arg(id)},
        {QStringLiteral("is_liked"), index % 3 == 0 ? 1 : 0},
        {QStringLiteral("full_name"), member ? member->fullName : QString()},
        {QStringLiteral("user_id"), owner},
        {QStringLiteral("user_image_path"), member ? QString(QStringLiteral("site:") + member->picture) : QString()},
        {QStringLiteral("duration"),
         QStringLiteral("%1:%2").arg(1 + index % 9).arg((index * 13) % 60, 2, 10, QLatin1Char('0'))},
        {QStringLiteral("can_post_comment"), 1},
        {QStringLiteral("video_url"), QJsonValue::Null},
        {QStringLiteral("embed_code"), frameMarkup(id)},
        {QStringLiteral("embed_url"), QString()},
        {QStringLiteral("youtube_video_url"), QString()},
        {QStringLiteral("category_id"), category},
    };
    // fixture::keepMoment stores the moment index + 1 days before now, so index 0 is one day old.
    fixture::keepMoment(json, now.addDays(-(1 + index)));
    return json;
}

// Fills the listed videos: ids 800 to 821 in title order, each one a day older than the one
// before, which keeps the list newest first.
void fillDemo(VideoState &state)
{
    const char *const titles[] = {
        "Sunrise over the harbour",
        "Learning the cello, week 12",
        "Trail run in the dunes",
        "Night market tour",
        "Making fresh pasta",
        "Rowing regatta, the final race",
        "Street piano in Lisbon",
        "Tide pools at low tide",
        "Rooftop garden in spring",
        "Bike repair basics",
        "Snow day in the park",
        "Bird feeder cam",
        "Kite festival",
        "Science fair volcano",
        "Stand-up open mic",
        "Knitting a scarf",
        "Lighthouse timelapse",
        "Five-a-side final",
        "Old town walking tour",
        "Pottery wheel first try",
        "Beach clean-up day",
        "Jazz trio rehearsal",
    };
    int id = 800;
    int index = 0;
    for (const char *title : titles) {
        // Owners cycle over members 1 to 12: index 0 gives 1, index 1 gives 6, index 2 gives 11
        // and index 3 gives 4.
        const int owner = 1 + (index * 5) % 12;
        const int category = 1 + index % int(categories().size());
        QJsonObject json = record(state.now, id, QString::fromUtf8(title), owner, category, index);
        // The listed videos play in the site's own player page, which the client reaches on
        // loopback: the demo needs no internet to play one.
        json.insert(QStringLiteral("embed_url"), QStringLiteral("site:videos/embed/%1.html").arg(id));
        state.videos.append({json, owner, category});
        ++id;
        ++index;
    }
    // One without a thumbnail.
    state.videos[3].json.insert(QStringLiteral("photo"), QJsonValue::Null);
}

// The videos the item screen's playback is tried on, by id. They are not listed.
QList<Video> playbackVideos(const QDateTime &now)
{
    // Every playback video belongs to member 2 in category 1 and passes its id as the index. So
    // 901 is 902 days old and sent with a string id, while 902 is sent with a number id.
    const auto special = [&now](int id, const char *title) {
        Video video{record(now, id, QString::fromUtf8(title), 2, 1, id), 2, 1};
        return video;
    };
    // Built anew on each call. getVideo, the describe callback and the player page each rebuild
    // this list for every lookup.
    QList<Video> list;
    Video frame = special(901, "A plain frame");
    list.append(frame);

    // A script element and an image with an onerror handler come before an ordinary frame. Once
    // answerFor replaces "site:", both point at the site's /stolen path.
    Video script = special(902, "A script around a frame");
    script.json.insert(QStringLiteral("embed_code"),
                       QString(QStringLiteral("<script>new Image().src='site:stolen?from=script';</script>"
                                              "<img src=\"x\" onerror=\"new Image().src='site:stolen?from=img'\">") +
                               frameMarkup(902)));
    list.append(script);

    // The whole markup is entity-escaped, including a doubly escaped ampersand in the frame's
    // query and a script element after the frame.
    Video escaped = special(903, "Markup stored escaped");
    escaped.json.insert(
        QStringLiteral("embed_code"),
        QStringLiteral("&lt;iframe src=&quot;https://player.quorvia.test/embed/903?a=1&amp;amp;b=2&quot;"
                       "&gt;&lt;/iframe&gt;&lt;script&gt;new Image().src='site:stolen?from=escaped'"
                       "&lt;/script&gt;"));
    list.append(escaped);

    Video address = special(904, "An embed address");
    address.json.insert(QStringLiteral("embed_url"), QStringLiteral("site:videos/embed/904.html"));
    list.append(address);

    // answerFor leaves this value as it is, because it starts with neither "pic:" nor "site:".
    Video badAddress = special(905, "An address that is not a web address");
    badAddress.json.insert(QStringLiteral("embed_url"), QStringLiteral("javascript:alert(1)"));
    list.append(badAddress);

    Video player = special(906, "A video of the player");
    player.json.insert(QStringLiteral("embed_url"), QStringLiteral("site:videos/embed/906.html"));
    player.json.insert(QStringLiteral("youtube_video_url"), QStringLiteral("Qv1d3o-Id_0"));
    list.append(player);

    // Unlike 906's well-formed id, this player id holds quotes, path segments and an attribute.
    Video badId = special(907, "A player id that is not an id");
    badId.json.insert(QStringLiteral("embed_url"), QStringLiteral("site:videos/embed/907.html"));
    badId.json.insert(QStringLiteral("youtube_video_url"), QStringLiteral("../../x\" onload=\"alert(1)"));
    list.append(badId);

    // The only video with "can_post_comment" 0.
    Video closed = special(908, "Comments closed");
    closed.json.insert(QStringLiteral("can_post_comment"), 0);
    list.append(closed);
    return list;
}

// "pic:" and "site:" stand for addresses of the site, known once it listens; inside the embed
// markup "site:" does too.
int idOf(const QJsonObject &json)
{
    // toVariant().toInt() reads both a number and a numeric string, so 801 and "801" both give
    // 801. A missing id gives 0.
    return json.value(QLatin1StringView("id")).toVariant().toInt();
}

// withActions runs first, with "time_stamp" phrased as of now. Then every "pic:" or "site:" string
// among the three keys becomes a site URL, and a null "photo" is skipped. Every "site:" inside
// embed_code is replaced with site.url(), including those in the script markup.
QJsonObject answerFor(const FixtureSite &site, QJsonObject json)
{
    // Its age as of now, the member's like and the comments made since the demo data.
    json = fixture::DemoStore::of(site).withActions(QStringLiteral("video"), idOf(json),
                                                    fixture::phrasedNow(json, QStringLiteral("time_stamp")));
    for (const char *key : {"photo", "user_image_path", "embed_url"}) {
        const QString name = QString::fromLatin1(key);
        const QJsonValue value = json.value(name);
        if (!value.isString())
            continue;
        const QString stored = value.toString();
        if (stored.startsWith(u"pic:"))
            json.insert(name, site.pictureUrl(stored.mid(4)));
        else if (stored.startsWith(u"site:"))
            json.insert(name, fixture::absolute(site, stored.mid(5)));
    }
    json.insert(QStringLiteral("embed_code"),
                json.value(QLatin1StringView("embed_code")).toString().replace(QStringLiteral("site:"), site.url()));
    // category_id is kept only for filtering, which reads Video::category, so answers do not carry
    // it.
    json.remove(QStringLiteral("category_id"));
    return json;
}

// List entries carry no embed fields; only getVideoById sends them.
QJsonObject listRecord(const FixtureSite &site, const Video &video)
{
    QJsonObject json = answerFor(site, video.json);
    for (const char *key : {"embed_url", "youtube_video_url", "embed_code"})
        json.remove(QString::fromLatin1(key));
    return json;
}

Response getVideos(const VideoState &state, const FixtureSite &site, const Request &request)
{
    // "my" keeps the asker's videos and "friend" keeps videos whose owner is the asker's friend.
    // Any other value, including an empty one, keeps every video in the category.
    const QString list = request.param(QStringLiteral("list"));
    const int category = request.param(QStringLiteral("category")).toInt();
    QList<const Video *> chosen;
    for (const Video &video : state.videos) {
        if (category != 0 && video.category != category)
            continue;
        const int me = fixture::demoAsker(site).id;
        const bool mine = video.owner == me;
        if ((list == u"my" && mine) || (list == u"friend" && fixture::demoAreFriends(me, video.owner, &site)) ||
            (list != u"my" && list != u"friend"))
            chosen.append(&video);
    }
    // A missing page or one below 1 counts as 1. With 22 videos, page 3 runs i from 20 to 21 and
    // gives two entries. Past the end the output is empty, but "total" still counts every chosen
    // video.
    const int page = qMax(1, request.param(QStringLiteral("page")).toInt());
    QJsonArray output;
    for (int i = (page - 1) * PageSize; i < qMin(int(chosen.size()), page * PageSize); ++i)
        output.append(listRecord(site, *chosen.at(i)));
    return Response::json(
        QJsonObject{{QStringLiteral("output"), output},
                    {QStringLiteral("api"), QJsonObject{{QStringLiteral("total"), QString::number(chosen.size())}}}});
}

// Searches the listed videos first, then the playback ones. For an unknown id it sends "output" as
// null through Response::json instead of Response::output.
Response getVideo(const VideoState &state, const FixtureSite &site, const Request &request)
{
    const int id = request.param(QStringLiteral("videoId")).toInt();
    for (const QList<Video> &videos : {state.videos, playbackVideos(state.now)}) {
        for (const Video &video : videos) {
            if (video.json.value(QLatin1StringView("id")).toVariant().toInt() == id)
                return Response::output(answerFor(site, video.json));
        }
    }
    return Response::json(QJsonObject{{QStringLiteral("output"), QJsonValue::Null}});
}

void install(FixtureSite &site)
{
    // Each lambda holds a copy of this pointer, which keeps the state alive after install returns.
    auto state = std::make_shared<VideoState>();
    // The demo's start is "now" for every age, so ages do not grow while the site runs.
    state->now = fixture::DemoStore::of(site).startedAt();
    fillDemo(*state);
    // The lambdas dereference this raw pointer, so the site must outlive its handlers.
    FixtureSite *s = &site;
    // Gives DemoStore the base record of any video id, the playback videos included, and nullopt
    // for any other id.
    fixture::DemoStore::of(site).describe(QStringLiteral("video"), [state](int id) -> std::optional<fixture::DemoBase> {
        for (const QList<Video> &videos : {state->videos, playbackVideos(state->now)}) {
            for (const Video &video : videos) {
                if (idOf(video.json) == id)
                    return fixture::DemoStore::baseOf(video.json);
            }
        }
        return std::nullopt;
    });

    // Lists only the listed videos. A "pic:" photo stays unresolved, a null photo gives an empty
    // list, and each item's path is "video/<id>/".
    fixture::DemoStore::of(site).addCatalogue([state] {
        QList<fixture::DemoItem> items;
        for (const Video &video : state->videos) {
            const int id = idOf(video.json);
            const QJsonValue photo = video.json.value(QLatin1StringView("photo"));
            items.append({QStringLiteral("video"), id, video.json.value(QLatin1StringView("title")).toString(),
                          video.json.value(QLatin1StringView("text")).toString(), video.owner,
                          photo.isString() ? QStringList{photo.toString()} : QStringList(),
                          QStringLiteral("video/%1/").arg(id), fixture::keptMoment(video.json)});
        }
        return items;
    });
    site.onApi(QStringLiteral("accountapi.getVideoCategories"), [](const Request &) {
        QJsonArray output;
        for (const CategoryRecord &category : categories()) {
            output.append(
                QJsonObject{{QStringLiteral("category_id"),
                             category.idAsText ? QJsonValue(QString::number(category.id)) : QJsonValue(category.id)},
                            {QStringLiteral("name"), QString::fromUtf8(category.name)}});
        }
        return Response::output(output);
    });
    site.onApi(QStringLiteral("accountapi.getVideos"),
               [state, s](const Request &r) { return getVideos(*state, *s, r); });
    site.onApi(QStringLiteral("accountapi.getVideoById"),
               [state, s](const Request &r) { return getVideo(*state, *s, r); });
    // The player page: a short clip in an HTML5 video element, from the site itself, named by the
    // video's title (stored entity-escaped, so it goes into the markup as it is).
    site.onPath(QStringLiteral("/videos/embed/*"), [state](const Request &r) {
        // Takes the last path segment up to its first dot: "/videos/embed/904.html" gives 904.
        // Text that is not a number gives 0, which the id > 0 test matches to nothing, so the page
        // keeps the title "Video".
        const int id = r.path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0).toInt();
        QString title = QStringLiteral("Video");
        for (const QList<Video> &videos : {state->videos, playbackVideos(state->now)}) {
            for (const Video &video : videos) {
                // toString(title) keeps the title found so far when "title" is not a string.
                if (video.json.value(QLatin1StringView("id")).toVariant().toInt() == id && id > 0)
                    title = video.json.value(QLatin1StringView("title")).toString(title);
            }
        }
        // The same title fills both the head's title and the paragraph, and the clip comes from
        // the site's own /videos/clip.webm.
        return Response::html(
            QStringLiteral("<html><head><title>%1</title><meta name=\"viewport\" content=\"width=device-width\">"
                           "</head><body style=\"background:#000;color:#fff;margin:0\"><p id=\"player\">%1</p>"
                           "<video src=\"/videos/clip.webm\" controls autoplay muted loop playsinline "
                           "style=\"width:100%;max-height:80vh\"></video></body></html>")
                .arg(title)
                .toUtf8());
    });
    // Read from the Qt resource on every request; if the resource cannot be opened, the answer is
    // 404.
    site.onPath(QStringLiteral("/videos/clip.webm"), [](const Request &) {
        QFile clip(QStringLiteral(":/fixture-site/clip.webm"));
        if (!clip.open(QIODevice::ReadOnly))
            return Response::text("no clip", 404);
        return Response::text(clip.readAll(), 200, "video/webm");
    });
    // Answers every request with 404 "nothing here".
    site.onPath(QStringLiteral("/stolen"), [](const Request &) { return Response::text("nothing here", 404); });
}

// A namespace-scope object, so it is constructed during static initialisation with the area name
// and install.
fixture::AreaRegistration videosArea("videos", &install);

} // namespace
