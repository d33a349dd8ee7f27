#include "support/notificationstandin.h"

#include "platform/desktopnotifier.h"
#include "support/testsupport.h"

#include <QUuid>

#include <utility>

namespace testsupport {

HeldNotificationService::HeldNotificationService(const QDBusConnection &bus)
    : m_bus(bus)
{
}

void HeldNotificationService::answerAll()
{
    // held is emptied before the replies go out, and ids keep counting across calls. Two held
    // calls, then one more, are answered with 1, 2, then 3.
    for (const QDBusMessage &call : std::exchange(held, {}))
        m_bus.send(call.createReply(QVariant::fromValue(++m_lastId)));
}

void HeldNotificationService::click(uint id)
{
    QDBusMessage click =
        QDBusMessage::createSignal(DesktopNotifier::Path, DesktopNotifier::Interface, QStringLiteral("ActionInvoked"));
    click << id << QStringLiteral("default");
    m_bus.send(click);
}

uint HeldNotificationService::Notify(const QString &, uint, const QString &, const QString &, const QString &,
                                     const QStringList &, const QVariantMap &, int)
{
    // With a delayed reply the returned 0 is never sent; the kept message lets answerAll reply
    // later.
    setDelayedReply(true);
    held.append(message());
    return 0;
}

void HeldNotificationService::CloseNotification(uint id)
{
    closed.append(id);
}

NotificationBus::NotificationBus()
{
    // A fresh tag gives each bus object its own connection names, so two buses in one process do
    // not share a named connection.
    const QString tag = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_serviceName = QStringLiteral("notification service ") + tag;
    m_clientName = QStringLiteral("notification client ") + tag;
    m_daemon.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!m_daemon.waitForStarted()) {
        m_failure = QStringLiteral("dbus-daemon is needed");
        return;
    }
    // Waits for the first output line, which holds the address, and stops once no data comes
    // within EventTimeoutMs.
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(EventTimeoutMs)) { }
    if (!m_daemon.canReadLine()) {
        m_failure = QStringLiteral("the private bus gave no address");
        return;
    }
    const QString address = QString::fromUtf8(m_daemon.readLine().trimmed());
    QDBusConnection serviceSide = QDBusConnection::connectToBus(address, m_serviceName);
    const QDBusConnection client = QDBusConnection::connectToBus(address, m_clientName);
    if (!serviceSide.isConnected() || !client.isConnected()) {
        m_failure = QStringLiteral("no connection to the private bus");
        return;
    }
    m_service = std::make_unique<HeldNotificationService>(serviceSide);
    if (!serviceSide.registerService(DesktopNotifier::Service) ||
        !serviceSide.registerObject(DesktopNotifier::Path, m_service.get(), QDBusConnection::ExportAllSlots))
        m_failure = QStringLiteral("the stand-in service could not be registered");
}

NotificationBus::~NotificationBus()
{
    // The service object goes first, then both connections, and only then is the daemon stopped.
    m_service.reset();
    QDBusConnection::disconnectFromBus(m_serviceName);
    QDBusConnection::disconnectFromBus(m_clientName);
    m_daemon.terminate();
    m_daemon.waitForFinished();
}

QDBusConnection NotificationBus::clientSide() const
{
    // Looks up the named client connection opened in the constructor.
    return QDBusConnection(m_clientName);
}

}
