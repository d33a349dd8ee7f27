#include "platform/html.h"

#include <QByteArrayView>
#include <QRegularExpression>
#include <QTextDocument>

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

struct NamedEntity
{
    const char *name;
    char32_t codePoint;
};

// The named entities of HTML 4 (Latin-1, symbols, Greek, typographic marks) and "apos";
// sorted by name for a binary search. Names are case-sensitive ("Eacute" differs from "eacute").
constexpr NamedEntity namedEntities[] = {
    {"AElig", 0xC6},     {"Aacute", 0xC1},   {"Acirc", 0xC2},    {"Agrave", 0xC0},   {"Alpha", 0x391},
    {"Aring", 0xC5},     {"Atilde", 0xC3},   {"Auml", 0xC4},     {"Beta", 0x392},    {"Ccedil", 0xC7},
    {"Chi", 0x3A7},      {"Dagger", 0x2021}, {"Delta", 0x394},   {"ETH", 0xD0},      {"Eacute", 0xC9},
    {"Ecirc", 0xCA},     {"Egrave", 0xC8},   {"Epsilon", 0x395}, {"Eta", 0x397},     {"Euml", 0xCB},
    {"Gamma", 0x393},    {"Iacute", 0xCD},   {"Icirc", 0xCE},    {"Igrave", 0xCC},   {"Iota", 0x399},
    {"Iuml", 0xCF},      {"Kappa", 0x39A},   {"Lambda", 0x39B},  {"Mu", 0x39C},      {"Ntilde", 0xD1},
    {"Nu", 0x39D},       {"OElig", 0x152},   {"Oacute", 0xD3},   {"Ocirc", 0xD4},    {"Ograve", 0xD2},
    {"Omega", 0x3A9},    {"Omicron", 0x39F}, {"Oslash", 0xD8},   {"Otilde", 0xD5},   {"Ouml", 0xD6},
    {"Phi", 0x3A6},      {"Pi", 0x3A0},      {"Prime", 0x2033},  {"Psi", 0x3A8},     {"Rho", 0x3A1},
    {"Scaron", 0x160},   {"Sigma", 0x3A3},   {"THORN", 0xDE},    {"Tau", 0x3A4},     {"Theta", 0x398},
    {"Uacute", 0xDA},    {"Ucirc", 0xDB},    {"Ugrave", 0xD9},   {"Upsilon", 0x3A5}, {"Uuml", 0xDC},
    {"Xi", 0x39E},       {"Yacute", 0xDD},   {"Yuml", 0x178},    {"Zeta", 0x396},    {"aacute", 0xE1},
    {"acirc", 0xE2},     {"acute", 0xB4},    {"aelig", 0xE6},    {"agrave", 0xE0},   {"alefsym", 0x2135},
    {"alpha", 0x3B1},    {"amp", 0x26},      {"and", 0x2227},    {"ang", 0x2220},    {"apos", 0x27},
    {"aring", 0xE5},     {"asymp", 0x2248},  {"atilde", 0xE3},   {"auml", 0xE4},     {"bdquo", 0x201E},
    {"beta", 0x3B2},     {"brvbar", 0xA6},   {"bull", 0x2022},   {"cap", 0x2229},    {"ccedil", 0xE7},
    {"cedil", 0xB8},     {"cent", 0xA2},     {"chi", 0x3C7},     {"circ", 0x2C6},    {"clubs", 0x2663},
    {"cong", 0x2245},    {"copy", 0xA9},     {"crarr", 0x21B5},  {"cup", 0x222A},    {"curren", 0xA4},
    {"dArr", 0x21D3},    {"dagger", 0x2020}, {"darr", 0x2193},   {"deg", 0xB0},      {"delta", 0x3B4},
    {"diams", 0x2666},   {"divide", 0xF7},   {"eacute", 0xE9},   {"ecirc", 0xEA},    {"egrave", 0xE8},
    {"empty", 0x2205},   {"emsp", 0x2003},   {"ensp", 0x2002},   {"epsilon", 0x3B5}, {"equiv", 0x2261},
    {"eta", 0x3B7},      {"eth", 0xF0},      {"euml", 0xEB},     {"euro", 0x20AC},   {"exist", 0x2203},
    {"fnof", 0x192},     {"forall", 0x2200}, {"frac12", 0xBD},   {"frac14", 0xBC},   {"frac34", 0xBE},
    {"frasl", 0x2044},   {"gamma", 0x3B3},   {"ge", 0x2265},     {"gt", 0x3E},       {"hArr", 0x21D4},
    {"harr", 0x2194},    {"hearts", 0x2665}, {"hellip", 0x2026}, {"iacute", 0xED},   {"icirc", 0xEE},
    {"iexcl", 0xA1},     {"igrave", 0xEC},   {"image", 0x2111},  {"infin", 0x221E},  {"int", 0x222B},
    {"iota", 0x3B9},     {"iquest", 0xBF},   {"isin", 0x2208},   {"iuml", 0xEF},     {"kappa", 0x3BA},
    {"lArr", 0x21D0},    {"lambda", 0x3BB},  {"lang", 0x2329},   {"laquo", 0xAB},    {"larr", 0x2190},
    {"lceil", 0x2308},   {"ldquo", 0x201C},  {"le", 0x2264},     {"lfloor", 0x230A}, {"lowast", 0x2217},
    {"loz", 0x25CA},     {"lrm", 0x200E},    {"lsaquo", 0x2039}, {"lsquo", 0x2018},  {"lt", 0x3C},
    {"macr", 0xAF},      {"mdash", 0x2014},  {"micro", 0xB5},    {"middot", 0xB7},   {"minus", 0x2212},
    {"mu", 0x3BC},       {"nabla", 0x2207},  {"nbsp", 0xA0},     {"ndash", 0x2013},  {"ne", 0x2260},
    {"ni", 0x220B},      {"not", 0xAC},      {"notin", 0x2209},  {"nsub", 0x2284},   {"ntilde", 0xF1},
    {"nu", 0x3BD},       {"oacute", 0xF3},   {"ocirc", 0xF4},    {"oelig", 0x153},   {"ograve", 0xF2},
    {"oline", 0x203E},   {"omega", 0x3C9},   {"omicron", 0x3BF}, {"oplus", 0x2295},  {"or", 0x2228},
    {"ordf", 0xAA},      {"ordm", 0xBA},     {"oslash", 0xF8},   {"otilde", 0xF5},   {"otimes", 0x2297},
    {"ouml", 0xF6},      {"para", 0xB6},     {"part", 0x2202},   {"permil", 0x2030}, {"perp", 0x22A5},
    {"phi", 0x3C6},      {"pi", 0x3C0},      {"piv", 0x3D6},     {"plusmn", 0xB1},   {"pound", 0xA3},
    {"prime", 0x2032},   {"prod", 0x220F},   {"prop", 0x221D},   {"psi", 0x3C8},     {"quot", 0x22},
    {"rArr", 0x21D2},    {"radic", 0x221A},  {"rang", 0x232A},   {"raquo", 0xBB},    {"rarr", 0x2192},
    {"rceil", 0x2309},   {"rdquo", 0x201D},  {"real", 0x211C},   {"reg", 0xAE},      {"rfloor", 0x230B},
    {"rho", 0x3C1},      {"rlm", 0x200F},    {"rsaquo", 0x203A}, {"rsquo", 0x2019},  {"sbquo", 0x201A},
    {"scaron", 0x161},   {"sdot", 0x22C5},   {"sect", 0xA7},     {"shy", 0xAD},      {"sigma", 0x3C3},
    {"sigmaf", 0x3C2},   {"sim", 0x223C},    {"spades", 0x2660}, {"sub", 0x2282},    {"sube", 0x2286},
    {"sum", 0x2211},     {"sup", 0x2283},    {"sup1", 0xB9},     {"sup2", 0xB2},     {"sup3", 0xB3},
    {"supe", 0x2287},    {"szlig", 0xDF},    {"tau", 0x3C4},     {"there4", 0x2234}, {"theta", 0x3B8},
    {"thetasym", 0x3D1}, {"thinsp", 0x2009}, {"thorn", 0xFE},    {"tilde", 0x2DC},   {"times", 0xD7},
    {"trade", 0x2122},   {"uArr", 0x21D1},   {"uacute", 0xFA},   {"uarr", 0x2191},   {"ucirc", 0xFB},
    {"ugrave", 0xF9},    {"uml", 0xA8},      {"upsih", 0x3D2},   {"upsilon", 0x3C5}, {"uuml", 0xFC},
    {"weierp", 0x2118},  {"xi", 0x3BE},      {"yacute", 0xFD},   {"yen", 0xA5},      {"yuml", 0xFF},
    {"zeta", 0x3B6},     {"zwj", 0x200D},    {"zwnj", 0x200C},
};

