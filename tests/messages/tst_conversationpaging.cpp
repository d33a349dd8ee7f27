// A long conversation read through its window, as a member reads it: scrolled to the top and back
// to the end by the wheel and by keys, in chat mode (pages asked of the chat server of
// tools/chat-server, landing at once or late and out of order) and in mail mode (a whole thread from
// the fixture site), every message painted exactly once in each direction, in order. And the rows
// a window must keep as they are: the member's own long message across a reload, a message of
// exactly the ceiling's length, the end of the conversation when the window grows.
#include "core/entities.h"
#include "core/entitystore.h"
#include "core/phrases.h"
#include "core/sessionstate.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "messages/chatcells.h"
#include "messages/chatsession.h"
#include "messages/chatviewcontroller.h"
#include "messages/messagesscreens.h"
#include "platform/boundedtext.h"
#include "platform/secretstore.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/animations.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/customtextview.h"
#include "support/chatserver.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QScrollBar>
#include <QWheelEvent>

using testsupport::ChatServer;

namespace {

constexpr int Me = 1;
const QString Token = QStringLiteral("conversation-paging-test-token-7d1e");

QJsonObject cmd(const char *name, QJsonObject fields = {})
{
    fields.insert(QStringLiteral("cmd"), QString::fromLatin1(name));
    return fields;
}

std::shared_ptr<User> someone(int id)
{
    auto user = EntityStore::shared().create<User>();
    user->uID = id;
    user->uFullName = QStringLiteral("Member %1").arg(id);
    return user;
}

QString line(int i)
{
    return QStringLiteral("line %1").arg(i);
}

using chatsession::Stack;

// The texts of the rows painted in the list's view, top to bottom.
QStringList painted(TableView *table)
{
    QList<IndexPath> paths = table->indexPathsForVisibleRows();
    std::sort(paths.begin(), paths.end(), [](const IndexPath &a, const IndexPath &b) { return a.row < b.row; });
    QStringList texts;
    const QRect view = table->viewport()->rect();
    for (const IndexPath &path : std::as_const(paths)) {
        auto *cell = qobject_cast<ChatMessageCell *>(table->cellForRow(path));
        if (cell && cell->isVisible() && cell->geometry().intersects(view))
            texts << cell->rowLayout().text;
    }
    return texts;
}

// A line long enough to wrap, by one to three clauses: rows of three heights.
QString longLine(int i)
{
    QString text = line(i);
    for (int k = 0; k <= i % 3; ++k)
        text += QStringLiteral(" and a few more words, enough to wrap the bubble");
    return text;
}

// The number of each text painted, -1 for one that is no line.
QList<int> numbers(const QStringList &texts)
{
    QList<int> list;
    for (const QString &text : texts)
        list << (text.startsWith(QStringLiteral("line ")) ? text.mid(5).section(QLatin1Char(' '), 0, 0).toInt() : -1);
    return list;
}

enum class By { Wheel, Keys };

} // namespace

