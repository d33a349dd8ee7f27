/*
 * ApiRequest and Api::call are run against the fixture site through the real transport. The site
 * echoes parameters, or scripts, delays or drops answers, and the tests check what arrives at both
 * ends. Outcome collects one request's callbacks, and roundTripAfter sends a further request whose
 * answer shows earlier ones are settled. init reloads the site's config and stores Token before
 * each test, so a test that points the config elsewhere or removes the token affects only itself.
 * Later tests cover Api::Operation: what a missing output means, uploads with progress, and the
 * refusal verdict applied before each parser.
 */
#include "core/apioperation.h"
#include "core/apirequest.h"
#include "core/config.h"
#include "fixture-site/fixturesite.h"
#include "platform/imageencoding.h"
#include "platform/paths.h"
#include "platform/propertylist.h"
#include "platform/secretstore.h"
#include "support/testsupport.h"

#include <QAbstractNetworkCache>
#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using ApiRequest::Form;
// Registering Form and WithoutOutput lets them serve as QTest data columns.
Q_DECLARE_METATYPE(ApiRequest::Form)
Q_DECLARE_METATYPE(Api::WithoutOutput)

namespace {

// '+', '/' and '=' all change meaning in a query, so any encoding slip alters what the site
// receives. The failure tests also look for both its raw and percent-encoded forms in error texts.
const QString Token = QStringLiteral("S3cret+Token/=");

// Counting callbacks instead of flagging them makes a double report show up as 2. The callbacks
// capture this, so the Outcome has to outlive any answer that can still reach them, unless their
// context object is deleted first.
struct Outcome
{
    int successes = 0;
    int failures = 0;
    QJsonValue output;
    ApiRequest::Error error;

    ApiRequest::Success onSuccess()
    {
        return [this](const QJsonValue &value) {
            ++successes;
            output = value;
        };
    }
    ApiRequest::Failure onFailure()
    {
        return [this](const ApiRequest::Error &e) {
            ++failures;
            error = e;
        };
    }
    // True after the first callback of either kind.
    bool answered() const { return successes + failures > 0; }
};

// An empty-array output sent after the given delay, which keeps a request in flight long enough to
// act on it.
fixture::Response delayedOutput(int milliseconds)
{
    fixture::Response response = fixture::Response::output(QJsonArray{});
    response.delayMs = milliseconds;
    return response;
}

}

class TestApiRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void parametersReachTheSiteUnchanged_data();
    void parametersReachTheSiteUnchanged();
    void getLeavesUnreservedCharactersAlone();
    void absentTokenIsLeftOut_data();
    void absentTokenIsLeftOut();
    void successCarriesOutput_data();
    void successCarriesOutput();
    void failuresArriveOnceWithoutSecrets_data();
    void failuresArriveOnceWithoutSecrets();
    void missingConfigFailsCleanly_data();
    void missingConfigFailsCleanly();
    void answersToADeadContextAreDropped();
    void answersAreNotCachedOnDisk();
    void operationsSayWhatMissingOutputMeans_data();
    void operationsSayWhatMissingOutputMeans();
    void uploadsReportProgressAndRefuseUnencodablePictures();
    void theVerdictReadsRefusals_data();
    void theVerdictReadsRefusals();
    void refusedAnswersFailWhateverTheirStatus_data();
    void refusedAnswersFailWhateverTheirStatus();
    void eachOperationIsJudgedByItsOwnSuccess_data();
    void eachOperationIsJudgedByItsOwnSuccess();

private:
    // Returns false on timeout, so QVERIFY(waitFor(...)) fails instead of hanging.
    bool waitFor(const Outcome &outcome)
    {
        return QTest::qWaitFor([&] { return outcome.answered(); }, testsupport::EventTimeoutMs);
    }
    // Proves nothing more arrives for earlier requests: a later request's answer comes first.
    bool roundTripAfter();
    // Writes the fixture site's config into the resources folder and loads it, undoing any test
    // that pointed the config elsewhere.
    void useSiteConfig() { Config::getInstance().loadFrom(m_site->writeConfig(AppPaths::resourcesDir())); }

    std::unique_ptr<fixture::FixtureSite> m_site;
};

void TestApiRequest::initTestCase()
{
    m_site = testsupport::startSite(false);
    // Answers with the parameters it received, so both ends of a round trip can be compared.
    m_site->onApi(QStringLiteral("accountapi.test"), [](const fixture::Request &request) {
        // Every parameter is echoed back, including method and token, so the success output shows
        // how the answer was decoded.
        QJsonObject echoed;
        for (auto it = request.params.constBegin(); it != request.params.constEnd(); ++it)
            echoed.insert(it.key(), it.value());
        return fixture::Response::output(echoed);
    });
}

