#include "platform/settings.h"

#include "platform/logging.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <limits>

namespace {

std::unique_ptr<Settings> &standardInstance()
{
    static std::unique_ptr<Settings> instance;
    return instance;
}

QString defaultFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/settings.ini");
}

// Skips blanks, one sign and leading zeros, as the platform's reading of numbers does.
qsizetype skipNumberPrefix(const QString &text, qsizetype i, bool *negative)
{
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        if (negative)
            *negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    return i;
}

} // namespace

bool Settings::textReadsTrue(const QString &text)
{
    qsizetype i = skipNumberPrefix(text, 0, nullptr);
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    if (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t'))
            return true;
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            return true;
    }
    // "0.5" reads as a non-zero number even though its first significant character is the point.
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    return ok && number != 0.0;
}

qint64 Settings::integerFromText(const QString &text)
{
    bool negative = false;
    qsizetype i = skipNumberPrefix(text, 0, &negative);
    qint64 value = 0;
    for (; i < text.size() && text.at(i).isDigit(); ++i) {
        const int digit = text.at(i).digitValue();
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

Settings::Settings(const QString &path)
    : m_settings(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
}

Settings::~Settings() = default;

Settings &Settings::standard()
{
    auto &instance = standardInstance();
    if (!instance)
        instance.reset(new Settings(defaultFile()));
    return *instance;
}

void Settings::useFile(const QString &path)
{
    auto &instance = standardInstance();
    if (instance)
        instance->synchronize();
    instance.reset(new Settings(path));
}

bool Settings::contains(const QString &key) const
{
    return m_settings->contains(key);
}

bool Settings::boolForKey(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return false;
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return textReadsTrue(value.toString());
    default:
        break;
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && number != 0.0;
}

qint64 Settings::integerForKey(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    switch (value.typeId()) {
    case QMetaType::UnknownType:
        return 0;
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QString:
    case QMetaType::QByteArray:
        return integerFromText(value.toString());
    default:
        break;
    }
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return ok ? number : 0;
}

std::optional<QString> Settings::stringForKey(const QString &key) const
{
    const QVariant value = m_settings->value(key);
    if (!value.isValid())
        return std::nullopt;
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toString();
    default:
        // A list or a dictionary has no text form.
        return std::nullopt;
    }
}

QVariant Settings::objectForKey(const QString &key) const
{
    return m_settings->value(key);
}

void Settings::setBool(const QString &key, bool value)
{
    m_settings->setValue(key, value);
}

void Settings::setInteger(const QString &key, qint64 value)
{
    m_settings->setValue(key, value);
}

void Settings::setString(const QString &key, const QString &value)
{
    m_settings->setValue(key, value);
}

void Settings::setObject(const QString &key, const QVariant &value)
{
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    m_settings->setValue(key, value);
}

void Settings::removeObject(const QString &key)
{
    m_settings->remove(key);
}

void Settings::synchronize()
{
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError)
        qCWarning(lcPlatform) << "Settings could not be written to" << m_settings->fileName();
}

QString Settings::fileName() const
{
    return m_settings->fileName();
}
