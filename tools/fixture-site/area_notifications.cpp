// The notification list of the demo site, and the sender that hands a push to a running client
// over its local socket (`quorvia-fixture-site push '<json>'`).
#include "fixture-site/area_session.h"
#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QStandardPaths>

#include <iterator>

#include <cstdio>

namespace fixture {

namespace {

// Each notification links to the page of what it names ("<site>photo/50036/"), which the client
// opens in its mobile form when no screen of its own shows it.
QJsonObject notification(const FixtureSite &site, int id, int fromMember, const QString &message, const QDateTime &at,
                         const QString &page, const QJsonObject &request)
{
    const DemoMember *member = demoMember(fromMember);
    return QJsonObject{{QStringLiteral("notification_id"), QString::number(id)},
                       {QStringLiteral("message"), message},
                       {QStringLiteral("user_image"), member ? absolute(site, member->picture) : QString()},
                       {QStringLiteral("icon"), site.pictureUrl(QStringLiteral("icon-notification"))},
                       {QStringLiteral("time_phrase"), phraseSince(at)},
                       {QStringLiteral("link"), QString(site.url() + page)},
                       {QStringLiteral("quorvia"),
                        QJsonObject{{QStringLiteral("link"), QJsonObject{{QStringLiteral("request"), request}}}}}};
}

// What other members did to the demo account's things, newest first, each on an item of the demo
// data that is the account's and after it was posted: the friendship with Marco, a comment on its
// three-photo post (feed item 50036), a like of its status about the bakery (50012), a comment on
// its entry about a bird box (blog 504). The comments are on those items too.
constexpr int OwnPhotoPost = 50036;
constexpr int OwnStatus = 50012;
constexpr int OwnBlogEntry = 504;

struct DemoNotice
{
    int id;
    int from;
    int minutesAgo;
    const char *message;
    const char *page;
    const char *type; // nullptr: the member's profile
    int item;
    const char *comment; // what the member wrote there, if anything
};

const DemoNotice Notices[] = {
    {31, 2, 2, "Marco Bellandi accepted your friend request.", "user/2/", nullptr, 2, nullptr},
    {30, 3, 60, "Aiko Tanabe commented on your photo.", "photo/50036/", "photo", OwnPhotoPost,
     "The light on the water here is unreal!"},
    {29, 4, 100, "Priya Raman likes your status.", "user_status/50012/", "user_status", OwnStatus, nullptr},
    {28, 6, 130, "Lena Vogt commented on your blog &quot;Building a bird box with the kids&quot;.", "blog/504/", "blog",
     OwnBlogEntry, "Now my two want one as well. Where did you get the wood?"},
};

QJsonArray notificationList(const FixtureSite &site)
{
    const DemoStore &store = DemoStore::of(site);
    QJsonArray list;
    for (const DemoNotice &notice : Notices) {
        const QJsonObject request = notice.type
            ? QJsonObject{{QStringLiteral("item_id"), notice.item},
                          {QStringLiteral("type_id"), QString::fromLatin1(notice.type)}}
            : QJsonObject{{QStringLiteral("user_id"), notice.item}};
        list.append(notification(site, notice.id, notice.from, QString::fromUtf8(notice.message),
                                 store.demoMoment(notice.minutesAgo), QString::fromLatin1(notice.page), request));
    }
    return list;
}

void install(FixtureSite &site)
{
    FixtureSite *s = &site;
    DemoStore &store = DemoStore::of(site);
    // The comments the notifications tell of are on their items.
    for (const DemoNotice &notice : Notices) {
        const DemoMember *member = demoMember(notice.from);
        if (!notice.comment || !member)
            continue;
        store.addComment(
            QString::fromLatin1(notice.type), notice.item,
            QJsonObject{{QStringLiteral("comment_id"), 90000 + notice.id},
                        {QStringLiteral("user_id"), member->id},
                        {QStringLiteral("full_name"), member->fullName},
                        {QStringLiteral("user_image"), QString(QStringLiteral("pic:member-%1").arg(member->id))},
                        {QStringLiteral("text"), QString::fromUtf8(notice.comment)}},
            store.demoMoment(notice.minutesAgo));
    }
    // Unseen until the member has looked at the list; the member's data counts them.
    site.setProperty(session::UnseenNotificationsProperty, int(std::size(Notices)));
    site.onApi(QStringLiteral("accountapi.getNotifications"), [s](const Request &) {
        // The demo's notifications are the demo account's; a newcomer has none yet.
        if (demoAsker(*s).id != demoAccount().id) {
            Response none = Response::output(QJsonArray());
            none.changedNothing = true;
            return none;
        }
        const bool unseen = s->property(session::UnseenNotificationsProperty).toInt() > 0;
        s->setProperty(session::UnseenNotificationsProperty, 0);
        Response response = Response::output(notificationList(*s));
        response.changedNothing = !unseen;
        return response;
    });
}

AreaRegistration registration("notifications", &install);

}

// `quorvia-fixture-site push '<json>' [--socket PATH]`: hands one push payload to the running
// client, as the platform's notification service would.
int sendPush(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Sends one push payload (a JSON object) to the running client."));
    parser.addHelpOption();
    const QCommandLineOption socketOption(QStringLiteral("socket"),
                                          QStringLiteral("The client's push socket (default: in the runtime folder)."),
                                          QStringLiteral("PATH"));
    parser.addOption(socketOption);
    parser.addPositionalArgument(
        QStringLiteral("payload"),
        QStringLiteral(
            "e.g. {\"aps\":{\"action\":{\"route\":\"mail/thread\",\"request\":{\"user_id\":2,\"thread_id\":5}}}}"));
    parser.process(arguments);
    if (parser.positionalArguments().size() != 1) {
        std::fprintf(stderr, "push: give exactly one payload\n");
        return 2;
    }
    const QByteArray payload = parser.positionalArguments().constFirst().toUtf8();
    if (!QJsonDocument::fromJson(payload).isObject()) {
        std::fprintf(stderr, "push: the payload is not a JSON object\n");
        return 2;
    }
    QString path = parser.value(socketOption);
    if (path.isEmpty()) {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        if (runtime.isEmpty()) {
            std::fprintf(stderr, "push: no runtime folder; give --socket\n");
            return 1;
        }
        path = runtime + QStringLiteral("/quorvia-push");
    }
    QLocalSocket socket;
    socket.connectToServer(path);
    if (!socket.waitForConnected(3000)) {
        std::fprintf(stderr, "push: the client is not listening on %s\n", qPrintable(path));
        return 1;
    }
    socket.write(payload + '\n');
    if (!socket.waitForBytesWritten(3000)) {
        std::fprintf(stderr, "push: the payload could not be sent\n");
        return 1;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(3000);
    std::printf("push: sent %lld bytes\n", static_cast<long long>(payload.size()));
    return 0;
}

}
