#include "platform/pushservice.h"

#include "platform/desktopnotifier.h"
#include "platform/html.h"
#include "platform/logging.h"
#include "platform/settings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

const QString PushService::TokenSettingsKey = QStringLiteral("pushServiceToken");
const QString PushService::ShowWindowKey = QStringLiteral("quorviaShowWindow");
const QString PushService::LaunchPushKey = QStringLiteral("quorviaLaunchPush");

namespace {
// A sender that neither finishes nor closes is cut off after this long.
constexpr int SenderTimeoutMs = 5000;
const char *BufferProperty = "quorviaPushBuffer";
// A local socket connects at once when a client listens; the wait only bounds a stalled system.
constexpr int ProbeTimeoutMs = 2000;
}

PushService &PushService::shared()
{
    static PushService service;
    return service;
}

PushService::PushService(QObject *parent)
    : QObject(parent)
{
}

PushService::~PushService()
{
    stopListening();
}

void PushService::registerForRemoteNotifications(int kinds)
{
    Q_UNUSED(kinds)
    if (!m_failNextRegistration.isEmpty()) {
        const QString error = std::exchange(m_failNextRegistration, QString());
        QTimer::singleShot(0, this, [this, error] { emit registrationFailed(error); });
        return;
    }

    Settings &settings = Settings::standard();
    QByteArray token = QByteArray::fromHex(settings.stringForKey(TokenSettingsKey).value_or(QString()).toLatin1());
    if (token.size() != TokenBytes) {
        token.resize(TokenBytes);
        QRandomGenerator::system()->generate(token.begin(), token.end());
        settings.setString(TokenSettingsKey, QString::fromLatin1(token.toHex()));
        settings.synchronize();
        if (settings.stringForKey(TokenSettingsKey) != QString::fromLatin1(token.toHex())) {
            QTimer::singleShot(0, this, [this] {
                emit registrationFailed(QStringLiteral("The device token could not be kept in the settings"));
            });
            return;
        }
    }
    QTimer::singleShot(0, this, [this, token] { emit registered(token); });
}

void PushService::failNextRegistration(const QString &error)
{
    m_failNextRegistration = error;
}

std::optional<QVariantMap> PushService::launchPayload() const
{
    return m_launchPayload;
}

void PushService::setLaunchPayload(const std::optional<QVariantMap> &payload)
{
    m_launchPayload = payload;
}

void PushService::setBadge(int number)
{
    m_badge = number;
}

int PushService::badge() const
{
    return m_badge;
}

void PushService::setAppStateProvider(std::function<AppState()> provider)
{
    m_stateProvider = std::move(provider);
}

PushService::AppState PushService::currentAppState() const
{
    if (m_stateProvider)
        return m_stateProvider();
    // A running desktop client is in front whether or not its window has the focus: a push only
    // raises a badge, and the click on its desktop notification is the tap.
    return AppState::Active;
}

void PushService::deliver(const QVariantMap &payload, AppState state)
{
    emit received(payload, state);
}

QString PushService::defaultSocketPath()
{
    // Qt checks that the runtime folder belongs to this user and is not open to others.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    return runtime + QStringLiteral("/quorvia-push");
}

bool PushService::askRunningClientToShow(const QString &path, const std::optional<QVariantMap> &launchPush)
{
    const QString target = path.isEmpty() ? defaultSocketPath() : path;
    if (target.isEmpty())
        return false;
    QLocalSocket socket;
    // A client started a moment ago may hold the socket's lock and not listen yet: a few tries.
    QDeadlineTimer deadline(ProbeTimeoutMs);
    for (;;) {
        socket.connectToServer(target);
        if (socket.waitForConnected(int(qMax<qint64>(0, deadline.remainingTime()))))
            break;
        socket.abort();
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    QJsonObject request{{ShowWindowKey, true}};
    if (launchPush)
        request.insert(LaunchPushKey, QJsonObject::fromVariantMap(*launchPush));
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    const bool sent = socket.waitForBytesWritten(ProbeTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(ProbeTimeoutMs);
    return sent;
}

bool PushService::startListening(const QString &path)
{
    stopListening();
    const QString target = path.isEmpty() ? defaultSocketPath() : path;
    if (target.isEmpty()) {
        qCWarning(lcPlatform) << "push: no private runtime folder, local delivery is off";
        return false;
    }
    m_anotherClientListens = false;
    // The lock decides which client owns the socket; it is held while this one listens. The
    // kernel's own lock on the file (which QLockFile takes too, so either sees the other) goes
    // with the process that held it, so a client that ended leaves no lock to take over, and
    // taking it writes nothing: QLockFile forces its file to the disk at every launch.
    const QByteArray lockPath = QFile::encodeName(target + QStringLiteral(".lock"));
    int lock = -1;
    // A client that stops removes the file it held; one opened just before that is taken again.
    for (int attempt = 0; attempt < 3 && lock < 0; ++attempt) {
        lock = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (lock < 0) {
            qCWarning(lcPlatform) << "push: cannot take the lock of" << target;
            return false;
        }
        if (::flock(lock, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) {
                qCWarning(lcPlatform) << "push: another client receives the pushes at" << target;
                m_anotherClientListens = true;
            } else {
                qCWarning(lcPlatform) << "push: cannot take the lock of" << target;
            }
            ::close(lock);
            return false;
        }
        struct stat held
        {
        };
        struct stat named
        {
        };
        if (::fstat(lock, &held) != 0 || ::stat(lockPath.constData(), &named) != 0 || held.st_ino != named.st_ino ||
            held.st_dev != named.st_dev) {
            ::close(lock);
            lock = -1;
        }
    }
    if (lock < 0) {
        qCWarning(lcPlatform) << "push: cannot take the lock of" << target;
        return false;
    }
    auto release = qScopeGuard([lock] { ::close(lock); });
    {
        // A socket file that answers belongs to a client still running, not to a run that ended.
        QLocalSocket probe;
        probe.connectToServer(target);
        if (probe.waitForConnected(ProbeTimeoutMs)) {
            probe.abort();
            qCWarning(lcPlatform) << "push: another client receives the pushes at" << target;
            m_anotherClientListens = true;
            return false;
        }
    }
    auto *server = new QLocalServer(this);
    // Owner-only permissions on the socket file; the peer's user is checked again on connect.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(target);
    if (!server->listen(target)) {
        qCWarning(lcPlatform) << "push: cannot listen for local delivery:" << server->errorString();
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, &PushService::onNewConnection);
    m_server = server;
    release.dismiss();
    m_lockFd = lock;
    m_lockPath = target + QStringLiteral(".lock");
    return true;
}

void PushService::stopListening()
{
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lockFd >= 0) {
        // Removed while still held, so no other client takes the lock of a file about to go.
        if (!m_lockPath.isEmpty())
            ::unlink(QFile::encodeName(m_lockPath).constData());
        ::close(std::exchange(m_lockFd, -1));
    }
}

bool PushService::isListening() const
{
    return m_server && m_server->isListening();
}

QString PushService::socketPath() const
{
    return m_server ? m_server->fullServerName() : QString();
}

bool PushService::peerIsSameUser(QLocalSocket *socket)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    const int fd = int(socket->socketDescriptor());
    if (fd < 0 || getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0)
        return false;
    return credentials.uid == getuid();
}

