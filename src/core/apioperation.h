#pragma once

#include "core/apirequest.h"
#include "core/apiverdict.h"
#include "core/entitystore.h"
#include "core/weakdelegate.h"
#include "platform/httpclient.h"
#include "platform/membersession.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

// The one shape of a manager's request. An operation states its name and parameters, how it is
// sent, what an answer without "output" means for it, and the parser that turns an answer into its
// result. It is then sent in one of two ways:
// - `Api::call`: the answer goes to the object that asked, held weakly (a screen with its own
//   context per request, a pager, a controller);
// - `Api::send`: the answer goes to the delegate a manager captured when the request was sent, the
//   `set…Delegate` interface the managers keep on top.
// Failures of every kind arrive once, as `ApiRequest::Error`, with texts that carry no secret; an
// answer the shared verdict finds refused (core/apiverdict.h) is one of them, never a result.
namespace Api {

using ApiRequest::Error;
using ApiRequest::Form;

// What a JSON answer without "output" means for an operation. Most operations count any JSON
// answer as success (their parser then finds `output` undefined); some fail on it.
enum class WithoutOutput { Success, Failure };

// One answer, as the parser sees it.
struct Answer
{
    QJsonDocument document; // the whole answer when it is a JSON object or array
    QJsonValue value; // its top-level value of any kind; undefined when the body is not JSON
    QJsonValue output; // the value under "output"; undefined when absent
    QByteArray body; // the raw body
};

template<class Result> using Parser = std::function<Result(const Answer &)>;
// A parse in two steps, for a result that is an entity made before the request was sent (a member
// and the lists of their menu): the reading runs where the answer is parsed (on a worker for a
// large answer), makes the lists' entities and values and touches nothing that exists already; the
// step it returns runs on the main thread and moves what was read into the entity.
template<class Result> using Filler = std::function<Result()>;
template<class Result> using StagedParser = std::function<Filler<Result>(const Answer &)>;

// The member's session (platform/membersession.h). Every request belongs to the session in which
// it was made (when its operation was built, that is when the member acted): once that session has
// ended, the request is not sent, and an answer still under way reaches nobody (no result, no
// failure, no progress, no entity in the store).
using Session = MemberSession::Id;
Session currentSession();
// Ends the member's session: its requests in flight are abandoned, those not sent yet will never
// be, and the API client's cookie jar is emptied, so the next session starts with none.
void endSession();

// The untyped part of an operation: where and how it is sent.
struct Request
{
    Session session = currentSession(); // the session that made it
    QString method; // "accountapi.getFeed"; sent with the stored login token
    ApiParams params;
    bool ownAddress = false; // sent to `url` as it stands (no method or token added), not "api.php"
    QUrl url;
    QString noAddressText; // the failure text when `url` is not usable
    Form form = Form::Get;
    WithoutOutput withoutOutput = WithoutOutput::Success;
    bool anyBody = false; // the answer counts whatever its body (uploads whose answer is not read)
    QList<HttpFilePart> files;
    QString unprepared; // why a part could not be made; the request is then not sent
    QStringList fieldOrder; // POST fields named here go first, in this order; the rest by name
    bool parsedAside = false; // a large answer is parsed on a worker thread (see `ListResult`)
    bool staged = false; // read in two steps (see `Operation::staged`)
    Verdict verdict = Verdict::Shared;
    bool needsItem = false; // see `needingItem()`
    QString itemIdKey; // see `needingItem()`
    qint64 askedItemId = 0;
    std::optional<QString> listUnder; // see `needingList()`
    bool outlivesSession = false; // see `endingSession()`
};

// Where an answer's list lies: "output" itself, or the value `under` names inside "output" (the
// inbox's "emails", a forum page's "thread"); undefined when it is not there.
inline QJsonValue listIn(const QJsonValue &output, const QString &under = {})
{
    return under.isEmpty() ? output : output.toObject().value(under);
}

// Whether an operation's result is a list of rows: a QList or a vector, one that may be absent
// (see `listed`), or a page of a list (rows and their total) whose type says so with
// `static constexpr bool IsListPage = true`. The answer of a list can be huge: from
// `HttpClient::LargeAnswerBytes` on, it is parsed on a worker thread and the entities it made join
// the store on the main thread (see `parseAside`), so the window keeps drawing. Every operation of
// such a result is read that way, with nothing to ask for: its parser reads the answer and makes
// entities, nothing else.
template<class T> struct IsListType : std::false_type
{
};
template<class T> struct IsListType<QList<T>> : std::true_type
{
};
template<class T, class A> struct IsListType<std::vector<T, A>> : std::true_type
{
};
template<class T> struct IsListType<std::optional<T>> : IsListType<T>
{
};
template<class T>
concept ListResult = IsListType<T>::value || requires
{
    requires T::IsListPage;
};

// Why an operation about no known item was not sent.
QString noItemText();

template<class Result> class Operation
{
public:
    Operation(const QString &method, const ApiParams &params, WithoutOutput withoutOutput, Parser<Result> parse)
        : m_parse(std::move(parse))
    {
        m_request.method = method;
        m_request.params = params;
        m_request.withoutOutput = withoutOutput;
        m_request.parsedAside = ListResult<Result>;
    }
    // Another reading of a request made elsewhere.
    Operation(const Request &request, Parser<Result> parse)
        : m_request(request)
        , m_parse(std::move(parse))
    {
        // Another reading of a staged request fills its entity in the parse: on the main thread.
        if (m_request.staged)
            m_request.parsedAside = m_request.staged = false;
        m_request.parsedAside = m_request.parsedAside || ListResult<Result>;
    }

    Operation &sentAs(Form form)
    {
        m_request.form = form;
        return *this;
    }
    // A full address instead of "api.php"; `noAddressText` names the server when it is not set.
    Operation &at(const QUrl &url, const QString &noAddressText = {})
    {
        m_request.ownAddress = true;
        m_request.url = url;
        m_request.noAddressText = noAddressText;
        return *this;
    }
    Operation &withFile(const HttpFilePart &part)
    {
        m_request.form = Form::Multipart;
        m_request.files.append(part);
        return *this;
    }
    // A picture encoded before, off the main thread (Api::preparePictures); empty bytes (a picture
    // that could not be encoded) keep the whole request from being sent and fail it instead.
    Operation &withEncodedImage(const QString &name, const QString &fileName, const QByteArray &bytes);
    // For sites that read a form's fields in the order their own form sends them.
    Operation &inFieldOrder(const QStringList &order)
    {
        m_request.fieldOrder = order;
        return *this;
    }
    Operation &acceptingAnyBody()
    {
        m_request.anyBody = true;
        return *this;
    }
    // For an operation whose target goes under a parameter the transport does not know as an id
    // ("to"): one that is 0 or less (an id the site never gave) keeps the request from being sent
    // and fails it with `noItemText()`. Requests naming "item_id", "request_id" and the like are
    // checked by the transport itself.
    Operation &about(qint64 id)
    {
        if (id <= 0)
            m_request.unprepared = noItemText();
        return *this;
    }

    // For an item screen's read: an answer whose "output" is not an object with something in it
    // brought no item, and fails with NoItemText instead of showing a blank item. Given the key
    // under which "output" names its item's id and the id asked for, an answer about another item
    // (another id there) is no item either: nothing is shown or acted on in the asked one's place.
    Operation &needingItem(QLatin1StringView idKey = {}, qint64 askedId = 0)
    {
        m_request.needsItem = true;
        m_request.itemIdKey = idKey.isEmpty() ? QString() : QString(idKey);
        m_request.askedItemId = askedId;
        return *this;
    }
    // For a list read whose screen hears only results and failures: an answer without its list
    // (see `listIn`) fails with NoListText, so the screen says the load failed and keeps its rows
    // instead of showing an empty list. Screens that tell "no list" apart read `listed()`.
    // Such an operation is a list's, whatever its result: a large answer is parsed aside.
    Operation &needingList(const QString &under = {})
    {
        m_request.listUnder = under;
        m_request.parsedAside = true;
        return *this;
    }
    // For the one answer shaped otherwise whose parser reads a refusal itself (sign-in).
    Operation &readingItsOwnRefusal()
    {
        m_request.verdict = Verdict::OwnReading;
        return *this;
    }

    // For an operation built after the member acted (a picture encoded aside first): it belongs to
    // the session taken when they did.
    Operation &madeIn(Session session)
    {
        m_request.session = session;
        return *this;
    }
    // For the request that ends the session (sign-out): it leaves before the session ends, and its
    // answer is still heard afterwards.
    Operation &endingSession()
    {
        m_request.outlivesSession = true;
        return *this;
    }

    // An operation read in two steps (see `StagedParser`); like a list's, a large answer is read
    // aside, and only the filling step runs on the main thread.
    static Operation staged(const QString &method, const ApiParams &params, WithoutOutput withoutOutput,
                            StagedParser<Result> read)
    {
        Operation operation(method, params, withoutOutput, [read](const Answer &answer) { return read(answer)(); });
        operation.m_staged = std::move(read);
        operation.m_request.parsedAside = operation.m_request.staged = true;
        return operation;
    }

    const Request &request() const { return m_request; }
    Result parse(const Answer &answer) const { return m_parse(answer); }
    // The two steps of a staged operation; empty for any other.
    const StagedParser<Result> &stagedParse() const { return m_staged; }

private:
    Request m_request;
    Parser<Result> m_parse;
    StagedParser<Result> m_staged;
};

// The same request read for whether it brought a list (see `listIn`): absent when the list is not
// an array, so a list screen keeps its rows and says the load failed instead of showing an empty
// list. An empty array is a list: it replaces the rows.
template<class List> Operation<std::optional<List>> listed(const Operation<List> &operation, const QString &under = {})
{
    return Operation<std::optional<List>>(operation.request(),
                                          [operation, under](const Answer &answer) -> std::optional<List> {
                                              if (!listIn(answer.output, under).isArray())
                                                  return std::nullopt;
                                              return operation.parse(answer);
                                          });
}

// The same request read one step further: `then` turns the parsed result into what the caller
// keeps (a list's rows), where the answer is parsed, so the rows of a large answer are made on the
// worker too and the window only takes them. Like a parser, `then` makes values and entities,
// nothing else.
template<class Result, class Then> auto readOn(const Operation<Result> &operation, Then then)
{
    using Next = std::invoke_result_t<Then, const Result &>;
    return Operation<Next>(operation.request(),
                           [operation, then](const Answer &answer) { return then(operation.parse(answer)); });
}

// A result for operations whose answer carries nothing the caller reads.
struct Done
{
};
inline Done nothing(const Answer &)
{
    return {};
}

// The failure text of a picture that could not be encoded.
QString unpreparedPictureText();
template<class Result>
Operation<Result> &Operation<Result>::withEncodedImage(const QString &name, const QString &fileName,
                                                       const QByteArray &bytes)
{
    if (bytes.isEmpty())
        m_request.unprepared = unpreparedPictureText();
    return withFile(HttpFilePart{name, fileName, QStringLiteral("jpg/png"), bytes});
}

// Upload progress as fractions that only rise, stay within [0, 1] and reach 1.0 before the result.
using Progress = std::function<void(double fraction)>;

// Untyped transport of every operation: `answered` runs only for an answer the operation accepts.
// Returns the reply in flight, or null when the request was refused or waits for the login token
// (see `SecretsGate`).
QNetworkReply *dispatch(const Request &request, QObject *context, std::function<void(const Answer &)> answered,
                        std::function<void(const Error &)> failed, Progress progress);

// Notes where a large answer (`HttpClient::LargeAnswerBytes` or more) to `method` is parsed: on a
// worker thread (`aside`) or on this one. A debug line of the core category.
void noteLargeAnswer(const QString &method, qsizetype bytes, bool aside);

// Lets go of `value` on a worker thread: releasing the references of a long list of entities
// touches each of them, which takes milliseconds that the window's thread does not wait.
template<class T> void releaseAside(T &&value)
{
    auto held = std::make_shared<std::decay_t<T>>(std::forward<T>(value));
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable { held.reset(); });
}

