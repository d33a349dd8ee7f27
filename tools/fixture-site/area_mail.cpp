// The site's private mail: the demo account's threads, the messages of a thread, sending mail.
// In chat mode a thread is read over the chat server, which tells the site: a site given a chat
// server ("chatServer" property) tells that server where to report reads when it first lists the
// inbox, and marks a thread read when the server reports it (with the chat secret).
#include "fixture-site/area_mail.h"
#include "fixture-site/area_session.h"
#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace fixture {

namespace {

constexpr int threadsPerPage = 10;

// Tests page through the five demo threads by setting the site's "mailThreadsPerPage" property.
int pageSizeOf(const FixtureSite &site)
{
    const int configured = site.property("mailThreadsPerPage").toInt();
    return configured > 0 ? configured : threadsPerPage;
}

struct MailMessage
{
    int from;
    QString text;
    QDateTime sent; // worded by its age when asked
    // A sticker said in the chat: the thread's latest line, shown in its inbox row only.
    bool sticker = false;
};

// An inbox row whose latest line is a sticker.
const QString StickerLine = QStringLiteral("Sticker");

QString timePhraseOf(const MailMessage &message)
{
    return phraseSince(message.sent);
}

// A conversation of two members; the demo's own are the demo account's. Read and blocked are each
// member's own.
struct MailThread
{
    int id;
    int member; // the other member, of the demo's threads
    bool read; // by the demo account (or by `owner`)
    bool blocked;
    QList<MailMessage> messages;
    int owner = 1; // the first member of the two
    bool readByMember = true; // by `member`

