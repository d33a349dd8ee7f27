/*
 * Implements the JsonRead readers. Three converters (integerOf, textOf, flagOf) decide how one
 * JSON value reads as a number, a text or a flag. The keyed readers first find the member: a
 * missing key gives absent, JSON null gives the caller's null value, and anything else goes to a
 * converter. The keyed readers are templates over the container, so a QJsonObject and a Record
 * follow one set of rules, and only constFind differs between them. Objects walks an array's
 * object elements and stops the walk once MemberSession::stillWanted says no.
 */
#include "core/jsonread.h"

#include "platform/membersession.h"

#include <cmath>
#include <limits>

namespace {

// Non-null, so a "" the site sent stays apart from a text never set wherever it is stored.
const QString &nonNullEmpty()
{
    // Static, so the returned reference stays valid for every caller; a literal "" is empty but
    // not null.
    static const QString empty = QStringLiteral("");
    return empty;
}

// NaN, infinities and values outside qint32 give absent rather than an undefined conversion.
// In-range values are truncated toward zero: 2.9 reads 2 and -2.9 reads -2.
std::optional<qint32> fromDouble(double number)
{
    if (!std::isfinite(number) || number < std::numeric_limits<qint32>::min() ||
        number > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(number);
}

}

namespace {

// The readers take a value as it stands in its object (QJsonValueConstRef) as well as a value of
// its own: reading in place makes no copy of the value, which is most of a lookup's cost.
template<typename Value> std::optional<qint32> integerOf(const Value &value)
{
    if (value.isDouble())
        return fromDouble(value.toDouble());
    if (value.isString()) {
        // Trimmed, so " 42 " reads as 42.
        const QString text = value.toString().trimmed();
        bool ok = false;
        // Whole decimal text is tried first, so long digit strings are not rounded through a
        // double. "3000000000" parses here but is outside qint32 and reads absent, with no second
        // try as a double.
        const qint64 number = text.toLongLong(&ok, 10);
        if (ok)
            return number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max()
                ? std::nullopt
                : std::optional<qint32>(qint32(number));
        // Text that is not a whole number, such as "4.7" or "1e3", is read as a double and
        // truncated: 4 and 1000.
        const double real = text.toDouble(&ok);
        if (ok)
            return fromDouble(real);
    }
    return std::nullopt;
}

template<typename Value> std::optional<QString> textOf(const Value &value)
{
    if (value.isString())
        return value.toString();
    // Sites send ids as numbers or as text interchangeably; a number reads as its decimal text.
    if (value.isDouble()) {
        const double number = value.toDouble();
        // Whole numbers below 1e15 print without a decimal point, so 42.0 reads "42". Any other
        // number uses 15 significant digits, so 0.5 reads "0.5". Bools, null, arrays and objects
        // read absent.
        if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
            return QString::number(qint64(number));
        return QString::number(number, 'g', 15);
    }
    return std::nullopt;
}

template<typename Value> std::optional<bool> flagOf(const Value &value)
{
    if (value.isBool())
        return value.toBool();
    // Any non-zero number is yes, including -1 and 0.5.
    if (value.isDouble())
        return value.toDouble() != 0;
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    // Skips blanks, then one sign, then every leading zero; the character after them decides.
    // "000" runs off the end and reads no, "0.5" stops at '.' and reads no, and "-1" reads yes.
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    return i < text.size() && QStringView(u"YyTt123456789").contains(text.at(i));
}

}

std::optional<qint32> JsonRead::toInteger(const QJsonValue &value)
{
    return integerOf(value);
}

std::optional<QString> JsonRead::toText(const QJsonValue &value)
{
    return textOf(value);
}

std::optional<bool> JsonRead::toFlag(const QJsonValue &value)
{
    return flagOf(value);
}

bool JsonRead::truth(const QJsonValue &value)
{
    return toFlag(value).value_or(false);
}

namespace {

template<typename Object, typename Key> bool readTruth(const Object &object, Key key)
{
    const auto it = object.constFind(key);
    // A missing key and a null member both read false, since flagOf gives absent for null.
    return it != object.constEnd() && flagOf(*it).value_or(false);
}

}

bool JsonRead::truth(const QJsonObject &object, const QString &key)
{
    return readTruth(object, key);
}

bool JsonRead::truth(const QJsonObject &object, QLatin1StringView key)
{
    return readTruth(object, key);
}

namespace {

// `Object` is a QJsonObject or a Record: anything that finds a key's member.
template<typename Object, typename Key>
std::optional<QString> readText(const Object &object, Key key, const std::optional<QString> &nullValue)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return std::nullopt;
    // Null is checked before textOf, which would read it as absent, so the caller's substitute can
    // apply.
    if (it->isNull())
        return nullValue;
    return textOf(*it);
}

template<typename Object, typename Key>
std::optional<qint32> readInteger(const Object &object, Key key, std::optional<qint32> nullValue)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return std::nullopt;
    if (it->isNull())
        return nullValue;
    return integerOf(*it);
}

