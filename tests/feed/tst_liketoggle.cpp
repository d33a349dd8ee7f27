// The like control of item screens against the fixture site: the confirmed way (one request at a
// time, the state changes only when the site took it) and the optimistic way (presses within the
// debounce make one request for the final state, a refusal puts back what the site knew), and the
// feed's entities of the same item following a like taken.

#include "feed/likecontroller.h"
#include "feed/liketoggle.h"
#include "screentesting.h"

#include <QSignalSpy>

class TestLikeToggle : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    QStringList sent() const
    {
        QStringList methods;
        for (const fixture::Request &request : m_site->requests()) {
            if (request.method() == u"accountapi.like" || request.method() == u"accountapi.unlike")
                methods << request.method().mid(11) + QLatin1Char(':') + request.param(QStringLiteral("item_id"));
        }
        return methods;
    }

private slots:
    void initTestCase() { m_site = screentesting::start(QStringLiteral("like-token")); }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { m_site->clearRequests(); }

    void confirmedLikeWaitsForTheSiteAndLocks()
    {
        LikeToggle likes(LikeToggle::Mode::Confirmed);
        likes.setItem(801, QStringLiteral("marketplace"), false, 4);
        QSignalSpy busy(&likes, &LikeToggle::busyChanged);
        QVERIFY(likes.press());
        // Nothing changes before the answer, and a second press is refused.
        QCOMPARE(likes.isLiked(), false);
        QVERIFY(likes.isBusy());
        QVERIFY(!likes.press());
        QTRY_VERIFY(!likes.isBusy());
        QCOMPARE(likes.isLiked(), true);
        QCOMPARE(likes.count(), 5);
        QCOMPARE(busy.size(), 2);
        QVERIFY(likes.press());
        QTRY_VERIFY(!likes.isBusy());
        QCOMPARE(likes.isLiked(), false);
        QCOMPARE(likes.count(), 4);
        QCOMPARE(sent(), (QStringList{"like:801", "unlike:801"}));
    }

    void confirmedAnswersThatChangeNothing_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("failures");
        // The site did not record the like: nothing changes and nothing is said.
        QTest::newRow("like false") << "false" << 0;
        QTest::newRow("HTTP error") << "500" << 1;
        QTest::newRow("no connection") << "drop" << 1;
    }
    void confirmedAnswersThatChangeNothing()
    {
        QFETCH(QString, answer);
        QFETCH(int, failures);
        const QString method = QStringLiteral("accountapi.like");
        if (answer == u"false")
            m_site->scriptNext(method, fixture::Response::output(QJsonObject{{"like", false}}));
        else if (answer == u"500")
            m_site->scriptNext(method, fixture::Response::text("busy", 500));
        else
            feedtests::dropTwice(*m_site, method);
        LikeToggle likes(LikeToggle::Mode::Confirmed);
        likes.setItem(802, QStringLiteral("marketplace"), false, 2);
        QSignalSpy failed(&likes, &LikeToggle::failed);
        likes.press();
        QTRY_VERIFY(!likes.isBusy());
        QCOMPARE(failed.size(), failures);
        QCOMPARE(likes.isLiked(), false);
        QCOMPARE(likes.count(), 2);
        // The control is usable again.
        QVERIFY(likes.press());
        QTRY_VERIFY(!likes.isBusy());
    }

    void optimisticPressesMakeOneRequestForTheFinalState()
    {
        LikeToggle likes(LikeToggle::Mode::Optimistic);
        likes.setItem(803, QStringLiteral("blog"), false, 7);
        likes.press();
        QCOMPARE(likes.isLiked(), true);
        QCOMPARE(likes.count(), 8);
        likes.press();
        QCOMPARE(likes.count(), 7);
        QTest::qWait(LikeToggle::DebounceMs + 300);
        QVERIFY(sent().isEmpty());
        likes.press();
        QTRY_COMPARE(sent(), QStringList{"like:803"});
        QCOMPARE(likes.count(), 8);
    }

    void optimisticRefusalRollsBack()
    {
        m_site->scriptNext(QStringLiteral("accountapi.unlike"), fixture::Response::text("busy", 500));
        LikeToggle likes(LikeToggle::Mode::Optimistic);
        likes.setItem(804, QStringLiteral("blog"), true, 3);
        QSignalSpy failed(&likes, &LikeToggle::failed);
        likes.press();
        QCOMPARE(likes.count(), 2);
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(likes.isLiked(), true);
        QCOMPARE(likes.count(), 3);
    }

    void anItemWithoutIdOffersNoLike()
    {
        LikeToggle likes(LikeToggle::Mode::Confirmed);
        likes.setItem(0, QStringLiteral("marketplace"), false, 0);
        QVERIFY(!likes.isAvailable());
        QVERIFY(!likes.press());
        QTest::qWait(100);
        QVERIFY(sent().isEmpty());
    }

    void feedRowsOfTheSameItemFollow()
    {
        auto row = EntityStore::shared().create<Feed>();
        row->fItemID = 805;
        row->fType = QStringLiteral("marketplace");
        row->fNumberLikes = 1;
        row->fIsLiked = false;
        LikeController::shared().track(row);
        QSignalSpy changed(&LikeController::shared(), &LikeController::likeChanged);
        LikeToggle likes(LikeToggle::Mode::Confirmed);
        likes.setItem(805, QStringLiteral("marketplace"), false, 1);
        likes.press();
        QTRY_VERIFY(!likes.isBusy());
        QCOMPARE(row->fIsLiked, std::optional<bool>(true));
        QCOMPARE(row->fNumberLikes, std::optional<qint32>(2));
        QCOMPARE(changed.size(), 1);
    }
};

QUORVIA_TEST_MAIN(TestLikeToggle)
#include "tst_liketoggle.moc"
