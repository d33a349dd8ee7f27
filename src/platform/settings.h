#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

template<typename Pending> class CoalescingWriter;

// User defaults: small typed settings that outlive the process. An absent key stays
// distinguishable from an empty or zero value.
//
// The values in memory are the truth: the file is read once, when the settings are made, and
// every read after a change sees the change. The file is written on a thread of its own (its
// lock, a temporary file, fsync and a rename never hold up the caller): `synchronize()` hands the
// changes made since the last one to that writer, which folds a burst of them into one write of
// the latest values. Changes not handed over go with the next turn of the event loop, and at the
// end every change reaches the disk (`flush()`, and the settings' end). The file stays Qt's INI
// file, written under its lock file, so other processes share it as before: a write adds the
// keys changed here to what the file holds then.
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
    // Hands the changes made so far to the writer and returns at once.
    void synchronize();
    // Hands them over and waits until every change is on disk: at the end of the process, after
    // the window is gone (a member's path calls `synchronize()`).
    void flush();

    QString fileName() const;

    // The platform's reading of a text as a flag: leading blanks, one sign and leading zeros are
    // skipped; true when what follows starts with Y, y, T, t or 1-9, or the text is a non-zero number.
    static bool textReadsTrue(const QString &text);
    // The leading decimal integer of a text (blanks and one sign skipped); 0 when there is none.
    static qint64 integerFromText(const QString &text);

    ~Settings();

private:
    using Changes = QHash<QString, QVariant>; // an invalid value removes its key
    explicit Settings(const QString &path);
    void changed(const QString &key, const QVariant &value);

    QString m_path;
    QHash<QString, QVariant> m_values;
    Changes m_unsaved;
    bool m_handOverQueued = false;
    // Alive as long as these settings: a hand-over queued for the next turn checks it first.
    std::shared_ptr<Settings *> m_self;
    std::unique_ptr<CoalescingWriter<Changes>> m_writer;
};