// Parses `answer` on a worker thread; back on the main thread the entities it made join the store
// and `done` receives the result, while `asker` exists (it is alive when this is called) and the
// member's `session` goes on. Once that session has ended, the entities and the result go nowhere,
// and the parse stops within a slice of records of the list it reads (JsonRead::objects).
template<class Result, class Parse>
void parseAside(QObject *asker, Session session, const Answer &answer, Parse parse,
                std::function<void(const Result &)> done)
{
    struct Parsed
    {
        Result result{};
        EntityStore::Made made;
    };
    auto *watcher = new QFutureWatcher<Parsed>(asker ? asker : MemberSession::context());
    QObject::connect(watcher, &QFutureWatcher<Parsed>::finished, watcher, [watcher, session, done = std::move(done)] {
        watcher->deleteLater();
        // Taken, not copied: a copy of a long list would be made and freed in this turn.
        Parsed parsed = watcher->future().takeResult();
        if (!MemberSession::lands(MemberSession::Work::ParsedAnswer, session))
            return;
        EntityStore::shared().adopt(std::move(parsed.made));
        if (done)
            done(parsed.result);
        releaseAside(std::move(parsed.result));
    });
    watcher->setFuture(QtConcurrent::run([parse = std::move(parse), answer, session] {
        Parsed parsed;
        // Nobody will take it: the member signed out before the parse began. A sign-out while it
        // runs ends the lists it walks at their next record.
        if (!MemberSession::goesOn(session))
            return parsed;
        const MemberSession::WorkingFor working(session);
        parsed.result = parse(answer);
        parsed.made = EntityStore::takeMadeOnThisThread();
        return parsed;
    }));
}

