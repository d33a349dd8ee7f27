// A one-off action of the member's (a friend request, an answer to an invitation, a like, a new
// profile picture) is no form to keep, but its failure is never silent. Every screen of the route
// catalogue that offers one is opened in a whole client, the action taken while the site holds a
// refusal, and the answer let go: with the member still on the screen, the screen tells it; once
// they left, a kept notice over the window they are in names what was not taken (a like names its
// item) and why, in one wording: the site's own words when it refused with some, else the shared
// failure text, never what the HTTP layer says of a failure (its description, an address, a status
// line); a sign-out takes that notice away, and an answer that comes after the sign-out tells the
// next member nothing. Beside a screen's own action, a like of a row of the wall it lists is one.
#include "apptesting.h"
#include "catalogueroutes.h"
#include "support/testsupport.h"

#include "../feed/screentesting.h"
#include "core/routes.h"
#include "core/screenfactory.h"
#include "events/eventheaderview.h"
#include "events/eventitemviewcontroller.h"
#include "events/eventmanager.h"
#include "feed/customfeedcell.h"
#include "feed/feedmanager.h"
#include "feed/itemviewcontroller.h"
#include "feed/liketoggle.h"
#include "people/friendprofileviewcontroller.h"
#include "people/pagecontentviewcontroller.h"
#include "people/pagemanager.h"
#include "people/peoplerequests.h"
#include "people/profileheader.h"
#include "people/profileheadercell.h"
#include "people/profilepageviewcontroller.h"
#include "people/profilewall.h"
#include "platform/failurewords.h"
#include "platform/ui/actionoutcome.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/notice.h"
#include "shell/appdelegate.h"
#include "shell/routeopener.h"
#include "shell/signout.h"

#include <QApplication>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

Q_DECLARE_METATYPE(Route)

using namespace apptesting;

