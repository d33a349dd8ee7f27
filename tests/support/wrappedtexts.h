#pragma once

#include <QString>
#include <QTest>

namespace testsupport {

// Descriptions that wrap in different ways, as the site sends them ("received") and as they
// show ("shown"): one line, line breaks, a word longer than any line, and entities that decode
// to shorter text than they are sent as.
inline void addWrappedTextRows()
{
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("shown");
    QTest::addRow("one line") << "Short notes."
                              << "Short notes.";
    const QString lines = QStringLiteral("First line\nSecond line\n\nFourth, after an empty one\nFifth\nSixth");
    QTest::addRow("many lines") << lines << lines;
    const QString word =
        QStringLiteral("https://example.org/") + QString(180, QLatin1Char('w')) + QStringLiteral(" end");
    QTest::addRow("a word longer than a line") << word << word;
    QTest::addRow("entities")
        << QStringLiteral("Tom &amp; Jerry &lt;3 &quot;live&quot; at the Caf&eacute; &#039;on tour&#039;, "
                          "&amp; &amp; &amp; &amp; &amp; &amp; &amp; &amp; &amp; &amp; &amp; &amp; &amp; &amp; "
                          "&amp; &amp; &amp; &amp; &amp; &amp; &amp; &amp; &amp; &amp; &amp; &amp; end")
        << QStringLiteral("Tom & Jerry <3 \"live\" at the Caf\u00e9 'on tour', & & & & & & & & & & & & & & & & & "
                          "& & & & & & & & & end");
}

}
