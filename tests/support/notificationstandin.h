#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QString>

#include <memory>

namespace testsupport {

// The desktop's notification service, standing in on a private bus, holding its answers until it
// is told to give them: what the client asks to show waits on it, then waits for a click.
class HeldNotificationService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit HeldNotificationService(const QDBusConnection &bus);
    QList<QDBusMessage> held;
    QList<uint> closed;

    // Answers every call held, in the order they came, with ids 1, 2, ...
    void answerAll();
    // The member clicks the notification shown as `id`.
    void click(uint id);

public slots:
    uint Notify(const QString &, uint, const QString &, const QString &, const QString &, const QStringList &,
                const QVariantMap &, int);
    void CloseNotification(uint id);

private:
    QDBusConnection m_bus;
    uint m_lastId = 0;
};

// A bus of its own (a dbus-daemon started for the test) with the stand-in service on it, and the
// connection a client's notifier is made on.
class NotificationBus
{
public:
    NotificationBus();
    ~NotificationBus();
    NotificationBus(const NotificationBus &) = delete;
    NotificationBus &operator=(const NotificationBus &) = delete;

    // Why the bus or the service could not be set up; empty when they are.
    QString failure() const { return m_failure; }
    QDBusConnection clientSide() const;
    HeldNotificationService &service() { return *m_service; }

private:
    QProcess m_daemon;
    QString m_serviceName;
    QString m_clientName;
    std::unique_ptr<HeldNotificationService> m_service;
    QString m_failure;
};

}
