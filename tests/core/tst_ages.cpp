// An age the site worded once shows as of when it is shown: the phrase is worded again from the
// moment it stands for, alone or ending a sentence, in the case the site began it with; other
// phrases and phrases said at no known moment stay as they are.
#include "core/ages.h"
#include "support/testsupport.h"

#include <QTest>

class TestAges : public QObject
{
    Q_OBJECT

private slots:
    void asOf_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<int>("minutesSince");
        QTest::addColumn<QString>("shown");
        QTest::addRow("just said") << "3 hours ago" << 0 << "3 hours ago";
        QTest::addRow("hours later") << "2 hours ago" << 180 << "5 hours ago";
        QTest::addRow("a few seconds, minutes later") << "A few seconds" << 7 << "7 minutes ago";
        QTest::addRow("a few seconds, still") << "A few seconds" << 0 << "A few seconds";
        QTest::addRow("one minute") << "A few seconds" << 1 << "1 minute ago";
        QTest::addRow("minutes into hours") << "50 minutes ago" << 15 << "1 hour ago";
        QTest::addRow("hours into days") << "20 hours ago" << 300 << "1 day ago";
        QTest::addRow("days") << "1 day ago" << 24 * 60 << "2 days ago";
        QTest::addRow("ending a sentence") << "by Dana, a few seconds" << 180 << "by Dana, 3 hours ago";
        QTest::addRow("ending a sentence, still") << "by Dana, a few seconds" << 0 << "by Dana, a few seconds";
        QTest::addRow("another shape") << "Yesterday" << 600 << "Yesterday";
        QTest::addRow("a date") << "May 3, 2025" << 600 << "May 3, 2025";
        QTest::addRow("empty") << "" << 600 << "";
    }
    void asOf()
    {
        QFETCH(QString, phrase);
        QFETCH(int, minutesSince);
        QFETCH(QString, shown);
        const QDateTime said(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
        QCOMPARE(Ages::asOf(phrase, said, said.addSecs(minutesSince * 60 + 20)), shown);
    }

    // Said at no known moment (an item made by hand, not read from an answer): as it is.
    void noMomentKeepsThePhrase()
    {
        QCOMPARE(Ages::asOf(QStringLiteral("2 hours ago"), QDateTime()), QStringLiteral("2 hours ago"));
    }
};

QUORVIA_TEST_MAIN(TestAges)
#include "tst_ages.moc"
