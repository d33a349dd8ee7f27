#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVarLengthArray>

#include <initializer_list>
#include <optional>
#include <vector>

// Reading site answers by the house rules: an absent key reads as absent; JSON null reads as the
// default the caller's null table gives (absent when it gives none); a value of the wrong kind
// reads as absent. Numbers are accepted as JSON numbers or as numeric text.
namespace JsonRead {
// A text, or a number as its decimal text (sites send ids either way).
std::optional<QString> text(const QJsonObject &object, const QString &key,
                            std::optional<QString> nullValue = std::nullopt);
std::optional<qint32> integer(const QJsonObject &object, const QString &key,
                              std::optional<qint32> nullValue = std::nullopt);
// The one truth reader of the client. Yes: true, a non-zero number, a text whose first character
// after blanks, a sign and leading zeros is "Y", "y", "T", "t" or a digit 1-9 ("1", "true",
// "Yes", " +01"). No: false, 0 and every other text ("0", "false", "no", ""). Absent: null and
// values that are neither (objects, arrays).
std::optional<bool> toFlag(const QJsonValue &value);
std::optional<bool> flag(const QJsonObject &object, const QString &key, std::optional<bool> nullValue = std::nullopt);
// A flag that is no when absent, null or unreadable.
bool truth(const QJsonValue &value);
bool truth(const QJsonObject &object, const QString &key);
bool truth(const QJsonObject &object, QLatin1StringView key);
// The same with Latin-1 keys ("feed_id"_L1), which parsers of long lists use: finding a Latin-1
// key compares bytes with the answer's keys instead of converting each one.
std::optional<QString> text(const QJsonObject &object, QLatin1StringView key,
                            const std::optional<QString> &nullValue = std::nullopt);
std::optional<qint32> integer(const QJsonObject &object, QLatin1StringView key,
                              std::optional<qint32> nullValue = std::nullopt);
std::optional<bool> flag(const QJsonObject &object, QLatin1StringView key,
                         std::optional<bool> nullValue = std::nullopt);

// The keys a reader of many members of one kind of object looks up (a feed item's), for Record.
class Keys
{
public:
    Keys(std::initializer_list<QLatin1StringView> keys);
    // The key's place among these keys; -1 for another key. Keys are told apart by their length
    // first, then by their text: a few short comparisons, no hash.
    template<typename Text> int placeOf(const Text &key) const
    {
        const auto length = size_t(key.size());
        if (length >= m_byLength.size())
            return -1;
        for (const auto &[known, place] : m_byLength[length]) {
            if (known == key)
                return place;
        }
        return -1;
    }
    int size() const { return m_size; }

private:
    std::vector<std::vector<std::pair<QLatin1StringView, int>>> m_byLength;
    int m_size = 0;
};

// An object whose members named by `keys` were found in one walk over it. Each lookup of a
// QJsonObject compares the key with the object's keys character by character at every step of its
// search; a reader of most of an object's members (a long list's records) spends less on one walk
// naming every member by a hash. A key outside `keys` is looked up in the object as usual. Keeps
// the object, and is neither copied nor moved: the members found point into it.
class Record
{
public:
    Record(const QJsonObject &object, const Keys &keys);
    Record(const Record &) = delete;
    Record &operator=(const Record &) = delete;

