#include "platform/desktopnotifier.h"

#include "platform/logging.h"
#include "platform/membersession.h"
#include "platform/sessionbounds.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

constexpr SessionBounds::Bound Ceiling = SessionBounds::of(SessionBounds::Held::NotificationsWaiting);

// A payload weighs what it takes as the push's own text.
qint64 weigh(const QVariantMap &payload)
{
    return QJsonDocument(QJsonObject::fromVariantMap(payload)).toJson(QJsonDocument::Compact).size();
}

}

DesktopNotifier::DesktopNotifier(QObject *parent)
    : DesktopNotifier(QDBusConnection::sessionBus(), parent)
{
}

DesktopNotifier::DesktopNotifier(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
    if (!m_bus.isConnected())
        return;
    // Any sender: the service may be started by the first notification, after this connection,
    // and its signals come to this connection alone. Only ids the service gave us are acted on.
    const bool listening = m_bus.connect(QString(), Path, Interface, QStringLiteral("ActionInvoked"), this,
                                         SLOT(onActionInvoked(uint, QString))) &&
        m_bus.connect(QString(), Path, Interface, QStringLiteral("NotificationClosed"), this,
                      SLOT(onNotificationClosed(uint, uint)));
    if (!listening)
        qCWarning(lcPlatform) << "desktop notifications: clicks cannot be received";
}

void DesktopNotifier::notify(const QString &summary, const QString &body, const QVariantMap &payload)
{
    if (!m_bus.isConnected()) {
        emit notified(false);
        return;
    }
    // What is shown for this member goes with their session.
    if (QObject *session = MemberSession::context(); m_session != session) {
        m_session = session;
        connect(session, &QObject::destroyed, this, &DesktopNotifier::closeAll);
    }
    // Kept from now, not from the answer: a service slow to answer does not make the payloads
    // waiting for it pile up.
    const quint64 ticket = ++m_lastTicket;
    const qint64 bytes = weigh(payload);
    m_waiting.push_back({ticket, 0, payload, bytes});
    m_waitingBytes += bytes;
    while (!m_waiting.empty() && !SessionBounds::holds(Ceiling, qint64(m_waiting.size()), m_waitingBytes)) {
        close(m_waiting.front().id);
        forget(0);
    }
    // A service reads the body as markup only where it says so; another shows markup, and the
    // entities that stand for "&" and "<", as they are written. One that does not answer is taken
    // to read markup, so nothing in the text is laid out.
    const QDBusMessage ask =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("GetCapabilities"));
    auto *asked = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(asked, &QDBusPendingCallWatcher::finished, this, [this, asked, summary, body, ticket] {
        asked->deleteLater();
        // Asked for by a session that ended meanwhile: nothing is shown.
        if (ticket <= m_closedUpTo)
            return;
        const QDBusPendingReply<QStringList> capabilities = *asked;
        const bool markup = capabilities.isError() || capabilities.value().contains(QStringLiteral("body-markup"));
        show(summary, markup ? body.toHtmlEscaped() : body, ticket);
    });
}

void DesktopNotifier::show(const QString &summary, const QString &body, quint64 ticket)
{
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (server default)
    call << QCoreApplication::applicationName() << uint(0) << QString() << summary << body
         << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << QVariantMap() << int(-1);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, ticket] {
        watcher->deleteLater();
        const auto waiting =
            std::find_if(m_waiting.begin(), m_waiting.end(), [ticket](const Waiting &w) { return w.ticket == ticket; });
        const QDBusPendingReply<uint> reply = *watcher;
        if (reply.isError()) {
            qCDebug(lcPlatform).noquote() << "no desktop notification:" << reply.error().name();
            if (waiting != m_waiting.end())
                forget(waiting - m_waiting.begin());
            emit notified(false);
            return;
        }
        const uint id = reply.value();
        if (waiting == m_waiting.end()) {
            // Forgotten at the ceiling while the service was asked: shown, but nothing would
            // answer its click.
            close(id);
        } else {
            // An id the service gave again replaces the notification that had it.
            const auto replaced = shownAs(id);
            waiting->id = id;
            if (replaced != m_waiting.end())
                forget(replaced - m_waiting.begin());
        }
        emit notified(true);
    });
}

std::deque<DesktopNotifier::Waiting>::iterator DesktopNotifier::shownAs(uint id)
{
    // 0 is no id: those still waiting for the service's answer have it.
    if (id == 0)
        return m_waiting.end();
    return std::find_if(m_waiting.begin(), m_waiting.end(), [id](const Waiting &w) { return w.id == id; });
}

void DesktopNotifier::forget(qsizetype index)
{
    m_waitingBytes -= m_waiting.at(index).bytes;
    m_waiting.erase(m_waiting.begin() + index);
}

void DesktopNotifier::closeAll()
{
    // Those the service has not answered for yet are closed as their ids come (show()).
    for (const Waiting &waiting : std::exchange(m_waiting, {}))
        close(waiting.id);
    m_waitingBytes = 0;
    m_closedUpTo = m_lastTicket;
}

void DesktopNotifier::close(uint id)
{
    if (id == 0)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("CloseNotification"));
    call << id;
    m_bus.send(call);
}

void DesktopNotifier::onActionInvoked(uint id, const QString &action)
{
    if (action != QLatin1String("default"))
        return;
    const auto waiting = shownAs(id);
    if (waiting == m_waiting.end())
        return;
    const QVariantMap payload = waiting->payload;
    forget(waiting - m_waiting.begin());
    emit activated(payload);
}

void DesktopNotifier::onNotificationClosed(uint id, uint)
{
    // The service closes a clicked notification too, after reporting the click.
    const auto waiting = shownAs(id);
    if (waiting != m_waiting.end())
        forget(waiting - m_waiting.begin());
}
