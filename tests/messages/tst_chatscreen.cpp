// The conversation screen against the fixture site and the chat server of tools/chat-server: chat
// mode (newest page, older pages, sending, typing rows, events from other members, the sticker
// panel, a send while the socket is down, an answer after the member left), mail mode (the
// thread, the addressee), the push entry and the screen's registration.
#include "core/entities.h"
#include "core/entitystore.h"
#include "core/phrases.h"
#include "core/pushrouter.h"
#include "core/routes.h"
#include "core/screenfactory.h"
#include "core/sessionstate.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "messages/chatcells.h"
#include "messages/chatfriendlistviewcontroller.h"
#include "messages/chatmanager.h"
#include "messages/chatofflinenotice.h"
#include "messages/chatsession.h"
#include "messages/chatviewcontroller.h"
#include "messages/messagesscreens.h"
#include "messages/socketclient.h"
#include "platform/pushservice.h"
#include "platform/secretstore.h"
#include "platform/sessionbounds.h"
#include "platform/settings.h"
#include "platform/socketio/client.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/appdelegate.h"
#include "shell/custombutton.h"
#include "shell/customtextview.h"
#include "shell/pagedlist.h"
#include "shell/routeopener.h"
#include "support/chatserver.h"
#include "support/scriptedchatpeer.h"
#include "support/testimages.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QTcpServer>

using testsupport::ChatServer;

namespace {

constexpr int Me = 1;
constexpr int Marco = 2;
constexpr int Aiko = 3;
const QString Token = QStringLiteral("chat-screen-test-token-51c2");

QJsonObject cmd(const char *name, QJsonObject fields = {})
{
    fields.insert(QStringLiteral("cmd"), QString::fromLatin1(name));
    return fields;
}

std::shared_ptr<User> member(const fixture::FixtureSite &site, int id)
{
    auto user = EntityStore::shared().create<User>();
    user->uID = id;
    user->uFullName = fixture::demoMember(id)->fullName;
    user->uImage = site.pictureUrl(QStringLiteral("member-%1").arg(id));
    return user;
}

// Each row as "<mine|theirs>:<text>", "<...>:sticker" or "typing", with "!" for a row not sent
// and "~" for one still leaving.
QStringList rows(const ChatViewController &screen)
{
    QStringList list;
    const qint32 me = screen.currentUserId().toInt();
    for (const Conversation::Row &row : screen.conversation().rows()) {
        const Message &message = *row.message;
        QString text;
        switch (Conversation::kindOf(message)) {
        case Conversation::RowKind::Typing:
            list << QStringLiteral("typing");
            continue;
        case Conversation::RowKind::Sticker:
            text = QStringLiteral("sticker");
            break;
        case Conversation::RowKind::Text:
            text = message.mText.value_or(QString());
            break;
        }
        QString shown =
            (Conversation::isFrom(message, me) ? QStringLiteral("mine:") : QStringLiteral("theirs:")) + text;
        if (row.delivery == Conversation::Delivery::NotSent)
            shown += QLatin1Char('!');
        else if (row.delivery == Conversation::Delivery::Sending)
            shown += QLatin1Char('~');
        list << shown;
    }
    return list;
}

using chatsession::Stack;

} // namespace

class TestChatScreen : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    ChatServer m_server;
    RecordingAlertPresenter *m_alerts = nullptr;

    void setMailMode(bool mail) { SessionState::shared().isMailModuleExisted = mail; }

    // Events the server received from the client, by name.
    QList<QJsonObject> sent(const QString &name) { return m_server.events(name); }

    // The friend's own socket event reaching the signed-in member, as the chat server sends it.
    void emitToMe(const QString &name, const QJsonObject &argument)
    {
        const QJsonObject reply =
            m_server.command(cmd("emit", {{"member", Me}, {"name", name}, {"args", QJsonArray{argument}}}));
        QVERIFY(reply.value("ok").toBool());
        QCOMPARE(reply.value("delivered").toInt(), 1);
    }

    QList<QJsonObject> rest(const QString &kind)
    {
        QList<QJsonObject> list;
        for (const QJsonObject &record : m_server.records("rest")) {
            if (record.value("kind").toString() == kind)
                list << record;
        }
        return list;
    }

    // `count` messages from `from` to the signed-in member, ids from `firstId`, texts `prefix` + i.
    void addLogsFrom(int from, int firstId, int count, const QString &prefix)
    {
        for (int i = 0; i < count; ++i)
            m_server.command(
                cmd("addLog",
                    {{"id", firstId + i}, {"from", from}, {"to", Me}, {"text", QString(prefix + QString::number(i))}}));
    }

    // The next history page arrives after `delayMs` and holds one row, "stale", from `from`.
    void scriptStaleHistory(int from, int delayMs)
    {
        const QJsonObject stale{{"id", 150}, {"from", from}, {"to", Me}, {"text", "stale"}};
        m_server.command(cmd(
            "script", {{"kind", "history"}, {"delayMs", delayMs}, {"body", QJsonObject{{"logs", QJsonArray{stale}}}}}));
    }

    ChatViewController *chatWith(int friendId, bool blocked = false)
    {
        auto *screen = new ChatViewController;
        screen->setCurrentFriend(member(*m_site, friendId));
        screen->setIsUserBlocked(blocked);
        return screen;
    }

    void type(ChatViewController *screen, const QString &text) { screen->commentTextView()->setText(text); }

    // Nobody listens where the socket goes now and the server drops the connection: it is tried
    // again at once, that fails, and the next try waits. Signing in to the server again brings it back.
    void takeChatDown()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 nowhere = closed.serverPort();
        closed.close();
        Settings::standard().setInteger(SocketClient::PortSettingKey, nowhere);
        m_server.command(cmd("disconnect", {{"how", "close"}}));
    }

