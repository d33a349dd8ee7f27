// Mail requests against the fixture site.
#include "core/entities.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "messages/messagemanager.h"
#include "platform/secretstore.h"
#include "support/delegaterecorder.h"
#include "support/failuretable.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using fixture::Response;

// Lets fixture::Response be stored in a QVariant, which Qt needs before the type can travel
// through QTest data or meta-type machinery.
Q_DECLARE_METATYPE(fixture::Response)

namespace {

// Turns an optional field into the text used in expected rows. An empty optional becomes "∅", a
// bool becomes "yes" or "no", a QString is returned as is, and anything else goes through
// QString::number. For example, an optional<int> holding 12 gives "12". This lets a missing field
// be told apart from an empty string or a zero.
template<class T> QString show(const std::optional<T> &value)
{
    if (!value)
        return QStringLiteral("∅");
    if constexpr (std::is_same_v<T, bool>)
        return *value ? QStringLiteral("yes") : QStringLiteral("no");
    else if constexpr (std::is_same_v<T, QString>)
        return *value;
    else
        return QString::number(*value);
}

// Joins the eight Mail fields with '|' in a fixed order: thread id, user id, name, image URL,
// text, date, read and blocked. For example "12|7|∅|∅|∅|∅|yes|yes". Every expected mail row in
// this file depends on this order.
QString show(const Mail &mail)
{
    return QStringList{show(mail.mThreadID), show(mail.mUserID), show(mail.mUserName), show(mail.mUserImageUrl),
                       show(mail.mText),     show(mail.mDate),   show(mail.mIsRead),   show(mail.mIsUserBlocked)}
        .join(QLatin1Char('|'));
}

// Joins id, sender, recipient and text with '|'. For example "∅|2|0|a" is a message with no id,
// sent from 2 to 0.
QString show(const Message &message)
{
    return QStringList{show(message.mID), show(message.mFrom), show(message.mTo), show(message.mText)}.join(
        QLatin1Char('|'));
}

// Acts as the manager's delegate and records each callback under a short name through
// DelegateRecorder. It keeps the rows from the latest success and the text of the latest error, so
// tests can check what arrived and in what order.
class Recorder : public QObject, public testsupport::DelegateRecorder, public MessageManagerDelegate
{
    Q_OBJECT
public:
    QStringList rows;
    QString error;

    void getAllMailSuccessfullyWithMails(const QList<std::shared_ptr<Mail>> &mails) override
    {
        // Clearing first makes each success replace the earlier rows. The second page in
        // threadListFromTheSite relies on this to see an empty list rather than the first page's
        // five rows.
        rows.clear();
        for (const auto &mail : mails)
            rows.append(show(*mail));
        record(QStringLiteral("mails"));
    }
    void getAllMailErrorWith(const QString &text) override
    {
        // Keeping the text lets a test check what the error says, for instance that it does not
        // carry the login token.
        error = text;
        recordFailure(QStringLiteral("mailsError"), text);
    }
    void getAllMailDetailsByMailThreadIDSuccessfullyWith(const QList<std::shared_ptr<Message>> &messages) override
    {
        rows.clear();
        for (const auto &message : messages)
            rows.append(show(*message));
        record(QStringLiteral("thread"));
    }
    void getAllMailDetailsByMailThreadIDError(const QString &text) override
    {
        error = text;
        recordFailure(QStringLiteral("threadError"), text);
    }
    void sendMailToThreadSuccessfully() override { record(QStringLiteral("sent")); }
    void sendMailToThreadError(const QString &text) override
    {
        error = text;
        recordFailure(QStringLiteral("sendError"), text);
    }
};

// Wraps the text in brackets and returns the first element, so a bare object such as "{}" or a
// top-level list such as "[]" both parse the same way. For example "{}" becomes "[{}]", and the
// result is the empty object.
QJsonValue parse(const QString &json)
{
    return QJsonDocument::fromJson(("[" + json + "]").toUtf8()).array().first();
}

}

class TestMessageManager : public QObject
{
    Q_OBJECT

private slots:
    // Qt runs this once before any test function.
    void initTestCase();
    // Qt runs this before every test function, so each test starts only if quietSite approves the
    // shared site.
    void init();

    void threadListFromTheSite();
    void threadListAnswers_data();
    void threadListAnswers();
    void threadFromTheSite();
    void threadAnswers_data();
    void threadAnswers();
    void failures_data();
    void failures();
    void sendingMail();
    void answersGoToTheDelegateThatAsked();

private:
    // One site serves every test and keeps its request log across them. For that reason the tests
    // read the last matching request rather than the first.
    std::unique_ptr<fixture::FixtureSite> m_site;
};

