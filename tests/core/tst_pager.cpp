// Paging: which page each trigger asks for, where each answer is filed (also when answers arrive
// out of order or for another tab), and what the rules refuse.
#include "core/entitystore.h"
#include "core/pager.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

using FeedPager = Pager<Feed>;
using Outcome = PagerBase::Outcome;
using Trigger = PagerBase::Trigger;

FeedPager::Items page(int count, int firstId)
{
    FeedPager::Items items;
    for (int i = 0; i < count; ++i) {
        auto feed = EntityStore::shared().create<Feed>();
        feed->fID = firstId + i;
        items.append(feed);
    }
    return items;
}

// A pager whose fetch keeps every request for the test to answer, and the outcomes it reported.
struct Harness
{
    QList<FeedPager::Reply> sent;
    QList<FeedPager::Ticket> tickets;
    QList<Outcome> outcomes;
    FeedPager pager{[this](const FeedPager::Ticket &ticket, const FeedPager::Reply &reply) {
        tickets.append(ticket);
        sent.append(reply);
    }};
    Harness()
    {
        pager.setListener([this](const FeedPager::Ticket &, Outcome outcome, const QString &) { outcomes << outcome; });
    }
    // Asks and returns the index of the request, or -1 when refused.
    int ask(Trigger trigger) { return pager.request(trigger) ? int(sent.size()) - 1 : -1; }
    Outcome answer(int request, const FeedPager::Items &items, std::optional<qint64> total = std::nullopt)
    {
        sent.at(request).answered(items, total);
        return outcomes.last();
    }
    Outcome fail(int request)
    {
        sent.at(request).failed(QStringLiteral("The server answered with status 503."));
        return outcomes.last();
    }
    QList<int> ids() const
    {
        QList<int> result;
        for (const auto &feed : pager.items())
            result.append(feed->fID.value_or(-1));
        return result;
    }
};

}

class TestPager : public QObject
{
    Q_OBJECT

private slots:
    void pagesInOrder()
    {
        Harness h;
        const int first = h.ask(Trigger::FirstLoad);
        QCOMPARE(h.tickets.at(first).page, 1);
        QCOMPARE(h.answer(first, page(3, 10)), Outcome::Replaced);
        QCOMPARE(h.pager.currentPage(), 2);
        const int more = h.ask(Trigger::LoadMore);
        QCOMPARE(h.tickets.at(more).page, 2);
        QCOMPARE(h.answer(more, page(2, 20)), Outcome::Appended);
        QCOMPARE(h.ids(), (QList<int>{10, 11, 12, 20, 21}));
        QCOMPARE(h.pager.currentPage(), 3);

        // A refresh keeps the rows until its page lands, then the rows are exactly page 1 and the
        // next load-more asks for page 2.
        const int refresh = h.ask(Trigger::Refresh);
        QCOMPARE(h.tickets.at(refresh).page, 1);
        QCOMPARE(h.pager.count(), 5);
        QCOMPARE(h.answer(refresh, page(2, 30)), Outcome::Replaced);
        QCOMPARE(h.ids(), (QList<int>{30, 31}));
        QCOMPARE(h.tickets.at(h.ask(Trigger::LoadMore)).page, 2);
    }