void TestApiRequest::init()
{
    useSiteConfig();
    // Each test starts with Token stored, because absentTokenIsLeftOut removes it or stores an
    // empty one.
    SecretStore::shared().setValue(SecretStore::Token, Token);
    QVERIFY(testsupport::quietSite(*m_site));
}

bool TestApiRequest::roundTripAfter()
{
    // The sentinel is local to this call. True only for exactly one success, which also fails if
    // the config does not yet point back at the site.
    Outcome sentinel;
    ApiRequest::send(Form::Get, ApiRequest::params(QStringLiteral("accountapi.test")), this, sentinel.onSuccess(),
                     sentinel.onFailure());
    return waitFor(sentinel) && sentinel.successes == 1;
}

void TestApiRequest::parametersReachTheSiteUnchanged_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Three forms times six values make 18 rows. The key itself holds a space, '&', '=', '+' and
    // 'é', so keys are checked as well as values.
    const QList<std::pair<const char *, QString>> values{
        {"space", QStringLiteral("two words")},
        {"ampersand", QStringLiteral("a&b")},
        {"equals", QStringLiteral("a=b")},
        {"plus", QStringLiteral("1+1")},
        {"non-ASCII", QStringLiteral("Grüße, 東京")},
        {"mixed", QStringLiteral(" a+b=c&d/e?f#g%h ")},
    };
    const QList<std::pair<const char *, Form>> forms{
        {"get", Form::Get}, {"post", Form::Post}, {"multipart", Form::Multipart}};
    for (const auto &[formName, form] : forms)
        for (const auto &[valueName, value] : values)
            QTest::addRow("%s %s", formName, valueName) << form << QStringLiteral("k e&y=+é") << value;
}

void TestApiRequest::parametersReachTheSiteUnchanged()
{
    QFETCH(Form, form);
    QFETCH(QString, key);
    QFETCH(QString, value);

    // params adds method and token, as the expected map at the comparison below shows, besides the
    // key and page given here.
    const ApiParams params = ApiRequest::params(QStringLiteral("accountapi.test"),
                                                {{key, value}, {QStringLiteral("page"), QStringLiteral("2")}});
    const QList<HttpFilePart> files{
        {QStringLiteral("image"), QStringLiteral("a.jpg"), QStringLiteral("jpg/png"), "JPEG"}};
    Outcome outcome;
    ApiRequest::send(form, params, this, outcome.onSuccess(), outcome.onFailure(),
                     form == Form::Multipart ? files : QList<HttpFilePart>());
    QVERIFY(waitFor(outcome));
    QCOMPARE(outcome.failures, 0);

    const QList<fixture::Request> received = m_site->requestsFor(QStringLiteral("accountapi.test"));
    QCOMPARE(received.size(), 1);
    // The whole map is compared, so nothing beyond method, token and the given pairs may arrive.
    QCOMPARE(received[0].params,
             (QMap<QString, QString>{{QStringLiteral("method"), QStringLiteral("accountapi.test")},
                                     {QStringLiteral("token"), Token},
                                     {key, value},
                                     {QStringLiteral("page"), QStringLiteral("2")}}));
    QCOMPARE(received[0].path, QStringLiteral("/api.php"));
    // Post and Multipart both go out as POST. Only Get uses GET.
    QCOMPARE(received[0].verb, form == Form::Get ? QByteArray("GET") : QByteArray("POST"));
    // The echo comes back through the answer, so values also survive decoding on the way in.
    QCOMPARE(outcome.output.toObject().value(key).toString(), value);
    if (form == Form::Multipart) {
        // The fields first, then the file parts.
        QCOMPARE(received[0].parts.size(), 5);
        QCOMPARE(received[0].parts.last().name, QStringLiteral("image"));
        QCOMPARE(received[0].parts.last().fileName, QStringLiteral("a.jpg"));
        QCOMPARE(received[0].parts.last().data, QByteArray("JPEG"));
    }
}