void TestMessageManager::initTestCase()
{
    m_site = testsupport::startSignedIn(QStringLiteral("login-token-1"));
}

void TestMessageManager::init()
{
    QVERIFY(testsupport::quietSite(*m_site));
}

void TestMessageManager::threadListFromTheSite()
{
    MessageManager manager;
    Recorder recorder;
    manager.setMessageManagerDelegate(&recorder);
    // The request is asynchronous. QTRY_COMPARE spins the event loop until the delegate's record
    // list matches or the wait times out.
    manager.getAllMailsForUserWithPage(1);
    QTRY_COMPARE(recorder.names(), QStringList{"mails"});
    QCOMPARE(recorder.rows.size(), 5);
    // The site sends the image path relative to itself, so the expected URL is the site URL
    // followed by "pictures/member-2.png". The "&" and "<3" come through unchanged.
    QCOMPARE(recorder.rows.first(),
             QStringLiteral("40|2|Marco Bellandi|%1pictures/member-2.png|Perfect, see you & bring "
                            "the map <3|1 hour ago|no|no")
                 .arg(m_site->url()));
    QVERIFY(recorder.rows.at(3).endsWith("|yes|yes")); // read and blocked
    const fixture::Request request = m_site->requestsFor("accountapi.getEmail").last();
    QCOMPARE(request.verb, QByteArray("GET"));
    QCOMPARE(request.param("page"), QStringLiteral("1"));
    QCOMPARE(request.param("token"), QStringLiteral("login-token-1"));

    manager.getAllMailsForUserWithPage(2);
    // Waiting for a second record is enough, because the recorder appends one name per callback.
    // Page 2 of the fixture yields no threads.
    QTRY_COMPARE(recorder.names().size(), 2);
    QCOMPARE(m_site->requestsFor("accountapi.getEmail").last().param("page"), QStringLiteral("2"));
    QCOMPARE(recorder.rows, QStringList{});
}

void TestMessageManager::threadListAnswers_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("rows");
    // Each of these four rows still reports success with no rows: a missing "emails" key, an empty
    // list, a non-list "emails" value, and an output that is itself a list. None of them raises an
    // error.
    QTest::addRow("no emails") << "{}" << QStringList{};
    QTest::addRow("empty emails") << R"({"emails":[]})" << QStringList{};
    QTest::addRow("emails not a list") << R"({"emails":{"thread_id":3}})" << QStringList{};
    QTest::addRow("output a list") << R"([{"thread_id":3}])" << QStringList{};
    // Ids and flags given as text parse like numbers, with "1" read as true. Fields that are
    // absent stay "∅".
    QTest::addRow("numbers as text") << R"({"emails":[{"thread_id":"12","user_id":"7","isRead":"1","isBlock":"1"}]})"
                                     << QStringList{"12|7|∅|∅|∅|∅|yes|yes"};
    QTest::addRow("numbers as numbers") << R"({"emails":[{"thread_id":12,"user_id":7,"isRead":0,"isBlock":0}]})"
                                        << QStringList{"12|7|∅|∅|∅|∅|no|no"};
    // When ids and flags are missing they fall back to 0 and "no", while text fields that are
    // present pass through.
    QTest::addRow("missing ids and flags")
        << R"({"emails":[{"full_name":"A","text":"t","time_phrase":"now","user_image_path":"p"}]})"
        << QStringList{"0|0|A|p|t|now|no|no"};
    // A null text field becomes an empty string rather than "∅". Null ids become 0, and null flags
    // become "no".
    QTest::addRow("nulls")
        << R"({"emails":[{"thread_id":null,"user_id":null,"full_name":null,"user_image_path":null,"text":null,"time_phrase":null,"isRead":null,"isBlock":null}]})"
        << QStringList{"0|0|||||no|no"};
    // Values of the wrong kind fall back to the defaults. "x" and [1] both give 0, and {} gives
    // "no", yet the number 5 in full_name is still shown as "5".
    QTest::addRow("wrong kinds") << R"({"emails":[{"thread_id":"x","user_id":[1],"isRead":{},"full_name":5}]})"
                                 << QStringList{"0|0|5|∅|∅|∅|no|no"};
    // Elements that are not objects are skipped. Only the thread with id 2 remains.
    QTest::addRow("element not an object") << R"({"emails":[7,{"thread_id":2}]})" << QStringList{"2|0|∅|∅|∅|∅|no|no"};
}