    void stopsAtTheTotalTheSiteTells()
    {
        // 10 rows of 25: pages 2 and 3 are asked for, then nothing more.
        Harness h;
        QCOMPARE(h.answer(h.ask(Trigger::FirstLoad), page(10, 100), 25), Outcome::Replaced);
        QCOMPARE(h.pager.total(), std::optional<qint64>(25));
        const int second = h.ask(Trigger::LoadMore);
        QCOMPARE(h.tickets.at(second).page, 2);
        // A failure keeps the page: the next scroll asks for page 2 again.
        h.fail(second);
        const int again = h.ask(Trigger::LoadMore);
        QCOMPARE(h.tickets.at(again).page, 2);
        QCOMPARE(h.answer(again, page(10, 200), 25), Outcome::Appended);
        const int third = h.ask(Trigger::LoadMore);
        QCOMPARE(h.tickets.at(third).page, 3);
        QCOMPARE(h.answer(third, page(5, 300), 25), Outcome::Appended);
        QCOMPARE(h.ask(Trigger::LoadMore), -1);
        // A larger total told by a refresh opens the way again; a first load forgets it.
        QCOMPARE(h.answer(h.ask(Trigger::Refresh), page(10, 100), 40), Outcome::Replaced);
        QCOMPARE(h.tickets.at(h.ask(Trigger::LoadMore)).page, 2);
        h.ask(Trigger::FirstLoad);
        QCOMPARE(h.pager.total(), std::nullopt);
    }

    // A list the member adds to pages by what the site sent: a row the member added does not
    // count against the site's total, and a later page that brings a row already shown (the
    // member's own, or one the addition pushed over the page's edge) does not show it twice.
    void pagesByWhatTheSiteSent_data()
    {
        QTest::addColumn<qsizetype>("addedAt"); // where the member's own row goes
        QTest::addColumn<QList<int>>("secondPage"); // ids the site then sends as page 2
        QTest::addColumn<QList<int>>("rows");
        // A reply at the end of a thread of 3 + 2: page 2 brings the last site row and the reply.
        QTest::newRow("own row at the end") << qsizetype(3) << QList<int>{4, 99} << QList<int>{1, 2, 3, 99, 4};
        // A new thread at the top of 3 + 2: page 2 starts with the row it pushed down.
        QTest::newRow("own row at the top") << qsizetype(0) << QList<int>{3, 4} << QList<int>{99, 1, 2, 3, 4};
    }
    void pagesByWhatTheSiteSent()
    {
        QFETCH(qsizetype, addedAt);
        QFETCH(QList<int>, secondPage);
        QFETCH(QList<int>, rows);
        Harness h;
        h.pager.setIdentity([](const Feed &feed) { return qint64(feed.fID.value_or(0)); });
        QCOMPARE(h.answer(h.ask(Trigger::FirstLoad), page(3, 1), 5), Outcome::Replaced);
        h.pager.insert(addedAt, page(1, 99).first());
        // Four rows shown, three of the site's five sent: more is asked.
        const int second = h.ask(Trigger::LoadMore);
        QVERIFY(second >= 0);
        QCOMPARE(h.tickets.at(second).page, 2);
        FeedPager::Items items;
        for (int id : secondPage)
            items.append(page(1, id).first());
        QCOMPARE(h.answer(second, items, 6), Outcome::Appended);
        QCOMPARE(h.ids(), rows);
        // Still one of the site's six to come.
        QVERIFY(h.ask(Trigger::LoadMore) >= 0);
    }

    void emptyAnswers()
    {
        Harness h;
        QCOMPARE(h.answer(h.ask(Trigger::FirstLoad), {}), Outcome::Empty);
        QCOMPARE(h.pager.currentPage(), 1);
        // An empty list asks nothing more until it starts over, however often the end is reached.
        QVERIFY(h.pager.atEnd());
        QCOMPARE(h.ask(Trigger::LoadMore), -1);
        QCOMPARE(h.ask(Trigger::LoadMore), -1);
        QCOMPARE(h.sent.size(), 1);
        QCOMPARE(h.answer(h.ask(Trigger::Refresh), page(2, 1)), Outcome::Replaced);
        // The end of the feed: rows and page counter stay, and nothing more is asked.
        QCOMPARE(h.answer(h.ask(Trigger::LoadMore), {}), Outcome::End);
        QCOMPARE(h.pager.count(), 2);
        QCOMPARE(h.pager.currentPage(), 2);
        QVERIFY(h.pager.atEnd());
        const qsizetype asked = h.sent.size();
        for (int i = 0; i < 30; ++i)
            QCOMPARE(h.ask(Trigger::LoadMore), -1);
        QCOMPARE(h.sent.size(), asked);
        // A refresh with rows starts the list over: more may be asked again.
        QCOMPARE(h.answer(h.ask(Trigger::Refresh), page(2, 5)), Outcome::Replaced);
        QVERIFY(!h.pager.atEnd());
        QCOMPARE(h.tickets.at(h.ask(Trigger::LoadMore)).page, 2);
    }

