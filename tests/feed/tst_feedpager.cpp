// Paging of the home feed: which page each trigger asks for and where each answer is filed, also
// when answers arrive out of order.
#include "core/entitystore.h"
#include "feed/feedpager.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QTest>

namespace {

FeedList page(int count, int firstId)
{
    FeedList items;
    for (int i = 0; i < count; ++i) {
        auto feed = EntityStore::shared().create<Feed>();
        feed->fID = firstId + i;
        items.append(feed);
    }
    return items;
}

QList<int> ids(const FeedPager &pager)
{
    QList<int> result;
    for (const auto &feed : pager.feeds())
        result.append(feed->fID.value_or(-1));
    return result;
}

using Outcome = FeedPager::Outcome;
using Trigger = FeedPager::Trigger;

}

class TestFeedPager : public QObject
{
    Q_OBJECT

private slots:
    void pagesInOrder()
    {
        FeedPager pager;
        const auto first = pager.begin(Trigger::FirstLoad);
        QCOMPARE(first.page, 1);
        QCOMPARE(pager.apply(first, page(3, 10)), Outcome::Replaced);
        QCOMPARE(pager.currentPage(), 2);
        const auto more = pager.begin(Trigger::LoadMore);
        QCOMPARE(more.page, 2);
        QCOMPARE(pager.apply(more, page(2, 20)), Outcome::Appended);
        QCOMPARE(ids(pager), (QList<int>{10, 11, 12, 20, 21}));
        QCOMPARE(pager.currentPage(), 3);

        // A refresh keeps the rows until its page lands, then the rows are exactly page 1 and the
        // next load-more asks for page 2.
        const auto refresh = pager.begin(Trigger::Refresh);
        QCOMPARE(refresh.page, 1);
        QCOMPARE(pager.count(), 5);
        QCOMPARE(pager.apply(refresh, page(2, 30)), Outcome::Replaced);
        QCOMPARE(ids(pager), (QList<int>{30, 31}));
        QCOMPARE(pager.begin(Trigger::LoadMore).page, 2);
    }

    void emptyAnswers()
    {
        FeedPager pager;
        QCOMPARE(pager.apply(pager.begin(Trigger::FirstLoad), {}), Outcome::Empty);
        QCOMPARE(pager.currentPage(), 1);
        QCOMPARE(pager.apply(pager.begin(Trigger::Refresh), page(2, 1)), Outcome::Replaced);
        // The end of the feed: rows and page counter stay.
        QCOMPARE(pager.apply(pager.begin(Trigger::LoadMore), {}), Outcome::End);
        QCOMPARE(pager.count(), 2);
        QCOMPARE(pager.currentPage(), 2);
        // An empty refresh leaves the rows as they are.
        QCOMPARE(pager.apply(pager.begin(Trigger::Refresh), {}), Outcome::End);
        QCOMPARE(pager.count(), 2);
    }

    void answersOutOfOrder()
    {
        FeedPager pager;
        QCOMPARE(pager.apply(pager.begin(Trigger::FirstLoad), page(2, 1)), Outcome::Replaced);

        // A load-more, then a refresh answered first: the old list's page 2 must not land under
        // the new page 1.
        const auto more = pager.begin(Trigger::LoadMore);
        const auto refresh = pager.begin(Trigger::Refresh);
        QCOMPARE(pager.apply(refresh, page(2, 50)), Outcome::Replaced);
        QCOMPARE(pager.apply(more, page(2, 3)), Outcome::Stale);
        QCOMPARE(ids(pager), (QList<int>{50, 51}));
        QCOMPARE(pager.currentPage(), 2);

        // A load-more sent while a refresh is on its way continues the rows on screen (not page 1
        // again); when the refresh lands it replaces them all.
        const auto refresh2 = pager.begin(Trigger::Refresh);
        const auto more2 = pager.begin(Trigger::LoadMore);
        QCOMPARE(more2.page, 2);
        QCOMPARE(pager.apply(more2, page(1, 9)), Outcome::Appended);
        QCOMPARE(ids(pager), (QList<int>{50, 51, 9}));
        QCOMPARE(pager.apply(refresh2, page(1, 60)), Outcome::Replaced);
        QCOMPARE(ids(pager), (QList<int>{60}));
        QCOMPARE(pager.currentPage(), 2);

        // Two load-mores of the same page: the second answer is not added twice.
        const auto a = pager.begin(Trigger::LoadMore);
        const auto b = pager.begin(Trigger::LoadMore);
        QCOMPARE(pager.apply(a, page(1, 70)), Outcome::Appended);
        QCOMPARE(pager.apply(b, page(1, 70)), Outcome::Stale);
        QCOMPARE(pager.count(), 2);

        // An older refresh answered after a newer one is dropped.
        const auto older = pager.begin(Trigger::Refresh);
        const auto newer = pager.begin(Trigger::Refresh);
        QCOMPARE(pager.apply(newer, page(1, 80)), Outcome::Replaced);
        QCOMPARE(pager.apply(older, page(1, 90)), Outcome::Stale);
        QCOMPARE(ids(pager), (QList<int>{80}));
    }

    void itemsByIdentity()
    {
        FeedPager pager;
        pager.apply(pager.begin(Trigger::FirstLoad), page(3, 1));
        const auto middle = pager.at(1);
        auto twin = EntityStore::shared().create<Feed>();
        twin->fID = middle->fID;
        QCOMPARE(pager.indexOf(twin.get()), -1);
        QCOMPARE(pager.remove(middle.get()), 1);
        QCOMPARE(pager.remove(middle.get()), -1);
        QVERIFY(!pager.at(2));
        QVERIFY(!pager.at(-1));
        pager.insert(1, middle);
        pager.insert(1, middle); // already back: not twice
        QCOMPARE(ids(pager), (QList<int>{1, 2, 3}));
        pager.insert(99, twin); // past the end: at the end
        QCOMPARE(pager.indexOf(twin.get()), 3);
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestFeedPager)
#include "tst_feedpager.moc"
