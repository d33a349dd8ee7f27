// The shape of the photo viewer's comment table: where the previous-comments row stands and which
// comment each section shows.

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
        QTest::addColumn<int>("sections");
        QTest::addColumn<bool>("previousRow");
        QTest::addRow("none") << 0 << 0 << false;
        QTest::addRow("one comment, no previous row") << 1 << 1 << false;
        QTest::addRow("two comments under the previous row") << 2 << 3 << true;
        QTest::addRow("ten") << 10 << 11 << true;
    }

    void tableShape()
    {
        QFETCH(int, count);
        QFETCH(int, sections);
        QFETCH(bool, previousRow);
        QCOMPARE(PhotoCommentTable::sectionCount(count), sections);
        QCOMPARE(PhotoCommentTable::isPreviousCommentsSection(count, 0), previousRow);
        // Every comment in its section, in the list's order; nothing past the end.
        const int first = previousRow ? 1 : 0;
        for (int i = 0; i < count; ++i)
            QCOMPARE(PhotoCommentTable::commentIndex(count, first + i), std::optional<int>(i));
        QVERIFY(!PhotoCommentTable::commentIndex(count, sections));
        QVERIFY(!PhotoCommentTable::commentIndex(count, -1));
        if (previousRow)
            QVERIFY(!PhotoCommentTable::commentIndex(count, 0));
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestPhotoCommentTable)
#include "tst_photocommenttable.moc"
