/*
 * Checks the three Html text helpers against tables of input and expected output: decodeEntities
 * replaces character references, flattenTags removes markup while keeping line structure, and
 * plainText applies both. Each *_data slot declares columns and adds rows, and QTest runs the slot
 * of the same name without the suffix once per row, reading that row through QFETCH. A row whose
 * expected text equals its input records a case the helper must leave exactly as written.
 * typedTextShowsAsTyped checks that text escaped with QString::toHtmlEscaped comes back unchanged
 * through plainText.
 */
#include "platform/html.h"
#include "support/testsupport.h"

class TestHtml : public QObject
{
    Q_OBJECT

private slots:
    // Together the rows require that only a known entity name in exact case with its closing
    // semicolon, or a numeric reference in range, is replaced, and that anything else stays byte
    // for byte as written, ampersand included.
    void decodeEntities_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");

        QTest::addRow("plain") << "no entities here"
                               << "no entities here";
        QTest::addRow("empty") << ""
                               << "";
        QTest::addRow("basic five") << "&lt;&gt;&amp;&quot;&apos;"
                                    << "<>&\"'";
        // The non-breaking space decodes to U+00A0, not to an ordinary space, so the two stay
        // distinguishable.
        QTest::addRow("nbsp") << "a&nbsp;b" << QStringLiteral("a\u00A0b");
        QTest::addRow("Latin-1 letters") << "caf&eacute; &Eacute;t&eacute; na&iuml;ve &szlig; &yuml;"
                                         << QStringLiteral("café Été naïve ß ÿ");
        QTest::addRow("Latin-1 symbols") << "&copy;&reg;&deg;&plusmn;&frac12;&iquest;&times;&divide;"
                                         << QStringLiteral("©®°±½¿×÷");
        QTest::addRow("typographic") << "&lsquo;q&rsquo; &ldquo;q&rdquo; a&ndash;b&mdash;c&hellip;&bull;&trade;&euro;"
                                     << QStringLiteral("‘q’ “q” a–b—c…•™€");
        QTest::addRow("decimal") << "it&#39;s &#8217; &#233;" << QStringLiteral("it's ’ é");
        // Both the x and X prefixes are accepted, hex digits in either case; &#x1F600; lies beyond
        // U+FFFF and so becomes a surrogate pair inside the QString.
        QTest::addRow("hex") << "&#x27;&#X41;&#x1F600;&#xe9;" << QStringLiteral("'A😀é");
        QTest::addRow("leading zeros") << "&#0039;&#x0041;"
                                       << "'A";
        QTest::addRow("tags untouched") << "<b>bold</b> &amp; <a href=\"x?a=1&amp;b=2\">link</a>"
                                        << "<b>bold</b> & <a href=\"x?a=1&b=2\">link</a>";
        QTest::addRow("encoded tag stays text") << "&lt;script&gt;alert(1)&lt;/script&gt;"
                                                << "<script>alert(1)</script>";
        // Decoding makes a single pass: "&amp;lt;" gives "&lt;", and the result is not decoded a
        // second time into "<".
        QTest::addRow("decoded once only") << "&amp;lt; &amp;amp;"
                                           << "&lt; &amp;";
        QTest::addRow("unknown name") << "&bogus; &amp"
                                      << "&bogus; &amp";
        QTest::addRow("case matters") << "&AMP; &Amp; &EACUTE;"
                                      << "&AMP; &Amp; &EACUTE;";
        QTest::addRow("no semicolon") << "fish &amp chips &lt3"
                                      << "fish &amp chips &lt3";
        QTest::addRow("lone ampersands") << "a & b && c &; &#; &#x;"
                                         << "a & b && c &; &#; &#x;";
        // Zero, anything above 0x10FFFF, a lone surrogate such as 0xD800, and a decimal number too
        // big for 32 bits all stay as typed rather than decoding to some character.
        QTest::addRow("numeric out of range") << "&#0; &#x110000; &#xD800; &#99999999999;"
                                              << "&#0; &#x110000; &#xD800; &#99999999999;";
        QTest::addRow("numeric not digits") << "&#12a; &#xZZ; &#-5; &#+5; &# 5;"
                                            << "&#12a; &#xZZ; &#-5; &#+5; &# 5;";
        // "&D department;" is no entity, so that ampersand stays, while the real "&amp;" later in
        // the same text is still decoded.
        QTest::addRow("far semicolon") << "R&D department; &amp;"
                                       << "R&D department; &";
        // A lone "&" directly before an entity does not hide it: "&&amp;&" yields three
        // ampersands.
        QTest::addRow("ampersand right before entity") << "&&amp;&"
                                                       << "&&&";
        QTest::addRow("at the ends") << "&quot;quoted&quot;"
                                     << "\"quoted\"";
    }

    void decodeEntities()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(Html::decodeEntities(input), expected);
    }

    // The rows require tags to be removed, block boundaries and br to become line breaks, the
    // whole result trimmed at both ends, and any "<" that does not open a complete tag, comment or
    // declaration to stay as text.
    void flattenTags_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addRow("no markup, ends trimmed") << "  line 1\n\nline 2 \n"
                                                 << "line 1\n\nline 2";
        QTest::addRow("inline tags go") << "<b>Hi</b> <i>there</i>, <a href=\"x\">link</a>"
                                        << "Hi there, link";
        // This row and the next both give "A\nB": a newline already standing between two blocks
        // does not add a second line break.
        QTest::addRow("paragraphs without a newline") << "<p>A</p><p>B</p>"
                                                      << "A\nB";
        QTest::addRow("paragraphs with a newline") << "<p>A</p>\n<p>B</p>\n"
                                                   << "A\nB";
        QTest::addRow("blocks, any case") << "<DIV>one</DIV><H2>two</H2><ul><li>three</li><li>four</li></ul>"
                                          << "one\ntwo\nthree\nfour";
        QTest::addRow("br breaks a line") << "a<br>b<br/>c<BR />d"
                                          << "a\nb\nc\nd";
        // Unlike two adjacent blocks, each br counts, so two in a row leave an empty line.
        QTest::addRow("br twice leaves an empty line") << "a<br><br>b"
                                                       << "a\n\nb";
        QTest::addRow("blanks around br are markup") << "a <br />\n b"
                                                     << "a\nb";
        // Cells of one row are joined by a single space and table rows by a line break, so "A",
        // "B" on one row and "C" on the next give "A B\nC".
        QTest::addRow("cells apart") << "<table><tr><td>A</td><td>B</td></tr><tr><th>C</th></tr></table>"
                                     << "A B\nC";
        QTest::addRow("comparison stays") << "1 < 2 and 3 > 2"
                                          << "1 < 2 and 3 > 2";
        // A "<" followed by a digit is not taken as a tag start, so "5<6 and 7>3" keeps both signs
        // instead of losing "<6 and 7>" as a tag.
        QTest::addRow("comparison without blanks stays") << "5<6 and 7>3"
                                                         << "5<6 and 7>3";
        QTest::addRow("heart stays") << "I <3 you <b>a lot</b>"
                                     << "I <3 you a lot";
        // In "<<b>>x" only "<b>" is a tag: the first "<" and the last ">" stay as text, giving
        // "<>x".
        QTest::addRow("doubled <") << "<<b>>x"
                                   << "<>x";
        QTest::addRow("unclosed tag stays") << "text <b"
                                            << "text <b";
        QTest::addRow("unclosed end tag stays") << "a </b and more"
                                                << "a </b and more";
        QTest::addRow("empty end tag stays") << "a </> b"
                                             << "a </> b";
        // A ">" inside a quoted attribute value, double or single quoted, does not end the tag.
        QTest::addRow("quoted > in an attribute") << "<a title=\"1 > 0\" href='x>y'>link</a> after"
                                                  << "link after";
        QTest::addRow("comment") << "a<!-- <p>not shown</p> -->b"
                                 << "ab";
        QTest::addRow("unclosed comment stays") << "a <!-- b"
                                                << "a <!-- b";
        QTest::addRow("doctype and instruction") << "<!DOCTYPE html><?xml version=\"1.0\"?>text"
                                                 << "text";
        // Script and style content goes with its tags, so the "<" inside the script is never read
        // as markup; the closing tag matches regardless of case.
        QTest::addRow("script and style content go") << "a<script>if (x < 1) y();</script>b<STYLE>p{}</style>c"
                                                     << "abc";
        // With no closing script tag the content after it is kept, giving "ab" rather than
        // dropping the rest of the text.
        QTest::addRow("unclosed script keeps what follows") << "a<script>b"
                                                            << "ab";
        // flattenTags leaves entities encoded; decoding is a separate step.
        QTest::addRow("entities untouched") << "<p>&lt;b&gt; &amp;</p>"
                                            << "&lt;b&gt; &amp;";
        QTest::addRow("non-ASCII text") << QString::fromUtf8("<p>Caf\u00e9</p><p>\u65e5\u672c</p>")
                                        << QString::fromUtf8("Caf\u00e9\n\u65e5\u672c");
        // Markup and whitespace alone trim down to an empty string.
        QTest::addRow("only markup") << "<p> </p><br>"
                                     << "";
        QTest::addRow("empty") << ""
                               << "";
    }

    void flattenTags()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(Html::flattenTags(input), expected);
    }

    void plainText_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // plainText decodes both named and numeric references, here &ocirc; and &#039;.
        QTest::addRow("name") << "C&ocirc;te d&#039;Ivoire" << QString::fromUtf8("C\u00f4te d'Ivoire");
        QTest::addRow("tags flattened") << " <p>Warm &amp; <b>sweet</b></p> "
                                        << "Warm & sweet";
        // Decoded after flattening: escaped markup is text to show, not tags to remove.
        QTest::addRow("escaped tags stay text") << "&lt;b&gt;x&lt;/b&gt;"
                                                << "<b>x</b>";
        QTest::addRow("a lone angle stays") << "1 < 2 &amp; 3"
                                            << "1 < 2 & 3";
        QTest::addRow("unclosed tag stays") << "a <b"
                                            << "a <b";
        // "&lt;" turns into "<" only once markup has been removed, so "5 < 6 and 7 > 3" is never
        // cut down as if it held a tag.
        QTest::addRow("comparison stays") << "5 &lt; 6 and 7 > 3"
                                          << "5 < 6 and 7 > 3";
    }

    // What the member typed, kept in the site's form, reads back exactly as typed.
    void typedTextShowsAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addRow("comparison") << "5 < 6 and 7 > 3";
        QTest::addRow("looks like a tag") << "use <b>bold</b> or <i>";
        QTest::addRow("looks like an entity") << "&amp; is written &amp;amp;";
        QTest::addRow("quotes and lines") << "\"a\" 'b'\nc";
    }

    void typedTextShowsAsTyped()
    {
        QFETCH(QString, typed);
        // Round trip: toHtmlEscaped turns <, >, & and " into entities, and plainText must turn
        // them back without treating the restored text as markup, so the inner newline and both
        // kinds of quotes survive.
        QCOMPARE(Html::plainText(typed.toHtmlEscaped()), typed);
    }
    void plainText()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(Html::plainText(input), expected);
    }
};

// The test runs without a GUI application object.
QUORVIA_TEST_GUILESS_MAIN(TestHtml)
#include "tst_html.moc"
