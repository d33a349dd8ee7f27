#include "platform/settings.h"

#include "platform/coalescingwriter.h"
#include "platform/logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>

#include <limits>

namespace {

std::unique_ptr<Settings> &standardInstance()
{
    static std::unique_ptr<Settings> instance;
    return instance;
}

// The last changes are written while the application object still exists: once it has gone, so
// may have the state Qt's settings keep for the process.
void flushAtTheEnd()
{
    static bool registered = false;
    if (registered || !QCoreApplication::instance())
        return;
    registered = true;
    qAddPostRoutine([] {
        if (const std::unique_ptr<Settings> &instance = standardInstance())
            instance->flush();
    });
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

// Adds one change to a set of changes: a removal also drops what is filed under the key.
void fold(QHash<QString, QVariant> &changes, const QString &key, const QVariant &value)
{
    if (!value.isValid()) {
        const QString under = key + QLatin1Char('/');
        changes.removeIf([&under](const auto &entry) { return entry.key().startsWith(under); });
    }
    changes.insert(key, value);
}

// Adds a set of changes made after those in `into`. Within a set, a removal came before every key
// still filed under it (`fold` dropped the earlier ones), so removals go first.
void foldAll(QHash<QString, QVariant> &into, const QHash<QString, QVariant> &changes)
{
    for (const bool removals : {true, false}) {
        for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
            if (it->isValid() != removals)
                fold(into, it.key(), *it);
        }
    }
}

// On the writer's thread: the changes go into the file as it is now, under its lock.
void writeChanges(const QString &path, const QHash<QString, QVariant> &changes)
{
    if (changes.isEmpty())
        return;
    // Qt's settings wait for the file's lock holding a lock of their own that every settings
    // object of the process takes, even one only reading: the wait for another holder of the file
    // happens here, outside it.
    QLockFile holder(path + QStringLiteral(".lock"));
    if (holder.lock())
        holder.unlock();
    QSettings file(path, QSettings::IniFormat);
    // Removals first: a key set under one removed later in the batch was dropped by `fold`.
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        if (!it->isValid())
            file.remove(it.key());
    }
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        if (it->isValid())
            file.setValue(it.key(), *it);
    }
    file.sync();
    if (file.status() != QSettings::NoError)
        qCWarning(lcPlatform) << "Settings could not be written to" << path;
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
    : m_path(path)
    , m_self(std::make_shared<Settings *>(this))
    , m_writer(
          std::make_unique<CoalescingWriter<Changes>>([path](const Changes &changes) { writeChanges(path, changes); }))
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Reading takes no lock: a writer elsewhere holding the file does not hold this up.
    const QSettings file(path, QSettings::IniFormat);
    const QStringList keys = file.allKeys();
    m_values.reserve(keys.size());
    for (const QString &key : keys)
        m_values.insert(key, file.value(key));
}

Settings::~Settings()
{
    // The writer's end waits for the last write.
    synchronize();
}

Settings &Settings::standard()
{
    auto &instance = standardInstance();
    if (!instance) {
        instance.reset(new Settings(defaultFile()));
        flushAtTheEnd();
    }
    return *instance;
}

void Settings::useFile(const QString &path)
{
    auto &instance = standardInstance();
    // Written out before the new settings read their file, which may be the same one.
    if (instance)
        instance->flush();
    instance.reset(new Settings(path));
    flushAtTheEnd();
}

bool Settings::contains(const QString &key) const
{
    return m_values.contains(key);
}

bool Settings::boolForKey(const QString &key) const
{
    const QVariant value = m_values.value(key);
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
    const QVariant value = m_values.value(key);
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
    const QVariant value = m_values.value(key);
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
    return m_values.value(key);
}

void Settings::setBool(const QString &key, bool value)
{
    changed(key, value);
}

void Settings::setInteger(const QString &key, qint64 value)
{
    changed(key, value);
}

void Settings::setString(const QString &key, const QString &value)
{
    changed(key, value);
}

void Settings::setObject(const QString &key, const QVariant &value)
{
    if (!value.isValid()) {
        removeObject(key);
        return;
    }
    changed(key, value);
}

void Settings::removeObject(const QString &key)
{
    changed(key, QVariant());
}

void Settings::changed(const QString &key, const QVariant &value)
{
    if (value.isValid()) {
        m_values.insert(key, value);
    } else {
        // As the file's own removal: the key and whatever is filed under it.
        m_values.remove(key);
        const QString under = key + QLatin1Char('/');
        m_values.removeIf([&under](const auto &entry) { return entry.key().startsWith(under); });
    }
    fold(m_unsaved, key, value);
    // As Qt's settings do: what the caller does not hand over goes with the next turn.
    if (m_handOverQueued || !QCoreApplication::instance())
        return;
    m_handOverQueued = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self = std::weak_ptr<Settings *>(m_self)] {
            if (const std::shared_ptr<Settings *> settings = self.lock())
                (*settings)->synchronize();
        },
        Qt::QueuedConnection);
}

void Settings::synchronize()
{
    m_handOverQueued = false;
    if (m_unsaved.isEmpty())
        return;
    m_writer->post([changes = std::exchange(m_unsaved, Changes())](Changes &pending) { foldAll(pending, changes); });
}

void Settings::flush()
{
    synchronize();
    m_writer->flush();
}

QString Settings::fileName() const
{
    return m_path;
}
