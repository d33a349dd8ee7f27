#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// The read-only configuration from the bundle's "config.plist". The only key the system reads is
// "url": the site's base URL, ending in "/".
class Config
{
public:
    static Config &getInstance();
    // `Config::read("url")`.
    static QVariant read(const QString &key);
    // The site URL as text ("" when absent).
    static QString siteUrl();

    QVariant getConfig(const QString &key) const;

    // Loads the configuration from another file (tests and tools); logs "Config file does not
    // exist" when there is none, which leaves every read empty.
    void loadFrom(const QString &path);

private:
    Config();
    std::optional<QVariantMap> m_values;
};
