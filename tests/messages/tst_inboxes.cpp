// The two inboxes against the fixture site and the chat server of tools/chat-server: paging,
// the empty inbox, the row height, the chat-mode menu (block, unblock and delete on the member of
// the row pressed, also after a reload moved it), mail mode, and opening a thread from the pop-up
// and from the full-screen inbox.
#include "core/entities.h"
#include "core/phrases.h"
#include "core/sessionstate.h"
#include "fixture-site/area_session.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "messages/chatsession.h"
#include "messages/chatviewcontroller.h"
#include "messages/inboxlist.h"
#include "messages/messagesscreens.h"
#include "messages/messageviewcontroller.h"
#include "messages/socketclient.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/notice.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/tableview.h"
#include "shell/custompopupviewcontroller.h"
#include "shell/nagationbaseviewcontroller.h"
#include "shell/pagedlist.h"
#include "shell/popupcell.h"
#include "shell/popupdelegates.h"
#include "shell/shellstyle.h"
#include "support/chatserver.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>

using fixture::Response;
using testsupport::ChatServer;

namespace {

// The member id signed in to the chat server in initTestCase.
constexpr int Me = 1;
// Stored as the session token. pagingRefreshAndTheEnd expects it as the "token" parameter, and
// aFailedLoadStopsTheSpinner expects it never to appear in the footer.
const QString Token = QStringLiteral("inbox-test-token-7d1e");

// The pop-up's delegate: the shell's base screen in the client.
class Opener : public QObject, public MessageActionDelegate
{
public:
    QList<std::shared_ptr<Mail>> chosen;
    // Keeps each mail the inbox hands to its opener, so tests can count the hand-overs and read
    // the member.
    void didSelectMessageTableViewAtMail(const std::shared_ptr<Mail> &mail) override { chosen.append(mail); }
};

// Each row as "<member id>:<name>".
QStringList rows(const InboxList &inbox)
{
    QStringList list;
    for (const std::shared_ptr<Mail> &mail : inbox.pager().items())
        list << QStringLiteral("%1:%2").arg(mail->mUserID.value_or(0)).arg(mail->mUserName.value_or(QString()));
    return list;
}

QJsonObject threadRecord(int member, bool read = true, bool blocked = false)
{
    // thread_id is 100 + member (member 3 gives 103). isRead and isBlock are sent as the integers
    // 1/0, and the full name comes from the demo data for that member.
    return {{"thread_id", 100 + member}, {"user_id", member},    {"full_name", fixture::demoMember(member)->fullName},
            {"text", "Hello"},           {"time_phrase", "Now"}, {"isRead", read ? 1 : 0},
            {"isBlock", blocked ? 1 : 0}};
}

Response page(const QList<QJsonObject> &threads)
{
    // Wraps the threads as {"emails": [...]}. An empty list gives an empty inbox page.
    QJsonArray emails;
    for (const QJsonObject &t : threads)
        emails.append(t);
    return Response::output(QJsonObject{{"emails", emails}});
}

PopupCell *cellAt(const InboxList &inbox, int row)
{
    // Section 0 only. The result is null if the row has no cell or the cell is not a PopupCell.
    return qobject_cast<PopupCell *>(inbox.messageTableView()->cellForRow(IndexPath{0, row}));
}

// The centre of a row, in the table's viewport.
QPoint pointOf(const InboxList &inbox, int row)
{
    const QRectF rect = inbox.messageTableView()->rectForRow(IndexPath{0, row});
    // x is a fixed 20 px into the row. y is the row's content centre minus the scroll offset,
    // which turns content coordinates into viewport coordinates.
    return QPoint(20, int(rect.center().y() - inbox.messageTableView()->contentOffset()));
}

// A pop-up inbox shown on its own, as the mail pop-up shows it.
std::unique_ptr<MessageViewController> popupInbox(Opener *opener)
{
    // Shown at 310×400 so cells are laid out. The no-menu point (20, 390) in the chat-mode test
    // relies on this height.
    auto screen = std::make_unique<MessageViewController>();
    screen->setMessageActionDelegate(opener);
    screen->resize(310, 400);
    screen->show();
    return screen;
}

// The full-screen inbox at the root of its own stack, shown.
struct FullScreenInbox
{
    // Declared before navigation, so the screen exists when navigation is built around it; members
    // start up in declaration order.
    MessageViewWithBackViewController *screen = new MessageViewWithBackViewController;
    NavigationController navigation{screen};

