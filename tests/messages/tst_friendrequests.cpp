// The friend requests of the friend pop-up against the fixture site: the manager's requests,
// answers and failures, and the list with Confirm, Deny and View Profile acting on their own row's
// request, undone when the site refuses.
#include "core/entities.h"
#include "core/phrases.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "messages/friendrequestmanager.h"
#include "messages/friendrequestsviewcontroller.h"
#include "messages/messagesscreens.h"
#include "platform/membersession.h"
#include "platform/secretstore.h"
#include "platform/ui/actionoutcome.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/notice.h"
#include "shell/custombutton.h"
#include "shell/custompopupviewcontroller.h"
#include "shell/nagationbaseviewcontroller.h"
#include "shell/popupdelegates.h"
#include "shell/webviewwithbackcontroller.h"
#include "support/delegaterecorder.h"
#include "support/failuretable.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QStyleHints>
#include <QWindow>

using fixture::Response;

namespace {

// The session token, stored before any test runs; every request must carry it, and
// approvalAndRefusal checks that an error text never shows it.
const QString Token = QStringLiteral("friend-requests-token-3a9c");

// Turns each manager callback into one record named by the callback, with errors going through
// recordFailure, so a test can compare the order and count of answers as plain strings.
class Recorder : public FriendRequestDelegate, public testsupport::DelegateRecorder
{
public:
    // One string per request of the latest successful load, in the site's order, as
    // "request|user|name|image|time"; "∅" marks an absent text and -1 an absent user id.
    QStringList rows;
    void getFriendRequestSuccessWith(const FriendRequestList &requests) override
    {
        // Cleared first, so after a reload only the newest list is here.
        rows.clear();
        for (const std::shared_ptr<FriendRequest> &r : requests)
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(r->fRequestID.value_or("∅"), QString::number(r->fUserID.value_or(-1)),
                             r->fName.value_or("∅"), r->fImage.value_or("∅"), r->fTime.value_or("∅"));
        // The record carries only the list's size; the rows themselves are compared through rows.
        record(QStringLiteral("pending"), {requests.size()});
    }
    // Every error callback is recorded as a failure under its own name, so answers can tell a
    // failed load from an empty one.
    void getFriendRequestError(const QString &error) override { recordFailure(QStringLiteral("pendingError"), error); }
    void postAcceptFriendSuccess(const QString &text) override { record(QStringLiteral("accepted"), {text}); }
    void postAcceptFriendError(const QString &error) override { recordFailure(QStringLiteral("acceptError"), error); }
    void postDenyFriendSuccess(const QString &text) override { record(QStringLiteral("denied"), {text}); }
    void postDenyFriendError(const QString &error) override { recordFailure(QStringLiteral("denyError"), error); }
};

// The shell's base screen, as the list's delegate.
class Opener : public QObject, public FriendRequestViewControllerDelegate
{
public:
    // Each delegate call in order: "row:<user>" for a tap on the row, "viewProfile:<user>" for the
    // View Profile button, so a test can tell which path opened a profile.
    QStringList calls;
    void viewOtherUserProfileWithUserID(qint32 userId) override { calls << QStringLiteral("row:%1").arg(userId); }
    void pushToProfileUserJustAddWithUserID(qint32 userId) override
    {
        calls << QStringLiteral("viewProfile:%1").arg(userId);
    }
};

// The names of the requests the screen holds, in row order; a request without a name gives an
// empty string.
QStringList names(const FriendRequestsViewController &screen)
{
    QStringList list;
    for (const std::shared_ptr<FriendRequest> &request : screen.friendRequestArray())
        list << request->fName.value_or(QString());
    return list;
}

// The cell of row row in section 0, or null if that cell is no FriendRequestCell; the tests fetch
// it again after each change instead of keeping an older pointer.
FriendRequestCell *cellAt(const FriendRequestsViewController &screen, int row)
{
    return qobject_cast<FriendRequestCell *>(screen.friendRequestTable()->cellForRow(IndexPath{0, row}));
}

} // namespace

