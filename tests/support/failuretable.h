#pragma once

// The failure answers every manager test runs against each of its operations: what the site may
// answer instead of a result, and one check of what the delegate heard.

#include "support/delegaterecorder.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <functional>

namespace fixture {
class FixtureSite;
}

namespace testsupport {

enum class Failure {
    ServerError, // HTTP 500 with a JSON body
    MissingPage, // HTTP 404 with an HTML page
    NotJson, // HTTP 200 with an HTML page
    FailureShape, // HTTP 200, JSON with "error" and "status" and no "output"
    ErrorInOutput, // HTTP 200, an "error" inside "output"
    LikeRefused, // HTTP 200, "output" with "like": false (a refusal of a like only)
    EmptyBody, // HTTP 200 with nothing in the body
    WrongKind, // HTTP 200, "output" of a kind no operation expects
    NotAnObject, // HTTP 200, a JSON array of mixed kinds
    Dropped, // the connection closes before any answer
    TimedOut, // no answer within the client's time-out
    Refused, // nobody listens at the address
};

// What the delegate must hear for one row.
enum class Outcome {
    Failure, // the operation's error method, with a text
    Success, // the operation's success method
    Either, // one call of either kind (the parser reads the answer as it can)
    Ignored, // no call at all (an answer of a shape the operation drops)
};

// One answer of the table, as a server is scripted with it.
struct FailureAnswer
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    bool drop = false;
    int delayMs = 0; // past the time-out a scene sets
    bool refused = false; // no server: the address names a closed port
};

FailureAnswer failureAnswer(Failure failure);
QString failureName(Failure failure);

// An operation of a manager, as the table names it. Every answer that carries an error is a
// failure for every operation (the shared verdict).
struct FailingOperation
{
    QString name;
    bool anyBody = false; // an answer that is not JSON counts too (`acceptingAnyBody`)
    Outcome wrongKind = Outcome::Either; // an "output" of a kind the operation does not read
};

// The columns "operation" (QString), "failure" (Failure) and "outcome" (Outcome), and one row for
// each operation and failure (all of them when `failures` is empty).
void addFailureRows(const QList<FailingOperation> &operations, const QList<Failure> &failures = {});

// The answers every write of a screen meets in its table, one row each in the column "failure":
// an "error" key at the top, an error inside "output", HTTP 500 and an empty body ("like": false
// refuses a like only, which the like tables meet).
const QList<Failure> &writeFailures();
void addWriteFailureRows();

// The answers a list screen meets in its table: the columns "answer" (fixture::Response) and
// "listed" (bool: the answer carries a list, which replaces the rows). An empty list is listed;
// an answer without a list, a refusal inside a 200 and a server error are not.
void addListAnswerRows();

// The time-out a scene gives the HTTP client, and the delay of a timed-out answer past it.
constexpr int SceneTimeoutMs = 400;

// While it lives, the next request for `key` (an API method, a "do" path or a path) meets
// `failure`. It then forgets the scripts no request used (the network layer sends a dropped
// request once more only on a reused connection) and restores the time-out and the site address.
class FailureScene
{
public:
    FailureScene(fixture::FixtureSite &site, const QString &key, Failure failure);
    ~FailureScene();
    FailureScene(const FailureScene &) = delete;
    FailureScene &operator=(const FailureScene &) = delete;

private:
    fixture::FixtureSite &m_site;
    QString m_key;
    int m_previousTimeout = 0;
    QString m_previousSite;
};

// Shortens the HTTP client's time-out while it lives.
class ShortTimeout
{
public:
    ShortTimeout();
    ~ShortTimeout();
    ShortTimeout(const ShortTimeout &) = delete;
    ShortTimeout &operator=(const ShortTimeout &) = delete;

private:
    int m_previous;
};

// Waits for the delegate's one call and checks it against `outcome`: exactly one call (none for
// `Ignored`); a failure's text is not empty and holds none of `secrets`. Reports through QTest; the caller returns
// after.
void verifyFailure(const DelegateRecorder &recorder, Outcome outcome, const QStringList &secrets);

// One row of a table made by addFailureRows(), against the fixture site: the next request for
// `key` meets the row's failure, `send` sends it with `recorder` as the delegate, and what the
// recorder heard is checked; a failure must reach the method named `errorName` when one is given.
void runFailureRow(fixture::FixtureSite &site, const QString &key, const DelegateRecorder &recorder,
                   const std::function<void()> &send, const QStringList &secrets, const QString &errorName = {});

}

Q_DECLARE_METATYPE(testsupport::Failure)
Q_DECLARE_METATYPE(testsupport::Outcome)
