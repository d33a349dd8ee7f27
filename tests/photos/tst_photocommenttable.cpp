// The shape of the photo viewer's comment table: the previous-comments row on top while it shows,
// and which comment each section shows.

#include "photos/photocommenttable.h"
#include "support/testsupport.h"

#include <QTest>

class TestPhotoCommentTable : public QObject
{
    Q_OBJECT

private slots:
    void tableShape_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("previousRow");
        QTest::addColumn<int>("sections");
        QTest::addRow("none") << 0 << false << 0;
        QTest::addRow("a failed page alone") << 0 << true << 1;
        QTest::addRow("one comment") << 1 << false << 1;
        QTest::addRow("two comments, every one shown") << 2 << false << 2;
        QTest::addRow("ten under the previous row") << 10 << true << 11;
    }

    void tableShape()
    {
        QFETCH(int, count);
        QFETCH(bool, previousRow);
        QFETCH(int, sections);
        QCOMPARE(PhotoCommentTable::sectionCount(count, previousRow), sections);
        QCOMPARE(PhotoCommentTable::isPreviousCommentsSection(previousRow, 0), previousRow);
        QVERIFY(!PhotoCommentTable::isPreviousCommentsSection(previousRow, 1));
        // Every comment in its section, in the list's order; nothing past the end.
        const int first = previousRow ? 1 : 0;
        for (int i = 0; i < count; ++i)
            QCOMPARE(PhotoCommentTable::commentIndex(count, previousRow, first + i), std::optional<int>(i));
        QVERIFY(!PhotoCommentTable::commentIndex(count, previousRow, sections));
        QVERIFY(!PhotoCommentTable::commentIndex(count, previousRow, -1));
        if (previousRow)
            QVERIFY(!PhotoCommentTable::commentIndex(count, previousRow, 0));
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestPhotoCommentTable)
#include "tst_photocommenttable.moc"