template<typename Object, typename Key>
std::optional<bool> readFlag(const Object &object, Key key, std::optional<bool> nullValue)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        return std::nullopt;
    if (it->isNull())
        return nullValue;
    return flagOf(*it);
}

}

std::optional<QString> JsonRead::text(const QJsonObject &object, const QString &key, std::optional<QString> nullValue)
{
    return readText(object, key, nullValue);
}

std::optional<QString> JsonRead::text(const QJsonObject &object, QLatin1StringView key,
                                      const std::optional<QString> &nullValue)
{
    return readText(object, key, nullValue);
}

std::optional<qint32> JsonRead::integer(const QJsonObject &object, const QString &key, std::optional<qint32> nullValue)
{
    return readInteger(object, key, nullValue);
}

std::optional<qint32> JsonRead::integer(const QJsonObject &object, QLatin1StringView key,
                                        std::optional<qint32> nullValue)
{
    return readInteger(object, key, nullValue);
}

std::optional<bool> JsonRead::flag(const QJsonObject &object, const QString &key, std::optional<bool> nullValue)
{
    return readFlag(object, key, nullValue);
}

std::optional<bool> JsonRead::flag(const QJsonObject &object, QLatin1StringView key, std::optional<bool> nullValue)
{
    return readFlag(object, key, nullValue);
}

// toArray gives an empty array for a value that is not an array, so walking it yields no objects.
JsonRead::Objects::Objects(const QJsonValue &value)
    : m_array(value.toArray())
{
}

JsonRead::Objects::const_iterator::const_iterator(QJsonArray::const_iterator at, QJsonArray::const_iterator end)
    : m_at(at)
    , m_end(end)
{
    settle();
}

JsonRead::Objects::const_iterator &JsonRead::Objects::const_iterator::operator++()
{
    ++m_at;
    settle();
    return *this;
}

void JsonRead::Objects::const_iterator::settle()
{
    while (m_at != m_end && !m_at->isObject())
        ++m_at;
    // The counter starts at 0, so the first object is checked. After a check the counter is set to
    // 63, so the next check falls 64 objects later: objects 1, 65, 129 and so on. An iterator that
    // starts at the end never asks.
    if (m_at == m_end || m_unchecked-- > 0)
        return;
    m_unchecked = SessionCheckRecords - 1;
    // Jumping to m_end makes the iterator equal end(), so a range-for stops as though the array
    // had ended; callers cannot tell a cut-short walk from a full one.
    if (!MemberSession::stillWanted())
        m_at = m_end;
}

JsonRead::Objects::operator QList<QJsonObject>() const
{
    QList<QJsonObject> result;
    // The array's size is an upper bound, because elements that are not objects are skipped.
    result.reserve(m_array.size());
    for (const QJsonObject &object : *this)
        result.append(object);
    return result;
}

