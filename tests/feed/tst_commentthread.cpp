// The comment thread of item screens against the fixture site: where older pages go, what a
// failed or empty page changes, one page request at a time, starting over, and the echo of a
// comment the site took (and none for one it refused).

#include "commenttesting.h"
#include "feed/commentthread.h"
#include "platform/html.h"
#include "screentesting.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>

namespace {

const QString Method = QStringLiteral("accountapi.getFeedComments");

using commenttesting::commentPage;
using commenttesting::texts;

}

class TestCommentThread : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    QStringList pagesAsked() const
    {
        QStringList pages;
        for (const fixture::Request &request : m_site->requestsFor(Method))
            pages << request.param(QStringLiteral("page"));
        return pages;
    }
    static bool settle(CommentThread &thread)
    {
        return QTest::qWaitFor([&] { return !thread.isLoading(); }, testsupport::EventTimeoutMs);
    }

private slots:
    void initTestCase() { m_site = screentesting::start(QStringLiteral("thread-token")); }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void olderPagesGoWhereTheScreenWantsThem_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("on top, reversed")
            << int(CommentThread::OlderPages::OnTopReversed) << QStringList{"b2", "b1", "a1", "a2"};
        QTest::newRow("appended") << int(CommentThread::OlderPages::Appended) << QStringList{"a1", "a2", "b1", "b2"};
    }
    void olderPagesGoWhereTheScreenWantsThem()
    {
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        CommentThread thread{CommentThread::OlderPages(order)};
        thread.setItem(701, QStringLiteral("marketplace"));
        m_site->scriptNext(Method, fixture::Response::output(commentPage("a", 2)));
        thread.start();
        QVERIFY(settle(thread));
        QCOMPARE(texts(thread), (QStringList{"a1", "a2"}));
        m_site->scriptNext(Method, fixture::Response::output(commentPage("b", 2)));
        QVERIFY(thread.loadMore());
        QVERIFY(settle(thread));
        QCOMPARE(texts(thread), expected);
        QCOMPARE(thread.page(), 2);
        QCOMPARE(pagesAsked(), (QStringList{"1", "2"}));
        QCOMPARE(m_site->requestsFor(Method).first().param(QStringLiteral("type")), QStringLiteral("marketplace"));
    }

    void failedAndEmptyPagesKeepThePage()
    {
        CommentThread thread{CommentThread::OlderPages::OnTopReversed};
        thread.setItem(702, QStringLiteral("marketplace"));
        m_site->scriptNext(Method, fixture::Response::output(commentPage("a", 3)));
        thread.start();
        QVERIFY(settle(thread));
        QSignalSpy failed(&thread, &CommentThread::pageFailed);
        m_site->scriptNext(Method, fixture::Response::text("busy", 503));
        thread.loadMore();
        QVERIFY(settle(thread));
        QCOMPARE(failed.size(), 1);
        m_site->scriptNext(Method, fixture::Response::output(QJsonArray()));
        thread.loadMore();
        QVERIFY(settle(thread));
        m_site->scriptNext(Method, fixture::Response::output(commentPage("b", 1)));
        thread.loadMore();
        QVERIFY(settle(thread));
        // Page 2 was asked three times: neither the failure nor the empty page moved the counter.
        QCOMPARE(pagesAsked(), (QStringList{"1", "2", "2", "2"}));
        QCOMPARE(texts(thread), (QStringList{"b1", "a1", "a2", "a3"}));
    }

    // Whether older comments are on offer (the load-more row): not once every comment the item
    // counts is shown, nor after an empty page; always after a failed page, until it is asked again.
    void whatIsOnOffer_data()
    {
        QTest::addColumn<int>("total"); // as the item counts, -1 unknown
        QTest::addColumn<int>("firstPage"); // comments on page 1, -1 a failure
        QTest::addColumn<bool>("offered");
        QTest::newRow("all shown") << 3 << 3 << false;
        QTest::newRow("more counted") << 5 << 3 << true;
        QTest::newRow("count unknown") << -1 << 3 << true;
        QTest::newRow("none at all") << -1 << 0 << false;
        QTest::newRow("count says none, page failed") << 0 << -1 << true;
        QTest::newRow("page failed") << 3 << -1 << true;
    }
    void whatIsOnOffer()
    {
        QFETCH(int, total);
        QFETCH(int, firstPage);
        QFETCH(bool, offered);
        CommentThread thread{CommentThread::OlderPages::OnTopReversed};
        QVERIFY(!thread.offersMore());
        thread.setItem(703, QStringLiteral("marketplace"));
        thread.setTotal(total);
        m_site->scriptNext(Method,
                           firstPage < 0 ? fixture::Response::text("busy", 503)
                                         : fixture::Response::output(commentPage("a", firstPage)));
        thread.start();
        QVERIFY(settle(thread));
        QCOMPARE(thread.pageHasFailed(), firstPage < 0);
        QCOMPARE(thread.offersMore(), offered);
    }

    // An empty older page ends the offer; a failed one keeps it, and asking again clears the failure.
    void anEmptyOlderPageEndsTheOffer()
    {
        CommentThread thread{CommentThread::OlderPages::OnTopReversed};
        thread.setItem(704, QStringLiteral("marketplace"));
        thread.setTotal(9);
        m_site->scriptNext(Method, fixture::Response::output(commentPage("a", 3)));
        thread.start();
        QVERIFY(settle(thread));
        m_site->scriptNext(Method, fixture::Response::text("busy", 503));
        QVERIFY(thread.loadMore());
        QVERIFY(settle(thread));
        QVERIFY(thread.pageHasFailed());
        QVERIFY(thread.offersMore());
        m_site->scriptNext(Method, fixture::Response::output(QJsonArray()));
        QVERIFY(thread.loadMore());
        QVERIFY(!thread.pageHasFailed());
        QVERIFY(settle(thread));
        QVERIFY(!thread.offersMore());
        QCOMPARE(texts(thread), (QStringList{"a1", "a2", "a3"}));
        // Starting over offers it again.
        m_site->scriptNext(Method, fixture::Response::output(commentPage("a", 3)));
        thread.start();
        QVERIFY(settle(thread));
        QVERIFY(thread.offersMore());
    }

    void oneRequestAtATimeAndStartingOverResets()
    {
        CommentThread thread{CommentThread::OlderPages::OnTopReversed};
        thread.setItem(703, QStringLiteral("marketplace"));
        // An empty list: the load-more row asks for page 1 again.
        m_site->scriptNext(Method, fixture::Response::output(QJsonArray()));
        thread.start();
        QVERIFY(settle(thread));
        QVERIFY(thread.comments().isEmpty());
        m_site->scriptNext(Method, fixture::Response::output(commentPage("a", 2)));
        QVERIFY(thread.loadMore());
        QVERIFY(!thread.loadMore());
        QVERIFY(settle(thread));
        QCOMPARE(texts(thread), (QStringList{"a1", "a2"}));
        m_site->scriptNext(Method, fixture::Response::output(commentPage("b", 2)));
        thread.loadMore();
        QVERIFY(settle(thread));
        // A refresh goes back to page 1 in the first page's order, and paging starts again from it.
        m_site->scriptNext(Method, fixture::Response::output(commentPage("a", 2)));
        thread.start();
        QVERIFY(settle(thread));
        QCOMPARE(texts(thread), (QStringList{"a1", "a2"}));
        m_site->scriptNext(Method, fixture::Response::output(commentPage("c", 1)));
        thread.loadMore();
        QVERIFY(settle(thread));
        QCOMPARE(pagesAsked(), (QStringList{"1", "1", "2", "1", "2"}));
        QCOMPARE(texts(thread), (QStringList{"c1", "a1", "a2"}));
    }

    void anAnswerForAnEarlierStartIsDropped()
    {
        CommentThread thread{CommentThread::OlderPages::OnTopReversed};
        thread.setItem(704, QStringLiteral("marketplace"));
        fixture::Response late = fixture::Response::output(commentPage("old", 2));
        late.delayMs = 400;
        m_site->scriptNext(Method, late);
        thread.start();
        m_site->scriptNext(Method, fixture::Response::output(commentPage("new", 1)));
        thread.start();
        QTRY_COMPARE(texts(thread), QStringList{"new1"});
        QTRY_VERIFY(testsupport::clientIdle()); // the late answer has come
        QCOMPARE(texts(thread), QStringList{"new1"});
    }

    void theEchoCarriesTheTextSent()
    {
        CommentThread thread{CommentThread::OlderPages::OnTopReversed};
        thread.setItem(705, QStringLiteral("marketplace"));
        QSignalSpy sent(&thread, &CommentThread::commentSent);
        QVERIFY(!thread.send(QString()));
        QCOMPARE(CommentThread::refusalOf(QString()), std::optional<QString>("Add some text to your comment."));
        const QString typed = QStringLiteral("Still <b>available</b>? 5 < 6 &amp; 7 > 3");
        QVERIFY(thread.send(typed));
        // One at a time.
        QVERIFY(!thread.send(QStringLiteral("Hello?")));
        QVERIFY(thread.isSending());
        QTRY_COMPARE(sent.size(), 1);
        QVERIFY(!thread.isSending());
        const auto echo = thread.comments().last();
        // Every comment row shows Html::plainText of the content: the echo reads as typed.
        QCOMPARE(Html::plainText(echo->cContent.value_or(QString())), typed);
        QCOMPARE(echo->cDate, std::optional<QString>("A few seconds"));
        QCOMPARE(echo->cUserName, SessionState::shared().userGlobal->uFullName);
        const fixture::Request request = m_site->requestsFor(QStringLiteral("accountapi.comment")).last();
        QCOMPARE(request.verb, QByteArray("POST"));
        QCOMPARE(request.param(QStringLiteral("item_id")), QStringLiteral("705"));
        QCOMPARE(request.param(QStringLiteral("type")), QStringLiteral("marketplace"));
        QCOMPARE(request.param(QStringLiteral("comment")), typed);
    }

    // An echo stands for page 1: whether page 1 came back empty before it or is still on its way
    // (and then arrives without it), the echo is listed once and the next older page is page 2.
    void anEchoStandsForPageOne_data()
    {
        QTest::addColumn<bool>("pageOneSlower");
        QTest::addColumn<QStringList>("afterPageOne");
        QTest::newRow("page 1 empty before the echo") << false << QStringList{"Hi"};
        QTest::newRow("page 1 arriving after the echo") << true << QStringList{"a1", "Hi"};
    }
    void anEchoStandsForPageOne()
    {
        QFETCH(bool, pageOneSlower);
        QFETCH(QStringList, afterPageOne);
        CommentThread thread{CommentThread::OlderPages::OnTopReversed};
        thread.setItem(708, QStringLiteral("marketplace"));
        QSignalSpy sent(&thread, &CommentThread::commentSent);
        fixture::Response pageOne = fixture::Response::output(pageOneSlower ? commentPage("a", 1) : QJsonArray());
        pageOne.delayMs = pageOneSlower ? 3000 : 0;
        m_site->scriptNext(Method, pageOne);
        thread.start();
        if (!pageOneSlower)
            QVERIFY(settle(thread));
        QVERIFY(thread.send(QStringLiteral("Hi")));
        QVERIFY(sent.wait(testsupport::EventTimeoutMs));
        // Page 1 was read by the site before it took the comment.
        QCOMPARE(thread.isLoading(), pageOneSlower);
        QVERIFY(settle(thread));
        QCOMPARE(texts(thread), afterPageOne);

        // The site's page 1 now holds "Hi": asking it again would list it twice.
        QVERIFY(thread.loadMore());
        QVERIFY(settle(thread));
        QCOMPARE(pagesAsked(), (QStringList{"1", "2"}));
        QCOMPARE(texts(thread), afterPageOne);
    }

    void refusalsAndFailuresAddNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("serverDown");
        QTest::addColumn<int>("failure");
        // The site refuses a comment of blanks alone; the client sends it as typed.
        QTest::newRow("refused") << "   " << false << int(CommentThread::SendFailure::Refused);
        QTest::newRow("failed") << "Hello" << true << int(CommentThread::SendFailure::Network);
    }
    void refusalsAndFailuresAddNothing()
    {
        QFETCH(QString, text);
        QFETCH(bool, serverDown);
        QFETCH(int, failure);
        CommentThread thread{CommentThread::OlderPages::OnTopReversed};
        thread.setItem(706, QStringLiteral("marketplace"));
        if (serverDown)
            m_site->scriptNext(QStringLiteral("accountapi.comment"), fixture::Response::text("down", 500));
        QSignalSpy failed(&thread, &CommentThread::sendFailed);
        QSignalSpy failedBy(&thread, &CommentThread::sendFailedBy);
        QSignalSpy sent(&thread, &CommentThread::commentSent);
        QVERIFY(thread.send(text));
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failedBy.size(), 1);
        QCOMPARE(int(failedBy.first().first().value<CommentThread::SendFailure>()), failure);
        QCOMPARE(sent.size(), 0);
        QVERIFY(thread.comments().isEmpty());
        QVERIFY(!thread.isSending());
    }

    void anItemWithoutIdAsksNothing()
    {
        CommentThread thread{CommentThread::OlderPages::OnTopReversed};
        thread.setItem(0, QStringLiteral("marketplace"));
        thread.start();
        QVERIFY(!thread.loadMore());
        QVERIFY(!thread.send(QStringLiteral("Hello")));
        QTest::qWait(100);
        QVERIFY(m_site->requests().isEmpty());
    }
};

QUORVIA_TEST_MAIN(TestCommentThread)
#include "tst_commentthread.moc"