private slots:
    void initTestCase()
    {
        // The screen's layouts follow the keyboard: give the desktop stand-in the phone's height.
        Keyboard::shared().setHeight(Keyboard::Height);
        SecretStore::shared().setValue(SecretStore::Token, Token);
        m_site = testsupport::startSite();
        QVERIFY(m_server.start());
        chatsession::signIn(m_server, Me);
        Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
        Animations::setDurationScale(0);
        MessagesScreens::registerScreens();
        QVERIFY(chatsession::connectSocket());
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
        setMailMode(false);
        QVERIFY(chatsession::connectSocket());
        QVERIFY(testsupport::quietSite(*m_site));
        m_server.clearRecords();
        m_alerts->clear();
    }

    void cleanup() { m_server.command(cmd("resetScripts")); }

    void chatLoadsTheNewestPageAndTheStickerGroups()
    {
        auto *screen = chatWith(Marco);
        Stack stack(screen);
        QVERIFY(screen->activityIndicator()->isAnimating());
        QCOMPARE(screen->friendNameLabel()->text(), QStringLiteral("Marco Bellandi"));
        // The profile button's whole title fits it (shrunk, not cut).
        Button *profile = screen->profileBtn();
        QCOMPARE(profile->title(), QStringLiteral("View Profile"));
        QVERIFY(QFontMetricsF(profile->shownTitleFont()).horizontalAdvance(profile->title()) <= profile->width());
        QTRY_COMPARE(screen->conversation().size(), 6);
        QVERIFY(!screen->activityIndicator()->isAnimating());
        QVERIFY(screen->messageTableView()->isVisible());
        QCOMPARE(rows(*screen).first(), QStringLiteral("mine:Great, see you there."));
        QCOMPARE(rows(*screen).last(), QStringLiteral("theirs:Wonderful, I will post the photos soon."));
        const QList<QJsonObject> history = rest("history");
        QCOMPARE(history.size(), 1);
        QCOMPARE(history.first().value("query").toObject(),
                 (QJsonObject{{"from", "1"}, {"to", "2"}, {"size", "6"}, {"page", "1"}}));
        // Own rows stand on the right without a picture; the other member's on the left with one.
        auto *own = qobject_cast<ChatMessageCell *>(screen->messageTableView()->cellForRow(IndexPath{0, 0}));
        auto *theirs = qobject_cast<ChatMessageCell *>(screen->messageTableView()->cellForRow(IndexPath{0, 1}));
        QVERIFY(own && theirs);
        QVERIFY(own->rowLayout().own && own->avatarView()->isHidden());
        QVERIFY(!theirs->rowLayout().own && !theirs->avatarView()->isHidden());

        // The groups build the strip with the first one chosen, and its stickers are asked for.
        QTRY_COMPARE(screen->stickerGroupButtons().size(), 2);
        QCOMPARE(screen->emoCategoryScrollView()->widget()->width(), 100);
        QTRY_COMPARE(screen->currentStickers().size(), 6);
        QCOMPARE(rest("stickers").first().value("groupId").toString(), QStringLiteral("1"));
        QCOMPARE(screen->numberOfRows(screen->emoTableView(), 0), 2);
        QCOMPARE(screen->widthForEmotionPhoto(), 63);
        QCOMPARE(screen->heightForRow(screen->emoTableView(), IndexPath{0, 0}), 73.0);
        // Another group: its stickers replace the table's.
        screen->stickerGroupBtnPressed(screen->stickerGroupButtons().at(1));
        QTRY_COMPARE(screen->currentStickers().size(), 4);
        QCOMPARE(screen->numberOfRows(screen->emoTableView(), 0), 1);
    }

    // Escape first closes the sticker panel open on the screen; only the next one asks about the
    // text typed before the screen goes.
    void escapeClosesTheStickerPanelFirst()
    {
        auto *screen = chatWith(Aiko);
        Stack stack(screen);
        QTRY_COMPARE(screen->currentStickers().size(), 6);
        screen->commentTextView()->setFocus();
        QTest::keyClicks(screen->commentTextView(), QStringLiteral("on my way"));
        QTest::mouseClick(screen->emoButton(), Qt::LeftButton);
        QTRY_VERIFY(screen->emoTableView()->isVisible());
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : stack.navigation.get();
        QTest::keyClick(focus, Qt::Key_Escape);
        QTRY_VERIFY(!screen->emoTableView()->isVisible());
        QCOMPARE(m_alerts->count(), 0);
        QCOMPARE(stack.navigation->topViewController(), screen);
        focus = QApplication::focusWidget() ? QApplication::focusWidget() : stack.navigation.get();
        QTest::keyClick(focus, Qt::Key_Escape);
        QTRY_COMPARE(m_alerts->count(), 1);
        QCOMPARE(m_alerts->last().title, Drafts::DiscardTitle);
        QCOMPARE(stack.navigation->topViewController(), screen);
        m_alerts->tapButton(Drafts::KeepButton);
    }

    void sendingTexts()
    {
        auto *screen = chatWith(Aiko);
        Stack stack(screen);
        QTRY_COMPARE(screen->conversation().size(), 6);
        // Nothing typed: nothing sent.
        screen->sendButtonPressed();
        QCOMPARE(screen->conversation().size(), 6);
        // Spaces are a text.
        type(screen, QStringLiteral("  "));
        screen->sendButtonPressed();
        type(screen, QStringLiteral("See you at 7 & not later"));
        QTest::mouseClick(screen->sendButton(), Qt::LeftButton);
        QCOMPARE(rows(*screen).mid(6), (QStringList{"mine:  ", "mine:See you at 7 & not later"}));
        QVERIFY(screen->commentTextView()->text().isEmpty());
        QTRY_COMPARE(sent("send:message").size(), 2);
        const QJsonObject argument = sent("send:message").last().value("args").toArray().first().toObject();
        QCOMPARE(argument.value("userId").toString(), QStringLiteral("3"));
        QCOMPARE(argument.value("message").toString(), QStringLiteral("See you at 7 & not later"));
        QCOMPARE(argument.value("fullName").toString(), QStringLiteral("Aiko Tanabe"));

        // Shift+Return starts a line, Return sends.
        screen->commentTextView()->setFocus();
        QTRY_VERIFY(Keyboard::shared().isVisible());
        QTest::keyClicks(screen->commentTextView(), QStringLiteral("abc"));
        QTest::keyClick(screen->commentTextView(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(screen->commentTextView(), QStringLiteral("def"));
        QCOMPARE(screen->commentTextView()->text(), QStringLiteral("abc\ndef"));
        QCOMPARE(sent("send:message").size(), 2);
        QTest::keyClick(screen->commentTextView(), Qt::Key_Return);
        QVERIFY(screen->commentTextView()->text().isEmpty());
        QCOMPARE(rows(*screen).last(), QStringLiteral("mine:abc\ndef"));
        QTRY_COMPARE(sent("send:message").size(), 3);
        QCOMPARE(sent("send:message").last().value("args").toArray().first().toObject().value("message").toString(),
                 QStringLiteral("abc\ndef"));
    }

    // What the member typed shows as typed, sent now or read back from the chat server's history
    // (which keeps it as it was sent): a typed entity stays an entity.
    void ownWordsReadBackAsTyped()
    {
        const QString typed = QStringLiteral("Tom &amp; Jerry <3");
        const auto shownTexts = [](ChatViewController *screen) {
            QStringList shown;
            TableView *table = screen->messageTableView();
            for (int row = 0; row < screen->numberOfRows(table, 0); ++row) {
                table->scrollToRow(IndexPath{0, row}, TableView::ScrollPosition::Bottom, false);
                if (auto *cell = qobject_cast<ChatMessageCell *>(table->cellForRow(IndexPath{0, row})))
                    shown << cell->rowLayout().text;
            }
            return shown;
        };
        {
            auto *screen = chatWith(Aiko);
            Stack stack(screen);
            QTRY_COMPARE(screen->conversation().size(), 6);
            type(screen, typed);
            screen->sendButtonPressed();
            QTRY_COMPARE(sent("send:message").size(), 1);
            QTRY_VERIFY(shownTexts(screen).contains(typed));
        }
        auto *again = chatWith(Aiko);
        Stack stack(again);
        QTRY_COMPARE(rest("history").size(), 2);
        QTRY_VERIFY(rows(*again).contains(QStringLiteral("mine:") + typed));
        QTRY_VERIFY2(shownTexts(again).contains(typed), qPrintable(shownTexts(again).join(QLatin1Char('|'))));
    }

    // A message of several lines shows them all, the bar growing upward from where it stands,
    // up to four lines; past them the field scrolls with the thin bar. A send brings it back.
    void theFieldGrowsWithTheMessageThenScrolls()
    {
        auto *screen = chatWith(Aiko);
        Stack stack(screen);
        QTRY_COMPARE(screen->conversation().size(), 6);
        CustomTextView *field = screen->commentTextView();
        QWidget *bar = screen->commentView();
        const QRect oneLine = bar->geometry();
        const int fieldHeight = field->height();
        const int line = field->fontMetrics().lineSpacing();

        type(screen, QStringLiteral("First line\nsecond line"));
        QTRY_COMPARE(field->height(), fieldHeight + line);
        QCOMPARE(bar->geometry().bottom(), oneLine.bottom());
        QCOMPARE(bar->height(), oneLine.height() + line);
        QCOMPARE(screen->messageTableView()->geometry().bottom(), bar->y() - 1);
        // Both lines in view: nothing to scroll to.
        QCOMPARE(field->verticalScrollBar()->maximum(), 0);

        QStringList many;
        for (int i = 1; i <= 10; ++i)
            many << QStringLiteral("Line %1").arg(i);
        type(screen, many.join(QLatin1Char('\n')));
        QTRY_COMPARE(field->height(), fieldHeight + (ChatViewController::InputMaximumLines - 1) * line);
        QCOMPARE(bar->geometry().bottom(), oneLine.bottom());
        QTRY_VERIFY(field->verticalScrollBar()->isVisible());
        QVERIFY(field->verticalScrollBar()->maximum() > 0);
        QVERIFY2(field->verticalScrollBar()->width() <= 8,
                 qPrintable(QString::number(field->verticalScrollBar()->width())));

        screen->sendButtonPressed();
        QTRY_COMPARE(bar->geometry(), oneLine);
        QCOMPARE(field->height(), fieldHeight);
    }

    // The member's typing tells the friend, not the field's focus (which also comes back with
    // the window); while he goes on typing the notice repeats now and then, and after a send the
    // next message's first key tells the friend again.
    void typingNoticesGoOutWhenTheMemberTypes()
    {
        auto *screen = chatWith(Aiko);
        Stack stack(screen);
        QTRY_COMPARE(screen->conversation().size(), 6);
        CustomTextView *field = screen->commentTextView();
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        QApplication::setActiveWindow(nullptr);
        QTRY_VERIFY(!field->hasFocus());
        QApplication::setActiveWindow(stack.navigation.get());
        QTRY_VERIFY(field->hasFocus());
        QTest::qWait(300);
        QVERIFY(sent("send:composing").isEmpty());

        QTest::keyClicks(field, QStringLiteral("wait for me"));
        QTRY_COMPARE(sent("send:composing").size(), 1);
        QCOMPARE(sent("send:composing").first().value("args").toArray().first().toObject(),
                 (QJsonObject{{"userId", "3"}, {"keyCode", 0}}));
        QTest::qWait(300);
        QCOMPARE(sent("send:composing").size(), 1);
        QTest::qWait(ChatViewController::TypingNoticeIntervalMs);
        QTest::keyClick(field, Qt::Key_Period);
        QTRY_COMPARE(sent("send:composing").size(), 2);

        // The send empties the field: no notice for that.
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(sent("send:message").size(), 1);
        QTest::qWait(300);
        QCOMPARE(sent("send:composing").size(), 2);
        QTest::keyClicks(field, QStringLiteral("ok"));
        QTRY_COMPARE(sent("send:composing").size(), 3);
        Keyboard::dismiss(screen);
    }

    // The friend's typing row goes a few seconds after his last notice.
    void aTypingRowGoesWhenTheNoticesStop()
    {
        auto *screen = chatWith(Marco);
        Stack stack(screen);
        QTRY_COMPARE(screen->conversation().size(), 6);
        emitToMe("receive:composing", {{"userId", Marco}});
        QTRY_COMPARE(rows(*screen).last(), QStringLiteral("typing"));
        QElapsedTimer shown;
        shown.start();
        QTRY_COMPARE_WITH_TIMEOUT(screen->conversation().size(), 6, testsupport::EventTimeoutMs);
        QVERIFY(shown.elapsed() >= ChatViewController::TypingRowLifetimeMs / 2);
        QCOMPARE(rows(*screen).last(), QStringLiteral("theirs:Wonderful, I will post the photos soon."));
        QCOMPARE(screen->numberOfRows(screen->messageTableView(), 0), 6);
        // A new notice shows it again; his message takes its place.
        emitToMe("receive:composing", {{"userId", Marco}});
        QTRY_COMPARE(rows(*screen).last(), QStringLiteral("typing"));
        emitToMe("receive:message", {{"userId", Marco}, {"message", "here"}});
        QTRY_COMPARE(rows(*screen).last(), QStringLiteral("theirs:here"));
        QCOMPARE(screen->conversation().size(), 7);
    }

    void typingRowsAndEventsFromOtherMembers()
    {
        auto *screen = chatWith(Marco);
        Stack stack(screen);
        QTRY_COMPARE(screen->conversation().size(), 6);
        QTRY_COMPARE(screen->currentStickers().size(), 6);

        // Another member's events change nothing.
        emitToMe("receive:composing", {{"userId", Aiko}});
        emitToMe("receive:message", {{"userId", Aiko}, {"message", "not for this screen"}});
        emitToMe("receive:sticker", {{"userId", Aiko}, {"sticker", QJsonObject{{"url", "x"}}}});
        // The friend types: one typing row, however often.
        emitToMe("receive:composing", {{"userId", Marco}});
        QTRY_COMPARE(rows(*screen).last(), QStringLiteral("typing"));
        emitToMe("receive:composing", {{"userId", QString::number(Marco)}});
        QTRY_COMPARE(screen->conversation().size(), 7);
        QTRY_VERIFY(qobject_cast<ComposingCell *>(screen->messageTableView()->cellForRow(IndexPath{0, 6})));
        QTRY_COMPARE(screen->heightForRow(screen->messageTableView(), IndexPath{0, 6}), 60.0);
        QTest::qWait(200);
        QCOMPARE(screen->conversation().size(), 7);
        QVERIFY(qobject_cast<ComposingCell *>(screen->messageTableView()->cellForRow(IndexPath{0, 6})));
        QCOMPARE(screen->heightForRow(screen->messageTableView(), IndexPath{0, 6}), 60.0);

        // Own rows go above the typing row: a text, and a sticker whose id goes out unchanged.
        type(screen, QStringLiteral("still there?"));
        screen->sendButtonPressed();
        screen->emoButtonPressed();
        const QList<CustomButton *> buttons = screen->emoTableView()->findChildren<CustomButton *>();
        CustomButton *third = nullptr;
        for (CustomButton *button : buttons) {
            if (button->customTag() == 2 && button->isVisible())
                third = button;
        }
        QVERIFY(third);
        QTest::mouseClick(third, Qt::LeftButton);
        QCOMPARE(rows(*screen).mid(6), (QStringList{"mine:still there?", "mine:sticker", "typing"}));
        QVERIFY(screen->emoTableView()->isVisible()); // the panel stays open
        QTRY_COMPARE(sent("send:sticker").size(), 1);
        QCOMPARE(sent("send:sticker").first().value("args").toArray().first().toObject().value("id"), QJsonValue(3));

        // The friend's message replaces the typing row; a sticker follows it.
        emitToMe("receive:message", {{"userId", Marco}, {"message", "yes!"}});
        QTRY_COMPARE(rows(*screen).last(), QStringLiteral("theirs:yes!"));
        const QString faceUrl = m_server.url() + QStringLiteral("/pictures/face-1.png");
        emitToMe("receive:sticker", {{"userId", Marco}, {"sticker", QJsonObject{{"url", faceUrl}}}});
        QTRY_COMPARE(rows(*screen).last(), QStringLiteral("theirs:sticker"));
        QCOMPARE(rows(*screen).mid(6),
                 (QStringList{"mine:still there?", "mine:sticker", "theirs:yes!", "theirs:sticker"}));
        QCOMPARE(screen->conversation().rows().last().message->mImageUrl.value_or(QString()), faceUrl);
    }

    // Thousands of events in a moment: each turn of the event loop adds a bounded slice of rows at
    // the end (counted by the rows the table measures between turns), never a reload of every row
    // per event; every row arrives in order and the last one is in view. A sticker whose picture
    // failed is not asked again while row after row shows it.
    void aBurstOfEventsIsAddedAFewRowsATurn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::newRow("messages") << QStringLiteral("receive:message") << QStringLiteral("theirs:burst");
        QTest::newRow("stickers") << QStringLiteral("receive:sticker") << QStringLiteral("theirs:sticker");
    }

    void aBurstOfEventsIsAddedAFewRowsATurn()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        constexpr int Burst = 3000;
        auto *screen = chatWith(Marco);
        Stack stack(screen);
        QTRY_COMPARE(screen->conversation().size(), 6);
        TableView *table = screen->messageTableView();

        qint64 measured = table->measuredRowCount();
        qint64 mostInATurn = 0;
        QTimer turns;
        connect(&turns, &QTimer::timeout, this, [&] {
            const qint64 now = table->measuredRowCount();
            mostInATurn = std::max(mostInATurn, now - std::exchange(measured, now));
        });
        turns.start(0);
        const QString pictureOf = QStringLiteral("/stickers/burst-%1.png").arg(QLatin1String(QTest::currentDataTag()));
        QJsonObject argument{{"userId", Marco}};
        if (name == QLatin1String("receive:sticker"))
            argument.insert(QStringLiteral("sticker"), QJsonObject{{"url", QString(m_site->url() + pictureOf.mid(1))}});
        else
            argument.insert(QStringLiteral("message"), QStringLiteral("burst"));
        const QJsonObject reply = m_server.command(
            cmd("emit", {{"member", Me}, {"name", name}, {"args", QJsonArray{argument}}, {"times", Burst}}));
        QCOMPARE(reply.value("delivered").toInt(), 1);
        emitToMe("receive:message", {{"userId", Marco}, {"message", "last"}});
        // The conversation keeps its window of the newest rows.
        const int kept = int(Conversation::MaxRows);
        QTRY_COMPARE_WITH_TIMEOUT(rows(*screen).last(), QStringLiteral("theirs:last"), testsupport::EventTimeoutMs);
        QTRY_VERIFY(table->cellForRow(IndexPath{0, kept - 1}));
        turns.stop();
        QVERIFY2(mostInATurn <= 2 * ChatViewController::ArrivalRowsPerTurn,
                 qPrintable(QStringLiteral("%1 rows measured in one turn").arg(mostInATurn)));
        QCOMPARE(screen->conversation().size(), kept);
        QCOMPARE(table->numberOfRows(0), kept);
        QCOMPARE(rows(*screen).first(kept - 1), QStringList(kept - 1, shown));
    }

    // Stickers come one after another while the rows before them show one whose picture failed:
    // the picture is asked once, not again for every row that comes (and shows it again).
    void aStickerPictureThatFailedIsNotAskedAgainRowAfterRow()
    {
        auto *screen = chatWith(Marco);
        Stack stack(screen);
        QTRY_COMPARE(screen->conversation().size(), 6);
        const QString path = QStringLiteral("/stickers/failing-row-after-row.png");
        for (int i = 1; i <= 5; ++i) {
            emitToMe("receive:sticker",
                     {{"userId", Marco}, {"sticker", QJsonObject{{"url", QString(m_site->url() + path.mid(1))}}}});
            QTRY_COMPARE(screen->conversation().size(), 6 + i);
            QTRY_VERIFY(screen->messageTableView()->cellForRow(IndexPath{0, 6 + i - 1}));
            QTRY_VERIFY(ImageLoader::shared().isIdle());
            QVERIFY(!m_site->requestsFor(path).isEmpty());
        }
        QCOMPARE(m_site->requestsFor(path).size(), 1);
    }

    void pullingForOlderMessages()
    {
        // Nine older messages, then the latest.
        for (int i = 0; i < 9; ++i)
            m_server.command(cmd("addLog",
                                 {{"id", 100 + i},
                                  {"from", i % 2 ? Me : 4},
                                  {"to", i % 2 ? 4 : Me},
                                  {"text", QString("old %1").arg(i)}}));
        m_server.command(cmd("addLog", {{"id", 109}, {"from", Me}, {"to", 4}, {"text", "latest"}}));
        auto *screen = chatWith(4);
        Stack stack(screen);
        QTRY_COMPARE(screen->conversation().size(), 6);
        QCOMPARE(rows(*screen).first(), QStringLiteral("theirs:old 4"));
        screen->insertRowAtTop();
        QVERIFY(screen->shouldViewMoreMessage());
        QTRY_VERIFY(!screen->shouldViewMoreMessage());
        QCOMPARE(rest("history").last().value("query").toObject(),
                 (QJsonObject{{"from", "1"}, {"to", "4"}, {"size", "6"}, {"page", "1"}, {"mid", "104"}}));
        QCOMPARE(screen->conversation().size(), 10);
        QCOMPARE(rows(*screen).first(), QStringLiteral("theirs:old 0"));
        QCOMPARE(rows(*screen).last(), QStringLiteral("mine:latest"));

        // Back from another screen at the end: the newest page replaces the rows; nothing is
        // doubled.
        TableView *table = screen->messageTableView();
        table->scrollToRow(IndexPath{0, screen->conversation().size() - 1}, TableView::ScrollPosition::Bottom, false);
        stack.navigation->pushViewController(new ViewController, false);
        stack.navigation->finishTransition();
        stack.navigation->popViewController(false);
        stack.navigation->finishTransition();
        QTRY_COMPARE(rest("history").size(), 3);
        QTRY_COMPARE(screen->conversation().size(), 6);
        QCOMPARE(rows(*screen).first(), QStringLiteral("theirs:old 4"));
        QCOMPARE(rows(*screen).last(), QStringLiteral("mine:latest"));
    }

    // A member floods the open conversation: it keeps a window of the newest rows and a long
    // message cut with "…"; the rows it let go come back through the history when the member
    // pulls for them (they carry no id: the page is counted from the newest), and the newest come
    // back once the member is at the end again.
    void aFloodKeepsAWindowOfTheNewestRows()
    {
        constexpr int Flooder = 7;
        auto *screen = chatWith(Flooder);
        Stack stack(screen);
        QTRY_COMPARE(rest("history").size(), 1);
        QTRY_VERIFY(!screen->activityIndicator()->isAnimating());
        const int window = int(Conversation::MaxRows);
        const int flood = window + 50;
        const int longOne = flood - 3;
        const QString longText = QStringLiteral("a long message ").repeated(60000);
        for (int i = 0; i < flood; ++i) {
            const QString text = i == longOne ? longText : QStringLiteral("flood %1").arg(i);
            QVERIFY(m_server.command(cmd("say", {{"from", Flooder}, {"to", Me}, {"text", text}})).value("ok").toBool());
        }
        const QString last = QStringLiteral("theirs:flood %1").arg(flood - 1);
        QTRY_COMPARE_WITH_TIMEOUT(rows(*screen).last(), last, testsupport::EventTimeoutMs);
        QCOMPARE(screen->conversation().size(), window);
        QCOMPARE(screen->messageTableView()->numberOfRows(0), window);
        QCOMPARE(rows(*screen).first(), QStringLiteral("theirs:flood %1").arg(flood - window));

        // The long message is kept cut, and its row shows where it was cut.
        const int longRow = window - 3;
        const Message &cut = *screen->conversation().at(longRow).message;
        QCOMPARE(cut.mText->size(), Conversation::MaxTextLength);
        QVERIFY(longText.startsWith(cut.mText->chopped(1)));
        QVERIFY(ChatRowLayout::make(cut, false, ChatRowLayout::Written::Relayed).text.endsWith(QChar(0x2026)));
        TableView *table = screen->messageTableView();
        table->scrollToRow(IndexPath{0, longRow}, TableView::ScrollPosition::Bottom, false);
        QTRY_VERIFY(table->cellForRow(IndexPath{0, longRow}));
        const QImage shot = table->cellForRow(IndexPath{0, longRow})->grab().toImage();
        QVERIFY(!shot.isNull());

        // At the top, the rows before the window come back page by page, counted back from the
        // newest while the first row has no id; the newest rows go out below.
        table->setContentOffset(0);
        QTRY_COMPARE_WITH_TIMEOUT(rows(*screen).first(), QStringLiteral("theirs:flood 0"), testsupport::EventTimeoutMs);
        QCOMPARE(rest("history").at(1).value("query").toObject(),
                 (QJsonObject{{"from", "1"}, {"to", "7"}, {"size", "50"}, {"page", QString::number(window / 50 + 1)}}));
        QCOMPARE(screen->conversation().size(), window);
        QCOMPARE(screen->conversation().newerPagedOut(), flood - window);

        // Back at the end: the rows after the window, page by page, up to the newest.
        table->scrollToRow(IndexPath{0, screen->conversation().size() - 1}, TableView::ScrollPosition::Bottom, false);
        QTRY_COMPARE_WITH_TIMEOUT(screen->conversation().newerPagedOut(), 0, testsupport::EventTimeoutMs);
        table->scrollToRow(IndexPath{0, screen->conversation().size() - 1}, TableView::ScrollPosition::Bottom, false);
        QCOMPARE(rows(*screen).last(), last);
        QCOMPARE(rows(*screen).first(), QStringLiteral("theirs:flood %1").arg(flood - window));
    }

    void aPullWithoutServerRowsAsksForTheNewestPage()
    {
        auto *screen = chatWith(9);
        Stack stack(screen);
        QTRY_COMPARE(rest("history").size(), 1);
        QCOMPARE(screen->conversation().size(), 0);
        screen->insertRowAtTop();
        QTRY_COMPARE(rest("history").size(), 2);
        QCOMPARE(rest("history").last().value("query").toObject(),
                 (QJsonObject{{"from", "1"}, {"to", "9"}, {"size", "10"}, {"page", "1"}}));
        // Rows sent from here carry no id: still no "mid".
        type(screen, QStringLiteral("hello?"));
        screen->sendButtonPressed();
        screen->insertRowAtTop();
        QTRY_COMPARE(rest("history").size(), 3);
        QVERIFY(!rest("history").last().value("query").toObject().contains("mid"));
    }

    void aSlowOlderPageDoesNotLandOnNewerRows()
    {
        addLogsFrom(5, 200, 8, QStringLiteral("m"));
        auto *screen = chatWith(5);
        Stack stack(screen);
        QTRY_COMPARE(screen->conversation().size(), 6);
        // The older page is slow; meanwhile the rows are replaced by a newer page.
        scriptStaleHistory(5, 800);
        screen->insertRowAtTop();
        m_server.command(cmd("addLog", {{"id", 300}, {"from", 5}, {"to", Me}, {"text", "newer"}}));
        // The member is at the end as they leave: the newest page is theirs to read.
        screen->messageTableView()->scrollToRow(IndexPath{0, 5}, TableView::ScrollPosition::Bottom, false);
        stack.navigation->pushViewController(new ViewController, false);
        stack.navigation->finishTransition();
        stack.navigation->popViewController(false);
        stack.navigation->finishTransition();
        QTRY_COMPARE(rows(*screen).last(), QStringLiteral("theirs:newer"));
        QTRY_VERIFY_WITH_TIMEOUT(!screen->shouldViewMoreMessage(), testsupport::EventTimeoutMs);
        QVERIFY(!rows(*screen).contains(QStringLiteral("theirs:stale")));
        QCOMPARE(screen->conversation().size(), 6);
    }

    void anAnswerAfterTheMemberLeftReachesNobody()
    {
        addLogsFrom(8, 400, 8, QStringLiteral("n"));
        auto *screen = chatWith(8);
        Stack stack(screen);
        QTRY_COMPARE(screen->conversation().size(), 6);
        scriptStaleHistory(8, 600);
        screen->insertRowAtTop();
        QTRY_COMPARE(rest("history").size(), 2);
        // Back before the older page arrives; the same conversation opened again shows the same
        // oldest row, so a misdirected page would land on it.
        const QPointer<ChatViewController> left(screen);
        screen->backButtonPressed();
        stack.navigation->finishTransition();
        QTRY_VERIFY(left.isNull());
        auto *again = chatWith(8);
        stack.navigation->pushViewController(again, false);
        stack.navigation->finishTransition();
        QTRY_COMPARE(again->conversation().size(), 6);
        QTRY_VERIFY(testsupport::clientIdle()); // the stale page has come
        QCOMPARE(again->conversation().size(), 6);
        QVERIFY(!rows(*again).contains(QStringLiteral("theirs:stale")));
        QVERIFY(!again->shouldViewMoreMessage());
    }

    void aSendWhileTheSocketIsDownIsMarkedAndCanBeRetried()
    {
        auto *screen = chatWith(Aiko);
        Stack stack(screen);
        QTRY_COMPARE(screen->conversation().size(), 6);
        SocketClient &socket = SocketClient::defaultManager();
        socket.setIsAppExit(true);
        socket.disconnectSocket();
        QTRY_VERIFY(!socket.isConnected());
        type(screen, QStringLiteral("are you there"));
        screen->sendButtonPressed();
        QCOMPARE(rows(*screen).last(), QStringLiteral("mine:are you there!"));
        auto *cell = qobject_cast<ChatRowCell *>(screen->messageTableView()->cellForRow(IndexPath{0, 6}));
        QVERIFY(cell && cell->isNotSent());

        // Tapping the row sends it again, opening the connection: it reads Sent once written.
        socket.setIsAppExit(false);
        screen->didSelectRow(screen->messageTableView(), IndexPath{0, 6});
        QCOMPARE(rows(*screen).last(), QStringLiteral("mine:are you there~"));
        QCOMPARE(cell->delivery(), Conversation::Delivery::Sending);
        QTRY_COMPARE(rows(*screen).last(), QStringLiteral("mine:are you there"));
        QVERIFY(!cell->isNotSent());
        QTRY_COMPARE(sent("send:message").size(), 1);
        QCOMPARE(sent("send:message").first().value("args").toArray().first().toObject().value("message").toString(),
                 QStringLiteral("are you there"));
    }

    // The connection is being set up with a server that never answers: the row reads "sending"
    // until the attempt fails, then "Not sent"; nothing of it reaches the server later.
    void aSendThatNeverLeavesReadsNotSent()
    {
        auto *screen = chatWith(Aiko);
        Stack stack(screen);
        QTRY_COMPARE(screen->conversation().size(), 6);
        testsupport::ScriptedChatPeer silent;
        QVERIFY(silent.listen());
        silent.failHandshakes(1000, testsupport::ScriptedChatPeer::Handshake::NeverAnswered);
        SocketClient &socket = SocketClient::defaultManager();
        const auto restore = qScopeGuard([&] {
            socket.signOut();
            chatsession::signIn(m_server, Me);
        });
        socket.signOut();
        Settings::standard().setInteger(SocketClient::PortSettingKey, silent.port());
        socket.setIsAppExit(false);
        socket.openSocket();
        socket.connection()->setConnectTimeout(1000);
        screen->loadViewIfNeeded();
        SocketClient::defaultManager().setSocketClientDelegate(screen);
        type(screen, QStringLiteral("hello?"));
        screen->sendButtonPressed();
        QCOMPARE(rows(*screen).last(), QStringLiteral("mine:hello?~"));
        QTRY_COMPARE(rows(*screen).last(), QStringLiteral("mine:hello?!"));
        QCOMPARE(silent.handshakes() >= 1, true);
        QVERIFY(sent("send:message").isEmpty());
    }

    // Offline is shown on the conversation and on the chat friend list while the connection waits
    // to be tried again, and "back" once it is up.
    void theOfflineNoticeFollowsTheConnection()
    {
        auto *screen = chatWith(Marco);
        Stack stack(screen);
        QTRY_COMPARE(screen->conversation().size(), 6);
        ChatFriendListViewController list;
        list.resize(ViewController::DefaultSize);
        list.loadViewIfNeeded();
        list.show();
        ChatOfflineNotice *notices[] = {screen->offlineNotice(), list.offlineNotice()};
        for (ChatOfflineNotice *notice : notices)
            QVERIFY(notice && notice->isHidden());

        SocketClient &socket = SocketClient::defaultManager();
        const auto restore = qScopeGuard([&] { chatsession::signIn(m_server, Me); });
        takeChatDown();
        QTRY_VERIFY(socket.isOffline());
        for (ChatOfflineNotice *notice : notices) {
            QVERIFY(notice->isVisibleTo(notice->parentWidget()));
            QCOMPARE(notice->text(), ChatOfflineNotice::OfflineText);
        }
        // It covers no row: the conversation's rows move down under it (the friend list's rows
        // start below it the same way).
        QVERIFY(!screen->messageTableView()->visibleCells().isEmpty());
        for (const TableViewCell *cell : screen->messageTableView()->visibleCells()) {
            const QRect shown(cell->mapTo(screen, QPoint()), cell->size());
            QVERIFY2(!shown.intersects(notices[0]->geometry()),
                     qPrintable(QStringLiteral("a row at %1 under the notice").arg(shown.top())));
        }
        QCOMPARE(list.friendTableView()->contentInsetTop(), qreal(ChatOfflineNotice::Height));
        // A send now is not sent, at once.
        type(screen, QStringLiteral("while offline"));
        screen->sendButtonPressed();
        QCOMPARE(rows(*screen).last(), QStringLiteral("mine:while offline!"));

        chatsession::signIn(m_server, Me);
        QTRY_VERIFY(socket.isConnected());
        for (ChatOfflineNotice *notice : notices)
            QTRY_COMPARE(notice->text(), ChatOfflineNotice::BackText);
        QTRY_VERIFY(notices[0]->isHidden());
        QTRY_VERIFY(notices[1]->isHidden());
    }

    // A conversation whose newest page failed while chat was down is asked for again once chat is
    // back, rather than saying it could not be loaded under "Chat is back online".
    void aHistoryThatFailedOfflineLoadsWhenChatIsBack()
    {
        SocketClient &socket = SocketClient::defaultManager();
        const auto restore = qScopeGuard([&] { chatsession::signIn(m_server, Me); });
        takeChatDown();
        QTRY_VERIFY(socket.isOffline());

        m_server.command(cmd("script", {{"kind", "history"}, {"status", 500}, {"body", "down"}}));
        auto *screen = chatWith(Marco);
        Stack stack(screen);
        QTRY_VERIFY(screen->failureLabel()->isVisible());
        QCOMPARE(screen->failureLabel()->text(), QStringLiteral("The conversation could not be loaded."));
        QCOMPARE(rest("history").size(), 1);

        chatsession::signIn(m_server, Me);
        QTRY_VERIFY(socket.isConnected());
        QTRY_COMPARE(screen->conversation().size(), 6);
        QCOMPARE(rest("history").size(), 2);
        QVERIFY(!screen->failureLabel()->isVisible());
        QCOMPARE(screen->offlineNotice()->text(), ChatOfflineNotice::BackText);
    }

    // A message received or sent while the newest page is on its way stays after the page lands.
    void rowsThatCameWhileTheNewestPageLoadedStay()
    {
        scriptStaleHistory(Marco, 1500);
        auto *screen = chatWith(Marco);
        Stack stack(screen);
        QTRY_COMPARE(rest("history").size(), 1);
        emitToMe("receive:message", {{"userId", Marco}, {"message", "live from Marco"}});
        QTRY_COMPARE(rows(*screen), QStringList{"theirs:live from Marco"});
        type(screen, QStringLiteral("live from me"));
        screen->sendButtonPressed();
        QTRY_COMPARE(sent("send:message").size(), 1);
        QTRY_VERIFY(rows(*screen).contains(QStringLiteral("theirs:stale")));
        QCOMPARE(rows(*screen), (QStringList{"theirs:stale", "theirs:live from Marco", "mine:live from me"}));
    }

    void aFailedHistoryIsToldAndLaterRowsStillShow()
    {
        m_server.command(cmd("script", {{"kind", "history"}, {"status", 500}, {"body", "down"}}));
        auto *screen = chatWith(Marco);
        Stack stack(screen);
        QTRY_VERIFY(screen->failureLabel()->isVisible());
        QVERIFY(!screen->activityIndicator()->isAnimating());
        QVERIFY(screen->messageTableView()->isHidden());
        emitToMe("receive:message", {{"userId", Marco}, {"message", "are you online?"}});
        QTRY_VERIFY(screen->messageTableView()->isVisible());
        QVERIFY(screen->failureLabel()->isHidden());
        QCOMPARE(rows(*screen), QStringList{"theirs:are you online?"});
    }

    void theStickerPanelAndTheKeyboard_data()
    {
        QTest::addColumn<int>("keyboard");
        QTest::newRow("on-screen keyboard") << int(Keyboard::Height);
        QTest::newRow("physical keyboard") << 0;
    }

    void theStickerPanelAndTheKeyboard()
    {
        QFETCH(int, keyboard);
        Keyboard::shared().setHeight(keyboard);
        auto restore = qScopeGuard([] { Keyboard::shared().setHeight(Keyboard::Height); });
        auto *screen = chatWith(Marco);
        Stack stack(screen);
        QTRY_COMPARE(screen->currentStickers().size(), 6);
        const int h = screen->height();
        QVERIFY(screen->emoTableView()->isHidden());
        // First press: the panel opens under the raised bar.
        screen->emoButtonPressed();
        QCOMPARE(screen->commentView()->y(), h - 216 - 55);
        QVERIFY(screen->emoTableView()->isVisible() && screen->emoCategoryScrollView()->isVisible());
        QCOMPARE(screen->emoCategoryScrollView()->geometry(), QRect(0, h - 50, 320, 50));
        QCOMPARE(screen->emoTableView()->geometry(), QRect(0, h - 216, 320, 166));
        QCOMPARE(screen->messageTableView()->geometry().bottom() + 1, screen->commentView()->y());
        QVERIFY(!screen->isEmotionNeedToShow());
        // Second press: the keyboard takes the panel's place; one that takes no room leaves the bar
        // at the bottom, not raised over an empty area.
        screen->emoButtonPressed();
        QVERIFY(screen->emoTableView()->isHidden());
        QCOMPARE(screen->commentView()->y(), h - keyboard - 55);
        QCOMPARE(screen->messageTableView()->geometry().bottom() + 1, screen->commentView()->y());
        if (keyboard == 0)
            return;
        QVERIFY(Keyboard::shared().isVisible());
        QVERIFY(screen->isKeyboardShowed());
        // Pressed with the keyboard up: the panel replaces it and the bar stays.
        screen->emoButtonPressed();
        QVERIFY(!Keyboard::shared().isVisible());
        QVERIFY(screen->emoTableView()->isVisible());
        QCOMPARE(screen->commentView()->y(), h - 216 - 55);
        // A tap on the list closes everything.
        screen->tableViewTapped();
        QVERIFY(screen->emoTableView()->isHidden());
        QCOMPARE(screen->commentView()->y(), h - 55);
        QVERIFY(!screen->isEmotionButtonPressed());
    }

    // A slow answer for a group left since is filed under that group: it never replaces the
    // stickers of the group highlighted now, and shows at once when its group is chosen again.
    void aSlowStickerAnswerStaysWithItsGroup()
    {
        auto *screen = chatWith(Marco);
        Stack stack(screen);
        QTRY_COMPARE_WITH_TIMEOUT(screen->stickerGroupButtons().size(), 2, testsupport::EventTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(screen->currentStickers().size(), 6, testsupport::EventTimeoutMs);
        QJsonArray slow;
        for (int id : {91, 92, 93}) {
            const QString picture = m_server.url() + QStringLiteral("/pictures/face-1.png");
            slow.append(
                QJsonObject{{"id", id}, {"type", "png"}, {"url", picture}, {"url_50", picture}, {"url_100", picture}});
        }
        m_server.command(cmd("script", {{"kind", "stickers"}, {"delayMs", 1500}, {"body", slow}}));
        screen->stickerGroupBtnPressed(screen->stickerGroupButtons().at(1));
        QTRY_COMPARE_WITH_TIMEOUT(rest("stickers").size(), 2, testsupport::EventTimeoutMs);
        screen->stickerGroupBtnPressed(screen->stickerGroupButtons().at(0));
        // The first group's stickers, filed, show at once.
        QCOMPARE(screen->currentStickers().size(), 6);
        QTRY_COMPARE_WITH_TIMEOUT(rest("stickers").size(), 3, testsupport::EventTimeoutMs);
        QTRY_VERIFY(testsupport::clientIdle()); // the slow answer has come
        QCOMPARE(screen->currentStickers().size(), 6);
        QCOMPARE(screen->numberOfRows(screen->emoTableView(), 0), 2);
        // The slow answer was kept for the group that asked.
        screen->stickerGroupBtnPressed(screen->stickerGroupButtons().at(1));
        QCOMPARE(screen->currentStickers().size(), 3);
        QTRY_COMPARE_WITH_TIMEOUT(screen->currentStickers().size(), 4, testsupport::EventTimeoutMs);
    }

    // A group or a sticker the chat server gave no id for is asked for and sent under no id: the
    // group's stickers are not asked for ("stickers/" alone), the sticker adds no row and sends
    // nothing; those with ids go as they are.
    void stickersWithoutIdsGoNowhere()
    {
        const QString picture = m_server.url() + QStringLiteral("/pictures/face-1.png");
        const QJsonArray groups{QJsonObject{{"id", QJsonValue::Null}, {"name", "Nameless"}, {"thumb_50", picture}},
                                QJsonObject{{"id", 2}, {"name", "Animals"}, {"thumb_50", picture}}};
        m_server.command(cmd("script", {{"kind", "stickerGroups"}, {"body", groups}}));
        auto *screen = chatWith(Marco);
        Stack stack(screen);
        QTRY_COMPARE_WITH_TIMEOUT(screen->stickerGroupButtons().size(), 2, testsupport::EventTimeoutMs);
        QTRY_VERIFY(testsupport::clientIdle());
        QVERIFY(rest("stickers").isEmpty());

        const QJsonArray stickers{QJsonObject{{"type", "png"}, {"url", picture}, {"url_50", picture}},
                                  QJsonObject{{"id", "5"}, {"type", "png"}, {"url", picture}, {"url_50", picture}}};
        m_server.command(cmd("script", {{"kind", "stickers"}, {"body", stickers}}));
        screen->stickerGroupBtnPressed(screen->stickerGroupButtons().at(1));
        QTRY_COMPARE(screen->currentStickers().size(), 2);
        QCOMPARE(rest("stickers").size(), 1);
        QCOMPARE(rest("stickers").first().value("groupId").toString(), QStringLiteral("2"));

        screen->emoButtonPressed();
        const auto stickerButton = [screen](int tag) -> CustomButton * {
            for (CustomButton *button : screen->emoTableView()->findChildren<CustomButton *>()) {
                if (button->customTag() == tag && button->isVisible())
                    return button;
            }
            return nullptr;
        };
        const int shown = screen->conversation().size();
        QVERIFY(stickerButton(0));
        QTest::mouseClick(stickerButton(0), Qt::LeftButton);
        QCOMPARE(screen->conversation().size(), shown);
        QVERIFY(stickerButton(1));
        QTest::mouseClick(stickerButton(1), Qt::LeftButton);
        QTRY_COMPARE(sent("send:sticker").size(), 1);
        QCOMPARE(sent("send:sticker").first().value("args").toArray().first().toObject().value("id"), QJsonValue(5));
        QCOMPARE(screen->conversation().size(), shown + 1);
    }

    void emptyStickerAnswersChangeNothing()
    {
        auto *screen = chatWith(Marco);
        Stack stack(screen);
        QTRY_COMPARE(screen->currentStickers().size(), 6);
        m_server.command(cmd("script", {{"kind", "stickers"}, {"body", QJsonArray{}}}));
        screen->stickerGroupBtnPressed(screen->stickerGroupButtons().at(1));
        QTRY_COMPARE(rest("stickers").size(), 2);
        QTRY_VERIFY(testsupport::clientIdle()); // the empty answer has come
        QCOMPARE(screen->currentStickers().size(), 6);

        // An empty group list builds no strip and asks for no stickers.
        m_server.command(cmd("script", {{"kind", "stickerGroups"}, {"body", QJsonArray{}}}));
        auto *second = chatWith(Aiko);
        Stack other(second);
        QTRY_COMPARE(rest("stickerGroups").size(), 2);
        QTRY_VERIFY(testsupport::clientIdle()); // the empty group list has come
        QVERIFY(second->stickerGroupButtons().isEmpty());
        QCOMPARE(rest("stickers").size(), 2);
    }

    // A group list far longer than a strip is meant for offers its first groups only: as many
    // buttons as the ceiling and one picture asked for each; scrolled to its end the strip shows
    // the last one's picture, and Tab along the strip reaches it, in view, for Space to choose it.
    void aLongStickerGroupListOffersItsFirstGroups()
    {
        const int offered = int(SessionBounds::of(SessionBounds::Held::StickerGroups).count);
        const QString last = QStringLiteral("/long-groups/last.png");
        QImage red(100, 100, QImage::Format_RGB32);
        red.fill(Qt::red);
        const QByteArray redPicture = testsupport::png(red);
        m_site->onPath(last, [redPicture](const fixture::Request &) { return fixture::Response::png(redPicture); });
        // Groups as short as they come, so that ten thousand fit the answer's ceiling in bytes.
        QJsonArray groups;
        for (int id = 1; id <= 10000; ++id) {
            const QString picture =
                id == offered ? m_site->url() + last.mid(1) : m_site->pictureUrl(QStringLiteral("lg%1").arg(id));
            groups.append(QJsonObject{{"id", id}, {"thumb_50", picture}});
        }
        QVERIFY(QJsonDocument(groups).toJson(QJsonDocument::Compact).size() < ChatManager::MaximumStickerGroupsBytes);
        m_server.command(cmd("script", {{"kind", "stickerGroups"}, {"body", groups}}));
        auto *screen = chatWith(Marco);
        Stack stack(screen);
        QTRY_COMPARE_WITH_TIMEOUT(screen->stickerGroupButtons().size(), offered, testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(ImageLoader::shared().isIdle(), testsupport::EventTimeoutMs);
        qsizetype asked = 0;
        for (const fixture::Request &request : m_site->requests())
            asked += request.path.startsWith(QLatin1String("/pictures/lg")) || request.path == last;
        QCOMPARE(asked, qsizetype(offered));

        screen->emoButtonPressed();
        QScrollArea *strip = screen->emoCategoryScrollView();
        QVERIFY(strip->isVisible());
        const QList<CustomButton *> buttons = screen->stickerGroupButtons();
        CustomButton *lastButton = buttons.last();
        const auto inView = [strip](QWidget *button) {
            return strip->viewport()->rect().contains(
                QRect(button->mapTo(strip->viewport(), QPoint()), button->size()));
        };
        QVERIFY(!inView(lastButton));
        strip->horizontalScrollBar()->setValue(strip->horizontalScrollBar()->maximum());
        QVERIFY(inView(lastButton));
        const QImage seen = strip->viewport()->grab().toImage();
        const QPoint centre = lastButton->mapTo(strip->viewport(), lastButton->rect().center());
        QCOMPARE(seen.pixelColor(centre * seen.devicePixelRatio()), QColor(Qt::red));

        strip->horizontalScrollBar()->setValue(0);
        buttons.first()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(buttons.first()->hasFocus());
        for (int i = 1; i < offered; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(buttons.at(i)->hasFocus(), qPrintable(QStringLiteral("group %1 not reached").arg(i + 1)));
        }
        QVERIFY(inView(lastButton));
        QTest::keyClick(lastButton, Qt::Key_Space);
        QTRY_COMPARE_WITH_TIMEOUT(rest("stickers").last().value("groupId").toString(), QString::number(offered),
                                  testsupport::EventTimeoutMs);
    }

    // A sticker load that failed says so in the panel rather than looking like no stickers, and
    // is asked again by a click on the text or by opening the panel again.
    void aFailedStickerLoadSaysSoAndIsAskedAgain_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<bool>("byClick");
        QTest::addRow("groups: a server error") << "stickerGroups" << 500 << QJsonValue("busy") << true;
        QTest::addRow("groups: no list") << "stickerGroups" << 200 << QJsonValue(QJsonObject{{"groups", 2}}) << false;
        QTest::addRow("stickers: a server error") << "stickers" << 500 << QJsonValue("busy") << false;
        QTest::addRow("stickers: no list") << "stickers" << 200 << QJsonValue(QJsonObject{{"stickers", 6}}) << true;
    }
    void aFailedStickerLoadSaysSoAndIsAskedAgain()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(bool, byClick);
        const QJsonObject failure{{"kind", kind}, {"status", status}, {"body", body}};
        m_server.command(cmd("script", failure));
        if (byClick)
            m_server.command(cmd("script", failure));
        auto *screen = chatWith(Marco);
        Stack stack(screen);
        QTRY_COMPARE(rest(kind).size(), 1);
        QTRY_VERIFY(!screen->stickerFailureLabel()->isHidden());
        QCOMPARE(screen->stickerFailureLabel()->text(), PagedList::FailureTextWithTap);
        QVERIFY(screen->currentStickers().isEmpty());
        // Opening the panel asks again.
        screen->emoButtonPressed();
        QVERIFY(screen->emoTableView()->isVisible());
        QTRY_COMPARE(rest(kind).size(), 2);
        if (byClick) {
            // It failed again: the text shows in the open panel, and a click on it asks again.
            QTRY_VERIFY(screen->stickerFailureLabel()->isVisible());
            QVERIFY(screen->currentStickers().isEmpty());
            QTest::mouseClick(screen->stickerFailureLabel(), Qt::LeftButton);
            QTRY_COMPARE(rest(kind).size(), 3);
        }
        QTRY_COMPARE(screen->currentStickers().size(), 6);
        QVERIFY(screen->stickerFailureLabel()->isHidden());
        QCOMPARE(screen->stickerGroupButtons().size(), 2);
    }

    void aBlockedChatHasNoInputBarAndNoStickers()
    {
        auto *screen = chatWith(Marco, true);
        Stack stack(screen);
        QTRY_COMPARE(screen->conversation().size(), 6);
        QVERIFY(!screen->commentView());
        QVERIFY(!screen->emoTableView());
        QVERIFY(screen->blockUserLabel()->isVisible());
        QCOMPARE(screen->blockUserLabel()->text(), QStringLiteral("This contact is blocked."));
        QTest::qWait(200);
        QVERIFY(rest("stickerGroups").isEmpty());
        // Incoming events still show.
        emitToMe("receive:message", {{"userId", Marco}, {"message", "you blocked me?"}});
        QTRY_COMPARE(rows(*screen).last(), QStringLiteral("theirs:you blocked me?"));
    }

    void mailModeShowsTheThreadAndMailsTheOtherMember()
    {
        setMailMode(true);
        auto mail = EntityStore::shared().create<Mail>();
        mail->mThreadID = 40;
        mail->mUserID = Marco;
        auto *screen = chatWith(Marco);
        screen->setCurrentMail(mail);
        screen->setIsUserBlocked(true); // mail mode shows the bar all the same
        Stack stack(screen);
        QTRY_COMPARE(screen->conversation().size(), 3);
        QCOMPARE(m_site->requestsFor("accountapi.getThread").first().param("thread_id"), QStringLiteral("40"));
        QCOMPARE(rows(*screen).at(1), QStringLiteral("mine:Yes! Ten o'clock at the station."));
        QVERIFY(screen->commentView() && !screen->emoButton() && !screen->emoTableView());
        type(screen, QStringLiteral("On my way"));
        screen->sendButtonPressed();
        QVERIFY(rows(*screen).last().startsWith(QStringLiteral("mine:On my way")));
        QTRY_COMPARE(m_site->requestsFor("accountapi.sendEmail").size(), 1);
        QTRY_COMPARE(rows(*screen).last(), QStringLiteral("mine:On my way"));
        const fixture::Request request = m_site->requestsFor("accountapi.sendEmail").first();
        QCOMPARE(request.param("to"), QStringLiteral("2"));
        QCOMPARE(request.param("message"), QStringLiteral("On my way"));
        QVERIFY(rest("history").isEmpty());

        // A mail that could not be delivered is marked.
        m_site->scriptNext("accountapi.sendEmail", fixture::Response::text("down", 503));
        type(screen, QStringLiteral("hello?"));
        screen->sendButtonPressed();
        QTRY_COMPARE(rows(*screen).last(), QStringLiteral("mine:hello?!"));
    }

    // A thread answered with something other than a list stops the spinner and says it failed.
    void aThreadAnswerWithoutAListIsToldAsAFailure_data()
    {
        QTest::addColumn<QJsonValue>("output");
        QTest::newRow("object") << QJsonValue(QJsonObject{{"notice", "No messages"}});
        QTest::newRow("text") << QJsonValue(QStringLiteral("No messages"));
    }
    void aThreadAnswerWithoutAListIsToldAsAFailure()
    {
        QFETCH(QJsonValue, output);
        setMailMode(true);
        m_site->scriptNext("accountapi.getThread", fixture::Response::output(output));
        auto mail = EntityStore::shared().create<Mail>();
        mail->mThreadID = 40;
        mail->mUserID = Marco;
        auto *screen = chatWith(Marco);
        screen->setCurrentMail(mail);
        Stack stack(screen);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->activityIndicator()->isAnimating(), testsupport::EventTimeoutMs);
        QVERIFY(screen->failureLabel()->isVisible());
        QVERIFY(!screen->failureLabel()->text().isEmpty());
        QCOMPARE(screen->conversation().size(), 0);
    }

    void mailFromAProfileGoesToThatMember()
    {
        setMailMode(true);
        // The profile's message button: the member alone, no thread.
        auto *screen = chatWith(6);
        Stack stack(screen);
        QTRY_VERIFY(screen->messageTableView()->isVisible());
        QVERIFY(!screen->activityIndicator()->isAnimating());
        QCOMPARE(screen->conversation().size(), 0);
        QVERIFY(m_site->requestsFor("accountapi.getThread").isEmpty());
        type(screen, QStringLiteral("Hi Lena"));
        screen->sendButtonPressed();
        QTRY_COMPARE(m_site->requestsFor("accountapi.sendEmail").size(), 1);
        QCOMPARE(m_site->requestsFor("accountapi.sendEmail").first().param("to"), QStringLiteral("6"));
    }

    void mailNeverGoesToMemberZero()
    {
        setMailMode(true);
        auto mail = EntityStore::shared().create<Mail>();
        mail->mThreadID = 41;
        mail->mUserID = 0;
        auto *screen = new ChatViewController;
        screen->setCurrentMail(mail);
        Stack stack(screen);
        QTRY_VERIFY(!m_site->requestsFor("accountapi.getThread").isEmpty());
        type(screen, QStringLiteral("to whom?"));
        screen->sendButtonPressed();
        QTRY_COMPARE(rows(*screen).last(), QStringLiteral("mine:to whom?!"));
        QTest::qWait(200);
        QVERIFY(m_site->requestsFor("accountapi.sendEmail").isEmpty());
    }

    // A live conversation opened from an inbox thread whose member could not be read asks for no
    // history, sends nothing and sends no typing notice: nothing names member 0.
    void liveChatNeverNamesMemberZero_data()
    {
        QTest::addColumn<QVariant>("memberId");
        QTest::newRow("zero") << QVariant(0);
        QTest::newRow("missing") << QVariant();
    }
    void liveChatNeverNamesMemberZero()
    {
        QFETCH(QVariant, memberId);
        auto mail = EntityStore::shared().create<Mail>();
        mail->mThreadID = 44;
        if (memberId.isValid())
            mail->mUserID = memberId.toInt();
        mail->mUserName = QStringLiteral("Nobody Known");
        // No conversation opens with nobody: a message typed there would have no addressee.
        QVERIFY(!Routes::conversation(mail, false).isValid());
        QVERIFY(sent("send:message").isEmpty());
        QVERIFY(rest("history").isEmpty());
    }

    void thePushEntry_data()
    {
        QTest::addColumn<bool>("mailMode");
        QTest::addRow("chat") << false;
        QTest::addRow("mail") << true;
    }
    void thePushEntry()
    {
        QFETCH(bool, mailMode);
        setMailMode(mailMode);
        const PushRoute route = PushRouter::route(
            QJsonDocument::fromJson(
                R"({"aps":{"action":{"route":"mail/thread","request":{"user_id":2,"thread_id":40}}}})")
                .object()
                .toVariantMap(),
            PushService::AppState::Inactive, true);
        QVERIFY(route.screen);
        auto *screen = qobject_cast<ChatViewController *>(ScreenFactory::shared().make(route.screen->request()));
        QVERIFY(screen);
        Stack stack(screen);
        QCOMPARE(screen->friendNameLabel()->text(), QString());
        QTRY_COMPARE(screen->friendNameLabel()->text(), QStringLiteral("Marco Bellandi"));
        QCOMPARE(m_site->requestsFor("accountapi.getUserInfo").first().param("user_id"), QStringLiteral("2"));
        QTRY_VERIFY(screen->conversation().size() >= (mailMode ? 3 : 6));
        if (mailMode)
            QCOMPARE(rows(*screen).first(), QStringLiteral("theirs:Are we still on for Saturday?"));
        if (mailMode)
            QCOMPARE(m_site->requestsFor("accountapi.getThread").first().param("thread_id"), QStringLiteral("40"));
        else
            QCOMPARE(rest("history").last().value("query").toObject().value("to").toString(), QStringLiteral("2"));
    }

    void aFailedPushEntryShowsTheAlert()
    {
        m_site->scriptNext("accountapi.getUserInfo", fixture::Response::text("down", 500));
        auto *screen = new ChatViewController;
        screen->setNotificationFriendId(Marco);
        Stack stack(screen);
        QTRY_COMPARE(m_alerts->count(), 1);
        QCOMPARE(m_alerts->last().title, QStringLiteral("Server Connection Problem"));
        QCOMPARE(m_alerts->last().message, QStringLiteral("Calm down and try"));
        QCOMPARE(m_alerts->last().buttonTitles(), QStringList{"OK"});
        QVERIFY(rest("history").isEmpty());
    }

    void routesOpenTheScreen()
    {
        auto mail = EntityStore::shared().create<Mail>();
        mail->mThreadID = 43;
        mail->mUserID = 7;
        mail->mUserName = QStringLiteral("Samuel Okafor");
        mail->mIsUserBlocked = true;
        std::unique_ptr<ViewController> made(RouteOpener::makeScreen(Routes::conversation(mail, false)));
        auto *screen = qobject_cast<ChatViewController *>(made.get());
        QVERIFY(screen);
        QVERIFY(screen->isUserBlocked());
        QVERIFY(!screen->currentMail());
        QCOMPARE(screen->currentFriend()->uID.value_or(0), 7);
        made.reset(RouteOpener::makeScreen(Routes::conversation(mail, true)));
        screen = qobject_cast<ChatViewController *>(made.get());
        QVERIFY(screen && screen->currentMail() == mail && !screen->isUserBlocked());
    }

    // Last: the application delegate takes over process-wide objects (the window, the URL cache).
    void aTappedMailPushOpensTheConversationOverTheShell()
    {
        Settings::standard().setBool(QStringLiteral("isUserLoginCompleted"), true);
        PushService push;
        AppDelegate delegate(&push);
        delegate.didFinishLaunching(
            QJsonDocument::fromJson(
                R"({"aps":{"action":{"route":"mail/thread","request":{"user_id":2,"thread_id":40}}}})")
                .object()
                .toVariantMap());
        NavigationController *root = delegate.rootNavigationController();
        QCOMPARE(root->viewControllers().size(), 2);
        auto *screen = qobject_cast<ChatViewController *>(root->topViewController());
        QVERIFY(screen);
        QCOMPARE(screen->notificationFriendId(), Marco);
        QCOMPARE(screen->notificationThreadId(), 40);
        QTRY_COMPARE(screen->friendNameLabel()->text(), QStringLiteral("Marco Bellandi"));
        QTRY_VERIFY(screen->conversation().size() >= 6);
    }
};

QUORVIA_TEST_MAIN(TestChatScreen)
#include "tst_chatscreen.moc"
