// Chat-server requests against the chat server of tools/chat-server.
#include "core/entities.h"
#include "messages/chatmanager.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "support/chatserver.h"
#include "support/delegaterecorder.h"
#include "support/failuretable.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using testsupport::ChatServer;

namespace {

// Builds a chat-server command by adding the name under "cmd" to the given fields, which are taken
// by value so the caller's object is not changed; for example, cmd("script", {{"kind","history"}})
// gives {"kind":"history","cmd":"script"}, and an existing "cmd" key is replaced.
QJsonObject cmd(const char *name, QJsonObject fields = {})
{
    fields.insert(QStringLiteral("cmd"), QString::fromLatin1(name));
    return fields;
}

// "∅" marks an attribute that was never set.
QString show(const std::optional<QString> &value)
{
    // A value that is set but empty shows as an empty string, so "" and "∅" tell an empty
    // attribute from an unset one.
    return value ? *value : QStringLiteral("∅");
}

QString show(const Message &message)
{
    // Joins id, text, sender, receiver and image url with '|' in that fixed order, for example
    // "3512|hi|1|2|∅"; the expected strings in historyPages and historyAnswers_data are written in
    // this form.
    return show(message.mID) + '|' + show(message.mText) + '|' + show(message.mFrom) + '|' + show(message.mTo) + '|' +
        show(message.mImageUrl);
}

// Stands in as the manager's delegate: each callback logs a name through DelegateRecorder, such as
// "history 6" for a success with six items or "historyError" for a failure, and keeps the received
// list or error text so a test can inspect what arrived.
class Recorder : public QObject, public testsupport::DelegateRecorder, public ChatManagerDelegate
{
    Q_OBJECT
public:
    // Each list holds only the latest successful answer of its kind, because it is replaced on
    // every call rather than appended to.
    MessageList messages;
    QList<StickerGroup> groups;
    QList<Sticker> stickers;
    // Text of the most recent failure, of whatever kind.
    QString error;

    void getAllMessagesFromUserToUserSuccessfullyWithMessages(const MessageList &list) override
    {
        messages = list;
        record(QStringLiteral("history %1").arg(list.size()));
    }
    void getAllMessagesFromUserToUserError(const QString &text) override { fail(QStringLiteral("historyError"), text); }
    void getStickerGroupsSuccessfullyWithGroups(const QList<StickerGroup> &list) override
    {
        groups = list;
        record(QStringLiteral("groups %1").arg(list.size()));
    }
    void getStickerGroupsError(const QString &text) override { fail(QStringLiteral("groupsError"), text); }
    void getStickersSuccessfullyWithStickers(const QList<Sticker> &list) override
    {
        stickers = list;
        record(QStringLiteral("stickers %1").arg(list.size()));
    }
    void getStickersError(const QString &text) override { fail(QStringLiteral("stickersError"), text); }

private:
    // Keeps the text and logs the failure under the call name; failures() checks that name against
    // its errorNames table, so the two must stay in step.
    void fail(const QString &call, const QString &text)
    {
        error = text;
        recordFailure(call, text);
    }
};

}

// All tests share one chat server that is started once; init() writes its address and keys before
// each test, and cleanup() clears scripted answers and request records so one test's leftovers
// cannot reach the next.
class TestChatManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addresses_data();
    void addresses();
    void historyPages();
    void reservedCharactersStayInTheirPlace();
    void historyAnswers_data();
    void historyAnswers();
    void failures_data();
    void failures();
    void stickerGroups();
    void stickers();
    void stickerIds_data();
    void stickerIds();
    void stickerAnswersThatAreNotLists_data();
    void stickerAnswersThatAreNotLists();
    void answersGoToTheDelegateThatAsked();
    void cancelledRequestsAnswerNobody();
    void noChatServerConfigured();

private:
    // Queues a scripted answer for the next request of the given kind on the chat server.
    void script(const char *kind, const QJsonObject &answer);
    // Serves the demo chat data and records every request it receives, which the tests read back
    // through records("rest").
    ChatServer m_server;
    // The member's chat key, fetched once and put into the secret store before each test.
    QString m_messageKey;
};

void TestChatManager::initTestCase()
{
    // Every test needs the server, so a failed start stops the whole run here.
    QVERIFY(m_server.start());
    m_messageKey = m_server.keyFor(1);
}

