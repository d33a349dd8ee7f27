/*
 * Keeps one socket.io connection to the chat server, whose address comes from the settings and
 * whose key comes from the secret store. It reconnects after drops and failed handshakes with a
 * growing, randomised delay, and reports offline and online changes through `offlineChanged`. The
 * `emitEvent` helper sends outgoing events (typing, message, sticker, block, unblock, delete,
 * read) only to a member id above 0. `dispatchEvent` checks incoming typing, message and sticker
 * events before passing them to the delegate. `installAsChatSocket` hands the app's chat-socket
 * hooks the open, sign-out and wait-for-key actions of the shared instance.
 */
#include "messages/socketclient.h"

#include "core/apioperation.h"
#include "core/chatsocket.h"
#include "core/entities.h"
#include "core/jsonread.h"
#include "messages/logging.h"
#include "platform/applifetime.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/socketio/client.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QPointer>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <chrono>

// The settings key for the chat server's port; without it the endpoint keeps its default port.
const QString SocketClient::PortSettingKey = QStringLiteral("chatServerPort");

namespace {

// The only incoming event names `dispatchEvent` passes on; others are ignored.
const QString ReceiveComposing = QStringLiteral("receive:composing");
const QString ReceiveMessage = QStringLiteral("receive:message");
const QString ReceiveSticker = QStringLiteral("receive:sticker");

QString idText(const User &user)
{
    // A member without an id is sent as "0"; callers check `isAddressable` first, so that does not
    // happen.
    return QString::number(user.uID.value_or(0));
}

// Member 0 is nobody: an event addressed to it would reach no one, or whoever the server files
// under 0.
bool isAddressable(qint32 userId)
{
    if (userId > 0)
        return true;
    qCWarning(lcMessages) << "chat event not sent: no member to address";
    return false;
}

bool isAddressable(const User &user)
{
    return isAddressable(user.uID.value_or(0));
}

}

SocketClient &SocketClient::defaultManager()
{
    // A `QPointer`, so a client deleted at shutdown is rebuilt by the next call instead of being
    // left dangling.
    static QPointer<SocketClient> client;
    if (!client) {
        client = new SocketClient;
        AppLifetime::deleteBeforeShutdown(client);
    }
    return *client;
}

void SocketClient::installAsChatSocket()
{
    ChatSocket::setHandlers({
        [] {
            SocketClient &socket = defaultManager();
            // The exit flag is cleared before opening; otherwise reconnects after a later drop
            // would be skipped.
            socket.setIsAppExit(false);
            socket.openSocket();
        },
        [] { defaultManager().signOut(); },
        [] { defaultManager().waitForKey(); },
    });
}

SocketClient::SocketClient(QObject *parent)
    : QObject(parent)
{
    // Single-shot: each failure starts it again with its own delay. Its timeout does nothing once
    // the app is exiting.
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
        if (!m_isAppExit)
            openSocket();
    });
}

void SocketClient::setIsAppExit(bool isAppExit)
{
    m_isAppExit = isAppExit;
    // Exiting also calls off a reconnect already waiting.
    if (isAppExit)
        m_reconnectTimer.stop();
}

int SocketClient::reconnectDelayMs(const Backoff &backoff, int failures)
{
    // No failures yet means an immediate retry.
    if (failures <= 0)
        return 0;
    // The shift is capped at 20 so the doubling stays within qint64. For example, a first delay of
    // 1000 ms after 3 failures gives 1000 << 2 = 4000, then limited by `maximumDelayMs`.
    const qint64 doubled = qint64(backoff.firstDelayMs) << std::min(failures - 1, 20);
    const int ceiling = int(std::min<qint64>(backoff.maximumDelayMs, doubled));
    // Between half and all of it, so clients dropped together do not come back together.
    return ceiling / 2 + int(QRandomGenerator::global()->bounded(ceiling / 2 + 1));
}

SocketClient::~SocketClient() = default;

bool SocketClient::isConnected() const
{
    return m_client && m_client->isConnected();
}

