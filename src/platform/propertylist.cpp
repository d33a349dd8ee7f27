/*
 * Reads and writes XML property lists as QVariant trees. Parsing recurses through readValue, which
 * picks readDict, readArray or a leaf read by readText from the element name; each leaves the
 * reader on its element's end tag, so the caller's readNextStartElement loop goes on with the next
 * sibling, and any malformation anywhere turns the whole result into nullopt. Writing walks the
 * variant through writeValue, and serialize returns an empty array if any part cannot be
 * expressed. readFile and writeFile wrap these with file access and warnings.
 */
#include "platform/propertylist.h"

#include "platform/logging.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>

namespace {

// Reads the value element the reader stands on (a StartElement); leaves the reader on its
// EndElement. Nothing on any malformation.
std::optional<QVariant> readValue(QXmlStreamReader &reader, int depth);

// The text of a leaf element. Unlike readElementText(), an entity the document never declares
// fails the read instead of vanishing from the text.
std::optional<QString> readText(QXmlStreamReader &reader)
{
    // Text is gathered across several Characters tokens, because comments or processing
    // instructions may split one run of text.
    QString text;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Characters:
            text += reader.text();
            break;
        // These are skipped, so <integer>4<!--x-->2</integer> reads as 42.
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        case QXmlStreamReader::EndElement:
            return text;
        // Any other token, such as a nested start element or an undeclared EntityReference, fails
        // the leaf, so <string>a<b/></string> gives nothing.
        default:
            return std::nullopt;
        }
    }
    // Input ending before the end tag, as in a truncated file, fails too.
    return std::nullopt;
}

std::optional<QVariant> readDict(QXmlStreamReader &reader, int depth)
{
    QVariantMap map;
    // readNextStartElement returns false at the dict's own end tag and also on a reader error,
    // which the hasError check below tells apart.
    while (reader.readNextStartElement()) {
        // Entries must alternate key and value: a value where a key belongs, or a key with no
        // element after it, fails the whole dict.
        if (reader.name() != QLatin1String("key"))
            return std::nullopt;
        const std::optional<QString> key = readText(reader);
        // readText leaves the reader on </key>, so the next start element is the key's value.
        if (!key || !reader.readNextStartElement())
            return std::nullopt;
        std::optional<QVariant> value = readValue(reader, depth + 1);
        if (!value)
            return std::nullopt;
        // For a repeated key, the last value wins because QVariantMap::insert replaces the earlier
        // one.
        map.insert(*key, std::move(*value));
    }
    if (reader.hasError())
        return std::nullopt;
    return QVariant(map);
}

std::optional<QVariant> readArray(QXmlStreamReader &reader, int depth)
{
    QVariantList list;
    // Children of any kind are kept in document order; <array/> gives an empty list.
    while (reader.readNextStartElement()) {
        std::optional<QVariant> value = readValue(reader, depth + 1);
        if (!value)
            return std::nullopt;
        list.append(std::move(*value));
    }
    if (reader.hasError())
        return std::nullopt;
    return QVariant(list);
}

std::optional<double> parseReal(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("nan"), Qt::CaseInsensitive) == 0)
        return std::nan("");
    if (trimmed.compare(QLatin1String("+infinity"), Qt::CaseInsensitive) == 0 ||
        trimmed.compare(QLatin1String("infinity"), Qt::CaseInsensitive) == 0 ||
        trimmed.compare(QLatin1String("inf"), Qt::CaseInsensitive) == 0)
        return HUGE_VAL;
    if (trimmed.compare(QLatin1String("-infinity"), Qt::CaseInsensitive) == 0 ||
        trimmed.compare(QLatin1String("-inf"), Qt::CaseInsensitive) == 0)
        return -HUGE_VAL;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// The top value is at depth 0 and each dict or array child adds one, so values down to depth 256