void TestChatManager::init()
{
    // Runs before each test, because noChatServerConfigured and the refused rows of failures
    // overwrite chatServerUrl, and without this the following test would use the wrong address.
    Settings::standard().setString("chatServerUrl", m_server.url());
    Settings::standard().setString("chatServerKey", m_server.options().key);
    SecretStore::shared().setValue(SecretStore::MessageKey, m_messageKey);
}

void TestChatManager::cleanup()
{
    // Drops scripts that were never used, such as the spare copy queued for a dropped connection
    // in failures().
    m_server.command(cmd("resetScripts"));
    m_server.clearRecords();
}

void TestChatManager::script(const char *kind, const QJsonObject &answer)
{
    // The answer is copied so "kind" can be added without touching the caller's object; the server
    // must confirm with "ok".
    QJsonObject command = answer;
    command.insert("kind", QString::fromLatin1(kind));
    QVERIFY(m_server.command(cmd("script", command)).value("ok").toBool());
}

void TestChatManager::addresses_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("expected");
    const QString base = QStringLiteral("http://chat.example.org");
    // Arguments are base, site key, sender, receiver, page size, page and the message id to page
    // back from; an empty id leaves mid out of the query, as the next row shows by adding it.
    QTest::addRow("newest page") << ChatManager::historyUrl(base, "site", "1", "2", 6, 1, "")
                                 << "http://chat.example.org/site/chat/get/?from=1&to=2&size=6&page=1";
    QTest::addRow("older page") << ChatManager::historyUrl(base, "site", "1", "2", 6, 1, "3512")
                                << "http://chat.example.org/site/chat/get/?from=1&to=2&size=6&page=1&mid=3512";
    // A base with a port and a trailing slash gets no doubled slash before the site key.
    QTest::addRow("base with port and slash")
        << ChatManager::historyUrl("http://127.0.0.1:5100/", "site", "1", "2", 10, 1, "")
        << "http://127.0.0.1:5100/site/chat/get/?from=1&to=2&size=10&page=1";
    // Each path segment and query value is percent-encoded on its own: "k/x?" becomes "k%2Fx%3F",
    // "1&to=9" becomes "1%26to%3D9", and "a b#c" becomes "a%20b%23c", so no value can add a
    // segment or a parameter.
    QTest::addRow("reserved characters")
        << ChatManager::historyUrl(base, "k/x?", "1&to=9", "2/3", 6, 1, "a b#c")
        << "http://chat.example.org/k%2Fx%3F/chat/get/?from=1%26to%3D9&to=2%2F3&size=6&page=1&mid=a%20b%23c";
    // Sticker groups are addressed by the key alone followed by "stickers", with no query.
    QTest::addRow("sticker groups use the member's key")
        << ChatManager::stickerGroupsUrl(base, "7-abc") << "http://chat.example.org/7-abc/stickers";
    QTest::addRow("member's key escaped")
        << ChatManager::stickerGroupsUrl(base, "m/k?") << "http://chat.example.org/m%2Fk%3F/stickers";
    // Stickers of a group always ask for size=0 and page=1.
    QTest::addRow("stickers of a group") << ChatManager::stickersUrl(base, "site", "5")
                                         << "http://chat.example.org/site/stickers/5/?size=0&page=1";
    QTest::addRow("group id escaped") << ChatManager::stickersUrl(base, "site", "a/b?c")
                                      << "http://chat.example.org/site/stickers/a%2Fb%3Fc/?size=0&page=1";
}

void TestChatManager::addresses()
{
    QFETCH(QUrl, url);
    QFETCH(QString, expected);
    QVERIFY(url.isValid());
    // The encoded form is compared so that escapes are checked as they are sent, not as they
    // decode.
    QCOMPARE(QString::fromLatin1(url.toEncoded()), expected);
}