class TestConversationPaging : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    ChatServer m_server;
    // Each data row talks with a member of its own, so no row sees another's history.
    int m_nextFriend = 500;

    void setMailMode(bool mail) { SessionState::shared().isMailModuleExisted = mail; }

    ChatViewController *chatWith(int friendId)
    {
        auto *screen = new ChatViewController;
        screen->setCurrentFriend(someone(friendId));
        return screen;
    }

    // One move of the member's: a turn of the wheel, or a page key.
    void move(TableView *table, By by, bool up, int notches)
    {
        if (by == By::Keys) {
            QTest::keyClick(table, up ? Qt::Key_PageUp : Qt::Key_PageDown);
            return;
        }
        QWidget *viewport = table->viewport();
        const QPointF at = viewport->rect().center();
        QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, (up ? 120 : -120) * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }

    // At the top with nothing more held above: the member pulls, with the wheel (a new turn past
    // the top) or the reload key.
    void pull(TableView *table, By by)
    {
        if (by == By::Keys) {
            QTest::keyClick(table, Qt::Key_F5);
            return;
        }
        QTest::qWait(TableView::WheelRestMs + 100);
        for (int i = 0; i < 3; ++i)
            move(table, By::Wheel, true, 1);
    }

    // Scrolls the conversation of `count` lines to one end, checking at every step that the rows
    // painted are consecutive lines, that the view moves on without a gap or a step back, and that
    // the rows held are consecutive lines too (none twice, none missing between two pages).
    void readThrough(ChatViewController *screen, int count, By by, bool up)
    {
        TableView *table = screen->messageTableView();
        const int notches = count >= 1000 ? 6 : 2;
        int reached = up ? count : -1;
        int previousFirst = up ? count : -1;
        int stillSteps = 0;
        for (int step = 0;; ++step) {
            QVERIFY2(step < 20 * count + 100, "the end was never reached");
            const QList<int> shown = numbers(painted(table));
            QVERIFY2(!shown.isEmpty(), "nothing painted");
            for (qsizetype i = 1; i < shown.size(); ++i)
                QVERIFY2(
                    shown.at(i) == shown.at(i - 1) + 1,
                    qPrintable(
                        QStringLiteral("painted out of order: %1 after %2").arg(shown.at(i)).arg(shown.at(i - 1))));
            QVERIFY(shown.first() >= 0);
            if (up) {
                QVERIFY2(shown.last() >= reached - 1 && shown.first() <= previousFirst,
                         qPrintable(QStringLiteral("a gap or a step back: %1..%2 after %3")
                                        .arg(shown.first())
                                        .arg(shown.last())
                                        .arg(reached)));
                reached = std::min(reached, int(shown.first()));
                previousFirst = shown.first();
                if (reached == 0)
                    break;
            } else {
                QVERIFY2(shown.first() <= reached + 1 && shown.first() >= previousFirst,
                         qPrintable(QStringLiteral("a gap or a step back: %1..%2 after %3")
                                        .arg(shown.first())
                                        .arg(shown.last())
                                        .arg(reached)));
                reached = std::max(reached, int(shown.last()));
                previousFirst = shown.first();
                if (reached == count - 1)
                    break;
            }
            QStringList held;
            for (const Conversation::Row &row : screen->conversation().rows())
                held << row.message->mText.value_or(QString());
            const QList<int> heldNumbers = numbers(held);
            for (qsizetype i = 1; i < heldNumbers.size(); ++i)
                QVERIFY2(heldNumbers.at(i) == heldNumbers.at(i - 1) + 1, "the rows held are not consecutive");

            const int before = table->verticalScrollBar()->value();
            move(table, by, up, notches);
            if (table->verticalScrollBar()->value() != before) {
                stillSteps = 0;
                continue;
            }
            // At an edge of the window: the next rows come as a page, or, at the top of what a
            // chat holds with nothing more asked, after a pull.
            const Message *edge = screen->conversation().at(up ? 0 : screen->conversation().size() - 1).message.get();
            const auto moved = [&] {
                const int last = screen->conversation().size() - 1;
                return screen->conversation().at(up ? 0 : last).message.get() != edge;
            };
            if (up && !screen->isMailMode() && !screen->shouldViewMoreMessage())
                pull(table, by);
            QVERIFY2(QTest::qWaitFor(moved, testsupport::EventTimeoutMs), "no page came at the window's edge");
            if (QTest::currentTestFailed())
                return;
            QVERIFY(++stillSteps < 1000);
        }
    }

    // The member `friendId`'s conversation of `count` lines, in mail mode a thread of theirs, in
    // chat mode its history then lines said while it is open; shown at its end.
    ChatViewController *openConversation(int friendId, int count, bool mail)
    {
        ChatViewController *screen = chatWith(friendId);
        if (mail) {
            QJsonArray thread;
            for (int i = 0; i < count; ++i)
                thread.append(QJsonObject{{"user_id", QString::number(friendId)}, {"text", line(i)}});
            m_site->scriptNext("accountapi.getThread", fixture::Response::output(thread));
            auto thread0 = EntityStore::shared().create<Mail>();
            thread0->mThreadID = friendId;
            thread0->mUserID = friendId;
            screen->setCurrentMail(thread0);
            return screen;
        }
        // The shape: some history, most of it said while the conversation is open.
        const int live = count > 40 ? std::min(count - 40, 1000) : 0;
        m_server.command(
            cmd("addLogs", {{"from", friendId}, {"to", Me}, {"prefix", "line "}, {"count", count - live}}));
        return screen;
    }

    // The conversation opened by openConversation(), with its lines said while it is open, at its
    // end; the pages asked from then on held back `lateMs`.
    void settleAtTheEnd(ChatViewController *screen, int friendId, int count, bool mail, int lateMs)
    {
        QTRY_VERIFY(!screen->conversation().isEmpty());
        if (!mail) {
            const int live = count > 40 ? std::min(count - 40, 1000) : 0;
            if (live > 0)
                QVERIFY(m_server
                            .command(cmd("sayMany",
                                         {{"from", friendId},
                                          {"to", Me},
                                          {"prefix", "line "},
                                          {"first", count - live},
                                          {"count", live}}))
                            .value("ok")
                            .toBool());
            const QString last = line(count - 1);
            QTRY_VERIFY(screen->arrivals().isEmpty() &&
                        screen->conversation().at(screen->conversation().size() - 1).message->mText == last);
        }
        if (lateMs > 0)
            m_server.command(cmd("historyDelay", {{"ms", lateMs}}));
    }