    // A start-over answered with a list makes the rows that list, an empty one too; an answer that
    // held no list, or a failure, keeps them.
    void startOverAnswers_data()
    {
        QTest::addColumn<Trigger>("trigger");
        QTest::addColumn<QString>("answer"); // "empty", "none", "failed"
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("refresh, empty list") << Trigger::Refresh << "empty" << Outcome::Empty << 0;
        QTest::newRow("refresh, no list") << Trigger::Refresh << "none" << Outcome::Failed << 3;
        QTest::newRow("refresh, failed") << Trigger::Refresh << "failed" << Outcome::Failed << 3;
        QTest::newRow("first load, empty list") << Trigger::FirstLoad << "empty" << Outcome::Empty << 0;
        QTest::newRow("first load, no list") << Trigger::FirstLoad << "none" << Outcome::Unlisted << 0;
        QTest::newRow("load more, no list") << Trigger::LoadMore << "none" << Outcome::Failed << 3;
        QTest::newRow("load more, failed") << Trigger::LoadMore << "failed" << Outcome::Failed << 3;
    }
    void startOverAnswers()
    {
        QFETCH(Trigger, trigger);
        QFETCH(QString, answer);
        QFETCH(Outcome, outcome);
        QFETCH(int, rowsAfter);
        Harness h;
        QCOMPARE(h.answer(h.ask(Trigger::FirstLoad), page(3, 1)), Outcome::Replaced);
        // A load-more sent meanwhile counted pages of rows that may be gone.
        const int more = h.ask(Trigger::LoadMore);
        const int request = trigger == Trigger::LoadMore ? more : h.ask(trigger);
        if (answer == u"empty")
            QCOMPARE(h.answer(request, {}), outcome);
        else if (answer == u"none")
            h.sent.at(request).answeredWithoutList();
        else
            h.fail(request);
        QCOMPARE(h.outcomes.last(), outcome);
        QCOMPARE(h.pager.count(), rowsAfter);
        if (trigger == Trigger::LoadMore) {
            // Not the end: the next turn of the wheel at the end asks for the same page again.
            QVERIFY(!h.pager.atEnd());
            const int again = h.ask(Trigger::LoadMore);
            QVERIFY(again >= 0);
            QCOMPARE(h.tickets.at(again).page, h.tickets.at(more).page);
            return;
        }
        QVERIFY(!h.pager.isStartingOver());
        if (rowsAfter == 0) {
            QCOMPARE(h.answer(more, page(2, 20)), Outcome::Stale);
            QCOMPARE(h.pager.count(), 0);
            // After an empty list, or an answer without one, nothing more is asked until the tab
            // starts over.
            QCOMPARE(h.ask(Trigger::LoadMore), -1);
        }
    }

    void failuresChangeNothing()
    {
        Harness h;
        QCOMPARE(h.answer(h.ask(Trigger::FirstLoad), page(2, 1)), Outcome::Replaced);
        QCOMPARE(h.fail(h.ask(Trigger::LoadMore)), Outcome::Failed);
        QCOMPARE(h.ids(), (QList<int>{1, 2}));
        QCOMPARE(h.pager.currentPage(), 2);
        QVERIFY(!h.pager.atEnd());
        QVERIFY(!h.pager.isLoadingMore());
        QCOMPARE(h.fail(h.ask(Trigger::Refresh)), Outcome::Failed);
        QCOMPARE(h.ids(), (QList<int>{1, 2}));
        QVERIFY(!h.pager.isStartingOver());
        // The same page is asked again after a failure.
        QCOMPARE(h.tickets.at(h.ask(Trigger::LoadMore)).page, 2);
    }