constexpr qsizetype longestName = 8; // "thetasym"

std::optional<char32_t> lookupName(QStringView name)
{
    if (name.isEmpty() || name.size() > longestName)
        return std::nullopt;
    char ascii[longestName + 1] = {};
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            return std::nullopt;
        ascii[i] = char(c.unicode());
    }
    const QByteArrayView key(ascii, name.size());
    const auto found = std::lower_bound(
        std::begin(namedEntities), std::end(namedEntities), key,
        [](const NamedEntity &entity, QByteArrayView wanted) { return QByteArrayView(entity.name) < wanted; });
    if (found == std::end(namedEntities) || QByteArrayView(found->name) != key)
        return std::nullopt;
    return found->codePoint;
}

std::optional<char32_t> lookupNumber(QStringView digits)
{
    int base = 10;
    if (!digits.isEmpty() && (digits.front() == QLatin1Char('x') || digits.front() == QLatin1Char('X'))) {
        base = 16;
        digits = digits.mid(1);
    }
    if (digits.isEmpty() || digits.size() > 8)
        return std::nullopt;
    bool ok = false;
    const uint value = digits.toUInt(&ok, base);
    // No sign, no blanks: toUInt would accept "+1".
    if (!ok || !digits.front().isLetterOrNumber())
        return std::nullopt;
    // NUL, surrogates and values past Unicode are not characters.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return std::nullopt;
    return char32_t(value);
}