void TestApiRequest::getLeavesUnreservedCharactersAlone()
{
    Outcome outcome;
    ApiRequest::send(
        Form::Get,
        ApiRequest::params(QStringLiteral("accountapi.test"), {{QStringLiteral("v"), QStringLiteral("a-._~z+")}}), this,
        outcome.onSuccess(), outcome.onFailure());
    QVERIFY(waitFor(outcome));
    const QString target = m_site->requestsFor(QStringLiteral("accountapi.test")).value(0).rawTarget;
    // The raw target shows '-', '.', '_' and '~' left literal while '+' becomes %2B, so a server
    // reading '+' as a space still gets a plus.
    QVERIFY2(target.contains(QStringLiteral("v=a-._~z%2B")), qPrintable(target));
}

void TestApiRequest::absentTokenIsLeftOut_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<bool>("storeEmpty");
    // A removed token and a stored empty one must both leave the parameter out.
    QTest::addRow("get, no token") << Form::Get << false;
    QTest::addRow("post, no token") << Form::Post << false;
    QTest::addRow("get, empty token") << Form::Get << true;
}

void TestApiRequest::absentTokenIsLeftOut()
{
    QFETCH(Form, form);
    QFETCH(bool, storeEmpty);
    if (storeEmpty)
        SecretStore::shared().setValue(SecretStore::Token, QString());
    else
        SecretStore::shared().remove(SecretStore::Token);

    const ApiParams params = ApiRequest::params(QStringLiteral("accountapi.test"));
    // With no token, params holds nothing but method.
    QCOMPARE(params, (ApiParams{{QStringLiteral("method"), QStringLiteral("accountapi.test")}}));
    Outcome outcome;
    ApiRequest::send(form, params, this, outcome.onSuccess(), outcome.onFailure());
    QVERIFY(waitFor(outcome));
    const fixture::Request received = m_site->requestsFor(QStringLiteral("accountapi.test")).value(0);
    QVERIFY(!received.hasParam(QStringLiteral("token")));
    // The raw target check also catches an empty "token=" in the URL.
    QVERIFY(!received.rawTarget.contains(QStringLiteral("token")));
}

void TestApiRequest::successCarriesOutput_data()
{
    QTest::addColumn<Form>("form");
    QTest::addColumn<QByteArray>("answer");
    QTest::addRow("array, get") << Form::Get << QByteArray(R"({"output": [{"id": 1}, {"id": 2}]})");
    QTest::addRow("object, post") << Form::Post << QByteArray(R"({"output": {"id": 3}, "api": "1"})");
    QTest::addRow("empty array, multipart") << Form::Multipart << QByteArray(R"({"output": []})");
    // A null output is still a success and hands over a null value.
    QTest::addRow("null output") << Form::Get << QByteArray(R"({"output": null})");
}

void TestApiRequest::successCarriesOutput()
{
    QFETCH(Form, form);
    QFETCH(QByteArray, answer);
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    m_site->scriptNext(QStringLiteral("accountapi.test"), fixture::Response::json(document));

    Outcome outcome;
    ApiRequest::send(form, ApiRequest::params(QStringLiteral("accountapi.test")), this, outcome.onSuccess(),
                     outcome.onFailure());
    QVERIFY(waitFor(outcome));
    QCOMPARE(outcome.failures, 0);
    QCOMPARE(outcome.successes, 1);
    // For the null row this compares against a JSON null, which differs from an undefined value.
    QCOMPARE(outcome.output, document.object().value(QStringLiteral("output")));

    // The raw form hands over the whole document.
    m_site->scriptNext(QStringLiteral("accountapi.test"), fixture::Response::json(document));
    // sendRaw hands over the whole document, "api" included, not just its output.
    QJsonDocument raw;
    bool done = false;
    ApiRequest::sendRaw(
        form, ApiRequest::params(QStringLiteral("accountapi.test")), this,
        [&](const QJsonDocument &d) {
            raw = d;
            done = true;
        },
        [&](const ApiRequest::Error &) { done = true; });
    QVERIFY(QTest::qWaitFor([&] { return done; }, testsupport::EventTimeoutMs));
    QCOMPARE(raw, document);
}

