// What a member wrote is kept by their session, not by the screen it was written on. Every kind of
// form of the route catalogue that sends what the member typed (and, where it takes them, the
// pictures they chose) is sent, left, and refused after the member left it; then the centre and
// the top screen change every way they can: every entry of the menu, every push, every route of
// the catalogue that replaces the centre or a side panel, the side panels slid open and shut. The
// kept form and its notice outlive each of them; sign-out and closing the window ask the draft
// question, naming the unsent form, and Keep keeps it; and the notice's click brings the form back
// with what was typed and chosen. The forms, menu entries and routes come from the catalogue and
// the client's own menu, so one added later is covered here without a new line.
#include "apptesting.h"
#include "catalogueroutes.h"
#include "formsending.h"
#include "support/testimages.h"
#include "support/testsupport.h"

#include "../feed/screentesting.h"
#include "core/routes.h"
#include "core/screenfactory.h"
#include "core/sessionstate.h"
#include "events/eventitemviewcontroller.h"
#include "fixture-site/fixturesite.h"
#include "messages/chatcells.h"
#include "platform/ui/alert.h"
#include "platform/ui/drafts.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/notice.h"
#include "platform/ui/tableview.h"
#include "shell/menurouting.h"
#include "shell/routeopener.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <memory>

Q_DECLARE_METATYPE(Route)

using namespace apptesting;
using namespace formsending;

namespace {

const QString Typed = QStringLiteral("Kept through it all");

// The ways the centre or the top screen changes, each walked whole in a row of its own.
enum class Ways { MenuEntries, SidePanels, ReplacingRoutes, Pushes, ClosingTheWindow, SigningOut };
const QList<QPair<Ways, const char *>> EveryWay{{Ways::MenuEntries, "every menu entry"},
                                                {Ways::SidePanels, "the side panels"},
                                                {Ways::ReplacingRoutes, "every route replacing a panel"},
                                                {Ways::Pushes, "every push"},
                                                {Ways::ClosingTheWindow, "closing the window"},
                                                {Ways::SigningOut, "signing out"}};

// One push of each kind the push router tells apart (a member's notification, a friend request,
// a mail thread, an item's comments).
const char *const Pushes[] = {
    R"({"aps": {"notify": "notification", "action": {"route": "user/profile", "request": {"user_id": "4"}}}})",
    R"({"aps": {"notify": "friend", "action": {"route": "user/profile", "request": {"user_id": 4}}}})",
    R"({"aps": {"action": {"route": "mail/thread", "request": {"user_id": 2, "thread_id": 15}}}})",
    R"({"aps": {"action": {"route": "photo/view", "request": {"item_id": 55, "type_id": "photo"}}}})",
};

// The kept notice over `window`, if one shows.
Notice *keptNoticeOver(QWidget *window)
{
    const QList<Notice *> notices = Notice::allOver(window);
    const auto kept = std::find_if(notices.crbegin(), notices.crend(),
                                   [](Notice *notice) { return notice->isKept() && notice->isVisible(); });
    return kept == notices.crend() ? nullptr : *kept;
}

// The screen on top of the centre of `delegate`'s shell, where the member is.
ViewController *screenInView(AppDelegate &delegate)
{
    SidePanelController *container = shellOf(delegate.rootNavigationController());
    ViewController *centre = container ? container->centerPanel() : nullptr;
    if (auto *stack = qobject_cast<NavigationController *>(centre))
        return stack->topViewController();
    return centre;
}

// Ends the slides under way in `delegate`'s window.
void finishSlides(AppDelegate &delegate)
{
    SidePanelController *container = shellOf(delegate.rootNavigationController());
    if (container) {
        container->finishTransition();
        if (auto *stack = qobject_cast<NavigationController *>(container->centerPanel()))
            stack->finishTransition();
    }
    if (NavigationController *root = delegate.rootNavigationController())
        root->finishTransition();
}

// What the form shows of what was typed: its fields, or a conversation's rows.
bool showsTyped(ViewController *form, const QString &words)
{
    if (fieldWithTyped(form, words))
        return true;
    const QList<ChatMessageCell *> rows = form->findChildren<ChatMessageCell *>();
    return std::any_of(rows.cbegin(), rows.cend(),
                       [&words](const ChatMessageCell *row) { return row->rowLayout().text.contains(words); });
}

// The pictures a form holds, for the forms that take them.
std::optional<qsizetype> picturesOf(ViewController *form)
{
    if (auto *status = qobject_cast<StatusViewController *>(form))
        return status->chosenImages().size();
    if (auto *listing = qobject_cast<CreateListtingViewController *>(form))
        return listing->arrayImages().size();
    return std::nullopt;
}

}