// Each test starts a fresh fixture site in init and stops it in cleanup, while one alert presenter
// lives through the whole run and is emptied before each test.
class TestFriendRequests : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    // Created in initTestCase and deleted in cleanupTestCase; its count and last message show
    // which alerts the screens raised.
    RecordingAlertPresenter *m_alerts = nullptr;

    // A list at 310 by 400 with the given delegate, already shown; the tests that use it wait for
    // the three demo requests, so showing is enough to start the load. The caller owns the screen.
    std::unique_ptr<FriendRequestsViewController> shownList(Opener *opener)
    {
        auto screen = std::make_unique<FriendRequestsViewController>();
        screen->setDelegate(opener);
        screen->resize(310, 400);
        screen->show();
        return screen;
    }

    // The request_id of each call the site received for method, in the order received, so a test
    // sees both which requests were answered and how often.
    QStringList answered(const QString &method)
    {
        QStringList ids;
        for (const fixture::Request &request : m_site->requestsFor(method))
            ids << request.param("request_id");
        return ids;
    }

private slots:
    // Token, phrases and screen registration are set once, before any manager or screen is made.
    void initTestCase()
    {
        SecretStore::shared().setValue(SecretStore::Token, Token);
        Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
        m_alerts = new RecordingAlertPresenter;
        MessagesScreens::registerScreens();
    }

    void cleanupTestCase() { delete m_alerts; }

    // A fresh site each time: answering a request takes it off the site's pending list.
    void init()
    {
        m_site = testsupport::startSite();
        // Emptied so an alert from an earlier test is not counted in this one.
        m_alerts->clear();
    }

    void cleanup() { testsupport::stopSite(m_site); }

    void pendingRequests()
    {
        // The user id given to the load does not go out: the params compared below hold only
        // method and token.
        FriendRequestManager manager;
        Recorder recorder;
        manager.setDelegateFriendRequest(&recorder);
        manager.getFriendRequestFromWebServiceWithUserID(1);
        // The demo site has three pending requests; the picture's address is built from the site's
        // own url, which changes from run to run.
        QTRY_COMPARE(recorder.calls(), QStringList{"pending:3"});
        QCOMPARE(recorder.rows.first(),
                 QStringLiteral("81|4|Priya Raman|%1pictures/member-4.png|2 hours ago").arg(m_site->url()));
        const fixture::Request request = m_site->requestsFor("accountapi.getPendingFriendRequest").first();
        // A GET whose params are exactly the method and the token, nothing more.
        QCOMPARE(request.verb, QByteArray("GET"));
        QCOMPARE(request.params,
                 (QMap<QString, QString>{{"method", "accountapi.getPendingFriendRequest"}, {"token", Token}}));
    }

    // Each row wraps output into the site's answer and gives the rows and the single callback
    // expected.
    void answers_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("call");
        // An answer without the list is no empty list: the load failed.
        QTest::addRow("output an object") << R"({"request_id":"5"})" << QStringList{} << "pendingError";
        QTest::addRow("output a text") << R"("none")" << QStringList{} << "pendingError";
        QTest::addRow("empty list") << "[]" << QStringList{} << "pending";
        QTest::addRow("null texts read as the key's name, null ids as 0")
            << R"([{"request_id":null,"user_id":null,"full_name":null,"user_image_path":null,"time_phrase":null}])"
            << QStringList{"0|0|full_name|user_image_path|time_phrase"} << "pending";
        // An empty object still makes a row: absent texts stay absent and absent ids read as 0.
        QTest::addRow("missing keys") << "[{}]" << QStringList{"0|0|∅|∅|∅"} << "pending";
        // The number 3 and null are skipped; request_id 7 given as a number and user_id "12" given
        // as text both read as numbers, and the name keeps &amp; as it came.
        QTest::addRow("numbers as numbers, non-objects skipped")
            << R"([3, {"request_id":7,"user_id":"12","full_name":"A &amp; B"}, null])"
            << QStringList{"7|12|A &amp; B|∅|∅"} << "pending";
        // A user id that is no number reads as 0, yet the row is kept.
        QTest::addRow("unreadable id") << R"([{"request_id":"9","user_id":"x"}])" << QStringList{"9|0|∅|∅|∅"}
                                       << "pending";
        // Likewise a request id that is no number reads as 0.
        QTest::addRow("unreadable request id")
            << R"([{"request_id":"abc","user_id":4}])" << QStringList{"0|4|∅|∅|∅"} << "pending";
    }

    void answers()
    {
        QFETCH(QString, output);
        // The next pending load gets {"output": <output>} as a 200 JSON body.
        m_site->scriptNext(
            "accountapi.getPendingFriendRequest",
            Response::text(QByteArray(R"({"output":)") + output.toUtf8() + '}', 200, "application/json"));
        FriendRequestManager manager;
        Recorder recorder;
        manager.setDelegateFriendRequest(&recorder);
        manager.getFriendRequestFromWebServiceWithUserID(1);
        QFETCH(QString, call);
        // Comparing the names checks that exactly one callback came: the load succeeds or fails,
        // never both.
        QTRY_COMPARE(recorder.names(), QStringList{call});
        QTEST(recorder.rows, "rows");
    }

    void approvalAndRefusal()
    {
        FriendRequestManager manager;
        Recorder recorder;
        manager.setDelegateFriendRequest(&recorder);
        // The deny is sent without waiting for the accept's answer.
        manager.postAcceptFriendWithFriendID(QStringLiteral("82"));
        manager.postDenyFriendWithFriendID(QStringLiteral("83"));
        QTRY_COMPARE(recorder.count(), 2);
        // Two requests under way at once: either answer may come first.
        QStringList calls = recorder.calls();
        calls.sort();
        // Both success texts are empty on the fixture site.
        QCOMPARE(calls, (QStringList{"accepted:", "denied:"}));
        const fixture::Request approve = m_site->requestsFor("accountapi.approveFriendRequest").first();
        QCOMPARE(approve.verb, QByteArray("POST"));
        QCOMPARE(approve.params,
                 (QMap<QString, QString>{
                     {"method", "accountapi.approveFriendRequest"}, {"request_id", "82"}, {"token", Token}}));
        // Only request 83 was denied.
        QCOMPARE(answered("accountapi.denyFriendRequest"), QStringList{"83"});
        // Both left the site's pending list; answering one again is refused.
        manager.getFriendRequestFromWebServiceWithUserID(1);
        QTRY_COMPARE(recorder.count(), 3);
        QCOMPARE(recorder.rows.size(), 1);
        // Request 82 is no longer pending, so the site refuses it and acceptError is recorded.
        manager.postAcceptFriendWithFriendID(QStringLiteral("82"));
        QTRY_COMPARE(recorder.count(), 4);
        QCOMPARE(recorder.records().last().name, QStringLiteral("acceptError"));
        QVERIFY(!recorder.records().last().text().contains(Token));
    }

    void failures_data()
    {
        using testsupport::Outcome;
        testsupport::addFailureRows({{QStringLiteral("pending"), false, Outcome::Failure},
                                     {QStringLiteral("accept")},
                                     {QStringLiteral("deny")}});
    }

    void failures()
    {
        QFETCH(QString, operation);
        // Maps each operation of the failure rows to the site method it calls and the recorder's
        // error callback for it.
        static const QHash<QString, QPair<QString, QString>> methods{
            {QStringLiteral("pending"),
             {QStringLiteral("accountapi.getPendingFriendRequest"), QStringLiteral("pendingError")}},
            {QStringLiteral("accept"),
             {QStringLiteral("accountapi.approveFriendRequest"), QStringLiteral("acceptError")}},
            {QStringLiteral("deny"), {QStringLiteral("accountapi.denyFriendRequest"), QStringLiteral("denyError")}},
        };
        const auto [method, errorName] = methods.value(operation);
        FriendRequestManager manager;
        Recorder recorder;
        manager.setDelegateFriendRequest(&recorder);
        // operation is copied into the lambda; both writes answer request 81.
        const auto send = [&, operation = operation] {
            if (operation == QLatin1StringView("pending"))
                manager.getFriendRequestFromWebServiceWithUserID(1);
            else if (operation == QLatin1StringView("accept"))
                manager.postAcceptFriendWithFriendID(QStringLiteral("81"));
            else
                manager.postDenyFriendWithFriendID(QStringLiteral("81"));
        };
        testsupport::runFailureRow(*m_site, method, recorder, send, {Token}, errorName);
    }

    // viewWillAppear without show, as the shell calls it before placing the view.
    void theListLoadsBeforeItsViewExists()
    {
        Opener opener;
        FriendRequestsViewController screen;
        screen.setDelegate(&opener);
        screen.resize(310, 400);
        // The shell asks for the load before it places the view.
        screen.viewWillAppear(false);
        // The indicator spins while the load runs; once the list arrives it stops, the table shows
        // and the empty text hides.
        QVERIFY(screen.activityIndicator()->isAnimating());
        QTRY_COMPARE(names(screen), (QStringList{"Priya Raman", "Yusuf Demir", "Nikolai Petrov"}));
        QVERIFY(!screen.activityIndicator()->isAnimating());
        QVERIFY(!screen.friendRequestTable()->isHidden());
        QVERIFY(screen.noFriendRequestLabel()->isHidden());
    }

    void noPendingRequests()
    {
        // An empty array makes the next load succeed with no requests.
        m_site->scriptNext("accountapi.getPendingFriendRequest", Response::output(QJsonArray()));
        Opener opener;
        auto screen = shownList(&opener);
        QTRY_VERIFY(screen->noFriendRequestLabel()->isVisible());
        QCOMPARE(screen->noFriendRequestLabel()->text(), QStringLiteral("No new requests."));
        // The empty text and its colour are compared exactly.
        QCOMPARE(screen->noFriendRequestLabel()->palette().color(QPalette::WindowText), QColor(0x41, 0xa3, 0xd7));
        QVERIFY(screen->friendRequestTable()->isHidden());
        QVERIFY(!screen->activityIndicator()->isAnimating());
    }

    // Row 1 is Yusuf Demir's request.
    void confirmAndViewProfile()
    {
        Opener opener;
        auto screen = shownList(&opener);
        QTRY_COMPARE(screen->friendRequestArray().size(), 3);
        FriendRequestCell *cell = cellAt(*screen, 1);
        // View Profile stays hidden until the row is confirmed.
        QVERIFY(!cell->reviewButton()->isVisible());
        QTest::mouseClick(cell->acceptButton(), Qt::LeftButton);
        // At once: "Confirmed", greyed; Deny gone and View Profile in its place.
        cell = cellAt(*screen, 1);
        QVERIFY(!cell->acceptButton()->isEnabled());
        QCOMPARE(cell->acceptButton()->title(), QStringLiteral("Confirmed"));
        QVERIFY(!cell->denyButton()->isVisible());
        QVERIFY(cell->reviewButton()->isVisible());
        // Only the confirmed row takes the confirmed look.
        QVERIFY(!cellAt(*screen, 0)->isConfirmedLook());
        // View Profile is drawn as the row's buttons are (Confirm's blue picture), not a black box.
        const QImage look = cellAt(*screen, 0)->acceptButton()->backgroundImage();
        QVERIFY(!look.isNull());
        QCOMPARE(cell->reviewButton()->backgroundImage(), look);
        const QImage drawn = cell->reviewButton()->grab().toImage();
        const QColor edge = drawn.pixelColor(6, drawn.height() / 2);
        // A pixel 6 points in at mid height must be bluer than it is red by more than 60.
        QVERIFY2(edge.blue() > edge.red() + 60, qPrintable(edge.name()));
        // Confirm sent request 82 and, unlike Deny, kept the row: three rows remain.
        QTRY_COMPARE(answered("accountapi.approveFriendRequest"), QStringList{"82"});
        QCOMPARE(screen->friendRequestArray().size(), 3);
        // View Profile opens Yusuf's profile (member 9); selecting row 2 opens Nikolai's (member
        // 11) through the row path.
        QTest::mouseClick(cell->reviewButton(), Qt::LeftButton);
        // A tap beside the buttons opens the profile too.
        screen->didSelectRow(screen->friendRequestTable(), IndexPath{0, 2});
        QCOMPARE(opener.calls, (QStringList{"viewProfile:9", "row:11"}));
        // Time for a late alert to arrive; none may come.
        QTest::qWait(100);
        QCOMPARE(m_alerts->count(), 0);
    }

    void denyActsOnItsOwnRowAfterRowsAboveLeft()
    {
        Opener opener;
        auto screen = shownList(&opener);
        QTRY_COMPARE(screen->friendRequestArray().size(), 3);
        // Deny removes Priya's row at once, before the site answers.
        QTest::mouseClick(cellAt(*screen, 0)->denyButton(), Qt::LeftButton);
        QCOMPARE(names(*screen), (QStringList{"Yusuf Demir", "Nikolai Petrov"}));
        QTRY_COMPARE(answered("accountapi.denyFriendRequest"), QStringList{"81"});
        // The cells shown now act on the requests they show.
        QTest::mouseClick(cellAt(*screen, 1)->acceptButton(), Qt::LeftButton);
        QTRY_COMPARE(answered("accountapi.approveFriendRequest"), QStringList{"83"});
        // The confirmed state is kept per request, not per row index.
        QVERIFY(screen->isConfirmed(screen->friendRequestArray().at(1)));
        // Row 0 now shows Yusuf Demir, request 82.
        QTest::mouseClick(cellAt(*screen, 0)->denyButton(), Qt::LeftButton);
        QTRY_COMPARE(answered("accountapi.denyFriendRequest"), (QStringList{"81", "82"}));
        // After Yusuf's row left, row 0 holds Nikolai's confirmed request, so View Profile opens
        // member 11.
        QTest::mouseClick(cellAt(*screen, 0)->reviewButton(), Qt::LeftButton);
        QCOMPARE(opener.calls, QStringList{"viewProfile:11"});
        // The confirmed look stayed with Nikolai's request as it moved up a row.
        QVERIFY(cellAt(*screen, 0)->isConfirmedLook());
        QCOMPARE(cellAt(*screen, 0)->nameLabel()->text(), QStringLiteral("Nikolai Petrov"));
        // A confirmed row's Confirm is disabled: nothing more goes out.
        QTest::mouseClick(cellAt(*screen, 0)->acceptButton(), Qt::LeftButton);
        QCOMPARE(answered("accountapi.approveFriendRequest").size(), 1);
    }

    // A double or triple click on Deny denies the row's own request only: the request that moves
    // up into the row takes none of the clicks of the run that removed the one above it.
    void repeatedClicksOnDenyActOnce_data()
    {
        QTest::addColumn<int>("clicks");
        QTest::newRow("double") << 2;
        QTest::newRow("triple") << 3;
    }
    void repeatedClicksOnDenyActOnce()
    {
        QFETCH(int, clicks);
        Opener opener;
        auto screen = shownList(&opener);
        // The wait uses the longer event timeout from the test support.
        QTRY_COMPARE_WITH_TIMEOUT(screen->friendRequestArray().size(), 3, testsupport::EventTimeoutMs);
        // Through the window, so the application turns the second press into a double click as
        // it does for the member's mouse.
        CustomButton *deny = cellAt(*screen, 0)->denyButton();
        QWindow *window = screen->window()->windowHandle();
        QVERIFY(window);
        // The Deny button's centre in the window's coordinates, since the events go to the window.
        const QPoint at = deny->mapTo(deny->window(), deny->rect().center());
        QTest::mouseDClick(window, Qt::LeftButton, {}, at);
        if (clicks == 3) {
            // The third click right after, as quick as the second.
            QTest::lastMouseTimestamp -= QGuiApplication::styleHints()->mouseDoubleClickInterval();
            QTest::mouseClick(window, Qt::LeftButton, {}, at, 1);
        }
        // Only Priya's row left, however many clicks.
        QCOMPARE(names(*screen), (QStringList{"Yusuf Demir", "Nikolai Petrov"}));
        QTRY_COMPARE_WITH_TIMEOUT(answered("accountapi.denyFriendRequest"), QStringList{"81"},
                                  testsupport::EventTimeoutMs);
        // A later duplicate denial would arrive within this wait.
        QTest::qWait(300);
        QCOMPARE(answered("accountapi.denyFriendRequest"), QStringList{"81"});
        // A later, separate click acts on the request the row now shows.
        QTest::mouseClick(cellAt(*screen, 0)->denyButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(answered("accountapi.denyFriendRequest"), (QStringList{"81", "82"}),
                                  testsupport::EventTimeoutMs);
    }

    // A press acts on the request its row showed when it began: when a reload while the button is
    // held drops that request, the release acts on none of the rows now shown.
    void aPressActsOnTheRequestItBeganOn()
    {
        Opener opener;
        auto screen = shownList(&opener);
        QTRY_COMPARE_WITH_TIMEOUT(screen->friendRequestArray().size(), 3, testsupport::EventTimeoutMs);
        CustomButton *deny = cellAt(*screen, 0)->denyButton();
        // The press starts on row 0, which shows Priya's request.
        QTest::mousePress(deny, Qt::LeftButton);
        // A reload without Priya's request and the other two reversed, delivered straight to the
        // screen's callback while the button is held.
        FriendRequestList reloaded = screen->friendRequestArray().mid(1);
        std::reverse(reloaded.begin(), reloaded.end());
        screen->getFriendRequestSuccessWith(reloaded);
        QTest::mouseRelease(deny, Qt::LeftButton);
        // Row 0 now shows Nikolai Petrov, yet the release denies nothing.
        QCOMPARE(names(*screen), (QStringList{"Nikolai Petrov", "Yusuf Demir"}));
        QTest::qWait(300);
        QVERIFY(answered("accountapi.denyFriendRequest").isEmpty());
    }

    void theFriendPopupOfTheTopBarOpensTheProfile()
    {
        auto *base = new NagationBaseViewController;
        NavigationController navigation(base);
        navigation.setNavigationBarHidden(true);
        navigation.resize(ViewController::DefaultSize);
        navigation.show();
        // The top bar's friend button opens the pop-up holding the list.
        base->friendButton()->click();
        QVERIFY(base->popupForFriendRequest());
        auto *list = base->popupForFriendRequest()->findChild<FriendRequestsViewController *>();
        QVERIFY(list);
        // The list inside the pop-up has the base screen itself as delegate.
        QCOMPARE(list->delegate(), static_cast<FriendRequestViewControllerDelegate *>(base));
        QTRY_COMPARE(list->friendRequestArray().size(), 3);
        // Row 2 is Nikolai's request: Confirm, then View Profile.
        QTest::mouseClick(cellAt(*list, 2)->acceptButton(), Qt::LeftButton);
        QTest::mouseClick(cellAt(*list, 2)->reviewButton(), Qt::LeftButton);
        // The push is finished so topViewController is the screen opened.
        navigation.finishTransition();
        // Nikolai's profile (member 11), or its site page while the profile screen is not registered.
        ViewController *top = navigation.topViewController();
        QVERIFY(top != base);
        // Either the profile screen or a web page whose link holds the member's path.
        if (auto *web = qobject_cast<WebViewWithBackController *>(top))
            QVERIFY(web->linkForWebView().contains(QStringLiteral("user_11/")));
        // The pop-up closes once the profile is opened.
        QTRY_VERIFY(!base->popupForFriendRequest());
    }

    // Confirm and deny, each refused inside a 200 or failed: the row's change is undone and the
    // member is told which request it was.
    void confirmAndDenyRefused_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<testsupport::Failure>("failure");
        // Every write failure of the test support, once for confirm and once for deny.
        for (bool confirm : {true, false}) {
            for (testsupport::Failure failure : testsupport::writeFailures())
                QTest::addRow("%s, %s", confirm ? "confirm" : "deny", qPrintable(testsupport::failureName(failure)))
                    << confirm << failure;
        }
    }
    void confirmAndDenyRefused()
    {
        QFETCH(bool, confirm);
        QFETCH(testsupport::Failure, failure);
        Opener opener;
        auto screen = shownList(&opener);
        QTRY_COMPARE(screen->friendRequestArray().size(), 3);
        const QStringList before = names(*screen);
        const QString method = confirm ? QStringLiteral("accountapi.approveFriendRequest")
                                       : QStringLiteral("accountapi.denyFriendRequest");
        testsupport::FailureScene scene(*m_site, method, failure);
        FriendRequestCell *cell = cellAt(*screen, 1);
        // Row 1 is the one acted on, so the alert must name its member.
        QTest::mouseClick(confirm ? cell->acceptButton() : cell->denyButton(), Qt::LeftButton);
        QTRY_COMPARE(m_alerts->count(), 1);
        // After the alert the list is as before: a denied row is back, a confirmed one has lost
        // its look.
        QCOMPARE(names(*screen), before);
        QVERIFY(!cellAt(*screen, 1)->isConfirmedLook());
        QVERIFY(m_alerts->last().message.contains(before.at(1)));
        // The request went out once; the failure is not retried.
        QCOMPARE(answered(method).size(), 1);
    }

    // Confirm and deny refused once the member closed the pop-up: the window they are in says which
    // answer was not taken, with no alert, until the session ends.
    void refusedAfterTheListClosed_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addRow("confirm") << true;
        QTest::addRow("deny") << false;
    }
    void refusedAfterTheListClosed()
    {
        QFETCH(bool, confirm);
        QWidget window;
        window.resize(320, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        Opener opener;
        // A child of window, held through QPointer, which becomes null once the screen is deleted.
        QPointer<FriendRequestsViewController> screen = new FriendRequestsViewController(&window);
        screen->setDelegate(&opener);
        screen->resize(310, 400);
        // As the pop-up shows it.
        screen->show();
        // The appearance transition the pop-up starts, which is what starts the load here.
        screen->beginAppearanceTransition(true, false);
        QTRY_COMPARE(screen->friendRequestArray().size(), 3);
        const QString name = names(*screen).at(1);
        const QString method = confirm ? QStringLiteral("accountapi.approveFriendRequest")
                                       : QStringLiteral("accountapi.denyFriendRequest");
        // Shared by the held answer and the scope guard: the site keeps the refusal back until it
        // turns true, so the screen can be deleted first; the guard frees the site if the test
        // stops early.
        const auto released = std::make_shared<bool>(false);
        Response refusal = Response::json(QJsonObject{{"error", "Not now"}});
        refusal.heldUntil = [released] { return *released; };
        m_site->scriptNext(method, refusal);
        const auto release = qScopeGuard([released] { *released = true; });
        FriendRequestCell *cell = cellAt(*screen, 1);
        QTest::mouseClick(confirm ? cell->acceptButton() : cell->denyButton(), Qt::LeftButton);
        // The request has reached the site and waits there.
        QTRY_COMPARE(answered(method).size(), 1);

        // The screen is gone before the refusal is released, so no list is left to undo or alert.
        delete screen;
        *released = true;
        // The single notice over window, if it is kept; null otherwise.
        const auto kept = [&window] {
            const QList<Notice *> notices = Notice::allOver(&window);
            return notices.size() == 1 && notices.first()->isKept() ? notices.first() : nullptr;
        };
        QTRY_VERIFY2(kept(), "an answer refused after the list closed was told to nobody");
        const QString what =
            confirm ? QStringLiteral("confirming %1's friend request") : QStringLiteral("denying %1's friend request");
        // The text names the action with the member's name and the site's error, as ActionOutcome
        // builds it.
        QCOMPARE(kept()->text(), ActionOutcome::notTakenText(what.arg(name), QStringLiteral("Not now")));
        QCOMPARE(m_alerts->count(), 0);
        // Ending the session takes the kept notice away.
        MemberSession::end();
        QTRY_VERIFY(Notice::allOver(&window).isEmpty());
    }

    void aRefusedAnswerIsUndone()
    {
        Opener opener;
        auto screen = shownList(&opener);
        QTRY_COMPARE(screen->friendRequestArray().size(), 3);
        // The next approve answers 503.
        m_site->scriptNext("accountapi.approveFriendRequest", Response::text("down", 503));
        QTest::mouseClick(cellAt(*screen, 0)->acceptButton(), Qt::LeftButton);
        // The confirmed look comes at once and is undone when the refusal arrives.
        QVERIFY(cellAt(*screen, 0)->isConfirmedLook());
        QTRY_COMPARE(m_alerts->count(), 1);
        QVERIFY(!cellAt(*screen, 0)->isConfirmedLook());
        QVERIFY(cellAt(*screen, 0)->acceptButton()->isEnabled());
        QVERIFY(m_alerts->last().message.contains(QStringLiteral("Priya Raman")));

        // A refusal the site answers for a request it no longer has: the row comes back in place.
        m_site->scriptNext("accountapi.denyFriendRequest", Response::json(QJsonObject{{"error", "gone"}}, 404));
        // Deny on row 1, Yusuf's request, this time answered 404 with an error.
        QTest::mouseClick(cellAt(*screen, 1)->denyButton(), Qt::LeftButton);
        // The row leaves at once and returns to its place once the refusal arrives.
        QCOMPARE(names(*screen), (QStringList{"Priya Raman", "Nikolai Petrov"}));
        QTRY_COMPARE(m_alerts->count(), 2);
        QCOMPARE(names(*screen), (QStringList{"Priya Raman", "Yusuf Demir", "Nikolai Petrov"}));

        // Denying every row leaves the table empty, without the empty-list text.
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(cellAt(*screen, 0)->denyButton(), Qt::LeftButton);
        // The three denials go through; the empty text is not shown.
        QVERIFY(screen->friendRequestArray().isEmpty());
        QVERIFY(screen->noFriendRequestLabel()->isHidden());
        // Four denials in all: the refused one and these three.
        QTRY_COMPARE(answered("accountapi.denyFriendRequest").size(), 4);
        QTRY_COMPARE(m_alerts->count(), 2);
        QTest::qWait(100); // no alert comes for the accepted denials
        QCOMPARE(m_alerts->count(), 2);
    }
};

QUORVIA_TEST_MAIN(TestFriendRequests)
#include "tst_friendrequests.moc"