    QJsonObject::const_iterator constFind(QLatin1StringView key) const;
    QJsonObject::const_iterator constEnd() const { return m_object.constEnd(); }
    QJsonValue value(QLatin1StringView key) const;
    const QJsonObject &object() const { return m_object; }

private:
    const QJsonObject m_object;
    const Keys &m_keys;
    QVarLengthArray<QJsonObject::const_iterator, 32> m_found;
};
std::optional<QString> text(const Record &record, QLatin1StringView key,
                            const std::optional<QString> &nullValue = std::nullopt);
std::optional<qint32> integer(const Record &record, QLatin1StringView key,
                              std::optional<qint32> nullValue = std::nullopt);
bool truth(const Record &record, QLatin1StringView key);
qint32 id(const Record &record, QLatin1StringView key);
qint32 count(const Record &record, QLatin1StringView key, qint32 nullValue = 0);
std::optional<QString> textOrEmpty(const Record &record, QLatin1StringView key);

// The JSON value as an integer: number or numeric text; nothing otherwise.
std::optional<qint32> toInteger(const QJsonValue &value);
std::optional<QString> toText(const QJsonValue &value);
// The objects of an array in order, skipping elements that are not objects. Walked by a list parsed
// aside, it ends early once the member's session it is parsed for has ended
// (MemberSession::stillWanted, asked at the first record and once a slice after it): the rest
// would be read for nobody.
class Objects
{
public:
    explicit Objects(const QJsonValue &value);

    class const_iterator
    {
    public:
        const_iterator(QJsonArray::const_iterator at, QJsonArray::const_iterator end);
        QJsonObject operator*() const { return m_at->toObject(); }
        const_iterator &operator++();
        bool operator==(const const_iterator &other) const { return m_at == other.m_at; }
        bool operator!=(const const_iterator &other) const { return m_at != other.m_at; }

    private:
        void settle(); // on the next object, or at the end
        QJsonArray::const_iterator m_at;
        QJsonArray::const_iterator m_end;
        // Records passed since the session was last asked about.
        int m_unchecked = 0;
    };
    // The session is asked about once a slice of this many records, not at each.
    static constexpr int SessionCheckRecords = 64;

    const_iterator begin() const { return {m_array.begin(), m_array.end()}; }
    const_iterator end() const { return {m_array.end(), m_array.end()}; }
    qsizetype sizeAtMost() const { return m_array.size(); }
    bool isEmpty() const { return begin() == end(); }
    // Every object, at once.
    operator QList<QJsonObject>() const;

private:
    QJsonArray m_array;
};
Objects objects(const QJsonValue &value);
// The first element of an array when it is an object; absent for an empty array, a value that
// is not an array, or a first element of another kind.
std::optional<QJsonObject> firstObject(const QJsonValue &value);

// The modules' records and pages are read through these, so every module follows the same rules.
// An id: null, missing or unreadable reads 0, so nothing is ever done to a made-up item.
qint32 id(const QJsonObject &object, QLatin1StringView key);
qint32 id(const QJsonObject &object, const QString &key);
// A count: JSON null reads `nullValue` (the screen's own null rule), missing or unreadable 0.
qint32 count(const QJsonObject &object, QLatin1StringView key, qint32 nullValue = 0);
// A text, or `fallback` when it is missing, null or unreadable.
QString textOr(const QJsonObject &object, QLatin1StringView key, const QString &fallback = QString());
// A text whose null reads as a (non-null) "" and whose absence stays unset.
std::optional<QString> textOrEmpty(const QJsonObject &object, QLatin1StringView key);
// The total of a paged answer, under "api"/"total": 0 when missing, null or unreadable.
qint32 pageTotal(const QJsonValue &answer);

// Each object element of an array as `read` makes it, in order; elements of other kinds are
// skipped. Absent when `value` is not an array, so a screen tells "no list" (keep the rows) from
// an empty one (clear them).
template<typename List, typename Read> std::optional<List> listOf(const QJsonValue &value, Read read)
{
    if (!value.isArray())
        return std::nullopt;
    const Objects records = objects(value);
    List list;
    list.reserve(records.sizeAtMost());
    for (const QJsonObject &record : records)
        list.append(read(record));
    return list;
}

// A paged answer {"output": [...], "api": {"total": n}}: "output" read as listOf reads it, and
// the total, left 0 when there is no list.
template<typename List> struct Page
{
    std::optional<List> items;
    qint32 total = 0;
};
template<typename List, typename Read> Page<List> page(const QJsonValue &answer, Read read)
{
    Page<List> result;
    result.items = listOf<List>(answer.toObject().value(QLatin1StringView("output")), read);
    if (result.items)
        result.total = pageTotal(answer);
    return result;
}
}