// Sends `operation`; while `asker` exists, `done` receives the parsed result or `failed` the error.
// A destroyed asker hears nothing and nothing is parsed. Returns the reply in flight, or null when
// the request was refused (its failure then arrives from the event loop) or waits for the login
// token while the launch reads it.
template<class Result>
QNetworkReply *call(const Operation<Result> &operation, QObject *asker, std::function<void(const Result &)> done,
                    std::function<void(const Error &)> failed, Progress progress = {})
{
    auto parse = [operation](const Answer &answer) { return operation.parse(answer); };
    const bool aside = operation.request().parsedAside;
    const Session session = operation.request().session;
    return dispatch(
        operation.request(), asker,
        [parse = std::move(parse), staged = operation.stagedParse(), done = std::move(done), aside, asker, session,
         method = operation.request().method](const Answer &answer) {
            if (answer.body.size() >= HttpClient::LargeAnswerBytes) {
                noteLargeAnswer(method, answer.body.size(), aside);
                if (aside && staged) {
                    // Read aside, filled here: the entity the result is belongs to this thread.
                    parseAside<Filler<Result>>(asker, session, answer, staged, [done](const Filler<Result> &fill) {
                        const Result result = fill();
                        if (done)
                            done(result);
                    });
                    return;
                }
                if (aside) {
                    // The session may end while the answer is read aside: then nobody hears of it.
                    parseAside<Result>(asker, session, answer, parse, done);
                    return;
                }
            }
            const Result result = parse(answer);
            if (done)
                done(result);
        },
        std::move(failed), std::move(progress));
}

