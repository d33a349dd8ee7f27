/*
 * Maps each Failure to the answer a fixture site is scripted with, to a row name, and to the
 * outcome an operation must produce, and builds QTest data tables from them. A row fetches its
 * failure and outcome. A FailureScene scripts the next request for one key, or points the site
 * address at a closed port. The operation is then sent, and verifyFailure checks that the recorder
 * heard exactly one call of the right kind. Scenes and ShortTimeout change the shared HTTP
 * client's time-out and restore the earlier value when destroyed.
 */
#include "support/failuretable.h"

#include "core/config.h"
#include "fixture-site/fixturesite.h"
#include "platform/httpclient.h"
#include "platform/paths.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace testsupport {

namespace {

// These are the rows addFailureRows makes when it is given no list. LikeRefused and EmptyBody are
// left out, so a table meets them only when its caller lists them.
const QList<Failure> &allFailures()
{
    // The refusal inside "output" stands for the verdict's other shapes, which the screens' write
    // tables meet (writeFailures()).
    static const QList<Failure> failures{
        Failure::ServerError, Failure::MissingPage, Failure::NotJson, Failure::FailureShape, Failure::ErrorInOutput,
        Failure::WrongKind,   Failure::NotAnObject, Failure::Dropped, Failure::TimedOut,     Failure::Refused};
    return failures;
}

// A non-JSON or empty body succeeds only for an operation that accepts any body. A wrong-kind
// output uses the operation's own setting, and a top-level array may go either way. For example,
// an operation with anyBody set that meets NotJson must hear Success.
Outcome outcomeOf(Failure failure, const FailingOperation &operation)
{
    switch (failure) {
    case Failure::NotJson:
    case Failure::EmptyBody:
        return operation.anyBody ? Outcome::Success : Outcome::Failure;
    case Failure::WrongKind:
        return operation.wrongKind;
    case Failure::NotAnObject:
        return Outcome::Either;
    default:
        return Outcome::Failure;
    }
}

}

// Fields left alone mean status 200 and a JSON content type. EmptyBody keeps the body empty but
// labels it text/plain.
FailureAnswer failureAnswer(Failure failure)
{
    FailureAnswer answer;
    switch (failure) {
    case Failure::ServerError:
        answer.status = 500;
        answer.body = R"({"output": [], "error": "Internal error"})";
        break;
    case Failure::MissingPage:
        answer.status = 404;
        answer.contentType = "text/html";
        answer.body = "<h1>Not found</h1>";
        break;
    case Failure::NotJson:
        answer.contentType = "text/html";
        answer.body = "<html>maintenance</html>";
        break;
    case Failure::FailureShape:
        answer.body = R"({"error": "Not allowed.", "status": "failed"})";
        break;
    case Failure::ErrorInOutput:
        answer.body = R"({"output": {"error": "Item not found."}})";
        break;
    case Failure::LikeRefused:
        answer.body = R"({"output": {"like": false}})";
        break;
    case Failure::EmptyBody:
        answer.contentType = "text/plain";
        break;
    case Failure::WrongKind:
        answer.body = R"({"output": 7})";
        break;
    case Failure::NotAnObject:
        answer.body = R"([7, "x", null])";
        break;
    case Failure::Dropped:
        answer.drop = true;
        break;
    case Failure::TimedOut:
        answer.body = R"({"output": []})";
        // Five times the scene time-out is 400 × 5 = 2000 ms, so the client gives up long before
        // this answer would arrive.
        answer.delayMs = SceneTimeoutMs * 5;
        break;
    case Failure::Refused:
        answer.refused = true;
        break;
    }
    return answer;
}

// These texts become the row tags in addWriteFailureRows and addFailureRows.
QString failureName(Failure failure)
{
    switch (failure) {
    case Failure::ServerError:
        return QStringLiteral("status 500");
    case Failure::MissingPage:
        return QStringLiteral("status 404 page");
    case Failure::NotJson:
        return QStringLiteral("not JSON");
    case Failure::FailureShape:
        return QStringLiteral("error without output");
    case Failure::ErrorInOutput:
        return QStringLiteral("error in output");
    case Failure::LikeRefused:
        return QStringLiteral("like false");
    case Failure::EmptyBody:
        return QStringLiteral("empty body");
    case Failure::WrongKind:
        return QStringLiteral("output of a wrong kind");
    case Failure::NotAnObject:
        return QStringLiteral("answer not an object");
    case Failure::Dropped:
        return QStringLiteral("dropped");
    case Failure::TimedOut:
        return QStringLiteral("timed out");
    case Failure::Refused:
        return QStringLiteral("refused");
    }
    // Reached only for a value outside the enumerators listed.
    return {};
}

const QList<Failure> &writeFailures()
{
    static const QList<Failure> failures{Failure::FailureShape, Failure::ErrorInOutput, Failure::ServerError,
                                         Failure::EmptyBody};
    return failures;
}

// Only an "output" holding an array counts as listed, even an empty one.
void addListAnswerRows()
{
    using fixture::Response;
    QTest::addColumn<Response>("answer");
    QTest::addColumn<bool>("listed");
    QTest::addRow("empty list") << Response::output(QJsonArray{}) << true;
    QTest::addRow("no list") << Response::output(QJsonObject{{"notice", "Nothing to show."}}) << false;
    // A JSON body that has no "output" key at all.
    QTest::addRow("no output") << Response::json(QJsonObject{{"api", 1}}) << false;
    QTest::addRow("refused") << Response::output(QJsonObject{{"error", "Not allowed."}}) << false;
    QTest::addRow("server error") << Response::text("down", 500) << false;
}