void TestMessageManager::threadListAnswers()
{
    QFETCH(QString, output);
    // Replaces only the next getEmail answer, with the parsed value as its output. Later tests
    // then get the fixture's normal answers again.
    m_site->scriptNext("accountapi.getEmail", Response::output(parse(output)));
    MessageManager manager;
    Recorder recorder;
    manager.setMessageManagerDelegate(&recorder);
    manager.getAllMailsForUserWithPage(1);
    QTRY_COMPARE(recorder.names(), QStringList{"mails"});
    QTEST(recorder.rows, "rows");
}

void TestMessageManager::threadFromTheSite()
{
    MessageManager manager;
    Recorder recorder;
    manager.setMessageManagerDelegate(&recorder);
    // Thread 40 in the demo data has three messages. None carries an id and each has recipient 0,
    // as the rows show.
    manager.getAllMailDetailsByMailThreadID(40);
    QTRY_COMPARE(recorder.names(), QStringList{"thread"});
    QCOMPARE(recorder.rows,
             (QStringList{"∅|2|0|Are we still on for Saturday?", "∅|1|0|Yes! Ten o'clock at the station.",
                          "∅|2|0|Perfect, see you & bring the map <3"}));
    const fixture::Request request = m_site->requestsFor("accountapi.getThread").last();
    QCOMPARE(request.param("thread_id"), QStringLiteral("40"));
    QCOMPARE(request.param("token"), QStringLiteral("login-token-1"));

    // The site answers an unknown thread with a notice object: no callback at all.
    manager.getAllMailDetailsByMailThreadID(999);
    // This list request acts as a marker. Its "mails" record arriving as the second and last name
    // shows that the earlier request for thread 999 produced no callback.
    manager.getAllMailsForUserWithPage(1);
    QTRY_COMPARE(recorder.names().size(), 2);
    QCOMPARE(recorder.names().last(), QStringLiteral("mails"));
}

void TestMessageManager::threadAnswers_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QStringList>("rows");
    QTest::addRow("empty") << "[]" << QStringList{};
    QTest::addRow("id as number or text")
        << R"([{"user_id":2,"text":"a"},{"user_id":"3","text":"b"}])" << QStringList{"∅|2|0|a", "∅|3|0|b"};
    QTest::addRow("no user_id") << R"([{"text":"a"}])" << QStringList{"∅|0|0|a"};
    // A null text becomes an empty string, while a missing text stays "∅".
    QTest::addRow("null text, no text") << R"([{"user_id":2,"text":null},{"user_id":2}])"
                                        << QStringList{"∅|2|0|", "∅|2|0|∅"};
    // The non-object "x" is skipped and only the second message is kept.
    QTest::addRow("element not an object") << R"(["x",{"user_id":4,"text":"d"}])" << QStringList{"∅|4|0|d"};
}

void TestMessageManager::threadAnswers()
{
    QFETCH(QString, output);
    m_site->scriptNext("accountapi.getThread", Response::output(parse(output)));
    MessageManager manager;
    Recorder recorder;
    manager.setMessageManagerDelegate(&recorder);
    manager.getAllMailDetailsByMailThreadID(1);
    QTRY_COMPARE(recorder.names(), QStringList{"thread"});
    QTEST(recorder.rows, "rows");
}

// Each operation meets every failure of the table; mail operations fail on an answer without
// "output", and a thread whose "output" is not a list is dropped.
void TestMessageManager::failures_data()
{
    using testsupport::Outcome;
    // Adds a data row for each operation and each failure in the table. The thread operation is
    // marked Outcome::Ignored, so its failures are not expected to reach an error callback.
    testsupport::addFailureRows(
        {{QStringLiteral("list")}, {QStringLiteral("thread"), false, Outcome::Ignored}, {QStringLiteral("send")}});
}

void TestMessageManager::failures()
{
    QFETCH(QString, operation);
    // Maps each operation to the site method it calls and to the record name its error callback
    // produces.
    static const QHash<QString, QPair<QString, QString>> methods{
        {QStringLiteral("list"), {QStringLiteral("accountapi.getEmail"), QStringLiteral("mailsError")}},
        {QStringLiteral("thread"), {QStringLiteral("accountapi.getThread"), QStringLiteral("threadError")}},
        {QStringLiteral("send"), {QStringLiteral("accountapi.sendEmail"), QStringLiteral("sendError")}},
    };
    const auto [method, errorName] = methods.value(operation);
    MessageManager manager;
    Recorder recorder;
    manager.setMessageManagerDelegate(&recorder);
    // The operation is captured by value, and everything else by reference. Each of the three
    // branches calls one manager method with fixed arguments that the site's demo data recognises.
    const auto send = [&, operation = operation] {
        if (operation == QLatin1StringView("list"))
            manager.getAllMailsForUserWithPage(1);
        else if (operation == QLatin1StringView("thread"))
            manager.getAllMailDetailsByMailThreadID(40);
        else
            manager.sendMailToThread(41, QStringLiteral("hello"), QStringLiteral("3"));
    };
    testsupport::runFailureRow(*m_site, method, recorder, send, {QStringLiteral("login-token-1")}, errorName);
}