enum class MarkupKind { Inline, Block, LineBreak, Cell };

struct Markup
{
    MarkupKind kind;
    qsizetype end; // just past the closing ">" (or past the end tag of a script or style)
};

// Elements that start a new line of text where they open and where they close.
constexpr const char *blockElements[] = {
    "address", "article", "aside",    "blockquote", "caption", "center", "dd",    "details", "dialog", "div",
    "dl",      "dt",      "fieldset", "figcaption", "figure",  "footer", "form",  "h1",      "h2",     "h3",
    "h4",      "h5",      "h6",       "header",     "hr",      "li",     "main",  "nav",     "ol",     "p",
    "pre",     "section", "summary",  "table",      "tbody",   "tfoot",  "thead", "tr",      "ul",
};

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// Names are matched in ASCII lower case; a longer name than any listed here is an inline one.
constexpr qsizetype longestElementName = 10;

struct ElementName
{
    char ascii[longestElementName + 1] = {};
    qsizetype size = 0;

    explicit ElementName(QStringView name)
    {
        if (name.size() > longestElementName)
            return;
        for (qsizetype i = 0; i < name.size(); ++i)
            ascii[i] = char(name.at(i).toLower().unicode());
        size = name.size();
    }
    QByteArrayView view() const { return QByteArrayView(ascii, size); }
};