void SocketClient::openSocket()
{
    // The client and its connections are made once and reused for every later connection.
    if (!m_client) {
        m_client = new socketio::Client(this);
        connect(m_client, &socketio::Client::connected, this, [this] {
            // The timer measures how long the connection stays up; `onDisconnected` uses it to
            // reset the failure count.
            m_connectedFor.start();
            setOffline(false);
            if (m_failures == 0)
                qCInfo(lcMessages) << "chat socket connected";
            else
                qCDebug(lcMessages) << "chat socket connected after" << m_failures << "drops";
        });
        connect(m_client, &socketio::Client::disconnected, this, &SocketClient::onDisconnected);
        connect(m_client, &socketio::Client::handshakeFailed, this, &SocketClient::onHandshakeFailed);
        connect(m_client, &socketio::Client::eventReceived, this,
                [this](const QString &, const QJsonObject &event) { dispatchEvent(event); });
        connect(m_client, &socketio::Client::ackReceived, this,
                [](int id, const QJsonArray &) { qCDebug(lcMessages) << "chat event" << id << "acknowledged"; });
    }
    // Any waiting reconnect is called off, since this call opens the socket now.
    m_reconnectTimer.stop();
    // Connected, or a connection being set up: nothing to do.
    if (m_client->state() != socketio::Client::State::Disconnected)
        return;

    const Settings &settings = Settings::standard();
    // The port is passed only when the setting is stored; an empty address gives no endpoint.
    const std::optional<Endpoint> endpoint =
        endpointFor(settings.stringForKey(QStringLiteral("chatServerUrl")).value_or(QString()),
                    settings.contains(PortSettingKey) ? std::optional<qint64>(settings.integerForKey(PortSettingKey))
                                                      : std::nullopt);
    if (!endpoint) {
        qCWarning(lcMessages) << "chat socket not opened: no chat server address is stored";
        return;
    }

    socketio::Client::Parameters parameters;
    // Without a stored key the connection opens with no token. "t" is the current epoch time in
    // milliseconds, with six decimals.
    const QString messageKey = SecretStore::shared().value(SecretStore::MessageKey).value_or(QString());
    if (!messageKey.isEmpty()) {
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        const double milliseconds = std::chrono::duration<double, std::milli>(now).count();
        parameters.append({QStringLiteral("token"), messageKey});
        parameters.append({QStringLiteral("t"), QString::number(milliseconds, 'f', 6)});
    }
    m_client->connectToHost(endpoint->host, endpoint->port, parameters, endpoint->secure);
}

std::optional<SocketClient::Endpoint> SocketClient::endpointFor(const QString &chatServerUrl,
                                                                std::optional<qint64> portSetting)
{
    QString address = chatServerUrl.trimmed();
    if (!address.isEmpty() && !address.contains(QLatin1String("://")))
        address.prepend(QLatin1String("http://"));
    const QUrl url(address);
    if (url.host().isEmpty())
        return std::nullopt;
    Endpoint endpoint;
    endpoint.host = url.host();
    endpoint.secure = url.scheme() == QLatin1String("https");
    // A port outside 1–65535 is ignored, and the endpoint keeps its default port.
    if (portSetting && *portSetting > 0 && *portSetting <= 65535)
        endpoint.port = quint16(*portSetting);
    return endpoint;
}

void SocketClient::disconnectSocket()
{
    if (m_client)
        m_client->disconnectFromHost();
}

void SocketClient::signOut()
{
    // The exit flag is set first, so the disconnect that follows is logged without scheduling a
    // reconnect.
    setIsAppExit(true);
    disconnectSocket();
    m_failures = 0;
    m_failuresLogged = false;
    m_connectedFor.invalidate();
    // Events that arrive after sign-out reach no one.
    m_delegate = nullptr;
    // A signed-out member is not shown as offline.
    setOffline(false);
}

void SocketClient::waitForKey()
{
    setOffline(true);
}

void SocketClient::setOffline(bool offline)
{
    // Only a real change is logged and emitted, so repeated failures do not repeat the signal.
    if (m_offline == offline)
        return;
    m_offline = offline;
    // Failures are logged where they happen; this only follows what the member is shown.
    qCDebug(lcMessages) << (offline ? "chat is offline" : "chat is back online");
    emit offlineChanged(offline);
}