void PushService::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        if (!peerIsSameUser(socket)) {
            qCWarning(lcPlatform) << "push: dropped a connection from another user";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *timer = new QTimer(socket);
        timer->setSingleShot(true);
        connect(timer, &QTimer::timeout, socket, [socket] {
            qCWarning(lcPlatform) << "push: dropped a sender that did not finish in time";
            socket->setProperty(BufferProperty, QByteArray());
            socket->abort();
        });
        timer->start(SenderTimeoutMs);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { finishFrom(socket); });
        readFrom(socket);
    }
}

void PushService::readFrom(QLocalSocket *socket)
{
    QByteArray buffer = socket->property(BufferProperty).toByteArray();
    buffer += socket->readAll();
    if (buffer.size() > MaxPayloadBytes) {
        qCWarning(lcPlatform) << "push: dropped a payload larger than" << MaxPayloadBytes << "bytes";
        socket->setProperty(BufferProperty, QByteArray());
        socket->setProperty("quorviaPushDropped", true);
        socket->abort();
        return;
    }
    socket->setProperty(BufferProperty, buffer);
    // A sender may end its payload with a newline and keep the connection open.
    if (buffer.endsWith('\n'))
        socket->disconnectFromServer();
}

void PushService::finishFrom(QLocalSocket *socket)
{
    const QByteArray bytes = socket->property(BufferProperty).toByteArray() + socket->readAll();
    const bool dropped = socket->property("quorviaPushDropped").toBool();
    socket->setProperty(BufferProperty, QByteArray());
    socket->deleteLater();
    if (dropped || bytes.trimmed().isEmpty())
        return;
    const std::optional<QVariantMap> payload = parsePayload(bytes);
    if (!payload) {
        qCWarning(lcPlatform) << "push: dropped a malformed payload of" << bytes.size() << "bytes";
        return;
    }
    if (payload->value(ShowWindowKey).toBool()) {
        emit activationRequested();
        // The push another start was given is this client's, as if it had been tapped.
        const QVariant launchPush = payload->value(LaunchPushKey);
        if (launchPush.typeId() == QMetaType::QVariantMap)
            deliver(launchPush.toMap(), AppState::Inactive);
        return;
    }
    const AppState state = currentAppState();
    deliver(*payload, state);
    if (state == AppState::Active)
        showDesktopNotification(*payload);
}

DesktopNotifier *PushService::desktopNotifier()
{
    if (!m_notifier) {
        m_notifier = new DesktopNotifier(this);
        connect(m_notifier, &DesktopNotifier::activated, this,
                [this](const QVariantMap &payload) { deliver(payload, AppState::Inactive); });
    }
    return m_notifier;
}

void PushService::showDesktopNotification(const QVariantMap &payload)
{
    const QString title = QGuiApplication::applicationDisplayName();
    desktopNotifier()->notify(title, notificationBody(payload), payload);
}

QString PushService::notificationBody(const QVariantMap &payload)
{
    // "alert" is the text, or an object with the text as "body".
    const QVariantMap aps = payload.value(QStringLiteral("aps")).toMap();
    const QVariant alert = aps.value(QStringLiteral("alert"));
    const QString text = alert.typeId() == QMetaType::QVariantMap
        ? alert.toMap().value(QStringLiteral("body")).toString()
        : (alert.typeId() == QMetaType::QString ? alert.toString() : QString());
    return Html::plainText(text);
}

std::optional<QVariantMap> PushService::parsePayload(const QByteArray &bytes)
{
    if (bytes.size() > MaxPayloadBytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object().toVariantMap();
}