MarkupKind kindOf(QByteArrayView name)
{
    if (name == "br")
        return MarkupKind::LineBreak;
    if (name == "td" || name == "th")
        return MarkupKind::Cell;
    const auto found =
        std::lower_bound(std::begin(blockElements), std::end(blockElements), name,
                         [](const char *element, QByteArrayView wanted) { return QByteArrayView(element) < wanted; });
    return found != std::end(blockElements) && name == QByteArrayView(*found) ? MarkupKind::Block : MarkupKind::Inline;
}

// Reads the markup of one text from left to right. What it learns about the rest of the text (no
// ">" after some point, no end of a comment, no end tag of a script) it keeps, so a text full of
// stray "<" is read in one pass, never once per "<".
class MarkupReader
{
public:
    explicit MarkupReader(QStringView html)
        : m_html(html)
        , m_lastClose(html.lastIndexOf(u'>'))
    {
    }

    // The tag, comment or declaration starting at the "<" at `open`, read the way an HTML
    // tokenizer reads it; nothing when that "<" starts none and so is text. An element left open (no
    // ">") is text too, so a stray "<" never swallows what follows it.
    std::optional<Markup> read(qsizetype open)
    {
        const qsizetype size = m_html.size();
        qsizetype at = open + 1;
        if (at >= size || at > m_lastClose)
            return std::nullopt;
        if (m_html.mid(at).startsWith(u"!--")) {
            // Looked up on the first comment only: most texts have none.
            if (m_lastCommentEnd == Unknown)
                m_lastCommentEnd = m_html.lastIndexOf(u"-->");
            if (m_lastCommentEnd < at + 3)
                return std::nullopt;
            return Markup{MarkupKind::Inline, m_html.indexOf(u"-->", at + 3) + 3};
        }
        if (m_html.at(at) == u'!' || m_html.at(at) == u'?')
            return Markup{MarkupKind::Inline, m_html.indexOf(u'>', at) + 1};
        const bool endTag = m_html.at(at) == u'/';
        if (endTag)
            ++at;
        if (at >= size || !isAsciiLetter(m_html.at(at)))
            return std::nullopt;
        const qsizetype nameStart = at;
        while (at < size && m_html.at(at).unicode() < 128 && m_html.at(at).isLetterOrNumber())
            ++at;
        const ElementName name(m_html.mid(nameStart, at - nameStart));
        qsizetype end = closeOfTag(at) + 1;
        // A script's or a style's content is code, not text; without its end tag, what follows is text.
        if (!endTag && (name.view() == "script" || name.view() == "style"))
            end = pastEndTag(name.view() == "script" ? m_scriptEnds : m_styleEnds, name.view(), end);
        return Markup{kindOf(name.view()), end};
    }

private:
    // The ">" that closes a tag whose attributes start at `from` (there is one: m_lastClose). A
    // quoted attribute value may hold a ">" ("<a title=\"1 > 0\">").
    qsizetype closeOfTag(qsizetype from) const
    {
        const qsizetype firstClose = m_html.indexOf(u'>', from);
        const QStringView attributes = m_html.mid(from, firstClose - from);
        if (!attributes.contains(u'"') && !attributes.contains(u'\''))
            return firstClose;
        for (qsizetype i = from; i < m_html.size(); ++i) {
            const QChar c = m_html.at(i);
            if (c == u'>')
                return i;
            if ((c == u'"' || c == u'\'') && i > from && m_html.at(i - 1) == u'=') {
                const qsizetype quoteEnd = m_html.indexOf(c, i + 1);
                if (quoteEnd < 0)
                    break;
                i = quoteEnd;
            }
        }
        return firstClose;
    }

    // Just past the end tag of the element `name` after `from`, or `from` when none follows.
    qsizetype pastEndTag(bool &endsLeft, QByteArrayView name, qsizetype from) const
    {
        if (!endsLeft)
            return from;
        const QString endName = QStringLiteral("</") + QLatin1StringView(name);
        const qsizetype endOpen = m_html.indexOf(endName, from, Qt::CaseInsensitive);
        const qsizetype endClose = endOpen < 0 ? -1 : m_html.indexOf(u'>', endOpen);
        if (endClose < 0) {
            endsLeft = false;
            return from;
        }
        return endClose + 1;
    }

