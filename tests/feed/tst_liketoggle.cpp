// The like control of item screens against the fixture site: the confirmed way (one request at a
// time, the state changes only when the site took it) and the optimistic way (presses within the
// debounce make one request for the final state, a refusal puts back what the site knew), and the
// feed's entities of the same item following a like taken.

#include "feed/likecontroller.h"
#include "feed/liketoggle.h"
#include "screentesting.h"

#include <QJsonObject>
#include <QJsonValue>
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

    // `row` as a marketplace item the member has not liked.
    static std::shared_ptr<Feed> unliked(std::shared_ptr<Feed> row, qint32 itemId, int likes)
    {
        row->fItemID = itemId;
        row->fType = QStringLiteral("marketplace");
        row->fNumberLikes = likes;
        row->fIsLiked = false;
        return row;
    }

    // Likes the marketplace item from its screen's control, and waits for the site's answer.
    static bool likedOnItsScreen(qint32 itemId, int likes)
    {
        LikeToggle toggle(LikeToggle::Mode::Confirmed);
        toggle.setItem(itemId, QStringLiteral("marketplace"), false, likes);
        toggle.press();
        return QTest::qWaitFor([&toggle] { return !toggle.isBusy(); }, testsupport::EventTimeoutMs);
    }

private slots:
    void initTestCase() { m_site = screentesting::start(QStringLiteral("like-token")); }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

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
        // The site did not record the like: nothing changes and the member is told.
        QTest::newRow("like false") << "false" << 1;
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
            testsupport::dropEveryTry(*m_site, method);
        LikeToggle likes(LikeToggle::Mode::Confirmed);
        likes.setItem(802, QStringLiteral("marketplace"), false, 2);
        QSignalSpy failed(&likes, &LikeToggle::failed);
        likes.press();
        QTRY_VERIFY(!likes.isBusy());
        m_site->forgetScripts(method);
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

    // A press while the request for the one before is on its way: once the site has answered, a
    // request brings it to what the screen shows, and none goes when the screen is back where the
    // site is.
    void optimisticPressesDuringTheAnswerAreSentAfterIt_data()
    {
        QTest::addColumn<int>("pressesMeanwhile");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("liked");
        QTest::newRow("pressed back") << 1 << QStringList{"like:806", "unlike:806"} << false;
        QTest::newRow("pressed back and forth") << 2 << QStringList{"like:806"} << true;
    }
    void optimisticPressesDuringTheAnswerAreSentAfterIt()
    {
        QFETCH(int, pressesMeanwhile);
        QFETCH(QStringList, expected);
        QFETCH(bool, liked);
        fixture::Response slow = fixture::Response::output(QJsonObject{{"like", true}});
        slow.delayMs = 1500;
        m_site->scriptNext(QStringLiteral("accountapi.like"), slow);
        LikeToggle likes(LikeToggle::Mode::Optimistic);
        likes.setItem(806, QStringLiteral("blog"), false, 5);
        QSignalSpy failed(&likes, &LikeToggle::failed);
        likes.press();
        QTRY_COMPARE_WITH_TIMEOUT(sent(), QStringList{"like:806"}, testsupport::EventTimeoutMs);
        for (int i = 0; i < pressesMeanwhile; ++i)
            likes.press();
        if (expected.size() > 1) {
            QTRY_COMPARE_WITH_TIMEOUT(sent(), expected, testsupport::EventTimeoutMs);
        } else {
            // Past the pause and the answer, nothing more goes.
            QTest::qWait(slow.delayMs + LikeToggle::DebounceMs + 500);
            QCOMPARE(sent(), expected);
        }
        QCOMPARE(likes.isLiked(), liked);
        QCOMPARE(likes.count(), liked ? 6 : 5);
        QCOMPARE(failed.size(), 0);
    }

    // The site's refusal inside a well-formed answer ("like": false too) is a refusal the member is
    // told of: the optimistic change is put back, the confirmed one never made, and the feed's row
    // of the item keeps what the site knew.
    void refusalsInsideAnAnswerChangeNothing_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("likedBefore");
        QTest::addColumn<QJsonValue>("output");
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("itemId");
        const QJsonObject error{{"error", "This item is closed."}};
        const int optimistic = int(LikeToggle::Mode::Optimistic);
        const int confirmed = int(LikeToggle::Mode::Confirmed);
        QTest::newRow("optimistic like, error") << optimistic << false << QJsonValue(error) << 1 << 811;
        QTest::newRow("optimistic unlike, error") << optimistic << true << QJsonValue(error) << 1 << 812;
        QTest::newRow("optimistic like, not recorded")
            << optimistic << false << QJsonValue(QJsonObject{{"like", false}}) << 1 << 813;
        QTest::newRow("confirmed like, error") << confirmed << false << QJsonValue(error) << 1 << 814;
        QTest::newRow("confirmed unlike, error") << confirmed << true << QJsonValue(error) << 1 << 815;
    }
    void refusalsInsideAnAnswerChangeNothing()
    {
        QFETCH(int, mode);
        QFETCH(bool, likedBefore);
        QFETCH(QJsonValue, output);
        QFETCH(int, failures);
        QFETCH(int, itemId);
        const QString type = QStringLiteral("video");
        auto row = EntityStore::shared().create<Feed>();
        row->fItemID = itemId;
        row->fType = type;
        row->fNumberLikes = 3;
        row->fIsLiked = likedBefore;
        LikeController::shared().track(row);
        m_site->scriptNext(likedBefore ? QStringLiteral("accountapi.unlike") : QStringLiteral("accountapi.like"),
                           fixture::Response::output(output));

        LikeToggle likes{LikeToggle::Mode(mode)};
        likes.setItem(itemId, type, likedBefore, 3);
        QSignalSpy changed(&likes, &LikeToggle::changed);
        QSignalSpy failed(&likes, &LikeToggle::failed);
        QVERIFY(likes.press());
        QTRY_COMPARE_WITH_TIMEOUT(sent().size(), 1, testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!likes.isBusy() && changed.size() != 1, testsupport::EventTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), failures, testsupport::EventTimeoutMs);
        QCOMPARE(likes.isLiked(), likedBefore);
        QCOMPARE(likes.count(), 3);
        QCOMPARE(row->fIsLiked, std::optional<bool>(likedBefore));
        QCOMPARE(row->fNumberLikes, std::optional<qint32>(3));
    }

    // A feed row's like that the site refuses inside its answer is put back on the row.
    void feedRowRefusedInsideAnAnswerIsPutBack()
    {
        auto row = EntityStore::shared().create<Feed>();
        row->fItemID = 820;
        row->fType = QStringLiteral("photo");
        row->fNumberLikes = 2;
        row->fIsLiked = false;
        LikeController &controller = LikeController::shared();
        controller.track(row);
        QSignalSpy refused(&controller, &LikeController::likeRefused);
        m_site->scriptNext(QStringLiteral("accountapi.like"),
                           fixture::Response::output(QJsonObject{{"error", "Liking photos is closed."}}));
        row->fNumberLikes = 3;
        row->fIsLiked = true;
        controller.send(row, true, 2, false, {});
        QVERIFY(refused.wait(testsupport::EventTimeoutMs));
        QCOMPARE(row->fIsLiked, std::optional<bool>(false));
        QCOMPARE(row->fNumberLikes, std::optional<qint32>(2));
    }

    // The press that turns the like back goes only after the like's answer, whoever sends it: the
    // toggle left (destroyed or moved to another item) or the feed's row of the same item. Sent
    // side by side, the site could end in the state opposite to the member's last press.
    void oneRequestPerItemAtATime_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addRow("toggle destroyed") << "destroy";
        QTest::addRow("toggle shows another item") << "another item";
        QTest::addRow("feed row of the item") << "feed row";
    }

    void oneRequestPerItemAtATime()
    {
        QFETCH(QString, then);
        auto released = std::make_shared<bool>(false);
        fixture::Response held = fixture::Response::output(QJsonObject{{"like", true}});
        held.heldUntil = [released] { return *released; };
        m_site->scriptNext(QStringLiteral("accountapi.like"), held);
        auto likes = std::make_unique<LikeToggle>(LikeToggle::Mode::Optimistic);
        likes->setItem(830, QStringLiteral("blog"), false, 5);
        likes->press();
        QTRY_COMPARE_WITH_TIMEOUT(sent(), QStringList{"like:830"}, testsupport::EventTimeoutMs);
        if (then == u"feed row") {
            auto row = EntityStore::shared().create<Feed>();
            row->fItemID = 830;
            row->fType = QStringLiteral("blog");
            row->fNumberLikes = 5;
            row->fIsLiked = false;
            LikeController::shared().send(row, false, 6, true, {});
        } else {
            likes->press(); // back to "not liked", then the member leaves before the pause ends
            if (then == u"destroy")
                likes.reset();
            else
                likes->setItem(831, QStringLiteral("blog"), false, 0);
        }
        // wait-ok: the like was sent before; the unlike must not leave while its answer is held
        QTest::qWait(LikeToggle::DebounceMs + 300);
        QCOMPARE(sent(), QStringList{"like:830"});
        QVERIFY(LikeController::shared().isSending(830, QStringLiteral("blog")));
        *released = true;
        QTRY_COMPARE_WITH_TIMEOUT(sent(), (QStringList{"like:830", "unlike:830"}), testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!LikeController::shared().isSending(830, QStringLiteral("blog")),
                                 testsupport::EventTimeoutMs);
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
        const auto row = unliked(EntityStore::shared().create<Feed>(), 805, 1);
        LikeController::shared().track(row);
        QSignalSpy changed(&LikeController::shared(), &LikeController::likeChanged);
        QVERIFY(likedOnItsScreen(805, 1));
        QCOMPARE(row->fIsLiked, std::optional<bool>(true));
        QCOMPARE(row->fNumberLikes, std::optional<qint32>(2));
        QCOMPARE(changed.size(), 1);
    }

    // A long session scrolls through page after page of items: what the controller keeps follows
    // the rows alive, not every item shown, and a row alive all along still follows a like.
    void itemsWhoseRowsWentAreLetGo()
    {
        LikeController &controller = LikeController::shared();
        const auto row = unliked(std::make_shared<Feed>(), 806, 3);
        controller.track(row);
        const int pages = 200;
        const int perPage = 50;
        qsizetype most = 0;
        for (int page = 0; page < pages; ++page) {
            std::vector<std::shared_ptr<Feed>> shown;
            for (int i = 0; i < perPage; ++i) {
                auto item = std::make_shared<Feed>();
                item->fItemID = 20000 + page * perPage + i;
                item->fType = QStringLiteral("photo");
                controller.track(item);
                shown.push_back(item);
                most = std::max(most, controller.itemsKept());
            }
        }
        QVERIFY2(most <= std::max<qsizetype>(LikeController::SweepFrom, 2 * (perPage + 1)),
                 qPrintable(QStringLiteral("%1 items kept for %2 rows alive").arg(most).arg(perPage + 1)));
        QVERIFY(likedOnItsScreen(806, 3));
        QCOMPARE(row->fIsLiked, std::optional<bool>(true));
        QCOMPARE(row->fNumberLikes, std::optional<qint32>(4));
    }
};

QUORVIA_TEST_MAIN(TestLikeToggle)
#include "tst_liketoggle.moc"