    void oneOfEachInFlight()
    {
        Harness h;
        QCOMPARE(h.answer(h.ask(Trigger::FirstLoad), page(2, 1)), Outcome::Replaced);
        const int more = h.ask(Trigger::LoadMore);
        QVERIFY(more >= 0);
        QCOMPARE(h.ask(Trigger::LoadMore), -1);
        const int refresh = h.ask(Trigger::Refresh);
        QVERIFY(refresh >= 0);
        QCOMPARE(h.ask(Trigger::Refresh), -1);
        QCOMPARE(h.answer(refresh, page(1, 40)), Outcome::Replaced);
        // The load-more of the old rows is abandoned: the new rows may ask for their page 2 now,
        // and the old answer, should it still come, is dropped.
        const int next = h.ask(Trigger::LoadMore);
        QVERIFY(next >= 0);
        QCOMPARE(h.tickets.at(next).page, 2);
        QCOMPARE(h.answer(more, page(1, 3)), Outcome::Stale);
        QCOMPARE(h.answer(next, page(1, 41)), Outcome::Appended);
        QCOMPARE(h.ids(), (QList<int>{40, 41}));
    }

    // A request whose answer nobody takes any more loses its context at once (which ends it);
    // one still awaited keeps it; an answered one lets it go once the answer was taken.
    void aRequestNobodyWaitsForLosesItsContext()
    {
        auto h = std::make_unique<Harness>();
        const auto context = [&h](int request) { return QPointer<QObject>(h->sent.at(request).context()); };

        // A first load supersedes the one on its way.
        const QPointer<QObject> first = context(h->ask(Trigger::FirstLoad));
        const int secondAsk = h->ask(Trigger::FirstLoad);
        const QPointer<QObject> second = context(secondAsk);
        QVERIFY(first.isNull());
        QVERIFY(!second.isNull());
        QCOMPARE(h->answer(secondAsk, page(2, 1)), Outcome::Replaced);
        QTRY_VERIFY(second.isNull());

        // A pull drops the load-more of the rows on screen at once (its answer would be filed
        // under rows that start over); a load-more asked while the pull is on its way continues
        // the rows on screen and runs on, unless the pull replaces or empties them.
        for (const Outcome outcome : {Outcome::Failed, Outcome::Replaced, Outcome::Empty}) {
            if (h->pager.atEnd())
                h->answer(h->ask(Trigger::Refresh), page(2, 1));
            const int before = h->ask(Trigger::LoadMore);
            QVERIFY2(before >= 0, "a load-more is asked");
            const QPointer<QObject> beforeContext = context(before);
            const int refresh = h->ask(Trigger::Refresh);
            QVERIFY(beforeContext.isNull());
            const int during = h->ask(Trigger::LoadMore);
            QVERIFY2(during >= 0, "a load-more is asked during the pull");
            const QPointer<QObject> duringContext = context(during);
            if (outcome == Outcome::Failed)
                QCOMPARE(h->fail(refresh), Outcome::Failed);
            else
                QCOMPARE(h->answer(refresh, outcome == Outcome::Empty ? page(0, 0) : page(2, 20)), outcome);
            QCOMPARE(duringContext.isNull(), outcome != Outcome::Failed);
            if (outcome == Outcome::Failed)
                QCOMPARE(h->answer(during, page(1, 3)), Outcome::Appended);
        }

        // The pager going takes the contexts of what it still waits for with it.
        h->answer(h->ask(Trigger::Refresh), page(2, 1));
        const QPointer<QObject> pending = context(h->ask(Trigger::LoadMore));
        QVERIFY(!pending.isNull());
        h.reset();
        QVERIFY(pending.isNull());
    }