void TestApiRequest::failuresArriveOnceWithoutSecrets_data()
{
    QTest::addColumn<Form>("form");
    // "refused" aims the config at a loopback port nobody listens on, "dropped" makes the site cut
    // the connection, and "answer" scripts the body, status and type.
    QTest::addColumn<QString>("situation"); // "refused", "dropped" or "answer"
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");

    const QByteArray json = "application/json";
    QTest::addRow("connection refused, get") << Form::Get << "refused" << 0 << QByteArray() << json;
    QTest::addRow("connection refused, post") << Form::Post << "refused" << 0 << QByteArray() << json;
    QTest::addRow("connection dropped, get") << Form::Get << "dropped" << 0 << QByteArray() << json;
    QTest::addRow("connection dropped, post") << Form::Post << "dropped" << 0 << QByteArray() << json;
    QTest::addRow("404, get") << Form::Get << "answer" << 404 << QByteArray("<h1>Not found</h1>")
                              << QByteArray("text/html");
    QTest::addRow("500 with an output, post")
        << Form::Post << "answer" << 500 << QByteArray(R"({"output": []})") << json;
    QTest::addRow("non-JSON 200, get") << Form::Get << "answer" << 200 << QByteArray("<html>maintenance</html>")
                                       << QByteArray("text/html");
    QTest::addRow("non-JSON 200, multipart")
        << Form::Multipart << "answer" << 200 << QByteArray("Fatal error") << QByteArray("text/plain");
    QTest::addRow("no output") << Form::Get << "answer" << 200 << QByteArray(R"({"error": "Invalid token"})") << json;
    QTest::addRow("top-level array") << Form::Post << "answer" << 200 << QByteArray("[1, 2]") << json;
}

