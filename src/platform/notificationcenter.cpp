#include "platform/notificationcenter.h"

#include "platform/logging.h"

#include <algorithm>

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(QObject *observer, const QString &name, Handler handler)
{
    if (!observer || name.isEmpty() || !handler) {
        qCWarning(lcPlatform) << "An observer needs an object, a notification name and a handler";
        return;
    }
    if (!m_watches.contains(observer)) {
        // Forget the observer's entries as soon as it goes, so their handlers are released too.
        m_watches.insert(observer, connect(observer, &QObject::destroyed, this, [this](QObject *gone) {
                             m_watches.remove(gone);
                             forget(gone, {});
                         }));
    }
    m_entries.push_back(Entry{observer, name, std::move(handler), m_nextId++});
}

void NotificationCenter::removeObserver(QObject *observer, const QString &name)
{
    if (!observer)
        return;
    forget(observer, name);
    const bool stillObserving = std::any_of(m_entries.cbegin(), m_entries.cend(),
                                            [observer](const Entry &entry) { return entry.observer == observer; });
    if (!stillObserving) {
        const auto watch = m_watches.constFind(observer);
        if (watch != m_watches.cend()) {
            disconnect(*watch);
            m_watches.erase(watch);
        }
    }
}

void NotificationCenter::forget(QObject *observer, const QString &name)
{
    // The raw pointer is compared because a destroyed observer's QPointer already reads null.
    std::erase_if(m_entries, [observer, &name](const Entry &entry) {
        return (entry.rawObserver == observer || entry.observer.isNull()) && (name.isEmpty() || entry.name == name);
    });
}

void NotificationCenter::post(const QString &name, QObject *object, const QVariantMap &userInfo)
{
    // Handlers may add or remove observers, post again or destroy their own observer: deliver to
    // the observers present when the post began, each only while it is still registered.
    std::vector<quint64> recipients;
    for (const Entry &entry : m_entries) {
        if (entry.name == name && !entry.observer.isNull())
            recipients.push_back(entry.id);
    }
    if (recipients.empty())
        return;
    const NamedNotification notification{name, object, userInfo};
    for (const quint64 id : recipients) {
        const auto found =
            std::find_if(m_entries.cbegin(), m_entries.cend(), [id](const Entry &entry) { return entry.id == id; });
        if (found == m_entries.cend() || found->observer.isNull())
            continue;
        // A copy, because the handler may remove its own entry while it runs.
        const Handler handler = found->handler;
        handler(notification);
    }
}

int NotificationCenter::observerCount(const QString &name) const
{
    return int(std::count_if(m_entries.cbegin(), m_entries.cend(),
                             [&name](const Entry &entry) { return entry.name == name && !entry.observer.isNull(); }));
}