void SocketClient::onHandshakeFailed(int status, const QString &reason)
{
    // While exiting, a failed handshake neither shows offline nor retries.
    if (m_isAppExit)
        return;
    setOffline(true);
    // A refused key stays refused: the next sign-in or start-up opens the socket again.
    if (status == 403) {
        qCWarning(lcMessages).noquote() << "chat socket refused (" << status << reason << "), not retried";
        return;
    }
    if (m_failures == 0)
        qCWarning(lcMessages).noquote() << "chat socket handshake failed (" << status << reason << "), retrying";
    else
        qCDebug(lcMessages).noquote() << "chat socket handshake failed again (" << status << reason << ")";
    retryLater();
}

void SocketClient::retryLater()
{
    // The first retry is immediate, as the chat server expects; repeated failures back off.
    const int delay = reconnectDelayMs(m_backoff, m_failures);
    // The delay is taken from the count before it is raised: the first failure retries at once,
    // and the second waits about the first delay.
    ++m_failures;
    if (delay == 0)
        openSocket();
    else
        m_reconnectTimer.start(delay);
}

void SocketClient::onDisconnected(const QString &reason)
{
    // A connection that lasted `stableAfterMs` clears the failure count, so its drop is answered
    // by an immediate reconnect.
    const bool stayedUp = m_connectedFor.isValid() && m_connectedFor.elapsed() >= m_backoff.stableAfterMs;
    m_connectedFor.invalidate();
    if (stayedUp) {
        m_failures = 0;
        m_failuresLogged = false;
    }
    if (m_isAppExit) {
        qCInfo(lcMessages).noquote() << "chat socket disconnected:" << reason;
        return;
    }
    // A server that drops every connection is said once, not at every drop.
    if (m_failures == 0) {
        qCInfo(lcMessages).noquote() << "chat socket disconnected:" << reason;
    } else if (!m_failuresLogged) {
        m_failuresLogged = true;
        qCWarning(lcMessages).noquote() << "chat socket keeps dropping (" << reason
                                        << "); reconnecting with a growing delay";
    } else {
        qCDebug(lcMessages).noquote() << "chat socket dropped again:" << reason;
    }
    // A drop answered by an immediate reconnection is not offline yet; one that waits is.
    if (m_failures > 0)
        setOffline(true);
    retryLater();
}

bool SocketClient::emitEvent(const QString &name, const QJsonObject &argument, SendOutcome outcome)
{
    // Without a client there is nothing to send on; the outcome callback is never called.
    if (!m_client) {
        qCInfo(lcMessages).noquote() << "chat event" << name << "dropped: the socket was never opened";
        return false;
    }
    if (outcome) {
        // The outcome belongs to the session that gave the event: after a sign-out nobody hears it.
        outcome = [outcome = std::move(outcome), session = Api::currentSession()](bool written) {
            if (session == Api::currentSession())
                outcome(written);
        };
    }
    // The argument goes as a one-element array, the event's only argument.
    return m_client->emitEvent(name, QJsonArray{argument}, std::move(outcome));
}

bool SocketClient::composingMessageTo(const User &friendUser, int keyCode)
{
    // Typing events are sent without an outcome; the return value only says whether the client
    // took the event.
    if (!isAddressable(friendUser))
        return false;
    return emitEvent(QStringLiteral("send:composing"),
                     {{QStringLiteral("userId"), idText(friendUser)}, {QStringLiteral("keyCode"), keyCode}});
}

bool SocketClient::sendMessageToFriend(const User &friendUser, const QString &message, SendOutcome outcome)
{
    if (!isAddressable(friendUser))
        return false;
    // "avatarUrl" and "fullName" describe the addressee, as the chat server expects.
    return emitEvent(QStringLiteral("send:message"),
                     {{QStringLiteral("userId"), idText(friendUser)},
                      {QStringLiteral("message"), message},
                      {QStringLiteral("avatarUrl"), friendUser.uImage.value_or(QString())},
                      {QStringLiteral("fullName"), friendUser.uFullName.value_or(QString())}},
                     std::move(outcome));
}