    FullScreenInbox()
    {
        navigation.resize(ViewController::DefaultSize);
        navigation.show();
        // The push is completed at once, so the inbox is on show when the test starts.
        navigation.finishTransition();
    }
    InboxList &inbox() const { return *screen->inbox(); }
};

} // namespace

class TestInboxes : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    ChatServer m_server;
    // Made in initTestCase and deleted in cleanupTestCase. Tests read the action sheets and
    // messages recorded through it.
    RecordingAlertPresenter *m_alerts = nullptr;

    // The member ids the chat server received with events of that name.
    QStringList sent(const QString &name)
    {
        QStringList ids;
        for (const QJsonObject &event : m_server.events(name))
            ids << event.value("args").toArray().first().toObject().value("userId").toString();
        return ids;
    }

    QStringList pagesAsked()
    {
        QStringList pages;
        // The "page" parameter of every inbox request, in the order sent, including the refreshes.
        for (const fixture::Request &request : m_site->requestsFor("accountapi.getEmail"))
            pages << request.param("page");
        return pages;
    }

private slots:
    void initTestCase()
    {
        // Set before the site starts, so every request carries it.
        SecretStore::shared().setValue(SecretStore::Token, Token);
        m_site = testsupport::startSite();
        QVERIFY(m_server.start());
        chatsession::signIn(m_server, Me);
        Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
        // Zero-length animations let transitions finish without waiting.
        Animations::setDurationScale(0);
        MessagesScreens::registerScreens();
        m_alerts = new RecordingAlertPresenter;
    }

    void cleanupTestCase()
    {
        delete m_alerts;
        chatsession::closeSocket();
        m_site.reset();
        QTest::qWait(100);
    }

    void init()
    {
        // Each test starts in chat mode. The mail-mode tests switch it on themselves.
        SessionState::shared().isMailModuleExisted = false;
        // Some tests take the socket down, so each test connects it again.
        QVERIFY(chatsession::connectSocket());
        // Drops any page-size override, so the site's default applies.
        m_site->setProperty("mailThreadsPerPage", QVariant());
        QVERIFY(testsupport::quietSite(*m_site));
        // Server events and alerts start from zero, so the counts each test makes are its own.
        m_server.clearRecords();
        m_alerts->clear();
    }

    void pagingRefreshAndTheEnd()
    {
        // Two threads per page over the five demo threads: pages 1 and 2 are full, page 3 has one
        // and page 4 is empty. The row count goes 2, 4, 5.
        m_site->setProperty("mailThreadsPerPage", 2);
        Opener opener;
        auto screen = popupInbox(&opener);
        InboxList &inbox = *screen->inbox();
        // The spinner turns while the first page is on its way.
        QVERIFY(screen->findChild<ActivityIndicator *>()->isAnimating());
        QTRY_COMPARE(rows(inbox), (QStringList{"2:Marco Bellandi", "3:Aiko Tanabe"}));
        QVERIFY(inbox.messageTableView()->isVisible());

        inbox.messageTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(inbox.pager().count(), 4);
        // A pull starts over at page 1; the next load-more asks for page 2 and repeats no row.
        inbox.messageTableView()->triggerPullToRefresh();
        // The third request is the refresh's page 1; the next check shows it replaced the four
        // rows with two.
        QTRY_COMPARE(pagesAsked().size(), 3);
        QTRY_COMPARE(inbox.pager().count(), 2);
        inbox.messageTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(inbox.pager().count(), 4);
        inbox.messageTableView()->triggerInfiniteScrolling();
        QTRY_COMPARE(inbox.pager().count(), 5);
        QCOMPARE(rows(inbox).last(), QStringLiteral("5:Tomás Ferreira"));
        // Page 4 is empty: the rows stay.
        inbox.messageTableView()->triggerInfiniteScrolling();
        // Every page in order: the first load, the load-more, the refresh, then pages 2, 3 and 4.
        QTRY_COMPARE(pagesAsked(), (QStringList{"1", "2", "1", "2", "3", "4"}));
        QTRY_VERIFY(!inbox.messageTableView()->isLoadingMore());
        QCOMPARE(inbox.pager().count(), 5);
        QCOMPARE(m_site->requestsFor("accountapi.getEmail").first().param("token"), Token);
    }

    void anEmptyInboxSaysSo()
    {
        // Only the next inbox request gets an empty list; later ones are served as usual.
        m_site->scriptNext("accountapi.getEmail", page({}));
        Opener opener;
        auto screen = popupInbox(&opener);
        InboxList &inbox = *screen->inbox();
        QLabel *footer = inbox.list()->footerLabel();
        QTRY_VERIFY(footer->isVisible());
        QCOMPARE(footer->text(), QStringLiteral("No new messages."));
        // The empty-inbox footer is drawn in 0x41a3d7.
        QCOMPARE(footer->palette().color(QPalette::WindowText), QColor(0x41, 0xa3, 0xd7));
        QCOMPARE(inbox.pager().count(), 0);
        QVERIFY(!screen->findChild<ActivityIndicator *>()->isAnimating());
    }

    void aFailedLoadStopsTheSpinner()
    {
        // A 503 answer for the first page.
        m_site->scriptNext("accountapi.getEmail", Response::text("busy", 503));
        Opener opener;
        auto screen = popupInbox(&opener);
        QLabel *footer = screen->inbox()->list()->footerLabel();
        QTRY_VERIFY(footer->isVisible());
        QVERIFY(!footer->text().contains(Token));
        QVERIFY(!screen->findChild<ActivityIndicator *>()->isAnimating());
    }

    void rowHeight_data()
    {
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<qreal>("expected");
        // An empty name still counts: 65 with an empty name against 60 with none.
        QTest::addRow("empty name and text") << QVariant(QString("")) << QVariant(QString("")) << 65.0;
        QTest::addRow("no name, empty text") << QVariant() << QVariant(QString("")) << 60.0;
    }

    void rowHeight()
    {
        QFETCH(QVariant, name);
        QFETCH(QVariant, text);
        QFETCH(qreal, expected);
        // An invalid QVariant stands for an absent value (nullopt), so data rows can tell "no
        // name" from "empty name".
        const auto read = [](const QVariant &v) {
            return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
        };
        QCOMPARE(InboxList::rowHeight(read(name), read(text)), expected);
    }

    void aLongNameIsSizedAsFortyPoints()
    {
        // "Bartholomew " twenty times makes 240 characters, far more than one line.
        const QString longName = QString(QStringLiteral("Bartholomew ")).repeated(20);
        const qreal oneLine = InboxList::rowHeight(QStringLiteral("Bo"), QString(""));
        const qreal capped = InboxList::rowHeight(longName, QString(""));
        QVERIFY(oneLine < capped);
        // The name's height is capped at 40, so the row is 40 + 70 − 10 = 100.
        QCOMPARE(capped, 40.0 + 70 - 10);
        // The text is not capped: it adds its height less 15.
        const qreal withText = InboxList::rowHeight(longName, QStringLiteral("one line"));
        // With one line of text the row must exceed 100 − 10 + 5 = 95.
        QVERIFY(withText > capped - 10 + 5);
    }

    void theChatModeMenuActsOnThePressedMember()
    {
        Opener opener;
        auto screen = popupInbox(&opener);
        InboxList &inbox = *screen->inbox();
        // All five demo threads.
        QTRY_COMPARE(inbox.pager().count(), 5);
        // Unread threads are tinted; the blocked member's row shows its marker.
        QCOMPARE(cellAt(inbox, 0)->palette().color(QPalette::Window), QColor(0xf4, 0xfb, 0xff));
        QCOMPARE(cellAt(inbox, 1)->palette().color(QPalette::Window), QColor(Qt::white));
        // Row 3 is the blocked member's thread.
        QVERIFY(cellAt(inbox, 3)->blockBtn()->isVisibleTo(cellAt(inbox, 3)));
        QVERIFY(!cellAt(inbox, 0)->blockBtn()->isVisibleTo(cellAt(inbox, 0)));

        // Pressed on Marco's row; a reload puts Aiko there before the member answers.
        QVERIFY(inbox.tableViewLongPress(pointOf(inbox, 0)));
        QCOMPARE(m_alerts->last().kind, AlertRequest::Kind::ActionSheet);
        QCOMPARE(m_alerts->last().buttonTitles(), (QStringList{"Block", "Delete", "Cancel"}));
        // The refreshed list puts Aiko (3) first and Marco second.
        m_site->scriptNext("accountapi.getEmail", page({threadRecord(3), threadRecord(2)}));
        inbox.messageTableView()->triggerPullToRefresh();
        QTRY_COMPARE(rows(inbox), (QStringList{"3:Aiko Tanabe", "2:Marco Bellandi"}));
        // Block must go to Marco, the member pressed, even though Aiko now sits at row 0.
        m_alerts->tapButton(QStringLiteral("Block"));
        QTRY_COMPARE(sent("commit:block"), QStringList{"2"});
        // The block carries sendEvent false.
        QCOMPARE(m_server.events("commit:block").first().value("args").toArray().first().toObject().value("sendEvent"),
                 QJsonValue(false));
        // Marco's row shows the marker at once, Aiko's does not; the next press offers Unblock.
        QVERIFY(cellAt(inbox, 1)->blockBtn()->isVisibleTo(cellAt(inbox, 1)));
        QVERIFY(!cellAt(inbox, 0)->blockBtn()->isVisibleTo(cellAt(inbox, 0)));
        QVERIFY(inbox.tableViewLongPress(pointOf(inbox, 1)));
        QCOMPARE(m_alerts->last().buttonTitles().first(), QStringLiteral("Unblock"));
        m_alerts->tapButton(QStringLiteral("Unblock"));
        QTRY_COMPARE(sent("commit:unblock"), QStringList{"2"});
        // Row 1 is Marco, now unblocked.
        QVERIFY(!inbox.pager().at(1)->mIsUserBlocked.value());

        // Delete goes out and leaves the row until the next load; Cancel sends nothing.
        QVERIFY(inbox.tableViewLongPress(pointOf(inbox, 0)));
        m_alerts->tapButton(QStringLiteral("Delete"));
        QTRY_COMPARE(sent("commit:delete"), QStringList{"3"});
        // Two rows: the refresh loaded two threads, and Delete removes none.
        QCOMPARE(inbox.pager().count(), 2);
        QVERIFY(inbox.tableViewLongPress(pointOf(inbox, 0)));
        m_alerts->tapButton(QStringLiteral("Cancel"));
        // Three events in all (block, unblock, delete). The 200 ms wait below makes sure Cancel
        // sends nothing late.
        QTRY_COMPARE(m_server.events().size(), 3);
        QTRY_COMPARE(SocketClient::defaultManager().socketClientDelegate(),
                     static_cast<SocketClientDelegate *>(&inbox));
        QTest::qWait(200);
        QCOMPARE(m_server.events().size(), 3);
        // The inbox took the socket's delegate role with the first answer.
        QCOMPARE(SocketClient::defaultManager().socketClientDelegate(), static_cast<SocketClientDelegate *>(&inbox));

        // Below the last row there is no menu.
        QVERIFY(!inbox.tableViewLongPress(QPoint(20, 390)));
    }

    // The row's menu opens from the keyboard as from a right click: the Menu key or Shift+F10 on
    // the row the keys are on (or on an action of that row), for that row's member, once.
    void theMenuOpensByKeysOnTheFocusedRow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("onAction");
        QTest::addRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier) << false;
        QTest::addRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << false;
        QTest::addRow("Menu key, on the row's action") << int(Qt::Key_Menu) << int(Qt::NoModifier) << true;
        QTest::addRow("Shift+F10, on the row's action") << int(Qt::Key_F10) << int(Qt::ShiftModifier) << true;
    }

    void theMenuOpensByKeysOnTheFocusedRow()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, onAction);
        Opener opener;
        auto screen = popupInbox(&opener);
        screen->activateWindow();
        // The window must be active for key clicks to reach the focused table.
        QVERIFY(QTest::qWaitForWindowActive(screen.get()));
        InboxList &inbox = *screen->inbox();
        QTRY_COMPARE(inbox.pager().count(), 5);
        TableView *table = inbox.messageTableView();
        // The fourth row (a blocked member's, whose marker is a tappable action), reached by keys.
        table->setFocus(Qt::TabFocusReason);
        // At most four Down presses, stopping as soon as the current row is 3.
        for (int i = 0; i < 4 && (!table->currentRow() || table->currentRow()->row != 3); ++i)
            QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(table->currentRow()->row, 3);
        QWidget *target = table;
        if (onAction) {
            QWidget *action = cellAt(inbox, 3)->blockBtn();
            // Without tab focus the block marker cannot take the keys, so the action variants are
            // skipped.
            if (!(action->focusPolicy() & Qt::TabFocus))
                QSKIP("the row has no action that takes the keys");
            QTest::keyClick(table, Qt::Key_Tab);
            QTRY_COMPARE(QApplication::focusWidget(), action);
            target = action;
        }
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Exactly one sheet, even when the key lands on the row's action.
        QCOMPARE(m_alerts->count(), 1);
        QCOMPARE(m_alerts->last().kind, AlertRequest::Kind::ActionSheet);
        // The row's member, blocked: the menu offers Unblock.
        QCOMPARE(m_alerts->last().buttonTitles(), (QStringList{"Unblock", "Delete", "Cancel"}));
        m_alerts->tapButton(QStringLiteral("Unblock"));
        // The unblock goes to the member of row 3, whatever its id.
        QTRY_COMPARE(sent("commit:unblock"), QStringList{QString::number(inbox.pager().at(3)->mUserID.value_or(0))});
        // Keys that are not the menu's open nothing.
        QTest::keyClick(target, Qt::Key_F10);
        QCOMPARE(m_alerts->count(), 1);
    }

    // A thread without a member offers no Block, Unblock or Delete: nothing goes out under an id
    // nobody has.
    void aThreadWithoutAMemberHasNoMenu_data()
    {
        QTest::addColumn<QJsonValue>("member"); // undefined: no "user_id"
        QTest::addRow("null") << QJsonValue(QJsonValue::Null);
        QTest::addRow("missing") << QJsonValue(QJsonValue::Undefined);
        QTest::addRow("zero") << QJsonValue(0);
        QTest::addRow("negative") << QJsonValue(-3);
        QTest::addRow("not a number") << QJsonValue(QStringLiteral("abc"));
    }

    void aThreadWithoutAMemberHasNoMenu()
    {
        QFETCH(QJsonValue, member);
        // A blocked thread of member 2 whose user_id is then removed or replaced by the row's
        // value.
        QJsonObject nobody = threadRecord(2, true, true);
        if (member.isUndefined())
            nobody.remove(QStringLiteral("user_id"));
        else
            nobody.insert(QStringLiteral("user_id"), member);
        m_site->scriptNext("accountapi.getEmail", page({nobody, threadRecord(3)}));
        Opener opener;
        auto screen = popupInbox(&opener);
        InboxList &inbox = *screen->inbox();
        QTRY_COMPARE(inbox.pager().count(), 2);
        // Counted before the press, so any menu the press opened would show.
        const int alerts = m_alerts->count();
        QVERIFY(!inbox.tableViewLongPress(pointOf(inbox, 0)));
        QCOMPARE(m_alerts->count(), alerts);
        // A refused press records no pressed mail.
        QVERIFY(!inbox.pressedMail());
        // The member's row next to it still has its menu.
        QVERIFY(inbox.tableViewLongPress(pointOf(inbox, 1)));
        m_alerts->tapButton(QStringLiteral("Delete"));
        QTRY_COMPARE(sent("commit:delete"), QStringList{"3"});
        // No block or unblock went out in any variant.
        QCOMPARE(m_server.events("commit:block").size() + m_server.events("commit:unblock").size(), 0);
    }

    void aBlockThatCannotLeaveIsUndone()
    {
        Opener opener;
        auto screen = popupInbox(&opener);
        InboxList &inbox = *screen->inbox();
        QTRY_COMPARE(inbox.pager().count(), 5);
        SocketClient &socket = SocketClient::defaultManager();
        socket.setIsAppExit(true);
        // The socket is taken down and checked down, so the block cannot be sent.
        socket.disconnectSocket();
        QTRY_VERIFY(!socket.isConnected());
        QVERIFY(inbox.tableViewLongPress(pointOf(inbox, 0)));
        m_alerts->tapButton(QStringLiteral("Block"));
        // The local block is rolled back: the flag is cleared and the marker hidden.
        QVERIFY(!inbox.pager().at(0)->mIsUserBlocked.value());
        QVERIFY(!cellAt(inbox, 0)->blockBtn()->isVisibleTo(cellAt(inbox, 0)));
        // Two alerts: the action sheet and the failure message.
        QCOMPARE(m_alerts->count(), 2);
        QVERIFY(m_alerts->last().message.contains(QStringLiteral("could not be blocked")));
    }

    // A Delete tells its outcome: the chat server took it, or it could not leave.
    void aDeleteTellsItsOutcome_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addRow("taken") << true;
        QTest::addRow("not connected") << false;
    }
    void aDeleteTellsItsOutcome()
    {
        QFETCH(bool, connected);
        Opener opener;
        auto screen = popupInbox(&opener);
        InboxList &inbox = *screen->inbox();
        QTRY_COMPARE(inbox.pager().count(), 5);
        SocketClient &socket = SocketClient::defaultManager();
        if (!connected) {
            socket.setIsAppExit(true);
            socket.disconnectSocket();
            QTRY_VERIFY(!socket.isConnected());
        }
        QVERIFY(inbox.tableViewLongPress(pointOf(inbox, 0)));
        // Counted after the action sheet opened, so only an outcome alert adds to it.
        const int alerts = m_alerts->count();
        m_alerts->tapButton(QStringLiteral("Delete"));
        if (connected) {
            QTRY_COMPARE(sent("commit:delete").size(), 1);
            QTRY_VERIFY(Notice::current(screen.get()));
            // A sent delete shows a notice on the screen and no alert.
            QCOMPARE(Notice::current(screen.get())->text(), InboxList::DeletedText);
            QCOMPARE(m_alerts->count(), alerts);
        } else {
            QTRY_COMPARE(m_alerts->count(), alerts + 1);
            QCOMPARE(m_alerts->last().message, InboxList::DeleteFailedText);
            QVERIFY(!Notice::current(screen.get()));
        }
        // The row stays until the site's next list leaves it out.
        QCOMPARE(inbox.pager().count(), 5);
    }

    void mailModeHasNoMenuAndNoTint()
    {
        // Mail mode for this test only; init clears it.
        SessionState::shared().isMailModuleExisted = true;
        Opener opener;
        auto screen = popupInbox(&opener);
        InboxList &inbox = *screen->inbox();
        QTRY_COMPARE(inbox.pager().count(), 5);
        // Row 0 is unread but has no tint in mail mode.
        QCOMPARE(cellAt(inbox, 0)->palette().color(QPalette::Window), QColor(Qt::white));
        QVERIFY(!inbox.tableViewLongPress(pointOf(inbox, 0)));
        QCOMPARE(m_alerts->count(), 0);
        // Opening sends no read event in mail mode.
        inbox.didSelectRow(inbox.messageTableView(), IndexPath{0, 1});
        // The hand-over to the opener happens synchronously.
        QCOMPARE(opener.chosen.size(), 1);
        // A 200 ms grace period, so a late read event would still be caught.
        QTest::qWait(200);
        QVERIFY(sent("send:read").isEmpty());
    }

    void thePopupHandsTheThreadToItsOpenerAfterTheReadEvent()
    {
        Opener opener;
        auto screen = popupInbox(&opener);
        InboxList &inbox = *screen->inbox();
        QTRY_COMPARE(inbox.pager().count(), 5);
        // (150, 20) lies inside row 1, Aiko's thread (member 3).
        QTest::mouseClick(cellAt(inbox, 1), Qt::LeftButton, {}, QPoint(150, 20));
        QCOMPARE(opener.chosen.size(), 1);
        QCOMPARE(opener.chosen.first()->mUserID.value(), 3);
        QTRY_COMPARE(sent("send:read"), QStringList{"3"});
        // A pop-up whose opener is gone still sends the read event and nothing else happens.
        auto orphan = std::make_unique<MessageViewController>();
        orphan->resize(310, 400);
        orphan->show();
        QTRY_COMPARE(orphan->inbox()->pager().count(), 5);
        orphan->inbox()->didSelectRow(orphan->inbox()->messageTableView(), IndexPath{0, 0});
        // Row 0 is Marco (2), added after the earlier read.
        QTRY_COMPARE(sent("send:read"), (QStringList{"3", "2"}));
    }

    void theMailPopupOfTheTopBarOpensTheConversation()
    {
        auto *base = new NagationBaseViewController;
        NavigationController navigation(base);
        navigation.setNavigationBarHidden(true);
        navigation.resize(ViewController::DefaultSize);
        navigation.show();
        // The top bar's mail button opens the pop-up whose inbox is checked next.
        base->mailButton()->click();
        QVERIFY(base->popupForMessage());
        auto *inbox = base->popupForMessage()->findChild<MessageViewController *>();
        QVERIFY(inbox);
        // The base screen is the pop-up inbox's delegate.
        QCOMPARE(inbox->messageActionDelegate(), static_cast<MessageActionDelegate *>(base));
        QTRY_COMPARE(inbox->inbox()->pager().count(), 5);
        // Row 2 is member 4. The conversation is pushed and the pop-up then closes.
        inbox->inbox()->didSelectRow(inbox->inbox()->messageTableView(), IndexPath{0, 2});
        navigation.finishTransition();
        auto *chat = qobject_cast<ChatViewController *>(navigation.topViewController());
        QVERIFY(chat);
        QCOMPARE(chat->currentFriend()->uID.value(), 4);
        QTRY_COMPARE(sent("send:read"), QStringList{"4"});
        QTRY_VERIFY(!base->popupForMessage());
    }

    void theFullScreenInboxBarShowsTheSidePanels()
    {
        auto *screen = new MessageViewWithBackViewController;
        auto *navigation = new NavigationController(screen);
        navigation->setNavigationBarHidden(true);
        SidePanelController container;
        container.resize(ViewController::DefaultSize);
        container.setLeftPanel(new ViewController);
        container.setRightPanel(new ViewController);
        container.setCenterPanel(navigation);
        container.show();
        container.finishTransition();
        // The write-mail button opens the right panel.
        QTest::mouseClick(screen->writeMailButton(), Qt::LeftButton);
        container.finishTransition();
        QCOMPARE(container.visiblePanel(), SidePanelController::Visible::Right);
        container.showCenterPanel(false);
        container.finishTransition();
        // The button that opens the menu looks like the menu button, and the bar names the inbox.
        Button menuLook;
        menuLook.setImage(QStringLiteral("sidebar_button.png"));
        QCOMPARE(screen->backButton()->image(), menuLook.image());
        QCOMPARE(screen->backButton()->title(), QStringLiteral("Messages"));
        QTest::mouseClick(screen->backButton(), Qt::LeftButton);
        container.finishTransition();
        QCOMPARE(container.visiblePanel(), SidePanelController::Visible::Left);
    }

    void theFullScreenInboxOpensTheConversation_data()
    {
        QTest::addColumn<bool>("mailMode");
        QTest::addRow("chat mode") << false;
        QTest::addRow("mail mode") << true;
    }

    void theFullScreenInboxOpensTheConversation()
    {
        QFETCH(bool, mailMode);
        SessionState::shared().isMailModuleExisted = mailMode;
        FullScreenInbox shown;
        MessageViewWithBackViewController *screen = shown.screen;
        NavigationController &navigation = shown.navigation;
        InboxList &inbox = shown.inbox();
        QTRY_COMPARE(inbox.pager().count(), 5);
        QVERIFY(screen->writeMailButton()->isVisible());

        // The blocked member's thread (row 3, Samuel).
        inbox.didSelectRow(inbox.messageTableView(), IndexPath{0, 3});
        navigation.finishTransition();
        auto *chat = qobject_cast<ChatViewController *>(navigation.topViewController());
        QVERIFY(chat);
        QCOMPARE(chat->currentFriend()->uID.value(), 7);
        QCOMPARE(chat->currentFriend()->uFullName.value(), QStringLiteral("Samuel Okafor"));
        if (mailMode) {
            // In mail mode the conversation gets the mail itself and does not show the block. In
            // chat mode it gets no mail, shows the block and sends the read event.
            QCOMPARE(chat->currentMail(), inbox.pager().at(3));
            QVERIFY(!chat->isUserBlocked());
        } else {
            QVERIFY(!chat->currentMail());
            QVERIFY(chat->isUserBlocked());
            QTRY_COMPARE(sent("send:read"), QStringList{"7"});
        }

        // Back from the conversation: page 1 again.
        m_site->clearRequests();
        navigation.popViewController(false);
        navigation.finishTransition();
        QTRY_COMPARE(pagesAsked(), QStringList{"1"});
    }

    // In chat mode a thread is read over the chat server, which tells the site: back from the
    // conversation, the list the site gives again shows the thread without the unread tint. The
    // other unread thread keeps it. (The site keeps the thread read for the rest of the suite.)
    void aThreadOpenedInChatModeListsAsRead()
    {
        // The site is told where the chat server is and its secret, so it can hear the read event
        // from the chat server.
        m_site->setProperty("chatServer", QStringLiteral("127.0.0.1:%1").arg(m_server.port()));
        m_site->setProperty("chatServerSecret", m_server.options().secret);
        FullScreenInbox shown;
        NavigationController &navigation = shown.navigation;
        InboxList &inbox = shown.inbox();
        QTRY_COMPARE(inbox.pager().count(), 5);
        // The unread tint is taken from the shell style, not a literal colour.
        const QColor unread = ShellStyle::color(InboxList::UnreadColor);
        // Row 4 (Marta) and row 0 are the unread threads.
        QCOMPARE(inbox.pager().at(4)->mUserID.value_or(0), 5);
        QCOMPARE(cellAt(inbox, 4)->palette().color(QPalette::Window), unread);
        QCOMPARE(cellAt(inbox, 0)->palette().color(QPalette::Window), unread);
        // The site's unread count before opening; the read must lower it by one.
        const int unreadBefore = m_site->property(fixture::session::UnreadMailProperty).toInt();

        inbox.didSelectRow(inbox.messageTableView(), IndexPath{0, 4});
        navigation.finishTransition();
        QVERIFY(qobject_cast<ChatViewController *>(navigation.topViewController()));
        QTRY_COMPARE(sent("send:read"), QStringList{"5"});
        // The site has heard it from the chat server.
        QTRY_COMPARE_WITH_TIMEOUT(m_site->property(fixture::session::UnreadMailProperty).toInt(), unreadBefore - 1,
                                  testsupport::EventTimeoutMs);

        m_site->clearRequests();
        navigation.popViewController(false);
        navigation.finishTransition();
        QTRY_COMPARE(pagesAsked(), QStringList{"1"});
        QTRY_COMPARE(inbox.pager().count(), 5);
        // After the reload, Marta's row is white while row 0 keeps its tint.
        QTRY_COMPARE(cellAt(inbox, 4)->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(cellAt(inbox, 0)->palette().color(QPalette::Window), unread);
        // The chat-server settings are cleared, so later tests run without them.
        m_site->setProperty("chatServer", QVariant());
        m_site->setProperty("chatServerSecret", QVariant());
    }
};

QUORVIA_TEST_MAIN(TestInboxes)
#include "tst_inboxes.moc"