Q_DECLARE_METATYPE(Ways)

class TestKeptBySession : public QObject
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
        qInfo("forms kept: %s", qPrintable(m_kept.join(QStringLiteral(", "))));
        qInfo("ways walked: %d", m_ways);
        qInfo("brought back by a push: %s", qPrintable(m_offeredBack.join(QStringLiteral(", "))));
        // The table reached forms to keep (a search that found none would pass every row).
        QVERIFY(m_kept.size() >= 6);
    }

    void everyChangeKeepsTheForm_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<Ways>("ways");
        // One row for each kind of form (the first route of the catalogue that opens it) and each
        // way the centre or the top screen changes.
        QSet<QByteArray> kinds;
        for (const SendingRoute &sending : sendingRoutes(m_site->url())) {
            const std::unique_ptr<QObject> made(ScreenFactory::shared().make(sending.route.request()));
            const QByteArray kind = made ? QByteArray(made->metaObject()->className()) : QByteArray();
            if (kind.isEmpty() || kinds.contains(kind))
                continue;
            kinds.insert(kind);
            for (const auto &[ways, waysName] : EveryWay)
                QTest::addRow("%s (%s), %s", kind.constData(), qPrintable(sending.name), waysName)
                    << sending.route << ways;
        }
    }

    void everyChangeKeepsTheForm()
    {
        QFETCH(Route, route);
        QFETCH(Ways, ways);
        SignedInClient client;
        RecordingAlertPresenter alerts;
        screentesting::PickerDouble picker;
        picker.pictures = {testsupport::noise(200), testsupport::noise(160)};
        AppDelegate &delegate = client.delegate;
        ViewController *home = client.start(*m_site);
        QVERIFY(home);
        QPointer<ViewController> screen = RouteOpener::open(home, route);
        QVERIFY2(screen, "the route opens nothing");
        if (SidePanelController *container = shellOf(delegate.rootNavigationController())) {
            if (route.presentation == Route::Presentation::Right)
                container->showRightPanel(false);
            container->finishTransition();
        }
        delegate.navigationController()->finishTransition();
        QVERIFY(testsupport::quietSite(*m_site));
        settle();
        const std::optional<Send> send = sendOf(screen);
        if (auto *chat = qobject_cast<ChatViewController *>(screen); !send && chat && !chat->isMailMode())
            QSKIP("a live chat's message goes over the chat connection, which the test client has not");
        if (qobject_cast<EventItemViewController *>(screen))
            QSKIP("an event's wall is posted to through the status composer, a row of its own");
        QVERIFY2(send, "the screen sends nothing this test knows how to send");
        if (!KeyActions::leavingButton(screen))
            QSKIP("the screen is the root of the centre: no key leaves it");
        if (send->open) {
            send->open();
            settle();
        }
        const QString words = QStringLiteral("%1 no. %2").arg(Typed).arg(++m_rows);
        QVERIFY2(!typeInto(screen, words).isEmpty(), "the screen shows no field to type into");
        if (send->choose) {
            send->choose();
            if (QTest::currentTestFailed())
                return;
        }
        // The pictures a form takes, chosen from the library.
        std::optional<qsizetype> pictures = picturesOf(screen);
        if (pictures) {
            if (auto *status = qobject_cast<StatusViewController *>(screen))
                status->photoButtonPressed();
            else if (auto *listing = qobject_cast<CreateListtingViewController *>(screen))
                listing->photoButtonPessed();
            alerts.tap(0);
            QTRY_VERIFY(picturesOf(screen).value_or(0) > 0);
            pictures = picturesOf(screen);
        }
        alerts.clear();

        // Refused once the member has left: whichever way the form sends (with pictures, a status
        // goes as photos).
        const QStringList methods{send->method, QStringLiteral("accountapi.addPhoto"),
                                  QStringLiteral("accountapi.addMultiPhoto")};
        const auto released = std::make_shared<bool>(false);
        const auto release = qScopeGuard([this, released, methods] {
            *released = true;
            for (const QString &method : methods)
                m_site->forgetScripts(method);
        });
        const auto sentCount = [this, &methods] {
            qsizetype sent = 0;
            for (const QString &method : methods)
                sent += m_site->requestsFor(method).size();
            return sent;
        };
        for (const QString &method : methods) {
            fixture::Response refusal =
                fixture::Response::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("Not now")}});
            refusal.heldUntil = [released] { return *released; };
            m_site->scriptNext(method, refusal);
        }
        const qsizetype before = sentCount();
        send->press();
        QTRY_VERIFY(sentCount() > before || alerts.count() > 0);
        if (sentCount() == before)
            QSKIP(qPrintable(QStringLiteral("the form sends nothing: %1").arg(alerts.last().message)));
        for (int i = 0; i < 3 && screen && screen->isVisible(); ++i) {
            QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : screen.data();
            QTest::keyClick(focus, Qt::Key_Escape);
            settle();
            delegate.navigationController()->finishTransition();
            settle();
        }
        QVERIFY2(screen && !screen->isVisible(), "Escape did not leave the screen being sent");
        *released = true;
        QWidget *window = delegate.window();
        QTRY_VERIFY(keptNoticeOver(window));
        QVERIFY(Drafts::keptForms().contains(screen));
        m_kept.append(QString::fromLatin1(screen->metaObject()->className()));
        QVERIFY(testsupport::quietSite(*m_site));

        const auto stillKept = [&](const QString &way) {
            ++m_ways;
            settle();
            finishSlides(delegate);
            settle();
            QVERIFY2(screen, qPrintable(way + QStringLiteral(": the kept form went")));
            QVERIFY2(Drafts::keptForms().contains(screen), qPrintable(way + QStringLiteral(": no longer kept")));
            QVERIFY2(keptNoticeOver(window), qPrintable(way + QStringLiteral(": its notice went")));
        };

        // Every entry of the menu but sign-out, as the member chooses it.
        SidePanelController *container = shellOf(delegate.rootNavigationController());
        QVERIFY(container);
        container->showLeftPanel(false);
        NewLeftViewController *menu = menuOf(container);
        QVERIFY(menu);
        TableView *table = menu->sideBarTableView();
        QTRY_VERIFY(menu->numberOfRows(table, MenuRouting::Modules) > 0);
        QList<IndexPath> entries;
        std::optional<IndexPath> signOut;
        for (int section = 0; section < menu->numberOfSections(table); ++section) {
            for (int row = 0; row < menu->numberOfRows(table, section); ++row) {
                MenuRouting::Row chosen;
                chosen.path = IndexPath{section, row};
                if (MenuRouting::route(chosen, {}).kind == MenuRouting::MenuChoice::Kind::SignOut)
                    signOut = chosen.path;
                else
                    entries.append(chosen.path);
            }
        }
        QVERIFY(signOut);
        container->showCenterPanel(false);
        for (const IndexPath &entry : ways == Ways::MenuEntries ? entries : QList<IndexPath>()) {
            container->showLeftPanel(false);
            menu->didSelectRow(table, entry);
            stillKept(QStringLiteral("menu entry %1.%2").arg(entry.section).arg(entry.row));
            if (QTest::currentTestFailed())
                return;
        }
        // The side panels slid open and shut.
        if (ways == Ways::SidePanels) {
            container->showRightPanel(false);
            stillKept(QStringLiteral("the right panel"));
            container->showLeftPanel(false);
            stillKept(QStringLiteral("the left panel"));
            container->showCenterPanel(false);
            stillKept(QStringLiteral("the centre"));
            if (QTest::currentTestFailed())
                return;
        }

        // Every route of the catalogue that replaces the centre or a side panel.
        for (const auto &[name, replacing] : catalogueroutes::everyRoute(m_site->url())) {
            if (ways != Ways::ReplacingRoutes)
                break;
            if (replacing.presentation != Route::Presentation::Center &&
                replacing.presentation != Route::Presentation::Right)
                continue;
            RouteOpener::open(screenInView(delegate), replacing);
            stillKept(QStringLiteral("the route ") + name);
            if (QTest::currentTestFailed())
                return;
        }

        // Closing the window and signing out ask first, naming the unsent form; Keep keeps it.
        alerts.clear();
        if (ways == Ways::ClosingTheWindow) {
            window->close();
            settle();
            QCOMPARE(alerts.count(), 1);
            QCOMPARE(alerts.last().title, Drafts::DiscardTitle);
            QVERIFY2(alerts.last().message.contains(QStringLiteral("1 unsent form")),
                     qPrintable(alerts.last().message));
            alerts.tapButton(Drafts::KeepButton);
            QVERIFY(window->isVisible());
            stillKept(QStringLiteral("closing the window, kept"));
        }
        if (ways == Ways::SigningOut) {
            const qsizetype signOuts = m_site->requestsFor(QStringLiteral("accountapi.logOut")).size();
            menu->didSelectRow(table, *signOut);
            settle();
            QCOMPARE(alerts.count(), 1);
            QCOMPARE(alerts.last().title, Drafts::DiscardTitle);
            QVERIFY2(alerts.last().message.contains(QStringLiteral("1 unsent form")),
                     qPrintable(alerts.last().message));
            alerts.tapButton(Drafts::KeepButton);
            QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.logOut")).size(), signOuts);
            stillKept(QStringLiteral("sign-out, kept"));
        }
        if (QTest::currentTestFailed())
            return;

        // Every kind of push, each building a new shell. One that opens the same form (a mail
        // thread's conversation) brings what was typed back into it: the form is the member's again.
        for (const char *push : Pushes) {
            if (ways != Ways::Pushes)
                break;
            client.service.deliver(QJsonDocument::fromJson(push).object().toVariantMap(),
                                   PushService::AppState::Inactive);
            settle();
            finishSlides(delegate);
            settle();
            if (QWidget *field = fieldWithTyped(window, words); field && field->isVisible()) {
                QVERIFY(!keptNoticeOver(window));
                QVERIFY(Drafts::keptForms().isEmpty());
                m_offeredBack.append(QString::fromLatin1(QTest::currentDataTag()));
                QVERIFY(testsupport::quietSite(*m_site));
                return;
            }
            stillKept(QStringLiteral("the push ") + QString::fromLatin1(push));
            if (QTest::currentTestFailed())
                return;
        }
        QVERIFY(testsupport::quietSite(*m_site));

        // Its notice brings it back, with what was typed and chosen.
        QTest::mouseClick(keptNoticeOver(window), Qt::LeftButton);
        settle();
        finishSlides(delegate);
        settle();
        QTRY_VERIFY(screen && screen->isVisible());
        QTRY_VERIFY2(showsTyped(screen, words), "what was typed did not come back");
        if (pictures)
            QTRY_COMPARE(picturesOf(screen), pictures);
        QVERIFY(Drafts::keptForms().isEmpty());
        QVERIFY(testsupport::quietSite(*m_site));
    }

    // Sign-out with a kept form, thrown away: the question asked once, the form and its notice
    // go, and the member is signed out.
    void signingOutThrowsAwayOnDiscard()
    {
        SignedInClient client;
        RecordingAlertPresenter alerts;
        AppDelegate &delegate = client.delegate;
        ViewController *home = client.start(*m_site);
        QVERIFY(home);
        QPointer<ViewController> screen =
            RouteOpener::open(home, Routes::statusComposer(SessionState::shared().userGlobal));
        QVERIFY(screen);
        delegate.navigationController()->finishTransition();
        QVERIFY(testsupport::quietSite(*m_site));
        settle();
        const std::optional<Send> send = sendOf(screen);
        QVERIFY(send);
        QVERIFY(!typeInto(screen, Typed).isEmpty());
        const auto released = std::make_shared<bool>(false);
        const auto release = qScopeGuard([this, released, send] {
            *released = true;
            m_site->forgetScripts(send->method);
        });
        fixture::Response refusal =
            fixture::Response::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("Not now")}});
        refusal.heldUntil = [released] { return *released; };
        m_site->scriptNext(send->method, refusal);
        const qsizetype before = m_site->requestsFor(send->method).size();
        // Left while the send is under way, refused after.
        send->press();
        QTRY_COMPARE(m_site->requestsFor(send->method).size(), before + 1);
        delegate.navigationController()->popViewController(false);
        delegate.navigationController()->finishTransition();
        settle();
        *released = true;
        QWidget *window = delegate.window();
        QTRY_VERIFY(keptNoticeOver(window));

        NewLeftViewController *menu = menuOf(shellOf(delegate.rootNavigationController()));
        QVERIFY(menu);
        TableView *table = menu->sideBarTableView();
        const int last = menu->numberOfSections(table) - 1;
        menu->didSelectRow(table, IndexPath{last, menu->numberOfRows(table, last) - 1});
        settle();
        QCOMPARE(alerts.count(), 1);
        QCOMPARE(alerts.last().message, Drafts::endingMessage(false, 1));
        alerts.tapButton(Drafts::DiscardButton);
        QTRY_VERIFY(!screen);
        QTRY_VERIFY(!keptNoticeOver(window));
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.logOut")).size(), 1);
        QCOMPARE(alerts.count(), 1);
        QVERIFY(testsupport::quietSite(*m_site));
    }

private:
    QList<SendingRoute> sendingRoutes(const QString &site) const { return formsending::sendingRoutes(site); }

    std::unique_ptr<fixture::FixtureSite> m_site;
    QStringList m_kept;
    int m_rows = 0;
    int m_ways = 0;
    QStringList m_offeredBack;
};

QUORVIA_TEST_MAIN(TestKeptBySession)
#include "tst_keptbysession.moc"