bool SocketClient::sendStickerToFriend(const User &friendUser, qint32 stickerId, SendOutcome outcome)
{
    if (!isAddressable(friendUser))
        return false;
    // A sticker id of 0 or less is refused before anything is sent.
    if (stickerId <= 0) {
        qCWarning(lcMessages) << "sticker not sent: it has no id";
        return false;
    }
    return emitEvent(QStringLiteral("send:sticker"),
                     {{QStringLiteral("userId"), idText(friendUser)},
                      {QStringLiteral("id"), stickerId},
                      {QStringLiteral("avatarUrl"), friendUser.uImage.value_or(QString())},
                      {QStringLiteral("fullName"), friendUser.uFullName.value_or(QString())}},
                     std::move(outcome));
}

bool SocketClient::blockUserWithUserId(qint32 userId, bool isBlockedUsedFeedBack, SendOutcome outcome)
{
    if (!isAddressable(userId))
        return false;
    return emitEvent(
        QStringLiteral("commit:block"),
        {{QStringLiteral("userId"), QString::number(userId)}, {QStringLiteral("sendEvent"), isBlockedUsedFeedBack}},
        std::move(outcome));
}

bool SocketClient::unblockUserWithUserId(qint32 userId, bool isBlockedUsedFeedBack, SendOutcome outcome)
{
    if (!isAddressable(userId))
        return false;
    return emitEvent(
        QStringLiteral("commit:unblock"),
        {{QStringLiteral("userId"), QString::number(userId)}, {QStringLiteral("sendEvent"), isBlockedUsedFeedBack}},
        std::move(outcome));
}

bool SocketClient::deleteConversationWithUserId(qint32 userId, SendOutcome outcome)
{
    if (!isAddressable(userId))
        return false;
    return emitEvent(QStringLiteral("commit:delete"), {{QStringLiteral("userId"), QString::number(userId)}},
                     std::move(outcome));
}

bool SocketClient::readConversationWithUserId(qint32 userId, SendOutcome outcome)
{
    if (!isAddressable(userId))
        return false;
    return emitEvent(QStringLiteral("send:read"), {{QStringLiteral("userId"), QString::number(userId)}},
                     std::move(outcome));
}

void SocketClient::dispatchEvent(const QJsonObject &event)
{
    const QString name = event.value(QLatin1String("name")).toString();
    // Other event names are left alone, before the argument is looked at.
    if (name != ReceiveComposing && name != ReceiveMessage && name != ReceiveSticker)
        return;

    const QJsonValue args = event.value(QLatin1String("args"));
    // Only an object in the first argument counts; a missing or non-array "args" is dropped with a
    // warning.
    const QJsonValue first = args.isArray() ? args.toArray().at(0) : QJsonValue(QJsonValue::Undefined);
    if (!first.isObject()) {
        qCWarning(lcMessages).noquote() << "dropped" << name << "event: no object argument";
        return;
    }
    const QJsonObject argument = first.toObject();
    // Every passed-on event needs a readable "userId"; this is checked before the delegate.
    const std::optional<qint32> userId = JsonRead::toInteger(argument.value(QLatin1String("userId")));
    if (!userId) {
        qCWarning(lcMessages).noquote() << "dropped" << name << "event: no member id";
        return;
    }

    SocketClientDelegate *delegate = m_delegate.get();
    // With no delegate, checked events are dropped without a log.
    if (!delegate)
        return;
    if (name == ReceiveComposing) {
        delegate->receiveComposingFromChatUserId(*userId);
    } else if (name == ReceiveMessage) {
        const std::optional<QString> message = JsonRead::toText(argument.value(QLatin1String("message")));
        if (!message) {
            qCWarning(lcMessages) << "dropped a message event without text";
            return;
        }
        delegate->receiveMessageWithMessageContent(*message, *userId);
    } else {
        const std::optional<QString> url =
            JsonRead::toText(argument.value(QLatin1String("sticker")).toObject().value(QLatin1String("url")));
        if (!url) {
            qCWarning(lcMessages) << "dropped a sticker event without a picture address";
            return;
        }
        delegate->receiveStickerWithStickerUrl(*url, *userId);
    }
}