void TestApiRequest::failuresArriveOnceWithoutSecrets()
{
    QFETCH(Form, form);
    QFETCH(QString, situation);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);

    const QString method = QStringLiteral("accountapi.failing");
    if (situation == u"refused") {
        // Listening on port 0 picks a free port. Closing the server again leaves that port with no
        // listener, so the connection is refused.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("config.plist"));
        QVERIFY(PropertyList::writeFile(
            path, QVariantMap{{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:%1/").arg(port)}}));
        Config::getInstance().loadFrom(path);
    } else if (situation == u"dropped") {
        testsupport::dropEveryTry(*m_site, method);
    } else {
        m_site->scriptNext(method, fixture::Response::text(body, status, contentType));
    }

    Outcome outcome;
    ApiRequest::send(form, ApiRequest::params(method, {{QStringLiteral("page"), QStringLiteral("1")}}), this,
                     outcome.onSuccess(), outcome.onFailure());
    // The config and scripts are restored before the sentinel, so roundTripAfter reaches the site
    // and any second failure for this request would already have counted.
    QVERIFY(waitFor(outcome));
    m_site->forgetScripts(method);
    useSiteConfig();
    QVERIFY(roundTripAfter());
    QCOMPARE(outcome.successes, 0);
    QCOMPARE(outcome.failures, 1);
    QVERIFY(!outcome.error.description.isEmpty());
    QVERIFY(!outcome.error.fullDescription.isEmpty());
    // Both error texts must be free of the token, raw or percent-encoded, and of any "token=" or
    // "page=" query text, so no request URL leaks into them.
    for (const QString &text : {outcome.error.description, outcome.error.fullDescription}) {
        QVERIFY2(!text.contains(Token) && !text.contains(QUrl::toPercentEncoding(Token)) &&
                     !text.contains(QStringLiteral("token=")),
                 qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("page=")), qPrintable(text));
    }
}

void TestApiRequest::missingConfigFailsCleanly_data()
{
    QTest::addColumn<Form>("form");
    QTest::addRow("get") << Form::Get;
    QTest::addRow("post") << Form::Post;
    QTest::addRow("multipart") << Form::Multipart;
}

void TestApiRequest::missingConfigFailsCleanly()
{
    QFETCH(Form, form);
    // Loading a nonexistent file logs this warning. ignoreMessage keeps it from failing the test.
    QTest::ignoreMessage(QtWarningMsg, "Config file does not exist");
    Config::getInstance().loadFrom(AppPaths::resourcesDir() + QStringLiteral("/no-such-config.plist"));

    Outcome outcome;
    ApiRequest::send(form, ApiRequest::params(QStringLiteral("accountapi.test")), this, outcome.onSuccess(),
                     outcome.onFailure());
    QCOMPARE(outcome.failures, 0); // reported later, as any answer is
    QVERIFY(waitFor(outcome));
    useSiteConfig();
    QVERIFY(roundTripAfter());
    QCOMPARE(outcome.failures, 1);
    QCOMPARE(outcome.successes, 0);
    QVERIFY(!outcome.error.description.isEmpty());
    // The request was never sent, so the sentinel is the only call the site saw.
    QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.test")).size(), 1); // only the sentinel
}

void TestApiRequest::answersToADeadContextAreDropped()
{
    m_site->scriptNext(QStringLiteral("accountapi.slow"), delayedOutput(200));
    // screen is the request's context, and deleting it must drop both callbacks.
    auto *screen = new QObject;
    Outcome outcome;
    ApiRequest::send(Form::Get, ApiRequest::params(QStringLiteral("accountapi.slow")), screen, outcome.onSuccess(),
                     outcome.onFailure());
    // Waiting until the site has the request means its answer is still pending when screen goes.
    QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.slow")).size(), 1);
    delete screen;

    // The sentinel's answer is held 500 ms, longer than the slow one's 200 ms, so the slow answer
    // has its chance to arrive first.
    m_site->scriptNext(QStringLiteral("accountapi.test"), delayedOutput(500));
    QVERIFY(roundTripAfter());
    QCOMPARE(outcome.successes, 0);
    QCOMPARE(outcome.failures, 0);

    // The same holds for a request that cannot even be sent.
    QTest::ignoreMessage(QtWarningMsg, "Config file does not exist");
    Config::getInstance().loadFrom(AppPaths::resourcesDir() + QStringLiteral("/no-such-config.plist"));
    screen = new QObject;
    // Empty params with no config: the failure would be reported later, and by then screen is
    // gone.
    ApiRequest::send(Form::Post, {}, screen, outcome.onSuccess(), outcome.onFailure());
    delete screen;
    useSiteConfig();
    QVERIFY(roundTripAfter());
    QCOMPARE(outcome.failures, 0);
}

void TestApiRequest::answersAreNotCachedOnDisk()
{
    const ApiParams params =
        ApiRequest::params(QStringLiteral("accountapi.test"), {{QStringLiteral("page"), QStringLiteral("9")}});
    Outcome outcome;
    ApiRequest::send(Form::Get, params, this, outcome.onSuccess(), outcome.onFailure());
    QVERIFY(waitFor(outcome));
    QCOMPARE(outcome.successes, 1);
    const QAbstractNetworkCache *cache = HttpClient::shared().networkAccessManager()->cache();
    // The manager may have no cache. If it does, the exact GET URL must have no cached entry.
    if (cache)
        QVERIFY(
            !const_cast<QAbstractNetworkCache *>(cache)->metaData(QUrl(ApiHandler::urlWithParams(params))).isValid());
}

void TestApiRequest::operationsSayWhatMissingOutputMeans_data()
{
    QTest::addColumn<Api::WithoutOutput>("withoutOutput");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("succeeds");
    // A bare list counts as lacking an output. An explicit null output is present, so it succeeds
    // even under Failure.
    QTest::addRow("no output, counts") << Api::WithoutOutput::Success << QByteArray(R"({"api": {}})") << true;
    QTest::addRow("no output, fails") << Api::WithoutOutput::Failure << QByteArray(R"({"api": {}})") << false;
    QTest::addRow("a list, counts") << Api::WithoutOutput::Success << QByteArray("[1, 2]") << true;
    QTest::addRow("a list, fails") << Api::WithoutOutput::Failure << QByteArray("[1, 2]") << false;
    QTest::addRow("null output, fails on none")
        << Api::WithoutOutput::Failure << QByteArray(R"({"output": null})") << true;
}

void TestApiRequest::operationsSayWhatMissingOutputMeans()
{
    QFETCH(Api::WithoutOutput, withoutOutput);
    QFETCH(QByteArray, answer);
    QFETCH(bool, succeeds);
    m_site->scriptNext(QStringLiteral("accountapi.test"), fixture::Response::json(QJsonDocument::fromJson(answer)));

    // The parser sees the whole answer and an undefined output when there is none.
    const Api::Operation<QJsonValue> operation(QStringLiteral("accountapi.test"),
                                               {{QStringLiteral("page"), QStringLiteral("3")}}, withoutOutput,
                                               [](const Api::Answer &a) { return a.output; });
    // optional keeps "not called" apart from "called with a null value".
    std::optional<QJsonValue> parsed;
    std::optional<Api::Error> error;
    Api::call<QJsonValue>(
        operation, this, [&](const QJsonValue &output) { parsed = output; }, [&](const Api::Error &e) { error = e; });
    QVERIFY(QTest::qWaitFor([&] { return parsed || error; }, testsupport::EventTimeoutMs));
    QCOMPARE(parsed.has_value(), succeeds);
    QCOMPARE(error.has_value(), !succeeds);
    if (succeeds)
        QCOMPARE(*parsed, QJsonDocument::fromJson(answer).object().value(QStringLiteral("output")));
    else
        QCOMPARE(error->description, QStringLiteral("The site's answer could not be read."));
    // constLast is this call's request, because earlier rows also reached the site.
    const fixture::Request sent = m_site->requestsFor(QStringLiteral("accountapi.test")).constLast();
    QCOMPARE(sent.param(QStringLiteral("token")), Token);
    QCOMPARE(sent.param(QStringLiteral("page")), QStringLiteral("3"));

    // An asker gone before the answer hears nothing.
    auto *screen = new QObject;
    bool heard = false;
    Api::call<QJsonValue>(
        operation, screen, [&](const QJsonValue &) { heard = true; }, [&](const Api::Error &) { heard = true; });
    delete screen;
    QVERIFY(roundTripAfter());
    QVERIFY(!heard);
}

void TestApiRequest::uploadsReportProgressAndRefuseUnencodablePictures()
{
    // An upload whose answer is not read: any body counts.
    m_site->scriptNext(QStringLiteral("accountapi.upload"), fixture::Response::text("stored", 200));
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    Api::Operation<QByteArray> upload(QStringLiteral("accountapi.upload"), {}, Api::WithoutOutput::Success,
                                      [](const Api::Answer &a) { return a.body; });
    upload.withEncodedImage(QStringLiteral("image"), QStringLiteral("a.png"), ImageEncoding::encode(picture, "png", -1))
        .acceptingAnyBody();
    QList<double> fractions;
    std::optional<QByteArray> body;
    Api::call<QByteArray>(
        upload, this, [&](const QByteArray &b) { body = b; }, [](const Api::Error &) {},
        [&](double fraction) { fractions << fraction; });
    QTRY_VERIFY(body.has_value());
    QCOMPARE(*body, QByteArray("stored"));
    QVERIFY(!fractions.isEmpty());
    // Progress ends at exactly 1.0 and never goes down.
    QCOMPARE(fractions.constLast(), 1.0);
    QVERIFY(std::is_sorted(fractions.cbegin(), fractions.cend()));
    const fixture::Request sent = m_site->requestsFor(QStringLiteral("accountapi.upload")).constLast();
    QCOMPARE(sent.parts.constLast().fileName, QStringLiteral("a.png"));
    // The data begins with the PNG file signature, so the picture was encoded before sending.
    QVERIFY(sent.parts.constLast().data.startsWith("\x89PNG"));

    // A picture that cannot be encoded fails the whole request, and nothing is sent.
    m_site->clearRequests();
    Api::Operation<QByteArray> broken(QStringLiteral("accountapi.upload"), {}, Api::WithoutOutput::Success,
                                      [](const Api::Answer &a) { return a.body; });
    // A null QImage cannot be encoded.
    broken.withEncodedImage(QStringLiteral("image"), QStringLiteral("a.png"),
                            ImageEncoding::encode(QImage(), "png", -1));
    std::optional<Api::Error> error;
    Api::call<QByteArray>(
        broken, this, [&](const QByteArray &b) { body = b; }, [&](const Api::Error &e) { error = e; });
    QTRY_VERIFY(error.has_value());
    QCOMPARE(error->description, QStringLiteral("A picture could not be prepared for sending."));
    // The sentinel gives any stray upload time to reach the site before the emptiness check.
    QVERIFY(roundTripAfter());
    QVERIFY(m_site->requestsFor(QStringLiteral("accountapi.upload")).isEmpty());
}

// The one verdict's markers, for an operation that reads no more than them: what in an answer is a
// refusal, and what is not (a notice that comes with a success, an empty or null error, a "like" in
// an answer that is no like's).
void TestApiRequest::theVerdictReadsRefusals_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("informing"); // the refusal with notices informing; "-" for none
    QTest::addColumn<QString>("refusing"); // the same with notices refusing
    // Api::RefusedText is the refusal text used when an error carries no words of its own.
    const QString none = QStringLiteral("-");
    // Site words have entities decoded and markup stripped. The two notice modes differ only for a
    // non-null notice.
    const QString bare = Api::RefusedText;
    QTest::addRow("a list") << QByteArray(R"({"output": [1, 2]})") << none << none;
    QTest::addRow("an object") << QByteArray(R"({"output": {"id": 3}})") << none << none;
    QTest::addRow("no output") << QByteArray(R"({"api": {}})") << none << none;
    QTest::addRow("null output") << QByteArray(R"({"output": null})") << none << none;
    QTest::addRow("true output") << QByteArray(R"({"output": true})") << none << none;
    QTest::addRow("a bare array") << QByteArray("[1]") << none << none;
    QTest::addRow("error at the top") << QByteArray(R"({"error": "Not &amp; allowed."})") << "Not & allowed."
                                      << "Not & allowed.";
    QTest::addRow("error beside output") << QByteArray(R"({"output": [1], "error": "No."})") << "No."
                                         << "No.";
    QTest::addRow("error in output") << QByteArray(R"({"output": {"error": "Add a comment first."}})")
                                     << "Add a comment first."
                                     << "Add a comment first.";
    QTest::addRow("error_message in output") << QByteArray(R"({"output": {"error_message": "Full"}})") << "Full"
                                             << "Full";
    QTest::addRow("markup in the error") << QByteArray(R"({"error": "<b>Closed</b>"})") << "Closed"
                                         << "Closed";
    QTest::addRow("error without words") << QByteArray(R"({"output": {"error": 1}})") << bare << bare;
    QTest::addRow("error true") << QByteArray(R"({"error": true})") << bare << bare;
    QTest::addRow("empty error") << QByteArray(R"({"output": {"id": 1, "error": ""}})") << none << none;
    QTest::addRow("null error") << QByteArray(R"({"error": null, "output": []})") << none << none;
    QTest::addRow("false error") << QByteArray(R"({"error": false, "output": []})") << none << none;
    // A false output is a refusal, while a true one is not.
    QTest::addRow("false output") << QByteArray(R"({"output": false})") << bare << bare;
    QTest::addRow("like false") << QByteArray(R"({"output": {"like": false}})") << none << none;
    QTest::addRow("like 0") << QByteArray(R"({"output": {"like": 0}})") << none << none;
    QTest::addRow("like true") << QByteArray(R"({"output": {"like": true}})") << none << none;
    QTest::addRow("unlike") << QByteArray(R"({"output": {"unlike": true}})") << none << none;
    QTest::addRow("notice") << QByteArray(R"({"output": {"event_id": 9, "notice": "Saved &amp; shown"}})") << none
                            << "Saved & shown";
    QTest::addRow("null notice") << QByteArray(R"({"output": {"notice": null}})") << none << none;
}

void TestApiRequest::theVerdictReadsRefusals()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, informing);
    QFETCH(QString, refusing);
    const QJsonDocument document = QJsonDocument::fromJson(answer);
    // Bare arrays are wrapped as array values so refusalIn sees the same value an answer would
    // give.
    const QJsonValue value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
    // A missing refusal prints "-", matching the table's marker for none.
    QCOMPARE(Api::refusalIn(value, {}, Api::Notice::Informs).value_or(QStringLiteral("-")), informing);
    QCOMPARE(Api::refusalIn(value, {}, Api::Notice::Refuses).value_or(QStringLiteral("-")), refusing);
}