// The delegate of one request: captured when it is sent, held weakly.
template<class Delegate> using Target = std::shared_ptr<WeakDelegate<Delegate>>;
template<class Delegate> Target<Delegate> target(const WeakDelegate<Delegate> &delegate)
{
    return std::make_shared<WeakDelegate<Delegate>>(delegate);
}

template<class Delegate, class Result> using Delivered = std::function<void(Delegate &, const Result &)>;
template<class Delegate> using Failed = std::function<void(Delegate &, const Error &)>;
template<class Delegate> using Reported = std::function<void(Delegate &, double)>;

// The site's own words of a failure, for telling the member why (FailureWords::why): the words of
// its refusal when it refused with some; empty for a refusal without words (RefusedText) and for
// every failure on the way, whose description is the HTTP layer's.
QString siteWords(const Error &error);
// The same for the text of a refusal (the description of an error known to be refused).
QString siteWords(const QString &refusal);
// While a captured delegate hears a failure through `send` (its Failed runs), the site's words of
// that failure (siteWords); empty at any other time. For a delegate method handed a text of its
// protocol's own, as QObject::sender() names the sender while a slot runs.
QString siteWordsOfFailureHeard();
// Marks the failure a delegate is hearing, for siteWordsOfFailureHeard().
class FailureHeard
{
public:
    explicit FailureHeard(const Error &error);
    // It keeps the failure's address: a temporary would be gone before the delegate hears it.
    explicit FailureHeard(Error &&) = delete;
    ~FailureHeard();
    FailureHeard(const FailureHeard &) = delete;
    FailureHeard &operator=(const FailureHeard &) = delete;

private:
    const Error *m_previous;
};

// Sends `operation` on behalf of a manager (`manager` is the request's context: the answer is
// parsed while the manager exists, whoever asked) and hands the result to the captured delegate
// while it exists.
template<class Delegate, class Result>
QNetworkReply *send(const Operation<Result> &operation, QObject *manager, const Target<Delegate> &delegate,
                    Delivered<Delegate, Result> delivered, Failed<Delegate> failed, Reported<Delegate> progress = {})
{
    Progress onProgress;
    if (progress) {
        onProgress = [delegate, progress](double fraction) {
            if (Delegate *receiver = delegate->get())
                progress(*receiver, fraction);
        };
    }
    QNetworkReply *reply = call<Result>(
        operation, manager,
        [delegate, delivered = std::move(delivered)](const Result &result) {
            if (Delegate *receiver = delegate->get())
                delivered(*receiver, result);
        },
        [delegate, failed = std::move(failed)](const Error &error) {
            if (Delegate *receiver = delegate->get()) {
                const FailureHeard heard(error);
                failed(*receiver, error);
            }
        },
        std::move(onProgress));
    // A list whose parser only makes entities is not downloaded for nobody: once its delegate is
    // gone (a closed screen), the transfer ends with the next bytes. A staged answer fills an
    // entity others may hold, so it is read whoever asked.
    if (reply && operation.request().parsedAside && !operation.stagedParse()) {
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, delegate] {
            if (!delegate->get())
                HttpClient::abandon(reply);
        });
    }
    return reply;
}

// The error's short text to a delegate method taking a text.
template<class Delegate> Failed<Delegate> description(void (Delegate::*method)(const QString &))
{
    return [method](Delegate &receiver, const Error &error) { (receiver.*method)(error.description); };
}
// The error's full text to a delegate method taking a text.
template<class Delegate> Failed<Delegate> fullDescription(void (Delegate::*method)(const QString &))
{
    return [method](Delegate &receiver, const Error &error) { (receiver.*method)(error.fullDescription); };
}

}