JsonRead::Objects JsonRead::objects(const QJsonValue &value)
{
    return Objects(value);
}

std::optional<QJsonObject> JsonRead::firstObject(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    const QJsonArray array = value.toArray();
    // Only the first element is looked at: [1, {}] reads absent.
    if (array.isEmpty() || !array.first().isObject())
        return std::nullopt;
    return array.first().toObject();
}

qint32 JsonRead::id(const QJsonObject &object, QLatin1StringView key)
{
    return integer(object, key).value_or(0);
}

qint32 JsonRead::id(const QJsonObject &object, const QString &key)
{
    return integer(object, key).value_or(0);
}

qint32 JsonRead::count(const QJsonObject &object, QLatin1StringView key, qint32 nullValue)
{
    return integer(object, key, nullValue).value_or(0);
}

QString JsonRead::textOr(const QJsonObject &object, QLatin1StringView key, const QString &fallback)
{
    return text(object, key).value_or(fallback);
}

std::optional<QString> JsonRead::textOrEmpty(const QJsonObject &object, QLatin1StringView key)
{
    return text(object, key, nonNullEmpty());
}

qint32 JsonRead::pageTotal(const QJsonValue &answer)
{
    // toObject gives an empty object when "api" is missing or not an object, so the total then
    // reads 0.
    return count(answer.toObject().value(QLatin1StringView("api")).toObject(), QLatin1StringView("total"));
}

// Each key is filed under its length, and its place is its position in the list. A key listed
// twice takes two places, but placeOf always answers the first one.
JsonRead::Keys::Keys(std::initializer_list<QLatin1StringView> keys)
{
    for (const QLatin1StringView key : keys) {
        const auto length = size_t(key.size());
        if (length >= m_byLength.size())
            m_byLength.resize(length + 1);
        m_byLength[length].emplace_back(key, m_size++);
    }
}

// Every slot starts at constEnd, so a listed key the object lacks reads as missing without a
// second search.
JsonRead::Record::Record(const QJsonObject &object, const Keys &keys)
    : m_object(object)
    , m_keys(keys)
    , m_found(keys.size(), m_object.constEnd())
{
    // One walk over all members: each member's key is matched against the listed keys, and its
    // iterator is stored at that key's place.
    for (auto it = m_object.constBegin(); it != m_object.constEnd(); ++it) {
        const int place = m_keys.placeOf(it.key());
        if (place >= 0)
            m_found[place] = it;
    }
}

QJsonObject::const_iterator JsonRead::Record::constFind(QLatin1StringView key) const
{
    const int place = m_keys.placeOf(key);
    // Listed keys are answered from the walk; any other key falls back to the object's own search.
    return place >= 0 ? m_found[place] : m_object.constFind(key);
}

QJsonValue JsonRead::Record::value(QLatin1StringView key) const
{
    const auto it = constFind(key);
    // A missing key reads Undefined, as QJsonObject::value gives.
    return it == constEnd() ? QJsonValue(QJsonValue::Undefined) : QJsonValue(*it);
}

std::optional<QString> JsonRead::text(const Record &record, QLatin1StringView key,
                                      const std::optional<QString> &nullValue)
{
    return readText(record, key, nullValue);
}

std::optional<qint32> JsonRead::integer(const Record &record, QLatin1StringView key, std::optional<qint32> nullValue)
{
    return readInteger(record, key, nullValue);
}

bool JsonRead::truth(const Record &record, QLatin1StringView key)
{
    return readTruth(record, key);
}

qint32 JsonRead::id(const Record &record, QLatin1StringView key)
{
    return integer(record, key).value_or(0);
}

qint32 JsonRead::count(const Record &record, QLatin1StringView key, qint32 nullValue)
{
    return integer(record, key, nullValue).value_or(0);
}

std::optional<QString> JsonRead::textOrEmpty(const Record &record, QLatin1StringView key)
{
    return text(record, key, nonNullEmpty());
}