// Every operation's answer goes through the verdict before its parser: a refusal fails the request
// (marked as refused, with the site's words), whatever the HTTP status, and so does a read for an
// item whose answer holds none. Sign-in alone reads its answer itself.
void TestApiRequest::refusedAnswersFailWhateverTheirStatus_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("how"); // plain, item, own, upload
    QTest::addColumn<QString>("failure"); // the description; "" for a success
    QTest::addColumn<bool>("refused");
    // The same answer appears with 200 and 201, showing the status plays no part in the refusal.
    const QByteArray inOutput = R"({"output": {"error": "Item not found."}})";
    QTest::addRow("error in output") << inOutput << 200 << "plain"
                                     << "Item not found." << true;
    QTest::addRow("error at the top") << QByteArray(R"({"error": "Not allowed."})") << 200 << "plain"
                                      << "Not allowed." << true;
    QTest::addRow("like false, not a like") << QByteArray(R"({"output": {"like": false}})") << 200 << "plain"
                                            << "" << false;
    QTest::addRow("error with 201") << inOutput << 201 << "plain"
                                    << "Item not found." << true;
    QTest::addRow("notice informs") << QByteArray(R"({"output": {"notice": "Done."}})") << 200 << "plain"
                                    << "" << false;
    QTest::addRow("an item") << QByteArray(R"({"output": {"id": 4}})") << 200 << "item"
                             << "" << false;
    // A missing item fails with NoItemText, yet is not marked refused.
    QTest::addRow("no item: null") << QByteArray(R"({"output": null})") << 200 << "item" << Api::NoItemText << false;
    QTest::addRow("no item: list") << QByteArray(R"({"output": []})") << 200 << "item" << Api::NoItemText << false;
    QTest::addRow("no item: empty") << QByteArray(R"({"output": {}})") << 200 << "item" << Api::NoItemText << false;
    // readingItsOwnRefusal skips the verdict, so an error answer reaches the parser as a success.
    QTest::addRow("own reading") << QByteArray(R"({"error": "Invalid email or password."})") << 200 << "own"
                                 << "" << false;
    // An upload without output succeeds, while an upload with an error is still refused.
    QTest::addRow("upload without output") << QByteArray(R"({"api": 1})") << 200 << "upload"
                                           << "" << false;
    QTest::addRow("refused upload") << QByteArray(R"({"error": "Too large."})") << 200 << "upload"
                                    << "Too large." << true;
}