void TestMessageManager::sendingMail()
{
    MessageManager manager;
    Recorder recorder;
    manager.setMessageManagerDelegate(&recorder);
    // The text contains &, quotes, = and ?, characters that must survive form encoding unchanged.
    manager.sendMailToThread(41, QStringLiteral("See you & \"soon\" = ok?"), QStringLiteral("3"));
    QTRY_COMPARE(recorder.names(), QStringList{"sent"});
    QCOMPARE(m_site->requestsFor("accountapi.sendEmail").size(), 1);
    const fixture::Request request = m_site->requestsFor("accountapi.sendEmail").first();
    QCOMPARE(request.verb, QByteArray("POST"));
    QCOMPARE(request.path, QStringLiteral("/api.php"));
    // The request carries only the recipient, the text, a fixed subject "tamrix" and the token.
    // The thread id 41 is not among the parameters.
    QCOMPARE(request.params,
             (QMap<QString, QString>{{"method", "accountapi.sendEmail"},
                                     {"to", "3"},
                                     {"message", "See you & \"soon\" = ok?"},
                                     {"subject", "tamrix"},
                                     {"token", "login-token-1"}}));

    // The site filed it, in its own form (the screens decode it): the conversation with member 3
    // now ends with it.
    manager.getAllMailsForUserWithPage(1);
    QTRY_COMPARE(recorder.names(), (QStringList{"sent", "mails"}));
    // QVERIFY2 prints the whole row on failure. The stored form comes from fixture::storedForm, so
    // the test does not depend on how the site rewrites the text.
    QVERIFY2(
        recorder.rows.first().contains(u'|' + fixture::storedForm(QStringLiteral("See you & \"soon\" = ok?")) + u'|'),
        qPrintable(recorder.rows.first()));

    // A failed send reaches the delegate that sent it, so its screen can mark the mail.
    recorder.clear();
    // A plain-text answer with status 500 is used, and it still has to be reported through
    // sendError.
    m_site->scriptNext("accountapi.sendEmail", Response::text("oops", 500));
    manager.sendMailToThread(41, QStringLiteral("again"), QStringLiteral("3"));
    QTRY_COMPARE(recorder.names(), QStringList{"sendError"});
    QCOMPARE(m_site->requestsFor("accountapi.sendEmail").size(), 2);
    // The error shown to the delegate must not contain the token.
    QVERIFY(!recorder.error.contains(QStringLiteral("login-token-1")));

    // Member 0 is nobody: nothing is sent.
    recorder.clear();
    // The recipients "0", empty and "x" are each rejected before anything is sent. That yields
    // three sendError records while the site's count of sendEmail requests stays at 2.
    for (const QString &nobody : {QStringLiteral("0"), QString(), QStringLiteral("x")})
        manager.sendMailToThread(41, QStringLiteral("to whom?"), nobody);
    QTRY_COMPARE(recorder.names(), (QStringList{"sendError", "sendError", "sendError"}));
    QCOMPARE(m_site->requestsFor("accountapi.sendEmail").size(), 2);
}

void TestMessageManager::answersGoToTheDelegateThatAsked()
{
    MessageManager manager;
    Recorder asked;
    Recorder later;
    manager.setMessageManagerDelegate(&asked);
    // Each answer goes to the delegate that was set when its request was made. Swapping delegates
    // before the answer arrives does not redirect it.
    manager.getAllMailsForUserWithPage(1);
    manager.setMessageManagerDelegate(&later);
    manager.getAllMailDetailsByMailThreadID(40);
    QTRY_COMPARE(asked.names(), QStringList{"mails"});
    QTRY_COMPARE(later.names(), QStringList{"thread"});

    auto gone = std::make_unique<Recorder>();
    manager.setMessageManagerDelegate(gone.get());
    manager.getAllMailsForUserWithPage(1);
    // The delegate is destroyed while its request is still pending. The manager must then drop
    // that answer instead of calling into the freed object.
    gone.reset();
    manager.setMessageManagerDelegate(&later);
    manager.getAllMailDetailsByMailThreadID(40);
    QTRY_COMPARE(later.names().size(), 2);
    // The earlier recorder receives nothing more. The later one gains only the answer it asked
    // for, so the list answer for the destroyed delegate went nowhere.
    QCOMPARE(asked.names().size(), 1);
}

QUORVIA_TEST_GUILESS_MAIN(TestMessageManager)
#include "tst_messagemanager.moc"