void TestChatManager::historyPages()
{
    ChatManager manager;
    Recorder recorder;
    manager.setChatManagerDelegate(&recorder);
    // Asks for page 1 of six messages with no starting id, which means the newest ones.
    manager.getAllMessagesFromUser("1", "2", 6, 1, "");
    QTRY_COMPARE(recorder.names(), QStringList{"history 6"});
    // The six newest of the pair's eight demo messages, oldest first.
    QCOMPARE(show(*recorder.messages.first()), QStringLiteral("3502|Great, see you there.|1|2|∅"));
    QCOMPARE(show(*recorder.messages.last()), QStringLiteral("3507|Wonderful, I will post the photos soon.|2|1|∅"));
    // The server logs the path split into segments and the query as an object; the first segment
    // must be the site's key from settings.
    const QJsonObject request = m_server.records("rest").last();
    QCOMPARE(request.value("segments").toArray(), (QJsonArray{m_server.options().key, "chat", "get"}));
    QCOMPARE(request.value("query").toObject(),
             (QJsonObject{{"from", "1"}, {"to", "2"}, {"size", "6"}, {"page", "1"}}));

    // Older than the oldest shown.
    manager.getAllMessagesFromUser("1", "2", 6, 1, "3502");
    QTRY_COMPARE(recorder.names().size(), 2);
    // Two of the eight messages come before 3502 (3500 and 3501), so this page holds only two even
    // though six were asked for.
    QCOMPARE(recorder.names().last(), QStringLiteral("history 2"));
    QCOMPARE(show(*recorder.messages.first()), QStringLiteral("3500|Hi! Are you coming to the meetup tonight?|1|2|∅"));
    // The id given as the last argument reaches the server as mid.
    QCOMPARE(m_server.records("rest").last().value("query").toObject().value("mid").toString(), QStringLiteral("3502"));
}

void TestChatManager::reservedCharactersStayInTheirPlace()
{
    ChatManager manager;
    Recorder recorder;
    manager.setChatManagerDelegate(&recorder);
    // Both the sender and mid carry '&', '=', '/' and '?', which would split the query if they
    // were not escaped.
    manager.getAllMessagesFromUser("1&to=9", "2", 6, 1, "35/12?x=1");
    QTRY_COMPARE(recorder.names().size(), 1);
    const QList<QJsonObject> requests = m_server.records("rest");
    QCOMPARE(requests.size(), 1);
    const QJsonObject query = requests.first().value("query").toObject();
    QCOMPARE(requests.first().value("kind").toString(), QStringLiteral("history"));
    QCOMPARE(query.value("from").toString(), QStringLiteral("1&to=9"));
    QCOMPARE(query.value("to").toString(), QStringLiteral("2"));
    QCOMPARE(query.value("mid").toString(), QStringLiteral("35/12?x=1"));
    // Exactly from, to, size, page and mid arrive; an unescaped "&to=9" would have changed the
    // value of "to" or the number of keys.
    QCOMPARE(query.size(), 5);
}

void TestChatManager::historyAnswers_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("messages");
    // The first four bodies are JSON without a list under "logs", and each one leaves the delegate
    // with no messages.
    QTest::addRow("no logs") << "{}" << QStringList{};
    QTest::addRow("empty logs") << R"({"logs":[]})" << QStringList{};
    QTest::addRow("logs not a list") << R"({"logs":{"id":1}})" << QStringList{};
    QTest::addRow("answer is a list") << R"([{"id":1}])" << QStringList{};
    // Numbers and strings are both read as text, so the numeric sender 1 and the string receiver
    // "2" both show as digits.
    QTest::addRow("numbers and texts") << R"({"logs":[{"id":3512,"text":"hi","from":1,"to":"2"}]})"
                                       << QStringList{"3512|hi|1|2|∅"};
    QTest::addRow("sticker url null") << R"({"logs":[{"id":1,"text":"","from":1,"to":2,"sticker":{"url":null}}]})"
                                      << QStringList{"1||1|2|url"};
    QTest::addRow("text and sticker")
        << R"({"logs":[{"id":1,"text":"look","from":1,"to":2,"sticker":{"url":"http://s/1.png"}}]})"
        << QStringList{"1|look|1|2|http://s/1.png"};
    // A null sticker leaves the image url unset, which show() prints as "∅".
    QTest::addRow("sticker null") << R"({"logs":[{"id":1,"text":"a","from":1,"to":2,"sticker":null}]})"
                                  << QStringList{"1|a|1|2|∅"};
    // Null id, text, sender and receiver are read as empty text, unlike the unset image url,
    // giving "||||∅".
    QTest::addRow("nulls") << R"({"logs":[{"id":null,"text":null,"from":null,"to":null}]})" << QStringList{"||||∅"};
    // The entry that is not an object is skipped, and the ones after it keep their order.
    QTest::addRow("entry that is not an object")
        << R"({"logs":["x",{"id":2,"text":"b","from":2,"to":1},{"id":3,"text":"c","from":1,"to":2}]})"
        << QStringList{"2|b|2|1|∅", "3|c|1|2|∅"};
}