void TestApiRequest::refusedAnswersFailWhateverTheirStatus()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(QString, how);
    QFETCH(QString, failure);
    QFETCH(bool, refused);
    const QString method = QStringLiteral("accountapi.test");
    m_site->scriptNext(method, fixture::Response::json(QJsonDocument::fromJson(answer), status));
    // The parser returns the whole answer value, so a success carries whatever the site sent.
    Api::Operation<QJsonValue> operation(method, {}, Api::WithoutOutput::Success,
                                         [](const Api::Answer &a) { return a.value; });
    if (how == u"item")
        operation.needingItem();
    else if (how == u"own")
        operation.readingItsOwnRefusal();
    else if (how == u"upload")
        operation.sentAs(Form::Multipart).acceptingAnyBody();
    std::optional<QJsonValue> parsed;
    std::optional<Api::Error> error;
    Api::call<QJsonValue>(
        operation, this, [&](const QJsonValue &value) { parsed = value; }, [&](const Api::Error &e) { error = e; });
    QVERIFY(QTest::qWaitFor([&] { return parsed || error; }, testsupport::EventTimeoutMs));
    // An empty failure text means the call must succeed, and any other text means it must fail
    // with exactly that description.
    QCOMPARE(error.has_value(), !failure.isEmpty());
    QCOMPARE(parsed.has_value(), failure.isEmpty());
    if (error) {
        QCOMPARE(error->description, failure);
        QCOMPARE(error->refused, refused);
        // Even the full description must not carry the token.
        QVERIFY(!error->fullDescription.contains(Token));
    }
}