    QStringView m_html;
    qsizetype m_lastClose;
    static constexpr qsizetype Unknown = -2;
    qsizetype m_lastCommentEnd = Unknown;
    bool m_scriptEnds = true;
    bool m_styleEnds = true;
};

} // namespace

namespace Html {

QString decodeEntities(const QString &text)
{
    qsizetype amp = text.indexOf(QLatin1Char('&'));
    if (amp < 0)
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    while (amp >= 0) {
        const qsizetype semicolon = text.indexOf(QLatin1Char(';'), amp + 1);
        // The longest entity is "&#x10FFFF;" or "&thetasym;"; a farther ";" belongs to other text.
        if (semicolon < 0)
            break;
        std::optional<char32_t> codePoint;
        if (semicolon - amp <= longestName + 2) {
            const QStringView body = QStringView(text).mid(amp + 1, semicolon - amp - 1);
            if (body.startsWith(QLatin1Char('#')))
                codePoint = lookupNumber(body.mid(1));
            else
                codePoint = lookupName(body);
        }
        if (codePoint) {
            out += QStringView(text).mid(copied, amp - copied);
            out += QString::fromUcs4(&*codePoint, 1);
            copied = semicolon + 1;
            amp = text.indexOf(QLatin1Char('&'), copied);
        } else {
            amp = text.indexOf(QLatin1Char('&'), amp + 1);
        }
    }
    out += QStringView(text).mid(copied);
    return out;
}

QString flattenTags(const QString &html)
{
    qsizetype open = html.indexOf(u'<');
    if (open < 0)
        return html.trimmed();
    const QStringView source(html);
    QString text;
    text.reserve(html.size());
    // Line breaks owed to the text before the next visible character: white space around a break is
    // layout of the markup, not of the text, so "</p>\n<p>" is one break, not two.
    int breaksOwed = 0;
    bool atBreak = false;
    const auto breakLine = [&](bool counts) {
        while (!text.isEmpty() && text.back().isSpace())
            text.chop(1);
        breaksOwed = counts ? breaksOwed + 1 : qMax(breaksOwed, 1);
        atBreak = true;
    };
    const auto appendText = [&](QStringView run) {
        if (atBreak) {
            while (!run.isEmpty() && run.front().isSpace())
                run = run.mid(1);
            if (run.isEmpty())
                return;
            for (int i = 0; i < breaksOwed && !text.isEmpty(); ++i)
                text.append(u'\n');
            breaksOwed = 0;
            atBreak = false;
        }
        text.append(run);
    };
    MarkupReader reader(source);
    qsizetype from = 0;
    while (open >= 0) {
        const std::optional<Markup> markup = reader.read(open);
        if (!markup) {
            // Not a tag: the "<" is text ("1 < 2", "<3").
            open = html.indexOf(u'<', open + 1);
            continue;
        }
        appendText(source.mid(from, open - from));
        switch (markup->kind) {
        case MarkupKind::LineBreak:
            breakLine(true);
            break;
        case MarkupKind::Block:
            breakLine(false);
            break;
        case MarkupKind::Cell:
            if (!atBreak && !text.isEmpty() && !text.back().isSpace())
                text.append(u' ');
            break;
        case MarkupKind::Inline:
            break;
        }
        from = markup->end;
        open = html.indexOf(u'<', from);
    }
    appendText(source.mid(from));
    return std::move(text).trimmed();
}

QString plainText(const QString &text)
{
    return decodeEntities(flattenTags(text));
}

QString typedText(const QString &text)
{
    // Only a line-break tag is the site's markup here: it is how the site stores a typed new line.
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption);
    QString lines = text;
    if (lines.contains(QLatin1Char('<')))
        lines.replace(lineBreak, QStringLiteral("\n"));
    return decodeEntities(lines);
}

QString toolTip(const QString &text)
{
    return text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace Html