void TestChatManager::historyAnswers()
{
    QFETCH(QString, body);
    QFETCH(QStringList, messages);
    script("history", {{"body", body}});
    ChatManager manager;
    Recorder recorder;
    manager.setChatManagerDelegate(&recorder);
    manager.getAllMessagesFromUser("1", "2", 6, 1, "");
    // Waits for one delegate call of either kind; the comparison below looks only at the messages
    // that were kept.
    QTRY_COMPARE(recorder.names().size(), 1);
    QStringList shown;
    for (const auto &message : std::as_const(recorder.messages))
        shown.append(show(*message));
    QCOMPARE(shown, messages);
}

// Every failure of the table, as the chat server answers it, reaches the operation's error method;
// JSON answers of other shapes are read as the operation reads them.
void TestChatManager::failures_data()
{
    using testsupport::Outcome;
    // A sticker answer that is not a list is dropped (stickerAnswersThatAreNotLists).
    testsupport::addFailureRows({{QStringLiteral("history")},
                                 {QStringLiteral("stickers"), false, Outcome::Ignored},
                                 {QStringLiteral("stickerGroups"), false, Outcome::Ignored}});
}

void TestChatManager::failures()
{
    QFETCH(QString, operation);
    QFETCH(testsupport::Failure, failure);
    QFETCH(testsupport::Outcome, outcome);
    // Turns a table failure into the means of causing it: a refused connection, or a scripted
    // status, body, content type, dropped connection or delay.
    const testsupport::FailureAnswer answer = testsupport::failureAnswer(failure);
    std::optional<testsupport::ShortTimeout> shortTimeout;
    // A refused connection needs no script, only an address where nothing listens.
    if (answer.refused) {
        Settings::standard().setString("chatServerUrl", testsupport::closedAddress());
    } else {
        QJsonObject command{{"status", answer.status},
                            {"body", QString::fromUtf8(answer.body)},
                            {"contentType", QString::fromLatin1(answer.contentType)},
                            {"drop", answer.drop},
                            {"delayMs", answer.delayMs}};
        // The network layer tries a request again once when a reused connection drops first;
        // cleanup() forgets a script left over.
        for (int i = 0; i < (answer.drop ? 2 : 1); ++i)
            script(operation.toLatin1().constData(), command);
        // The optional keeps the ShortTimeout alive until the end of this test whenever the answer
        // is delayed.
        if (answer.delayMs > 0)
            shortTimeout.emplace();
    }
    ChatManager manager;
    Recorder recorder;
    manager.setChatManagerDelegate(&recorder);
    // Any operation other than "history" or "stickers", which here can only be "stickerGroups",
    // asks for sticker groups.
    if (operation == "history")
        manager.getAllMessagesFromUser("1", "2", 6, 1, "");
    else if (operation == "stickers")
        manager.getStickersWithGroupID(1);
    else
        manager.getStickerGroups();
    // The member's chat key is part of the sticker-group address; no error text carries it.
    testsupport::verifyFailure(recorder, outcome, {m_messageKey});
    static const QHash<QString, QString> errorNames{{QStringLiteral("history"), QStringLiteral("historyError")},
                                                    {QStringLiteral("stickers"), QStringLiteral("stickersError")},
                                                    {QStringLiteral("stickerGroups"), QStringLiteral("groupsError")}};
    // Only a failure is checked for the right method name; QList::value gives a default record
    // when nothing was logged, as can happen with Ignored rows.
    if (recorder.records().value(0).failure)
        QCOMPARE(recorder.names().first(), errorNames.value(operation));
}

void TestChatManager::stickerGroups()
{
    ChatManager manager;
    Recorder recorder;
    manager.setChatManagerDelegate(&recorder);
    manager.getStickerGroups();
    // The demo server has two groups, and the first is checked in detail.
    QTRY_COMPARE(recorder.names(), QStringList{"groups 2"});
    const StickerGroup &faces = recorder.groups.first();
    QCOMPARE(faces.stickerGroupId, 1);
    // The name is compared as a JSON value because the field keeps the raw JSON rather than text.
    QCOMPARE(faces.stickerGroupName, QJsonValue("Faces"));
    QVERIFY(faces.stickerGroupUrl50.toString().endsWith("/pictures/group-1.png"));
    QVERIFY(faces.stickerGroupUrl100.toString().endsWith("/pictures/group-1.png"));
    // The member's chat key, not the site's, names the member here.
    QCOMPARE(m_server.records("rest").last().value("segments").toArray(), (QJsonArray{m_messageKey, "stickers"}));
}

