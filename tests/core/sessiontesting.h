#pragma once

#include "core/config.h"
#include "platform/propertylist.h"

#include <QTcpServer>
#include <QTemporaryDir>

namespace sessiontesting {

// Points the configuration at another site address.
inline void useSiteUrl(const QString &url)
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("config.plist"));
    PropertyList::writeFile(path, QVariantMap{{QStringLiteral("url"), url}});
    Config::getInstance().loadFrom(path);
}

// While it lives, the site address names a loopback port nobody listens on.
class Offline
{
public:
    Offline()
        : m_previous(Config::siteUrl())
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost);
        const quint16 port = probe.serverPort();
        probe.close();
        useSiteUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port));
    }
    ~Offline() { useSiteUrl(m_previous); }
    Offline(const Offline &) = delete;
    Offline &operator=(const Offline &) = delete;

private:
    QString m_previous;
};

}