// are read and one at depth 257 fails the whole parse.
std::optional<QVariant> readValue(QXmlStreamReader &reader, int depth)
{
    // Deep nesting only comes from a hostile file; stop before the stack does.
    if (depth > 256)
        return std::nullopt;
    const QStringView name = reader.name();
    if (name == QLatin1String("dict"))
        return readDict(reader, depth);
    if (name == QLatin1String("array"))
        return readArray(reader, depth);
    // true and false carry their value in the tag and may hold only whitespace, so <true/> and
    // <true> </true> both read, while <true>1</true> fails.
    if (name == QLatin1String("true") || name == QLatin1String("false")) {
        const bool value = name == QLatin1String("true");
        const std::optional<QString> inside = readText(reader);
        if (!inside || !inside->trimmed().isEmpty())
            return std::nullopt;
        return QVariant(value);
    }
    // Any other element name, such as <float>, is not a property-list value.
    if (name != QLatin1String("string") && name != QLatin1String("integer") && name != QLatin1String("real") &&
        name != QLatin1String("date") && name != QLatin1String("data"))
        return std::nullopt;

    // The kind is copied before readText moves the reader, because the view from name() belongs to
    // the token being left.
    const QString kind = name.toString();
    const std::optional<QString> read = readText(reader);
    if (!read)
        return std::nullopt;
    const QString &text = *read;
    // String text is kept untrimmed, with its whitespace.
    if (kind == QLatin1String("string"))
        return QVariant(text);
    if (kind == QLatin1String("integer")) {
        bool ok = false;
        // The text is trimmed and parsed as qint64, so " 42 " gives 42, while "4.0" or a number
        // beyond the 64-bit range fails.
        const qint64 value = text.trimmed().toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        return QVariant(value);
    }
    if (kind == QLatin1String("real")) {
        const std::optional<double> value = parseReal(text);
        if (!value)
            return std::nullopt;
        return QVariant(*value);
    }
    if (kind == QLatin1String("date")) {
        // ISO 8601 text is accepted and converted to UTC; text that does not parse fails the
        // value.
        const QDateTime value = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        if (!value.isValid())
            return std::nullopt;
        return QVariant(value.toUTC());
    }
    // data: Base64, usually wrapped over several indented lines.
    QByteArray compact;
    // Whitespace is stripped first so that line breaks and indentation do not trip the strict
    // decode below.
    compact.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            compact += c.toLatin1();
    }
    // With AbortOnBase64DecodingErrors, any stray character fails the value instead of being
    // skipped.
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return QVariant(*decoded);
}

bool writeValue(QXmlStreamWriter &writer, const QVariant &value)
{
    // Returns false for a type it cannot express and leaves the writer inside an open element;
    // serialize then throws the whole output away.
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        // A map iterates in key order; a hash is sorted here so the file stays stable.
        const QVariantMap map = value.typeId() == QMetaType::QVariantMap ? value.toMap() : [&] {
            QVariantMap sorted;
            const QVariantHash hash = value.toHash();
            for (auto it = hash.cbegin(); it != hash.cend(); ++it)
                sorted.insert(it.key(), it.value());
            return sorted;
        }();
        writer.writeStartElement(QStringLiteral("dict"));
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            // The key is dropped along with the value, so a round trip loses the entry instead of
            // writing a key with no value.
            if (!it.value().isValid())
                continue; // a property list has no null
            writer.writeTextElement(QStringLiteral("key"), it.key());
            if (!writeValue(writer, it.value()))
                return false;
        }
        writer.writeEndElement();
        return true;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        writer.writeStartElement(QStringLiteral("array"));
        // A QStringList converts to a list of string variants here, so it is written as an array
        // of string elements.
        const QVariantList list = value.toList();
        for (const QVariant &element : list) {
            if (!element.isValid())
                continue;
            if (!writeValue(writer, element))
                return false;
        }
        writer.writeEndElement();
        return true;
    }
    case QMetaType::QString:
    case QMetaType::QChar:
        writer.writeTextElement(QStringLiteral("string"), value.toString());
        return true;
    case QMetaType::Bool:
        // The empty element reads back, because readValue allows only whitespace inside true and
        // false.
        writer.writeEmptyElement(value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        // Signed and small types go through toLongLong; the two wide unsigned types below use
        // toULongLong so their digits survive above the qint64 maximum.
        writer.writeTextElement(QStringLiteral("integer"), QString::number(value.toLongLong()));
        return true;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        writer.writeTextElement(QStringLiteral("integer"), QString::number(value.toULongLong()));
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        QString text;
        // nan and the infinities use spellings that parseReal accepts; other values get 17
        // significant digits, enough to read back the same double, so 0.1 is written as
        // 0.10000000000000001.
        if (std::isnan(number))
            text = QStringLiteral("nan");
        else if (std::isinf(number))
            text = number > 0 ? QStringLiteral("+infinity") : QStringLiteral("-infinity");
        else
            text = QString::number(number, 'g', 17);
        writer.writeTextElement(QStringLiteral("real"), text);
        return true;
    }
    case QMetaType::QDateTime:
    case QMetaType::QDate: {
        const QDateTime moment =
            value.typeId() == QMetaType::QDate ? value.toDate().startOfDay(Qt::UTC) : value.toDateTime();
        if (!moment.isValid())
            return false;
        writer.writeTextElement(QStringLiteral("date"), moment.toUTC().toString(Qt::ISODate));
        return true;
    }
    case QMetaType::QByteArray:
        // The Base64 goes on one line without wrapping; the reader accepts both forms.
        writer.writeTextElement(QStringLiteral("data"), QString::fromLatin1(value.toByteArray().toBase64()));
        return true;
    default:
        return false;
    }
}

} // namespace

