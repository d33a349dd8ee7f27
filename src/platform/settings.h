#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

// User defaults: small typed settings that outlive the process. An absent key stays
// distinguishable from an empty or zero value.
class Settings
{
public:
    // The process-wide settings, stored as an INI file in the application's config folder.
    static Settings &standard();

    // Points the process-wide settings at another file (tests, tools).
    static void useFile(const QString &path);

    bool contains(const QString &key) const;
    // Absent -> false. A stored text reads true when it starts with Y, y, T or t or is a non-zero number.
    bool boolForKey(const QString &key) const;
    // Absent or unreadable -> 0.
    qint64 integerForKey(const QString &key) const;
    // Absent -> nullopt, which is not the same as "".
    std::optional<QString> stringForKey(const QString &key) const;
    QVariant objectForKey(const QString &key) const;

    void setBool(const QString &key, bool value);
    void setInteger(const QString &key, qint64 value);
    void setString(const QString &key, const QString &value);
    void setObject(const QString &key, const QVariant &value);
    void removeObject(const QString &key);
    void synchronize();

    QString fileName() const;

    // The platform's reading of a text as a flag: leading blanks, one sign and leading zeros are
    // skipped; true when what follows starts with Y, y, T, t or 1-9, or the text is a non-zero number.
    static bool textReadsTrue(const QString &text);
    // The leading decimal integer of a text (blanks and one sign skipped); 0 when there is none.
    static qint64 integerFromText(const QString &text);

    ~Settings();

private:
    explicit Settings(const QString &path);
    std::unique_ptr<QSettings> m_settings;
};
