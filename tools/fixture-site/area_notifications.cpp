// The notification list of the demo site, and the sender that hands a push to a running client
// over its local socket (`quorvia-fixture-site push '<json>'`).
#include "fixture-site/area_session.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QStandardPaths>

#include <cstdio>

namespace fixture {

namespace {

// Each notification links to the page of what it names ("<site>photo/50001/"), which the client
// opens in its mobile form when no screen of its own shows it.
QJsonObject notification(const FixtureSite &site, int id, int fromMember, const QString &message,
                         const QString &timePhrase, const QString &page, const QJsonObject &request)
{
    const DemoMember *member = demoMember(fromMember);
    return QJsonObject{{QStringLiteral("notification_id"), QString::number(id)},
                       {QStringLiteral("message"), message},
                       {QStringLiteral("user_image"), member ? absolute(site, member->picture) : QString()},
                       {QStringLiteral("icon"), site.pictureUrl(QStringLiteral("icon-notification"))},
                       {QStringLiteral("time_phrase"), timePhrase},
                       {QStringLiteral("link"), QString(site.url() + page)},
                       {QStringLiteral("quorvia"),
                        QJsonObject{{QStringLiteral("link"), QJsonObject{{QStringLiteral("request"), request}}}}}};
}

QJsonArray notificationList(const FixtureSite &site)
{
    // The items are those of the demo feed: its first status (50000) and its first photo (50001).
    return QJsonArray{
        notification(site, 31, 2, QStringLiteral("Marco Bellandi accepted your friend request."),
                     QStringLiteral("2 minutes ago"), QStringLiteral("user/2/"),
                     QJsonObject{{QStringLiteral("user_id"), 2}}),
        notification(
            site, 30, 3, QStringLiteral("Aiko Tanabe commented on your photo."), QStringLiteral("1 hour ago"),
            QStringLiteral("photo/50001/"),
            QJsonObject{{QStringLiteral("item_id"), 50001}, {QStringLiteral("type_id"), QStringLiteral("photo")}}),
        notification(site, 29, 4, QStringLiteral("Priya Raman likes your status."), QStringLiteral("Yesterday"),
                     QStringLiteral("user_status/50000/"),
                     QJsonObject{{QStringLiteral("item_id"), 50000},
                                 {QStringLiteral("type_id"), QStringLiteral("user_status")}}),
        notification(site, 28, 6, QStringLiteral("Lena Vogt commented on your blog &quot;Spring&quot;."),
                     QStringLiteral("3 days ago"), QStringLiteral("blog/1/"),
                     QJsonObject{{QStringLiteral("item_id"), 1}, {QStringLiteral("type_id"), QStringLiteral("blog")}}),
    };
}

void install(FixtureSite &site)
{
    FixtureSite *s = &site;
    // Unseen until the member has looked at the list; the member's data counts them.
    site.setProperty(session::UnseenNotificationsProperty, notificationList(site).size());
    site.onApi(QStringLiteral("accountapi.getNotifications"), [s](const Request &) {
        s->setProperty(session::UnseenNotificationsProperty, 0);
        return Response::output(notificationList(*s));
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