namespace PropertyList {

std::optional<QVariant> parse(const QByteArray &xml)
{
    // The root may be a plist element holding exactly one value, or a bare value element with no
    // wrapper.
    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement())
        return std::nullopt;
    std::optional<QVariant> value;
    if (reader.name() == QLatin1String("plist")) {
        if (!reader.readNextStartElement())
            return std::nullopt; // an empty plist holds no value
        value = readValue(reader, 0);
        if (!value)
            return std::nullopt;
        // Exactly one value inside <plist>.
        if (reader.readNextStartElement() || reader.hasError())
            return std::nullopt;
    } else {
        value = readValue(reader, 0);
        if (!value)
            return std::nullopt;
    }
    // Nothing but comments and blanks may follow.
    while (!reader.atEnd()) {
        reader.readNext();
        // isWhitespace lets blank text between tokens pass, but any other text or a second element
        // after the value fails.
        if (reader.isStartElement() || (reader.isCharacters() && !reader.isWhitespace()))
            return std::nullopt;
    }
    // A reader error, such as an unclosed tag, fails the parse even after a value was read.
    if (reader.hasError())
        return std::nullopt;
    return value;
}

QByteArray serialize(const QVariant &value)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(-1); // tabs, as property lists are usually written
    writer.writeStartDocument();
    // The declaration and DTD are the usual property-list prologue; readNextStartElement in parse
    // skips such tokens when reading.
    writer.writeDTD(QStringLiteral(
        R"(<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">)"));
    writer.writeStartElement(QStringLiteral("plist"));
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1.0"));
    // The partly written buffer is dropped and an empty array returned, which writeFile takes as
    // failure.
    if (!writeValue(writer, value))
        return {};
    writer.writeEndElement();
    writer.writeEndDocument();
    return out;
}

std::optional<QVariant> readFile(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives nullopt without a warning; only contents that will not
    // parse are logged.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray contents = file.readAll();
    std::optional<QVariant> value = parse(contents);
    if (!value)
        qCWarning(lcPlatform) << "Not a readable property list:" << path;
    return value;
}

bool writeFile(const QString &path, const QVariant &value)
{
    const QByteArray contents = serialize(value);
    // Only a writeValue failure gives an empty result, since a successful serialize always holds
    // at least the prologue.
    if (contents.isEmpty()) {
        qCWarning(lcPlatform) << "A value of type" << value.typeName() << "cannot be written as a property list";
        return false;
    }
    // The result of creating the parent folders is not checked; if it fails, the failure shows up
    // as open failing below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit, so a short write or a failed commit leaves any
    // earlier file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit()) {
        qCWarning(lcPlatform) << "Cannot write" << path << ":" << file.errorString();
        return false;
    }
    return true;
}

} // namespace PropertyList