    bool has(int who) const { return who == owner || who == member; }
    int otherThan(int who) const { return who == owner ? member : owner; }
    bool readBy(int who) const { return who == owner ? read : readByMember; }
    void setRead(int who, bool value) { (who == owner ? read : readByMember) = value; }
};

struct MailState
{
    QList<MailThread> threads; // newest activity first
    int nextThreadId = fixture::mail::FirstThreadId;
    QString chatServerTold; // the chat server that knows where to report reads
    QPointer<QNetworkAccessManager> network;
};

// The demo chat server holds the same conversations (tools/chat-server/server.js): keep them alike.
std::shared_ptr<MailState> demoMail(const DemoStore &store)
{
    auto state = std::make_shared<MailState>();
    const auto hoursAgo = [&store](int hours) { return store.demoMoment(hours * 60); };
    const QDateTime yesterday = hoursAgo(24);
    const QDateTime lastWeek = hoursAgo(7 * 24);
    const int me = demoAccount().id;
    const struct
    {
        int member;
        bool read;
        bool blocked;
        QList<MailMessage> messages;
    } threads[] = {
        {2,
         false,
         false,
         {{2, QStringLiteral("Are we still on for Saturday?"), hoursAgo(3)},
          {me, QStringLiteral("Yes! Ten o'clock at the station."), hoursAgo(2)},
          {2, QStringLiteral("Perfect, see you & bring the map <3"), hoursAgo(1)}}},
        {3,
         true,
         false,
         {{me, QStringLiteral("Thanks for the photos from the trip."), yesterday},
          {3, QStringLiteral("You're welcome! More to come."), yesterday}}},
        {4, true, false, {{4, QStringLiteral("Happy birthday, Dana!"), hoursAgo(2 * 24)}}},
        {7, true, true, {{7, QStringLiteral("Buy cheap followers now!!!"), lastWeek}}},
        {5,
         false,
         false,
         {{5, QStringLiteral("Can you send me the recipe?"), lastWeek},
          {me, QStringLiteral("Sure, here it is: flour, eggs, love."), lastWeek}}},
    };
    for (const auto &t : threads)
        state->threads.append({state->nextThreadId++, t.member, t.read, t.blocked, t.messages});
    return state;
}

// A thread as `viewer` lists it.
QJsonObject threadSummary(const FixtureSite &site, const MailThread &thread, int viewer)
{
    const int other = thread.otherThan(viewer);
    const DemoMember *member = demoMember(other, &site);
    const MailMessage &latest = thread.messages.last();
    // Ids and flags arrive as text or number, as the real site mixes them.
    return {{"thread_id", QString::number(thread.id)},
            {"user_id", other},
            {"full_name", member ? member->fullName : QString()},
            {"user_image_path", member ? absolute(site, member->picture) : QString()},
            {"text", latest.sticker ? StickerLine : latest.text},
            {"time_phrase", timePhraseOf(latest)},
            {"isRead", thread.readBy(viewer) ? "1" : "0"},
            {"isBlock", thread.blocked && viewer == thread.owner ? 1 : 0}};
}

int unreadOf(const MailState &state, int member)
{
    return int(std::count_if(state.threads.cbegin(), state.threads.cend(), [member](const MailThread &thread) {
        return thread.has(member) && !thread.readBy(member);
    }));
}

// What the demo account's data counts as new mail: the threads not read yet.
void countUnread(FixtureSite &site, const MailState &state)
{
    site.setProperty(session::UnreadMailProperty, unreadOf(state, demoAccount().id));
}

// The demo account's letter to a newcomer, the one thread of their inbox at first.
void welcome(MailState &state, const FixtureSite &site, int newcomer, const QDateTime &at)
{
    const DemoMember *member = demoMember(newcomer, &site);
    const QString first = member ? plainText(member->fullName).section(QLatin1Char(' '), 0, 0) : QString();
    MailThread thread{state.nextThreadId++, newcomer, true, false, {}};
    thread.readByMember = false;
    thread.messages.append(
        {demoAccount().id,
         QStringLiteral("Welcome to the harbour, %1! I'm Dana and I look after this little corner. Say hello "
                        "on the wall, join a forum thread or write to me here if you need a hand.")
             .arg(first),
         at});
    state.threads.prepend(thread);
}

// Tells the chat server named by the "chatServer" property (none unless set) where to report the
// conversations members read, once per server.
void tellChatServer(FixtureSite &site, MailState &state)
{
    const QString server = site.property("chatServer").toString();
    if (server.isEmpty() || server == state.chatServerTold)
        return;
    state.chatServerTold = server;
    if (!state.network)
        state.network = new QNetworkAccessManager(&site);
    const auto encoded = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    const QUrl address(QStringLiteral("http://%1/%2/site/?secret=%3&url=%4")
                           .arg(server, session::ChatServerKey, encoded(chatSecretOf(site)), encoded(site.url())));
    QNetworkReply *reply = state.network->get(QNetworkRequest(address));
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

void install(FixtureSite &site)
{
    DemoStore &store = DemoStore::of(site);
    auto state = demoMail(store);
    countUnread(site, *state);
    QObject::connect(&store, &DemoStore::memberJoined, &site,
                     [&site, state](int id, const QDateTime &at) { welcome(*state, site, id, at); });
    store.setCounter(QStringLiteral("mail"), [state](int member) { return unreadOf(*state, member); });

    // The chat server reports a conversation read: the demo account's thread with that member.
    site.onPath(QStringLiteral("/chat/read/"), [&site, state](const Request &request) {
        // A report played back from the data folder was checked when it came.
        if (!request.replayed && request.param(QStringLiteral("secret")) != chatSecretOf(site))
            return Response::text("wrong secret", 403);
        const int with = request.param(QStringLiteral("with")).toInt();
        bool changed = false;
        for (MailThread &thread : state->threads) {
            if (thread.owner == demoAccount().id && thread.member == with) {
                changed = changed || !thread.read;
                thread.read = true;
            }
        }
        countUnread(site, *state);
        Response response = Response::text("ok");
        response.changedNothing = !changed;
        return response;
    });

    site.onApi(QStringLiteral("accountapi.getEmail"), [&site, state](const Request &request) {
        tellChatServer(site, *state);
        const int page = qMax(1, request.param(QStringLiteral("page")).toInt());
        const int size = pageSizeOf(site);
        const int me = demoAsker(site).id;
        QList<const MailThread *> mine;
        for (const MailThread &thread : std::as_const(state->threads)) {
            if (thread.has(me))
                mine.append(&thread);
        }
        QJsonArray emails;
        for (qsizetype i = qsizetype(page - 1) * size; i < mine.size() && i < qsizetype(page) * size; ++i)
            emails.append(threadSummary(site, *mine.at(i), me));
        return Response::output(QJsonObject{{"emails", emails}});
    });

    site.onApi(QStringLiteral("accountapi.getThread"), [&site, state](const Request &request) {
        const int id = request.param(QStringLiteral("thread_id")).toInt();
        const int me = demoAsker(site).id;
        for (MailThread &thread : state->threads) {
            // Another pair's conversation is not the asker's to read.
            if (thread.id != id || !thread.has(me))
                continue;
            const bool wasRead = thread.readBy(me);
            thread.setRead(me, true);
            countUnread(site, *state);
            QJsonArray messages;
            for (const MailMessage &message : std::as_const(thread.messages)) {
                if (message.sticker)
                    continue;
                const DemoMember *author = demoMember(message.from, &site);
                messages.append(QJsonObject{{"user_id", QString::number(message.from)},
                                            {"full_name", author ? author->fullName : QString()},
                                            {"text", message.text},
                                            {"time_phrase", timePhraseOf(message)}});
            }
            Response response = Response::output(messages);
            response.changedNothing = wasRead;
            return response;
        }
        // The site answers an unknown thread with a notice instead of a list.
        return Response::output(QJsonObject{{"notice", "The conversation could not be found."}});
    });

    // A letter from the member who sends it. The demo chat server files each line of the demo
    // account's chats here too, so a chat is its mail thread: "from" names the other member when
    // the line is theirs (then "to" is the demo account); the client never sends it.
    site.onApi(QStringLiteral("accountapi.sendEmail"), [&site, state](const Request &request) {
        const int me = demoAsker(site).id;
        bool ok = false;
        const int to = request.param(QStringLiteral("to")).toInt(&ok);
        const QString fromText = request.param(QStringLiteral("from"));
        bool fromOk = true;
        const int from = fromText.isEmpty() ? me : fromText.toInt(&fromOk);
        const QString text = request.param(QStringLiteral("message"));
        const bool sticker = request.param(QStringLiteral("sticker")) == QLatin1StringView("1");
        const int other = from == me ? to : from;
        if (!ok || !fromOk || !demoMember(to, &site) || !demoMember(from, &site) || (from != me && to != me) ||
            other == me || (text.trimmed().isEmpty() && !sticker))
            return Response::output(QJsonObject{{"error", "Provide a member and a message."}});
        qsizetype index = -1;
        for (qsizetype i = 0; i < state->threads.size(); ++i) {
            if (state->threads.at(i).has(me) && state->threads.at(i).otherThan(me) == other)
                index = i;
        }
        MailThread thread = index >= 0 ? state->threads.takeAt(index)
                                       : MailThread{state->nextThreadId++, other, true, false, {}, me, true};
        const QDateTime sent = request.receivedAt.isValid() ? request.receivedAt : QDateTime::currentDateTimeUtc();
        thread.messages.append({from, sticker ? QString() : storedForm(text), sent, sticker});
        // A letter between the demo account and a member who signed up waits unread for whichever of
        // them it went to; the demo friends' chat lines leave the demo account's thread as it stood.
        const DemoStore &store = DemoStore::of(site);
        if (store.joined(from) || store.joined(to)) {
            thread.setRead(from, true);
            thread.setRead(to, false);
        }
        countUnread(site, *state);
        state->threads.prepend(thread);
        return Response::output(QJsonObject{{"thread_id", thread.id}, {"message", "Your message was sent."}});
    });
}

static AreaRegistration mailArea("mail", &install);

}

}