void TestChatManager::stickers()
{
    ChatManager manager;
    Recorder recorder;
    manager.setChatManagerDelegate(&recorder);
    manager.getStickersWithGroupID(2);
    // Group 2 of the demo data holds four stickers.
    QTRY_COMPARE(recorder.names(), QStringList{"stickers 4"});
    // The group id reaches the server as the text "2".
    QCOMPARE(m_server.records("rest").last().value("groupId").toString(), QStringLiteral("2"));
    const Sticker &first = recorder.stickers.first();
    QCOMPARE(first.stickerId, 7); // given as the text "7"
    QCOMPARE(first.stickerType, QJsonValue("png"));
    QVERIFY(first.stickerUrl.toString().endsWith("/pictures/animal-7.png"));
    QVERIFY(first.stickerHtml.toString().startsWith("<img"));
    QVERIFY(first.stickerImageUrl50.isString());
    QVERIFY(first.stickerImageUrl100.isString());

    manager.getStickersWithGroupID(1);
    QTRY_COMPARE(recorder.names().size(), 2);
    QCOMPARE(recorder.stickers.first().stickerId, 1);

    // The script is queued only after the two ordinary requests, so only the third answer is the
    // empty list, which still counts as success with zero stickers.
    script("stickers", {{"body", "[]"}});
    manager.getStickersWithGroupID(1);
    QTRY_COMPARE(recorder.names().size(), 3);
    QCOMPARE(recorder.names().last(), QStringLiteral("stickers 0"));
}

// Sticker and group ids are read as every id is: a null, missing or unreadable one reads 0, and
// a group without an id asks for nothing.
void TestChatManager::stickerIds_data()
{
    QTest::addColumn<QByteArray>("id"); // as JSON; empty: no "id" at all
    QTest::addColumn<int>("read");
    QTest::addRow("number") << QByteArray("7") << 7;
    // A string of digits is read as its number.
    QTest::addRow("numeric text") << QByteArray(R"("7")") << 7;
    QTest::addRow("null") << QByteArray("null") << 0;
    QTest::addRow("missing") << QByteArray() << 0;
    QTest::addRow("text") << QByteArray(R"("seven")") << 0;
    QTest::addRow("object") << QByteArray(R"({"id": 7})") << 0;
    QTest::addRow("list") << QByteArray("[7]") << 0;
}

void TestChatManager::stickerIds()
{
    QFETCH(QByteArray, id);
    QFETCH(int, read);
    // An empty id row builds an element with no "id" key at all.
    const QByteArray element =
        id.isEmpty() ? QByteArray(R"([{"name": "Faces"}])") : QByteArray(R"([{"name": "Faces", "id": )" + id + "}]");
    // The same element is read both as groups and as stickers, to show that both readers treat ids
    // alike.
    const std::optional<QList<StickerGroup>> groups = ChatManager::stickerGroupsFrom(QJsonDocument::fromJson(element));
    QVERIFY(groups && groups->size() == 1);
    QCOMPARE(groups->first().stickerGroupId, read);
    const std::optional<QList<Sticker>> stickers = ChatManager::stickersFrom(QJsonDocument::fromJson(element));
    QVERIFY(stickers && stickers->size() == 1);
    QCOMPARE(stickers->first().stickerId, read);
    // Only rows read as 0 go on to check that asking for group 0 fails.
    if (read != 0)
        return;

    ChatManager manager;
    Recorder recorder;
    manager.setChatManagerDelegate(&recorder);
    manager.getStickersWithGroupID(groups->first().stickerGroupId);
    // Group 0 reaches the stickers error method without any request being sent, since the server
    // logs nothing.
    QTRY_COMPARE(recorder.names(), QStringList{"stickersError"});
    QVERIFY(m_server.records("rest").isEmpty());
}

void TestChatManager::stickerAnswersThatAreNotLists_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("body");
    // Both sticker kinds are given JSON that is valid but not a list.
    QTest::addRow("groups, object") << "stickerGroups"
                                    << R"({"groups":"none"})";
    QTest::addRow("groups, number") << "stickerGroups"
                                    << "5";
    QTest::addRow("stickers, object") << "stickers"
                                      << R"({"id":1})";
}

