// Shots of the conversation screen: live chat with the chat server's demo history (bubbles on
// both sides, a sticker, the friend typing, the sticker panel open) and a mail thread.
#include "shots.h"

#include "core/entities.h"
#include "core/entitystore.h"
#include "core/sessionstate.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "messages/chatviewcontroller.h"
#include "messages/socketclient.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/customtextview.h"
#include "support/chatserver.h"

#include <QJsonObject>
#include <QTextCursor>

#include <memory>

namespace {

std::shared_ptr<User> demoFriend(const fixture::FixtureSite &site, int id)
{
    // A User made through the entity store with the given id, the demo member's full name and the
    // site's picture named member-<id>; id 2 gives member-2.
    auto user = EntityStore::shared().create<User>();
    user->uID = id;
    user->uFullName = fixture::demoMember(id)->fullName;
    user->uImage = site.pictureUrl(QStringLiteral("member-%1").arg(id));
    return user;
}

NavigationController *stackWith(ViewController *screen)
{
    // A blank root screen sits under the pushed one, so the shown screen is second on the stack,
    // at the default size.
    auto *navigation = new NavigationController(new ViewController);
    navigation->resize(ViewController::DefaultSize);
    navigation->pushViewController(screen, false);
    return navigation;
}

// The chat server for the chat shot, kept for the rest of the run.
testsupport::ChatServer *chatServer()
{
    // Static, so one server is started on the first call and reused by later chat shots; if start
    // fails, this call returns nullptr.
    static std::unique_ptr<testsupport::ChatServer> server;
    if (!server) {
        server = std::make_unique<testsupport::ChatServer>();
        if (!server->start())
            return nullptr;
    }
    return server.get();
}

QWidget *chatShot(shots::Context &context)
{
    testsupport::ChatServer *server = chatServer();
    // Without a running chat server the shot returns nullptr instead of a widget.
    if (!server)
        return nullptr;
    const int me = fixture::demoAccount().id;
    // The account id, the server's URL and key and the member's message key are stored before the
    // screen is built, so they are in place when it loads.
    Settings &settings = Settings::standard();
    settings.setInteger(QStringLiteral("userID"), me);
    settings.setString(QStringLiteral("chatServerUrl"), server->url());
    settings.setString(QStringLiteral("chatServerKey"), server->options().key);
    SecretStore::shared().setValue(SecretStore::MessageKey, server->keyFor(me));
    // Cleared here; mailShot sets it only for its own length, so the chat screen is built with the
    // flag off.
    SessionState::shared().isMailModuleExisted = false;

    auto *screen = new ChatViewController;
    screen->setCurrentFriend(demoFriend(context.site(), 2));
    NavigationController *navigation = stackWith(screen);
    navigation->show();
    // Waits for both the history and the sticker list, since the sticker panel opened below shows
    // currentStickers.
    context.waitUntil([screen] { return screen->conversation().size() > 0 && !screen->currentStickers().isEmpty(); });
    // The friend sends a sticker, then starts typing again.
    screen->receiveStickerWithStickerUrl(server->url() + QStringLiteral("/pictures/face-2.png"), 2);
    screen->receiveComposingFromChatUserId(2);
    screen->emoButtonPressed();
    context.settle(600);
    return navigation;
}

QWidget *mailShot(shots::Context &context)
{
    // Set before the screen is built and cleared at the end, so shots run after this one see the
    // flag off again.
    SessionState::shared().isMailModuleExisted = true;
    Settings::standard().setInteger(QStringLiteral("userID"), fixture::demoAccount().id);
    auto mail = EntityStore::shared().create<Mail>();
    // Thread 40 with user 2, the same member as the current friend.
    mail->mThreadID = 40;
    mail->mUserID = 2;
    auto *screen = new ChatViewController;
    screen->setCurrentFriend(demoFriend(context.site(), 2));
    screen->setCurrentMail(mail);
    NavigationController *navigation = stackWith(screen);
    navigation->show();
    context.waitUntil([screen] { return screen->conversation().size() > 0; });
    screen->commentTextView()->setText(QStringLiteral("See you there!"));
    context.settle(400);
    SessionState::shared().isMailModuleExisted = false;
    return navigation;
}

// A message of two lines, then one of six: the field grows, then scrolls with its thin bar.
QWidget *longMessageShot(shots::Context &context, int lines)
{
    // Builds the mail thread shot first, then overwrites its typed text.
    QWidget *shown = mailShot(context);
    if (auto *screen = shown->findChild<ChatViewController *>()) {
        QStringList text;
        for (int i = 1; i <= lines; ++i)
            text << QStringLiteral("Line %1 of what I wanted to say").arg(i);
        screen->commentTextView()->setText(text.join(QLatin1Char('\n')));
        // The cursor goes to the end so the last line is the one in view.
        screen->commentTextView()->moveCursor(QTextCursor::End);
    }
    context.settle(300);
    return shown;
}

// The friend writes text that looks like markup: it shows whole, as typed.
QWidget *typedTextShot(shots::Context &context)
{
    QWidget *shown = chatShot(context);
    // chatShot gives nullptr without a chat server; then nothing is sent and that nullptr is
    // returned after the settle.
    if (auto *screen = shown ? shown->findChild<ChatViewController *>() : nullptr) {
        screen->emoButtonPressed();
        // Both messages come from id 2, the friend, and carry angle brackets and an entity as
        // plain message text.
        screen->receiveMessageWithMessageContent(QStringLiteral("x<y and y>z"), 2);
        screen->receiveMessageWithMessageContent(QStringLiteral("press <Enter> now, then <b>bold</b> &amp; more"), 2);
    }
    context.settle(400);
    return shown;
}

shots::Registration chat("conversation-chat", &chatShot, 600);
shots::Registration typedText("conversation-typed-text", &typedTextShot, 400);
// Each lambda fixes the line count, 2 or 6, for its registration.
shots::Registration twoLines(
    "conversation-two-lines", [](shots::Context &context) { return longMessageShot(context, 2); }, 300);
shots::Registration sixLines(
    "conversation-six-lines", [](shots::Context &context) { return longMessageShot(context, 6); }, 300);
shots::Registration mailThread("conversation-mail", &mailShot, 400);

}
