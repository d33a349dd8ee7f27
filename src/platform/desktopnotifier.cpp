#include "platform/desktopnotifier.h"

#include "platform/logging.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

DesktopNotifier::DesktopNotifier(QObject *parent)
    : QObject(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Any sender: the service may be started by the first notification, after this connection,
    // and its signals come to this connection alone. Only ids the service gave us are acted on.
    const bool listening = bus.connect(QString(), Path, Interface, QStringLiteral("ActionInvoked"), this,
                                       SLOT(onActionInvoked(uint, QString))) &&
        bus.connect(QString(), Path, Interface, QStringLiteral("NotificationClosed"), this,
                    SLOT(onNotificationClosed(uint, uint)));
    if (!listening)
        qCWarning(lcPlatform) << "desktop notifications: clicks cannot be received";
}

void DesktopNotifier::notify(const QString &summary, const QString &body, const QVariantMap &payload)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        emit notified(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (server default)
    call << QCoreApplication::applicationName() << uint(0) << QString() << summary << body
         << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << QVariantMap() << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, payload] {
        watcher->deleteLater();
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            qCDebug(lcPlatform).noquote() << "no desktop notification:" << reply.error().name();
            emit notified(false);
            return;
        }
        const uint id = reply.value();
        if (!m_pending.contains(id))
            m_order.append(id);
        m_pending.insert(id, payload);
        while (m_order.size() > MaxPending)
            m_pending.remove(m_order.takeFirst());
        emit notified(true);
    });
}

void DesktopNotifier::onActionInvoked(uint id, const QString &action)
{
    if (action != QLatin1String("default") || !m_pending.contains(id))
        return;
    const QVariantMap payload = m_pending.take(id);
    m_order.removeOne(id);
    emit activated(payload);
}

void DesktopNotifier::onNotificationClosed(uint id, uint)
{
    // The service closes a clicked notification too, after reporting the click.
    m_pending.remove(id);
    m_order.removeOne(id);
}
