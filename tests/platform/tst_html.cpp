#include "platform/html.h"
#include "support/testsupport.h"

class TestHtml : public QObject
{
    Q_OBJECT

private slots:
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
        QTest::addRow("nbsp") << "a&nbsp;b" << QStringLiteral("a\u00A0b");
        QTest::addRow("Latin-1 letters") << "caf&eacute; &Eacute;t&eacute; na&iuml;ve &szlig; &yuml;"
                                         << QStringLiteral("café Été naïve ß ÿ");
        QTest::addRow("Latin-1 symbols") << "&copy;&reg;&deg;&plusmn;&frac12;&iquest;&times;&divide;"
                                         << QStringLiteral("©®°±½¿×÷");
        QTest::addRow("typographic") << "&lsquo;q&rsquo; &ldquo;q&rdquo; a&ndash;b&mdash;c&hellip;&bull;&trade;&euro;"
                                     << QStringLiteral("‘q’ “q” a–b—c…•™€");
        QTest::addRow("decimal") << "it&#39;s &#8217; &#233;" << QStringLiteral("it's ’ é");
        QTest::addRow("hex") << "&#x27;&#X41;&#x1F600;&#xe9;" << QStringLiteral("'A😀é");
        QTest::addRow("leading zeros") << "&#0039;&#x0041;"
                                       << "'A";
        QTest::addRow("tags untouched") << "<b>bold</b> &amp; <a href=\"x?a=1&amp;b=2\">link</a>"
                                        << "<b>bold</b> & <a href=\"x?a=1&b=2\">link</a>";
        QTest::addRow("encoded tag stays text") << "&lt;script&gt;alert(1)&lt;/script&gt;"
                                                << "<script>alert(1)</script>";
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
        QTest::addRow("numeric out of range") << "&#0; &#x110000; &#xD800; &#99999999999;"
                                              << "&#0; &#x110000; &#xD800; &#99999999999;";
        QTest::addRow("numeric not digits") << "&#12a; &#xZZ; &#-5; &#+5; &# 5;"
                                            << "&#12a; &#xZZ; &#-5; &#+5; &# 5;";
        QTest::addRow("far semicolon") << "R&D department; &amp;"
                                       << "R&D department; &";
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

    void plainText_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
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
    }
    void plainText()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(Html::plainText(input), expected);
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestHtml)
#include "tst_html.moc"
