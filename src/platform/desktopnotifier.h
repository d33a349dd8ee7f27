#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <deque>

// Desktop notifications through the freedesktop notification service on the session bus. A click
// on one (its default action) hands back the payload it was shown with. Where the session has no
// such service, nothing is shown and nothing is reported. The payloads kept for a click are
// bounded: past the ceiling the oldest notification is closed and its click forgotten. What is
// shown is the member's: when their session ends (sign-out), every notification shown or asked for
// is closed and its payload dropped, so a click on one the desktop still shows opens nothing.
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    static inline const QString Service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString Path = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString Interface = QStringLiteral("org.freedesktop.Notifications");

    // On the session bus, or on `bus`.
    explicit DesktopNotifier(QObject *parent = nullptr);
    DesktopNotifier(const QDBusConnection &bus, QObject *parent = nullptr);

    // Asks the service to show the notification; does not wait for it. `summary` and `body` are
    // plain text, escaped here for a service that reads the body as markup.
    void notify(const QString &summary, const QString &body, const QVariantMap &payload);
    // Notifications asked for or shown whose payload is kept for a click, and the payloads'
    // bytes: within the row of the table of bounds (SessionBounds::Held::NotificationsWaiting).
    int pendingCount() const { return int(m_waiting.size()); }
    qint64 pendingBytes() const { return m_waitingBytes; }
    // Closes every notification shown or asked for, and forgets their payloads; done by itself
    // as the member's session ends.
    void closeAll();

signals:
    // The member clicked the notification shown with `payload`.
    void activated(const QVariantMap &payload);
    // The service answered a notify() (shown) or could not be reached (not shown).
    void notified(bool shown);

private slots:
    void onActionInvoked(uint id, const QString &action);
    void onNotificationClosed(uint id, uint reason);

private:
    struct Waiting
    {
        quint64 ticket; // this notifier's own number, known before the service answers
        uint id; // the service's, 0 until it answered
        QVariantMap payload;
        qint64 bytes;
    };
    // The Notify call of the notification kept under `ticket`, with the body as the service reads it.
    void show(const QString &summary, const QString &body, quint64 ticket);
    std::deque<Waiting>::iterator shownAs(uint id);
    void forget(qsizetype index);
    void close(uint id);

    QDBusConnection m_bus;
    // The session whose end closes what is shown (MemberSession::context()).
    QPointer<QObject> m_session;
    // Oldest first.
    std::deque<Waiting> m_waiting;
    qint64 m_waitingBytes = 0;
    quint64 m_lastTicket = 0;
    // Tickets up to this one were closed by closeAll(): a notification not yet asked of the
    // service is not shown.
    quint64 m_closedUpTo = 0;
};