// Every operation of the table of successes, sent through the transport and answered with its own
// success, with a like the site did not record, and with an error: only a like is refused for
// "like": false (an unlike's answer is not read as a like's), every one for an error.
void TestApiRequest::eachOperationIsJudgedByItsOwnSuccess_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("refused");
    // Three rows per operation: its own success, a like the site did not record, and an error.
    for (const Api::SuccessShape &shape : Api::successShapes()) {
        const QString method = shape.method.toString();
        // A like's success is "like": true. For every other shape an object with an id stands for
        // success.
        const QByteArray success = shape.success == Api::Success::LikeRecorded
            ? QByteArray(R"({"output": {"like": true}})")
            : QByteArray(R"({"output": {"id": 12}})");
        QTest::addRow("%s, its success", qPrintable(method)) << method << success << false;
        // "like": false is a refusal only for accountapi.like.
        QTest::addRow("%s, like false", qPrintable(method))
            << method << QByteArray(R"({"output": {"like": false}})") << (method == u"accountapi.like");
        QTest::addRow("%s, an error", qPrintable(method))
            << method << QByteArray(R"({"output": {"error": "Not now."}})") << true;
    }
}

void TestApiRequest::eachOperationIsJudgedByItsOwnSuccess()
{
    QFETCH(QString, method);
    QFETCH(QByteArray, answer);
    QFETCH(bool, refused);
    m_site->scriptNext(method, fixture::Response::json(QJsonDocument::fromJson(answer)));
    bool done = false;
    std::optional<Api::Error> error;
    // Api::nothing reads nothing, so only the verdict decides between success and failure.
    Api::call<Api::Done>(
        Api::Operation<Api::Done>(method, {}, Api::WithoutOutput::Success, Api::nothing), this,
        [&done](const Api::Done &) { done = true; }, [&error](const Api::Error &e) { error = e; });
    QTRY_VERIFY(done || error);
    QCOMPARE(error.has_value(), refused);
    if (error)
        QVERIFY(error->refused);
    // The site saw exactly one request: a refused answer is not sent again.
    QCOMPARE(m_site->requestsFor(method).size(), 1);
}

QUORVIA_TEST_GUILESS_MAIN(TestApiRequest)
#include "tst_apirequest.moc"
