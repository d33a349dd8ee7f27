#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariantMap>

// Desktop notifications through the freedesktop notification service on the session bus. A click
// on one (its default action) hands back the payload it was shown with. Where the session has no
// such service, nothing is shown and nothing is reported.
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    static inline const QString Service = QStringLiteral("org.freedesktop.Notifications");
    static inline const QString Path = QStringLiteral("/org/freedesktop/Notifications");
    static inline const QString Interface = QStringLiteral("org.freedesktop.Notifications");
    // Notifications waiting for a click are forgotten beyond this many.
    static constexpr int MaxPending = 32;

    explicit DesktopNotifier(QObject *parent = nullptr);

    // Asks the service to show the notification; does not wait for it.
    void notify(const QString &summary, const QString &body, const QVariantMap &payload);
    int pendingCount() const { return int(m_pending.size()); }

signals:
    // The member clicked the notification shown with `payload`.
    void activated(const QVariantMap &payload);
    // The service answered a notify() (shown) or could not be reached (not shown).
    void notified(bool shown);

private slots:
    void onActionInvoked(uint id, const QString &action);
    void onNotificationClosed(uint id, uint reason);

private:
    QHash<uint, QVariantMap> m_pending;
    QList<uint> m_order;
};
