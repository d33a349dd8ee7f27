#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

class DesktopNotifier;
class QLocalServer;
class QLocalSocket;

// The remote-notification service of the desktop build. It hands out a device token (32 random
// bytes, made once and kept in the settings) and delivers push payloads. Outside tests, payloads
// arrive only over a local socket in the user's runtime folder that only the same user can open;
// a connecting process of another user, or a payload that is not a JSON object, is dropped and
// logged without its content. Tests inject payloads with `deliver()`.
class PushService : public QObject
{
    Q_OBJECT
public:
    enum class AppState { Active, Inactive, Background };
    Q_ENUM(AppState)

    // What the application asks to be told about; the desktop build shows no badge or sound.
    enum Kind { Badge = 0x1, Sound = 0x2, Alert = 0x4 };

    // The settings key of the token's bytes (kept as hex text), created on first registration.
    static const QString TokenSettingsKey;
    static constexpr int TokenBytes = 32;
    // A payload with this key set is no push: another start of the client asks the running one
    // to come forward (activationRequested), since only one client owns the socket. The push that
    // start was given (--launch-push) rides along under LaunchPushKey and is delivered as tapped.
    static const QString ShowWindowKey; // "quorviaShowWindow"
    static const QString LaunchPushKey; // "quorviaLaunchPush"
    // Largest payload accepted over the socket.
    static constexpr qint64 MaxPayloadBytes = 64 * 1024;

    static PushService &shared();
    explicit PushService(QObject *parent = nullptr);
    ~PushService() override;

    // Registers for pushes: answers later (on the event loop) with `registered(token)` or
    // `registrationFailed(error)`. The first registration makes the token; later ones hand out
    // the same bytes.
    void registerForRemoteNotifications(int kinds = Badge | Sound | Alert);
    // The next registration fails with this text (tests; an empty text clears it).
    void failNextRegistration(const QString &error);

    // The payload the application was started with, if any.
    std::optional<QVariantMap> launchPayload() const;
    void setLaunchPayload(const std::optional<QVariantMap> &payload);

    // The application icon's badge: the desktop has none, so this only remembers the number.
    void setBadge(int number);
    int badge() const;

    // The state the application is in when a payload arrives over the socket. By default the
    // running client is in front (Active): the push raises a badge and shows a desktop
    // notification, whose click delivers it again as tapped (Inactive).
    void setAppStateProvider(std::function<AppState()> provider);
    AppState currentAppState() const;

    // Hands a payload to the application as the platform would (tests, and the socket).
    void deliver(const QVariantMap &payload, AppState state);

    // The local delivery channel. `path` empty: `defaultSocketPath()`. The socket belongs to the
    // client that holds the lock file beside it ("<path>.lock") for as long as it listens, so two
    // clients started together never both listen. A stale socket file of an earlier run is
    // replaced; one that another running client holds, or is about to listen on, is left to it (a
    // second client would take its pushes away): false, and `anotherClientListens()`. Returns
    // false (and logs) when the channel cannot be opened.
    bool startListening(const QString &path = {});
    bool anotherClientListens() const { return m_anotherClientListens; }
    // Asks the client listening at `path` (empty: the default) to come forward, handing it the
    // push this start was given, if any; waits a moment for a client that is still starting.
    // False when none took the request.
    static bool askRunningClientToShow(const QString &path = {}, const std::optional<QVariantMap> &launchPush = {});
    void stopListening();
    bool isListening() const;
    QString socketPath() const;
    // "<runtime folder>/quorvia-push"; empty when the platform has no private runtime folder.
    static QString defaultSocketPath();

    // Shows pushes on the desktop and reports their clicks; made on first use.
    DesktopNotifier *desktopNotifier();

    // Reads one payload as sent over the socket: a JSON object; anything else is nothing.
    static std::optional<QVariantMap> parsePayload(const QByteArray &bytes);
    // The desktop notification's body for `payload`'s alert text: the site's text decoded and
    // flattened to plain text (the notifier escapes it for a service that reads markup).
    static QString notificationBody(const QVariantMap &payload);

signals:
    void registered(const QByteArray &deviceToken);
    void registrationFailed(const QString &error);
    void received(const QVariantMap &payload, PushService::AppState state);
    // Another start of the client asked this one to come forward.
    void activationRequested();

private:
    void onNewConnection();
    void readFrom(QLocalSocket *socket);
    void finishFrom(QLocalSocket *socket);
    static bool peerIsSameUser(QLocalSocket *socket);
    void showDesktopNotification(const QVariantMap &payload);

    QLocalServer *m_server = nullptr;
    // The socket's lock file, open and locked while this client listens (-1: none).
    int m_lockFd = -1;
    QString m_lockPath;
    DesktopNotifier *m_notifier = nullptr;
    std::optional<QVariantMap> m_launchPayload;
    std::function<AppState()> m_stateProvider;
    QString m_failNextRegistration;
    int m_badge = 0;
    bool m_anotherClientListens = false;
};
