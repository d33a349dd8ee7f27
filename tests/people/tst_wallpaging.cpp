// The two walls' page counters: when the page moves, what an empty or failed answer does to it,
// and which answers still count after the wall started over.
#include "people/wallpaging.h"
#include "support/testsupport.h"

#include <QTest>

using Outcome = WallPaging::Outcome;
using EmptyAnswer = WallPaging::EmptyAnswer;

Q_DECLARE_METATYPE(WallPaging::EmptyAnswer)

class TestWallPaging : public QObject
{
    Q_OBJECT

private slots:
    void loadMoreAsksTheNextPageBeforeTheAnswer_data()
    {
        QTest::addColumn<EmptyAnswer>("empty");
        QTest::addRow("own wall") << EmptyAnswer::StepsBack;
        QTest::addRow("member wall") << EmptyAnswer::KeepsPage;
    }

    void loadMoreAsksTheNextPageBeforeTheAnswer()
    {
        QFETCH(EmptyAnswer, empty);
        WallPaging paging(empty);
        const WallPaging::Ticket first = paging.restart();
        QCOMPARE(first.page, 1);
        QCOMPARE(paging.answered(first, 10, false), Outcome::Replaced);
        for (int expected = 2; expected <= 4; ++expected) {
            const auto more = paging.loadMore();
            QVERIFY(more);
            QCOMPARE(more->page, expected);
            QCOMPARE(paging.page(), expected);
            QCOMPARE(paging.answered(*more, 10, true), Outcome::Appended);
        }
        // A pull starts over at 1; the next load-more asks 2 again.
        const WallPaging::Ticket pulled = paging.refresh();
        QCOMPARE(pulled.page, 1);
        QCOMPARE(paging.answered(pulled, 10, true), Outcome::Replaced);
        QCOMPARE(paging.loadMore()->page, 2);
    }

    // The own wall steps back on an empty answer (the next scroll asks the same page again, and an
    // empty first answer leaves page 0); a member's wall keeps the page it asked for.
    void emptyAnswers_data()
    {
        QTest::addColumn<EmptyAnswer>("empty");
        QTest::addColumn<int>("pageAfterEmptyFirst");
        QTest::addColumn<int>("nextAfterEmptyFirst");
        QTest::addColumn<int>("nextAfterEmptyMore");
        QTest::addRow("own wall") << EmptyAnswer::StepsBack << 0 << 1 << 2;
        QTest::addRow("member wall") << EmptyAnswer::KeepsPage << 1 << 2 << 3;
    }

    void emptyAnswers()
    {
        QFETCH(EmptyAnswer, empty);
        QFETCH(int, pageAfterEmptyFirst);
        QFETCH(int, nextAfterEmptyFirst);
        QFETCH(int, nextAfterEmptyMore);

        WallPaging paging(empty);
        QCOMPARE(paging.answered(paging.restart(), 0, false), Outcome::Empty);
        QCOMPARE(paging.page(), pageAfterEmptyFirst);
        QCOMPARE(paging.loadMore()->page, nextAfterEmptyFirst);

        WallPaging filled(empty);
        filled.answered(filled.restart(), 10, false);
        const auto more = filled.loadMore();
        QCOMPARE(more->page, 2);
        // Rows stay; the label is for an empty wall only.
        QCOMPARE(filled.answered(*more, 0, true), Outcome::Unchanged);
        QCOMPARE(filled.loadMore()->page, nextAfterEmptyMore);
    }

    // A failed load-more gives its page back: the next scroll asks for it again, not the one after.
    void failedLoadMoreSkipsNoPage_data() { emptyAnswers_data(); }

    void failedLoadMoreSkipsNoPage()
    {
        QFETCH(EmptyAnswer, empty);
        WallPaging paging(empty);
        paging.answered(paging.restart(), 10, false);
        const auto more = paging.loadMore();
        QCOMPARE(more->page, 2);
        QCOMPARE(paging.failed(*more), Outcome::Failed);
        QCOMPARE(paging.page(), 1);
        QVERIFY(!paging.isLoadingMore());
        QCOMPARE(paging.loadMore()->page, 2);
    }

    void oneLoadMoreAtATime()
    {
        WallPaging paging(EmptyAnswer::KeepsPage);
        paging.answered(paging.restart(), 10, false);
        const auto more = paging.loadMore();
        QVERIFY(more);
        QVERIFY(!paging.loadMore());
        QCOMPARE(paging.page(), 2);
        paging.answered(*more, 10, true);
        QCOMPARE(paging.loadMore()->page, 3);
    }

    // Answers of requests sent before the wall started over land nowhere and move no page.
    void answersFromBeforeAStartOverAreStale()
    {
        WallPaging paging(EmptyAnswer::StepsBack);
        const WallPaging::Ticket first = paging.restart();
        paging.answered(first, 10, false);
        const auto more = paging.loadMore();
        const WallPaging::Ticket pulled = paging.refresh();
        QCOMPARE(paging.answered(*more, 10, true), Outcome::Stale);
        QCOMPARE(paging.failed(*more), Outcome::Stale);
        QCOMPARE(paging.page(), 1);
        const WallPaging::Ticket restarted = paging.restart();
        QCOMPARE(paging.answered(pulled, 10, true), Outcome::Stale);
        QCOMPARE(paging.answered(first, 10, true), Outcome::Stale);
        QCOMPARE(paging.answered(restarted, 3, false), Outcome::Replaced);
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestWallPaging)
#include "tst_wallpaging.moc"