namespace {

// One action a screen offers: the site's methods it may go by (a like or an unlike), whether the
// screen offers it now, and the press that takes it.
struct Action
{
    QStringList methods;
    std::function<bool()> offered;
    std::function<void()> press;
    QString name;
    bool like = false;
    bool fromWall = false;
};

QStringList methodsOf(std::initializer_list<Api::Request> requests)
{
    QStringList methods;
    for (const Api::Request &request : requests)
        methods.append(request.method);
    methods.removeDuplicates();
    return methods;
}

bool offeredButton(const QPointer<Button> &button)
{
    return button && button->isVisible() && button->isEnabled();
}

QStringList likeMethods()
{
    const QString type = QStringLiteral("photo");
    return methodsOf({FeedManager::itemLikeOperation(0, type, true).request(),
                      FeedManager::itemLikeOperation(0, type, false).request()});
}

// The first row of `screen`'s lists that offers its like, if any.
CustomFeedCell *likeableRowOf(ViewController *screen)
{
    for (CustomFeedCell *cell : screen->findChildren<CustomFeedCell *>()) {
        if (cell->isVisible() && cell->likeButton() && cell->likeButton()->isVisible() &&
            cell->likeButton()->isEnabled())
            return cell;
    }
    return nullptr;
}

// The one-off action of `screen` itself, read from what it is; nothing when it offers none.
std::optional<Action> ownActionOf(ViewController *screen, RecordingAlertPresenter *alerts)
{
    if (auto *profile = qobject_cast<FriendProfileViewController *>(screen)) {
        QPointer<FriendProfileViewController> guard(profile);
        return Action{methodsOf({PeopleRequests::addFriendOperation(0).request()}),
                      [guard] {
                          return guard && guard->currentUser() && guard->headerCell() &&
                              ProfileHeader::friendState(*guard->currentUser()) ==
                              ProfileHeader::FriendState::Stranger &&
                              offeredButton(guard->headerCell()->friendRequestButton());
                      },
                      [guard] { guard->headerCell()->friendRequestButton()->click(); }};
    }
    if (auto *page = qobject_cast<PageContentViewController *>(screen)) {
        QPointer<PageContentViewController> guard(page);
        return Action{
            methodsOf({PageManager::likeOperation(0, true).request(), PageManager::likeOperation(0, false).request()}),
            [guard] { return guard && guard->headerCell() && offeredButton(guard->headerCell()->likeButton()); },
            [guard] { guard->headerCell()->likeButton()->click(); }, QStringLiteral("like of the page"), true};
    }
    if (auto *event = qobject_cast<EventItemViewController *>(screen)) {
        QPointer<EventItemViewController> guard(event);
        return Action{methodsOf({EventManager::rsvpOperation(0, 1).request()}),
                      [guard] { return guard && offeredButton(guard->headerView()->buttonUpdateRSVP()); },
                      [guard, alerts] {
                          guard->headerView()->buttonUpdateRSVP()->click();
                          // "Maybe Attending", from the sheet of answers.
                          alerts->tap(2);
                          alerts->clear();
                      }};
    }
    if (auto *own = qobject_cast<ProfilePageViewController *>(screen)) {
        QPointer<ProfilePageViewController> guard(own);
        return Action{
            methodsOf({PeopleRequests::uploadProfilePictureOperation().request()}),
            [guard] { return guard && guard->headerCell() && offeredButton(guard->headerCell()->profileButton()); },
            [guard] {
                screentesting::PickerDouble picker;
                picker.pictures = {screentesting::picture(qRgb(30, 120, 200))};
                guard->headerCell()->profileButton()->click();
            }};
    }
    if (auto *item = qobject_cast<ItemViewController *>(screen)) {
        QPointer<ItemViewController> guard(item);
        const QString type = QStringLiteral("photo");
        return Action{likeMethods(),
                      [guard] { return guard && guard->likeToggle() && guard->likeToggle()->isAvailable(); },
                      [guard] { QVERIFY(guard->likeToggle()->press()); }, QStringLiteral("like of the item"), true};
    }
    return std::nullopt;
}

// Every one-off action `screen` offers: its own, and the like of a row of the wall it lists.
QList<Action> actionsOf(ViewController *screen, RecordingAlertPresenter *alerts)
{
    QList<Action> actions;
    if (!screen)
        return actions;
    if (std::optional<Action> own = ownActionOf(screen, alerts)) {
        if (own->name.isEmpty())
            own->name = QStringLiteral("own action");
        actions.append(*own);
    }
    // Every screen that lists a member's wall heads it (ProfileWallHeader).
    if (dynamic_cast<ProfileWallHeader *>(screen)) {
        QPointer<ViewController> guard(screen);
        actions.append(Action{likeMethods(), [guard] { return guard && likeableRowOf(guard); },
                              [guard] { likeableRowOf(guard)->likeButton()->click(); },
                              QStringLiteral("like of a wall row"), true, true});
    }
    return actions;
}

Notice *keptNoticeOver(QWidget *window)
{
    const QList<Notice *> notices = Notice::allOver(window);
    const auto kept = std::find_if(notices.cbegin(), notices.cend(), [](Notice *notice) { return notice->isKept(); });
    return kept == notices.cend() ? nullptr : *kept;
}

enum class When { Shown, Left, LeftOnServerFailure, LeftThenSignedOut, SignedOutFirst };

// What a kept "Not taken" notice names: its text between "Not taken: " and the reason told.
QString namedIn(const QString &text, const QString &why)
{
    const QString start = QStringLiteral("Not taken: ");
    const QString end = QStringLiteral(". ") + why;
    if (!text.startsWith(start) || !text.endsWith(end))
        return {};
    return text.mid(start.size(), text.size() - start.size() - end.size());
}

}

Q_DECLARE_METATYPE(When)