private slots:
    void initTestCase()
    {
        Keyboard::shared().setHeight(Keyboard::Height);
        SecretStore::shared().setValue(SecretStore::Token, Token);
        m_site = testsupport::startSite();
        QVERIFY(m_server.start());
        chatsession::signIn(m_server, Me);
        Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
        Animations::setDurationScale(0);
        MessagesScreens::registerScreens();
        QVERIFY(chatsession::connectSocket());
    }

    void cleanupTestCase()
    {
        chatsession::closeSocket();
        m_site.reset();
    }

    void init()
    {
        setMailMode(false);
        QVERIFY(chatsession::connectSocket());
        QVERIFY(testsupport::quietSite(*m_site));
        m_server.clearRecords();
    }

    void cleanup() { m_server.command(cmd("resetScripts")); }

    void everyMessageOnceEachWay_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("mail");
        QTest::addColumn<By>("by");
        QTest::addColumn<int>("lateMs");
        for (const int count : {1, 199, 200, 201, 1040, 10000}) {
            for (const bool mail : {false, true}) {
                for (const By by : {By::Wheel, By::Keys}) {
                    const char *mode = mail ? "mail" : "chat";
                    const char *how = by == By::Wheel ? "wheel" : "keys";
                    QTest::addRow("%d %s %s", count, mode, how) << count << mail << by << 0;
                }
            }
        }
        // Pages held back a random while, so they land late and out of order.
        QTest::addRow("1040 chat keys late") << 1040 << false << By::Keys << 300;
    }
    void everyMessageOnceEachWay()
    {
        QFETCH(int, count);
        QFETCH(bool, mail);
        QFETCH(By, by);
        QFETCH(int, lateMs);
        setMailMode(mail);
        const int friendId = ++m_nextFriend;
        ChatViewController *screen = openConversation(friendId, count, mail);
        Stack stack(screen);
        // Pages are answered at once again for the next row, however this one ends.
        const auto noDelay = qScopeGuard([this] { m_server.command(cmd("historyDelay", {{"ms", 0}})); });
        settleAtTheEnd(screen, friendId, count, mail, lateMs);
        if (QTest::currentTestFailed())
            return;
        TableView *table = screen->messageTableView();
        table->setFocus(Qt::OtherFocusReason);
        table->scrollToRow(IndexPath{0, screen->conversation().size() - 1}, TableView::ScrollPosition::Bottom, false);

        // Up and down, then once more: the way up again still finds every row.
        const int ways = count <= 1040 && lateMs == 0 ? 4 : 2;
        for (int way = 0; way < ways; ++way) {
            readThrough(screen, count, by, way % 2 == 0);
            if (QTest::currentTestFailed())
                return;
        }
        m_server.command(cmd("historyDelay", {{"ms", 0}}));
        QTRY_VERIFY(!screen->shouldViewMoreMessage());
    }

    // Read by the arrow keys, a row a press: the keyboard's row moves to the next message each
    // time, also while pages land above or below it and rows are let go.
    void theArrowKeysMoveAMessageAPress_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::addColumn<int>("lateMs");
        QTest::newRow("chat") << false << 0;
        QTest::newRow("chat, pages late") << false << 300;
        QTest::newRow("mail") << true << 0;
    }
    void theArrowKeysMoveAMessageAPress()
    {
        QFETCH(bool, mail);
        QFETCH(int, lateMs);
        constexpr int count = 1040;
        setMailMode(mail);
        const int friendId = ++m_nextFriend;
        ChatViewController *screen = openConversation(friendId, count, mail);
        Stack stack(screen);
        settleAtTheEnd(screen, friendId, count, mail, lateMs);
        if (QTest::currentTestFailed())
            return;
        const auto noDelay = qScopeGuard([this] { m_server.command(cmd("historyDelay", {{"ms", 0}})); });
        TableView *table = screen->messageTableView();
        table->setFocus(Qt::OtherFocusReason);
        table->setCurrentRow(IndexPath{0, screen->conversation().size() - 1});
        const auto current = [screen, table] {
            const std::optional<IndexPath> path = table->currentRow();
            if (!path || path->row >= screen->conversation().size())
                return -1;
            return numbers({screen->conversation().at(path->row).message->mText.value_or(QString())}).first();
        };
        QCOMPARE(current(), count - 1);
        for (const bool up : {true, false}) {
            const int key = up ? Qt::Key_Up : Qt::Key_Down;
            for (int at = current(); at != (up ? 0 : count - 1);) {
                QTest::keyClick(table, key);
                QCoreApplication::processEvents();
                if (current() == at) {
                    // At the edge of what is held: the next rows come as a page, or, at the top of
                    // what a chat holds with nothing more asked, after a pull.
                    if (up && !mail && !screen->shouldViewMoreMessage())
                        pull(table, By::Keys);
                    QVERIFY2(QTest::qWaitFor(
                                 [&] {
                                     QTest::keyClick(table, key);
                                     return current() != at;
                                 },
                                 testsupport::EventTimeoutMs),
                             qPrintable(QStringLiteral("the keys stayed on line %1").arg(at)));
                }
                QVERIFY2(
                    current() == at + (up ? -1 : 1),
                    qPrintable(QStringLiteral("a press moved from line %1 to line %2 (row %3 of %4: %5)")
                                   .arg(at)
                                   .arg(current())
                                   .arg(table->currentRow() ? table->currentRow()->row : -1)
                                   .arg(screen->conversation().size())
                                   .arg(table->currentRow() && table->currentRow()->row < screen->conversation().size()
                                            ? screen->conversation()
                                                  .at(table->currentRow()->row)
                                                  .message->mText.value_or(QString())
                                            : QString())));
                at = current();
            }
        }
    }

    // The newest page, asked as the screen comes back and landing after the message was shown,
    // holds it: it shows once, the member's own as typed whatever its length, a received one
    // whole up to the ceiling and cut with "…" past it. So again after a plain reload.
    void aReloadKeepsEachMessageOnceAsWritten_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("own");
        const int ceiling = int(Conversation::MaxTextLength);
        for (const int length : {ceiling - 1, ceiling, ceiling + 1, 6000}) {
            QTest::addRow("received %d", length) << length << false;
            QTest::addRow("own %d", length) << length << true;
        }
    }
    void aReloadKeepsEachMessageOnceAsWritten()
    {
        QFETCH(int, length);
        QFETCH(bool, own);
        const int friendId = ++m_nextFriend;
        m_server.command(cmd("addLogs", {{"from", friendId}, {"to", Me}, {"prefix", "line "}, {"count", 3}}));
        ChatViewController *screen = chatWith(friendId);
        Stack stack(screen);
        QTRY_COMPARE(screen->conversation().size(), 3);
        const QString text = QStringLiteral("word ").repeated(length / 5 + 1).left(length - 1) + QLatin1Char('!');
        QCOMPARE(text.size(), length);
        const QString shown = own || length <= Conversation::MaxTextLength
            ? text
            : text.left(Conversation::MaxTextLength - 1) + QChar(0x2026);

        const auto reload = [&] {
            stack.navigation->pushViewController(new ViewController, false);
            stack.navigation->finishTransition();
            stack.navigation->popViewController(false);
            stack.navigation->finishTransition();
        };
        const auto history = [&] {
            qsizetype count = 0;
            for (const QJsonObject &record : m_server.records("rest"))
                count += record.value("kind").toString() == QStringLiteral("history");
            return count;
        };
        const auto check = [&] {
            TableView *table = screen->messageTableView();
            table->scrollToRow(IndexPath{0, screen->conversation().size() - 1}, TableView::ScrollPosition::Bottom,
                               false);
            QStringList texts;
            for (const Conversation::Row &row : screen->conversation().rows())
                texts << row.message->mText.value_or(QString());
            QCOMPARE(texts, (QStringList{line(0), line(1), line(2), shown}));
            // Painted as every label paints a text, cut where labels cut one.
            const QString label = TextMeasure::bounded(shown);
            QTRY_VERIFY(painted(table).contains(label));
            QCOMPARE(painted(table).count(label), 1);
        };

        // The page is asked, and held, before the message is written.
        QVERIFY(m_server.command(cmd("holdHistory")).value("ok").toBool());
        qsizetype asked = history();
        reload();
        QTRY_COMPARE(history(), asked + 1);
        if (own) {
            screen->commentTextView()->setText(text);
            screen->sendButtonPressed();
            QTRY_COMPARE(screen->conversation().at(3).delivery, Conversation::Delivery::Sent);
        } else {
            QVERIFY(
                m_server.command(cmd("say", {{"from", friendId}, {"to", Me}, {"text", text}})).value("ok").toBool());
            QTRY_COMPARE(screen->conversation().size(), 4);
        }
        QCOMPARE(screen->conversation().rows().last().message->mText, shown);
        QCOMPARE(m_server.command(cmd("releaseHistory")).value("released").toInt(), 1);
        QVERIFY(testsupport::quietSite(*m_site));
        check();
        if (QTest::currentTestFailed())
            return;

        asked = history();
        reload();
        QTRY_COMPARE(history(), asked + 1);
        QTRY_VERIFY(testsupport::quietSite(*m_site));
        QTRY_VERIFY(!screen->activityIndicator()->isAnimating());
        check();
    }

    // A conversation at its end stays at its end as the window grows: no blank band under the
    // last message, in either mode, the window made taller at once or a little at a time as a
    // drag of its edge does. A long history opens on its newest page, which fills the phone's view
    // but not the taller one: the rows above come in and the last row keeps the view's foot.
    void theEndStaysAtTheEndAsTheWindowGrows_data()
    {
        QTest::addColumn<bool>("mail");
        QTest::addColumn<int>("keyboard"); // a desktop's takes no room
        QTest::addColumn<int>("history"); // long lines kept as history only; 0: said while open
        QTest::addColumn<int>("steps");
        QTest::newRow("chat") << false << Keyboard::Height << 0 << 1;
        QTest::newRow("mail") << true << Keyboard::Height << 0 << 1;
        QTest::newRow("chat, desktop keyboard") << false << 0 << 0 << 1;
        QTest::newRow("mail, desktop keyboard") << true << 0 << 0 << 1;
        QTest::newRow("chat, long history") << false << 0 << 300 << 1;
        QTest::newRow("chat, long history, dragged") << false << 0 << 300 << 15;
        QTest::newRow("chat, long history, keyboard, dragged") << false << Keyboard::Height << 300 << 15;
    }
    void theEndStaysAtTheEndAsTheWindowGrows()
    {
        QFETCH(bool, mail);
        QFETCH(int, keyboard);
        QFETCH(int, history);
        QFETCH(int, steps);
        setMailMode(mail);
        Keyboard::shared().setHeight(keyboard);
        const auto restore = qScopeGuard([] { Keyboard::shared().setHeight(Keyboard::Height); });
        const int friendId = ++m_nextFriend;
        const int count = history > 0 ? history : 60;
        ChatViewController *screen = nullptr;
        if (history > 0) {
            for (int i = 0; i < history; ++i)
                QVERIFY(m_server.command(cmd("addLog", {{"from", friendId}, {"to", Me}, {"text", longLine(i)}}))
                            .contains(QStringLiteral("id")));
            screen = chatWith(friendId);
        } else {
            screen = openConversation(friendId, count, mail);
        }
        Stack stack(screen);
        QTRY_VERIFY(!screen->conversation().isEmpty());
        if (!mail && history == 0)
            m_server.command(
                cmd("sayMany", {{"from", friendId}, {"to", Me}, {"prefix", "line "}, {"first", 40}, {"count", 20}}));
        TableView *table = screen->messageTableView();
        QTRY_VERIFY(screen->arrivals().isEmpty() &&
                    numbers({screen->conversation().rows().last().message->mText.value_or(QString())}).first() ==
                        count - 1);
        table->scrollToRow(IndexPath{0, screen->conversation().size() - 1}, TableView::ScrollPosition::Bottom, false);
        QTRY_COMPARE(numbers(painted(table)).last(), count - 1);
        QVERIFY2(table->contentHeight() > table->viewport()->height(), "the rows held do not fill the phone's view");
        const QList<IndexPath> before = table->indexPathsForVisibleRows();
        QTRY_VERIFY(testsupport::quietSite(*m_site));
        QWidget *window = stack.navigation.get();
        for (const int taller : {300, 150}) {
            const int from = window->height();
            for (int step = 1; step <= steps; ++step) {
                window->resize(window->width(), from + taller * step / steps);
                QApplication::processEvents();
            }
            QTRY_COMPARE(screen->height(), window->height());
            // The last row's foot is the view's foot, rows above it fill the view, in order.
            const auto lastFoot = [&] {
                const QRectF last = table->rectForRow(IndexPath{0, screen->conversation().size() - 1});
                return qRound(last.bottom() - table->contentOffset());
            };
            QTRY_COMPARE_WITH_TIMEOUT(lastFoot(), table->viewport()->height(), testsupport::EventTimeoutMs);
            QTRY_VERIFY_WITH_TIMEOUT(!screen->shouldViewMoreMessage(), testsupport::EventTimeoutMs);
            QCOMPARE(lastFoot(), table->viewport()->height());
            const QList<int> shown = numbers(painted(table));
            QCOMPARE(shown.last(), count - 1);
            QCOMPARE(shown.first(), count - shown.size());
            QVERIFY(shown.size() > before.size());
            // What the member sees: in a grab of the window, the lines of the view a last row's
            // height above its foot are not all background.
            const QRectF last = table->rectForRow(IndexPath{0, screen->conversation().size() - 1});
            const QImage shot = window->grab().toImage();
            const qreal ratio = shot.devicePixelRatio();
            const QRect view(table->viewport()->mapTo(window, QPoint()), table->viewport()->size());
            const auto pixel = [&](int x, int y) { return shot.pixel(qRound(x * ratio), qRound(y * ratio)); };
            const QRgb background = pixel(view.left() + 2, view.bottom() - 1);
            bool drawn = false;
            for (int y = view.bottom() - int(last.height()); y < view.bottom() && !drawn; ++y) {
                for (int x = view.left(); x < view.right() && !drawn; ++x)
                    drawn = pixel(x, y) != background;
            }
            QVERIFY2(drawn, "a blank band under the last message");
        }
    }
};

QTEST_MAIN(TestConversationPaging)
#include "tst_conversationpaging.moc"