void TestChatManager::stickerAnswersThatAreNotLists()
{
    QFETCH(QString, kind);
    QFETCH(QString, body);
    // "delayMs" is given as 0 so the odd answer comes back at once.
    script(kind.toLatin1().constData(), {{"body", body}, {"delayMs", 0}});
    ChatManager manager;
    Recorder recorder;
    manager.setChatManagerDelegate(&recorder);
    const bool groups = kind == "stickerGroups";
    if (groups)
        manager.getStickerGroups();
    else
        manager.getStickersWithGroupID(1);
    // A second, ordinary request of the same kind; by its answer the first has long been read.
    QTRY_COMPARE(m_server.records("rest").size(), 1);
    if (groups)
        manager.getStickerGroups();
    else
        manager.getStickersWithGroupID(1);
    // Only the second request produces a delegate call, so the non-list answer led to no call at
    // all; the demo data then gives two groups, or six stickers for group 1.
    QTRY_COMPARE(recorder.names().size(), 1);
    QCOMPARE(recorder.names().first(), groups ? QStringLiteral("groups 2") : QStringLiteral("stickers 6"));
}

void TestChatManager::answersGoToTheDelegateThatAsked()
{
    ChatManager manager;
    Recorder asked;
    Recorder later;
    manager.setChatManagerDelegate(&asked);
    // The delegate is captured when the request is made, so this history answer goes to asked even
    // though the delegate changes on the next line.
    manager.getAllMessagesFromUser("1", "3", 6, 1, "");
    manager.setChatManagerDelegate(&later);
    manager.getStickerGroups();
    QTRY_COMPARE(asked.names(), QStringList{"history 6"});
    QTRY_COMPARE(later.names(), QStringList{"groups 2"});

    // A screen that has gone gets nothing, and nothing breaks.
    auto gone = std::make_unique<Recorder>();
    manager.setChatManagerDelegate(gone.get());
    manager.getAllMessagesFromUser("1", "3", 6, 1, "");
    gone.reset();
    // Once its Recorder is destroyed the manager no longer reports it as the delegate, and the
    // history answer still in flight reaches nobody.
    QCOMPARE(manager.chatManagerDelegate(), nullptr);
    manager.setChatManagerDelegate(&later);
    manager.getStickerGroups();
    // later gets the second group answer, and asked still has only its first call.
    QTRY_COMPARE(later.names().size(), 2);
    QCOMPARE(asked.names().size(), 1);
}

void TestChatManager::cancelledRequestsAnswerNobody()
{
    // Scripts are used in order: the first request gets one message after 200 ms, and the second
    // gets an empty list after 600 ms.
    script("history", {{"body", R"({"logs":[{"id":1,"text":"late","from":1,"to":2}]})"}, {"delayMs", 200}});
    script("history", {{"body", R"({"logs":[]})"}, {"delayMs", 600}});
    ChatManager manager;
    Recorder recorder;
    manager.setChatManagerDelegate(&recorder);
    manager.getAllMessagesFromUser("1", "2", 6, 1, "");
    // Waiting until the server has the request makes sure the cancel hits a request that is in
    // flight.
    QTRY_COMPARE(m_server.records("rest").size(), 1);
    manager.cancelAllRequests();
    // Answered after the cancelled one would have been.
    manager.getAllMessagesFromUser("1", "2", 6, 1, "");
    QTRY_COMPARE(recorder.names().size(), 1);
    // Only the empty answer is reported; the one holding "late" never reaches the delegate.
    QCOMPARE(recorder.names(), QStringList{"history 0"});
}

void TestChatManager::noChatServerConfigured()
{
    // An empty address makes all three operations fail without contacting the server.
    Settings::standard().setString("chatServerUrl", "");
    ChatManager manager;
    Recorder recorder;
    manager.setChatManagerDelegate(&recorder);
    manager.getAllMessagesFromUser("1", "2", 6, 1, "");
    manager.getStickersWithGroupID(1);
    manager.getStickerGroups();
    // Answered later, as a network answer would be, never inside the call.
    QVERIFY(recorder.names().isEmpty());
    // The errors arrive in the order the calls were made.
    QTRY_COMPARE(recorder.names(), (QStringList{"historyError", "stickersError", "groupsError"}));
    QVERIFY(m_server.records("rest").isEmpty());
}

// Recorder and TestChatManager both use Q_OBJECT inside this source file, so its moc output is
// included after the test entry point.
QUORVIA_TEST_GUILESS_MAIN(TestChatManager)
#include "tst_chatmanager.moc"