void addWriteFailureRows()
{
    QTest::addColumn<Failure>("failure");
    for (Failure failure : writeFailures())
        QTest::addRow("%s", qPrintable(failureName(failure))) << failure;
}

// One row for each operation and failure pair, tagged "operation, failure". For example, two
// operations and an empty `failures` give 2 × 10 = 20 rows.
void addFailureRows(const QList<FailingOperation> &operations, const QList<Failure> &failures)
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<Outcome>("outcome");
    for (const FailingOperation &operation : operations) {
        for (Failure failure : failures.isEmpty() ? allFailures() : failures) {
            QTest::addRow("%s, %s", qPrintable(operation.name), qPrintable(failureName(failure)))
                << operation.name << failure << outcomeOf(failure, operation);
        }
    }
}

ShortTimeout::ShortTimeout()
    : m_previous(HttpClient::shared().timeout())
{
    HttpClient::shared().setTimeout(SceneTimeoutMs);
}

ShortTimeout::~ShortTimeout()
{
    HttpClient::shared().setTimeout(m_previous);
}

// There are three paths. A refusal switches the configured site to a closed address. A drop
// scripts dropped connections through dropEveryTry. Any other failure scripts one text answer for
// `key`, and shortens the time-out only when that answer is delayed.
FailureScene::FailureScene(fixture::FixtureSite &site, const QString &key, Failure failure)
    : m_site(site)
    , m_key(key)
    , m_previousTimeout(HttpClient::shared().timeout())
{
    const FailureAnswer answer = failureAnswer(failure);
    if (answer.refused) {
        // A non-empty m_previousSite is what tells the destructor to reload the configuration.
        m_previousSite = Config::siteUrl();
        useSiteUrl(closedAddress());
        return;
    }
    if (answer.drop) {
        dropEveryTry(site, key);
        return;
    }
    fixture::Response response = fixture::Response::text(answer.body, answer.status, answer.contentType);
    response.delayMs = answer.delayMs;
    if (answer.delayMs > 0)
        HttpClient::shared().setTimeout(SceneTimeoutMs);
    site.scriptNext(key, response);
}

FailureScene::~FailureScene()
{
    // Removes any script no request used, such as a drop kept for a retry that never came.
    m_site.forgetScripts(m_key);
    HttpClient::shared().setTimeout(m_previousTimeout);
    // The configuration is reloaded from a freshly written site config, not from the saved address
    // itself.
    if (!m_previousSite.isEmpty())
        Config::getInstance().loadFrom(m_site.writeConfig(AppPaths::resourcesDir()));
}

// For Ignored, any call within 500 ms fails the row. Otherwise the row waits for a first call and
// requires that the count stays at one. Either accepts a call of either kind. A failure's text
// must not be blank and must not contain any non-empty secret. An empty secret is skipped because
// every string contains the empty string.
void verifyFailure(const DelegateRecorder &recorder, Outcome outcome, const QStringList &secrets)
{
    if (outcome == Outcome::Ignored) {
        QVERIFY2(!recorder.waitFor(1, 500), qPrintable(QStringLiteral("heard: ") + recorder.calls().join(u',')));
        return;
    }
    QVERIFY2(recorder.waitFor(1), "the delegate heard nothing");
    // A second call would come from the same answer, within the turn that delivered the first.
    QTRY_COMPARE(recorder.count(), 1);
    // The short extra wait catches a duplicate that arrives just after the count settled.
    QTest::qWait(20);
    QCOMPARE(recorder.count(), 1);
    const DelegateRecorder::Call &call = recorder.records().constFirst();
    if (outcome == Outcome::Failure)
        QVERIFY2(call.failure, qPrintable(QStringLiteral("not a failure: ") + call.line()));
    else if (outcome == Outcome::Success)
        QVERIFY2(!call.failure, qPrintable(QStringLiteral("not a success: ") + call.line()));
    if (call.failure) {
        QVERIFY2(!call.text().trimmed().isEmpty(), qPrintable(call.line()));
        for (const QString &secret : secrets)
            QVERIFY2(secret.isEmpty() || !call.text().contains(secret), qPrintable(call.line()));
    }
}

void runFailureRow(fixture::FixtureSite &site, const QString &key, const DelegateRecorder &recorder,
                   const std::function<void()> &send, const QStringList &secrets, const QString &errorName)
{
    QFETCH(Failure, failure);
    QFETCH(Outcome, outcome);
    // The scene lives until the function returns, so its scripts are forgotten and the time-out
    // restored only after the check.
    FailureScene scene(site, key, failure);
    send();
    verifyFailure(recorder, outcome, secrets);
    // records().value(0) yields a default Call, which is not a failure, when nothing was recorded.
    // The name is compared only while the row has not already failed.
    if (!QTest::currentTestFailed() && !errorName.isEmpty() && recorder.records().value(0).failure)
        QCOMPARE(recorder.records().constFirst().name, errorName);
}

}