class TestActionSends : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = startClientSite();
        QVERIFY(m_site);
    }

    void cleanupTestCase()
    {
        testsupport::stopSite(m_site);
        m_actedOn.removeDuplicates();
        qInfo("actions taken on: %s", qPrintable(m_actedOn.join(QStringLiteral(", "))));
        // A search that found none would pass every row: the kinds of actions were all reached.
        QVERIFY(m_actedOn.size() >= 5);
    }

    void refusedAction_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<int>("action");
        QTest::addColumn<When>("when");
        // One route per kind of screen, each row starting a whole client: one that pushes it where
        // there is one, so the member can leave it.
        QList<QPair<QString, Route>> routes = catalogueroutes::everyRoute(m_site->url());
        std::stable_partition(routes.begin(), routes.end(), [](const QPair<QString, Route> &named) {
            return named.second.presentation == Route::Presentation::Push;
        });
        QStringList classes;
        for (const auto &[name, route] : std::as_const(routes)) {
            const std::unique_ptr<QObject> made(ScreenFactory::shared().make(route.request()));
            const QList<Action> actions = actionsOf(qobject_cast<ViewController *>(made.get()), nullptr);
            if (actions.isEmpty())
                continue;
            const QString kind = QString::fromLatin1(made->metaObject()->className());
            if (classes.contains(kind))
                continue;
            classes.append(kind);
            for (int i = 0; i < actions.size(); ++i) {
                const QByteArray row = (name + QStringLiteral(", ") + actions.at(i).name).toUtf8();
                QTest::addRow("%s, on the screen", row.constData()) << route << i << When::Shown;
                QTest::addRow("%s, left", row.constData()) << route << i << When::Left;
                QTest::addRow("%s, left, the server failing", row.constData())
                    << route << i << When::LeftOnServerFailure;
                QTest::addRow("%s, left, then signed out", row.constData()) << route << i << When::LeftThenSignedOut;
                QTest::addRow("%s, signed out before the answer", row.constData())
                    << route << i << When::SignedOutFirst;
            }
        }
    }

    void refusedAction()
    {
        QFETCH(Route, route);
        QFETCH(int, action);
        QFETCH(When, when);
        SignedInClient client;
        RecordingAlertPresenter alerts;
        AppDelegate &delegate = client.delegate;
        ViewController *home = client.start(*m_site);
        QVERIFY2(home, "the client did not start");
        QPointer<ViewController> screen = RouteOpener::open(home, route);
        QVERIFY2(screen, "the route opens nothing");
        delegate.navigationController()->finishTransition();
        QVERIFY(testsupport::quietSite(*m_site));
        settle();
        const QList<Action> actions = actionsOf(screen, &alerts);
        QVERIFY(action < actions.size());
        const Action *const taken = &actions.at(action);
        // A wall shows what the site holds: its first page is in once the site is quiet.
        if (taken->fromWall && !taken->offered())
            QSKIP("the wall lists no row the member may like");
        QTRY_VERIFY2(taken->offered(), "the screen does not offer its action");
        if (when != When::Shown && !KeyActions::leavingButton(screen))
            QSKIP("the screen is the root of the centre: no key leaves it");
        QWidget *window = delegate.window();

        // Refused, held until the row lets it go; nothing of it waits for the next row.
        const auto released = std::make_shared<bool>(false);
        const auto release = qScopeGuard([this, released, methods = taken->methods] {
            *released = true;
            for (const QString &method : methods)
                m_site->forgetScripts(method);
        });
        // The site's words, or a failure on the way that the HTTP layer describes with the site's
        // address and a status line.
        const QString siteWords = QStringLiteral("Not now");
        for (const QString &method : taken->methods) {
            fixture::Response refusal = when == When::LeftOnServerFailure
                ? fixture::Response::text("Internal Server Error", 500)
                : fixture::Response::json(QJsonObject{{QStringLiteral("error"), siteWords}});
            refusal.heldUntil = [released] { return *released; };
            m_site->scriptNext(method, refusal);
        }
        const auto sent = [this, taken] {
            qsizetype count = 0;
            for (const QString &method : taken->methods)
                count += m_site->requestsFor(method).size();
            return count;
        };
        const qsizetype before = sent();
        alerts.clear();
        taken->press();
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(sent(), before + 1);
        m_actedOn.append(QString::fromLatin1(screen->metaObject()->className()));

        if (when == When::Left || when == When::LeftOnServerFailure || when == When::LeftThenSignedOut) {
            // (A screen that replaced the centre goes with its stack.)
            const QPointer<NavigationController> stack = screen->navigationController();
            for (int i = 0; i < 3 && screen && screen->isVisible(); ++i) {
                QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : screen.data();
                QTest::keyClick(focus, Qt::Key_Escape);
                settle();
                if (stack)
                    stack->finishTransition();
                settle();
            }
            QVERIFY2(!screen || !screen->isVisible(), "Escape did not leave the screen");
        }
        if (when == When::SignedOutFirst)
            SignOut::forgetMember();
        *released = true;

        switch (when) {
        case When::Shown: {
            // Told on the screen, its own way: an alert, or the shared notice over it.
            QTRY_VERIFY(alerts.count() > 0 || Notice::current(window));
            QVERIFY(!keptNoticeOver(window));
            break;
        }
        case When::Left:
        case When::LeftOnServerFailure:
        case When::LeftThenSignedOut: {
            QTRY_VERIFY2(keptNoticeOver(window), "a refusal after the member left was told to nobody");
            const QString text = keptNoticeOver(window)->text();
            // What was not taken, and why: the site's words, or the shared text for a failure on
            // the way, of which the member reads nothing of the HTTP layer's.
            const QString why = when == When::LeftOnServerFailure ? FailureWords::Shared : siteWords + u'.';
            const QString named = namedIn(text, why);
            QVERIFY2(!named.isEmpty(), qPrintable(text));
            for (const char *layer : {"500", "http", "status", "server", "Internal"})
                QVERIFY2(!text.contains(QLatin1String(layer), Qt::CaseInsensitive), qPrintable(text));
            if (taken->like)
                QVERIFY2(named.contains(QRegularExpression(QStringLiteral("^your (un)?like of \\S"))),
                         qPrintable(text));
            QCOMPARE(alerts.count(), 0);
            if (when == When::LeftThenSignedOut) {
                SignOut::forgetMember();
                settle();
                QTRY_VERIFY2(!keptNoticeOver(window), "the member's failed action was told to the next one");
            }
            break;
        }
        case When::SignedOutFirst: {
            // The site answered; the ended session's answer reaches nobody.
            QVERIFY(testsupport::quietSite(*m_site));
            settle();
            QVERIFY(!keptNoticeOver(window));
            QCOMPARE(alerts.count(), 0);
            break;
        }
        }
    }

    // A window keeps one notice of actions not taken: the latest, counting those before it, and
    // neither outlives the session.
    void oneNoticeAWindow()
    {
        QWidget window;
        window.resize(320, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Parts of a screen the member left: gone by the time the answers come.
        auto *first = new QWidget(&window);
        auto *second = new QWidget(&window);
        const ActionOutcome firstOutcome(first);
        const ActionOutcome secondOutcome(second);
        delete first;
        delete second;
        QVERIFY(!firstOutcome.failed(QStringLiteral("your like")));
        QCOMPARE(keptNoticeOver(&window)->text(), ActionOutcome::notTakenText(QStringLiteral("your like")));
        QVERIFY(!secondOutcome.failed(QStringLiteral("your answer to Picnic")));
        settle();
        QCOMPARE(Notice::allOver(&window).size(), 1);
        QCOMPARE(keptNoticeOver(&window)->text(),
                 ActionOutcome::notTakenText(QStringLiteral("your answer to Picnic"), {}, 1));
        MemberSession::end();
        settle();
        QVERIFY(Notice::allOver(&window).isEmpty());
    }

private:
    std::unique_ptr<fixture::FixtureSite> m_site;
    QStringList m_actedOn;
};

QUORVIA_TEST_MAIN(TestActionSends)
#include "tst_actionsends.moc"
