#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

// One posted notification (named so to stay apart from the site's Notification entity).
struct NamedNotification
{
    QString name;
    QObject *object = nullptr;
    QVariantMap userInfo;
};

// Named notifications, delivered synchronously on the posting (main) thread, in the order
// observers were added. An observer is forgotten automatically when it is destroyed.
class NotificationCenter : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<void(const NamedNotification &)>;

    static NotificationCenter &defaultCenter();

    NotificationCenter() = default;

    // Handlers of one name run in the order they were added. During a post, only the observers
    // registered when it began are called, and each only while it is still registered.
    void addObserver(QObject *observer, const QString &name, Handler handler);
    // Removes the observer's handlers for the name, or for every name when `name` is empty.
    void removeObserver(QObject *observer, const QString &name = {});
    void post(const QString &name, QObject *object = nullptr, const QVariantMap &userInfo = {});

    int observerCount(const QString &name) const;

private:
    struct Entry
    {
        QPointer<QObject> observer;
        QString name;
        Handler handler;
        quint64 id;
        QObject *rawObserver = observer.data(); // identity only, never dereferenced
    };
    void forget(QObject *observer, const QString &name);

    std::vector<Entry> m_entries;
    QHash<QObject *, QMetaObject::Connection> m_watches;
    quint64 m_nextId = 1;
};