    void answersOutOfOrder()
    {
        Harness h;
        QCOMPARE(h.answer(h.ask(Trigger::FirstLoad), page(2, 1)), Outcome::Replaced);

        // A load-more, then a refresh answered first: the old list's page 2 must not land under
        // the new page 1.
        const int more = h.ask(Trigger::LoadMore);
        const int refresh = h.ask(Trigger::Refresh);
        QCOMPARE(h.answer(refresh, page(2, 50)), Outcome::Replaced);
        QCOMPARE(h.answer(more, page(2, 3)), Outcome::Stale);
        QCOMPARE(h.ids(), (QList<int>{50, 51}));
        QCOMPARE(h.pager.currentPage(), 2);

        // A load-more sent while a refresh is on its way continues the rows on screen (not page 1
        // again); when the refresh lands it replaces them all.
        const int refresh2 = h.ask(Trigger::Refresh);
        const int more2 = h.ask(Trigger::LoadMore);
        QCOMPARE(h.tickets.at(more2).page, 2);
        QCOMPARE(h.answer(more2, page(1, 9)), Outcome::Appended);
        QCOMPARE(h.ids(), (QList<int>{50, 51, 9}));
        QCOMPARE(h.answer(refresh2, page(1, 60)), Outcome::Replaced);
        QCOMPARE(h.ids(), (QList<int>{60}));
        QCOMPARE(h.pager.currentPage(), 2);

        // A first load supersedes a refresh on its way: the refresh's answer is dropped.
        const int older = h.ask(Trigger::Refresh);
        const int newer = h.ask(Trigger::FirstLoad);
        QCOMPARE(h.pager.count(), 0);
        QCOMPARE(h.answer(newer, page(1, 80)), Outcome::Replaced);
        QCOMPARE(h.answer(older, page(1, 90)), Outcome::Stale);
        QCOMPARE(h.ids(), (QList<int>{80}));
    }

    void answersAreFiledUnderTheTabThatAsked()
    {
        Harness h;
        const int mine = h.ask(Trigger::FirstLoad);
        h.pager.setTab(1);
        const int all = h.ask(Trigger::FirstLoad);
        QCOMPARE(h.tickets.at(all).tab, 1);
        // Tab 0's answer arrives while tab 1 is shown: filed under tab 0.
        QCOMPARE(h.answer(mine, page(2, 1)), Outcome::Replaced);
        QCOMPARE(h.pager.count(), 0);
        QCOMPARE(h.answer(all, page(1, 7)), Outcome::Replaced);
        QCOMPARE(h.ids(), (QList<int>{7}));
        h.pager.setTab(0);
        QCOMPARE(h.ids(), (QList<int>{1, 2}));
        QCOMPARE(h.pager.currentPage(), 2);
    }

    void aReplyOutlivingItsPagerDoesNothing()
    {
        FeedPager::Reply kept;
        {
            Harness h;
            h.ask(Trigger::FirstLoad);
            kept = h.sent.constFirst();
        }
        kept.answered(page(1, 1));
        kept.failed(QStringLiteral("gone"));
    }

    void itemsByIdentity()
    {
        Harness h;
        h.answer(h.ask(Trigger::FirstLoad), page(3, 1));
        const auto middle = h.pager.at(1);
        auto twin = EntityStore::shared().create<Feed>();
        twin->fID = middle->fID;
        QCOMPARE(h.pager.indexOf(twin.get()), -1);
        QCOMPARE(h.pager.remove(middle.get()), 1);
        QCOMPARE(h.pager.remove(middle.get()), -1);
        QVERIFY(!h.pager.at(2));
        QVERIFY(!h.pager.at(-1));
        h.pager.insert(1, middle);
        h.pager.insert(1, middle); // already back: not twice
        QCOMPARE(h.ids(), (QList<int>{1, 2, 3}));
        h.pager.insert(99, twin); // past the end: at the end
        QCOMPARE(h.pager.indexOf(twin.get()), 3);
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestPager)
#include "tst_pager.moc"
