/*
 * Drives HttpClient against LoopbackServer, a loopback HTTP/1.1 server, optionally over TLS, that
 * records each request and answers through the function the test assigns to its answer member.
 * Each request passes an Outcome's callbacks; the test waits until Outcome::calls reaches one and
 * then inspects the response or the error, so a second report would show up as a wrong count.
 * Failures go through verifyRedacted, which checks that descriptions name the address without its
 * query and never repeat the secret query's contents. The tests cover JSON handling, status and
 * parse failures, time-outs, cancelling, the answer size ceiling, redirect policy, destroyed
 * contexts, form and multipart encoding, upload progress, disk caching and URL redaction.
 */
#include "platform/httpclient.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrlQuery>

#include <memory>

namespace {

// A small HTTP/1.1 server on loopback that records what arrives and answers as each test says.
// It answers one request per connection and then closes it.
class LoopbackServer : public QObject
{
    Q_OBJECT
public:
    // One parsed request as the server saw it; header names and values are raw bytes, trimmed, in
    // arrival order.
    struct Received
    {
        QByteArray verb;
        QByteArray target;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;

        // Looks a header up by name regardless of case and returns the first match; a missing
        // header gives an empty array, which onReadyRead's Content-Length parse reads as zero.
        QByteArray header(const QByteArray &name) const
        {
            for (const auto &[key, value] : headers) {
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            }
            return {};
        }
    };

    // How to answer one request; the defaults give 200 with a JSON body of "{}".
    struct Answer
    {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body = "{}";
        QList<QPair<QByteArray, QByteArray>> extraHeaders;
        // With a delay the reply goes out from a single-shot timer owned by the socket, so a
        // socket that is gone by then gets nothing.
        int delayMs = 0;
        // A silent request is still recorded and signalled; its connection simply stays open with
        // no reply.
        bool silent = false; // never answer
        // An endless body: `body` first, then chunks of `chunkBytes` filler, sent as fast as the
        // client takes them, or one every `chunkEveryMs`. Chunked, or under an announced
        // Content-Length of `announcedLength` (>0) that is never reached.
        bool endless = false;
        // Size of each filler chunk's payload, 64 KiB unless a test changes it.
        int chunkBytes = 64 * 1024;
        int chunkEveryMs = 0;
        // Any positive value selects Content-Length framing and is sent as given, so the client
        // expects that many bytes.
        qint64 announcedLength = 0;

        // Builds an answer with the four given fields, leaving delay, silence and streaming at
        // their defaults.
        static Answer with(int status, const QByteArray &contentType, const QByteArray &body,
                           const QList<QPair<QByteArray, QByteArray>> &extraHeaders = {})
        {
            Answer answer;
            answer.status = status;
            answer.contentType = contentType;
            answer.body = body;
            answer.extraHeaders = extraHeaders;
            return answer;
        }
    };

    // Called once for each complete request, after it has been recorded; tests replace it to
    // choose status, body or streaming. The default returns Answer{}, a 200 with "{}".
    std::function<Answer(const Received &)> answer = [](const Received &) { return Answer{}; };
    // Appended before the answer is chosen, so silent and streamed requests appear here too.
    QList<Received> received;
    qint64 streamed = 0; // filler bytes of endless answers written so far
    // Raised when stream() starts and lowered when that socket disconnects, so zero means every
    // client of an endless answer has hung up.
    int openStreams = 0; // endless answers whose client has not gone

    enum class Scheme { Http, Https };

    // Listens on the loopback address with no port given, so the system picks a free one that
    // url() reports. HTTPS uses a QSslServer loaded with the test certificate and key; failing to
    // listen stops the whole test run.
    explicit LoopbackServer(Scheme scheme = Scheme::Http)
        : m_scheme(scheme)
    {
        if (scheme == Scheme::Https) {
            // A certificate made for 127.0.0.1 for these tests only; `trustTestCertificate()`
            // makes the process accept it.
            auto *server = new QSslServer(this);
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            tls.setLocalCertificate(testCertificate());
            tls.setPrivateKey(QSslKey(testsupport::readData(QStringLiteral("loopback-tls.key")), QSsl::Rsa));
            server->setSslConfiguration(tls);
            m_server = server;
        } else {
            m_server = new QTcpServer(this);
        }
        // Takes every pending connection in one go; each socket is read by onReadyRead and deletes
        // itself once disconnected.
        connect(m_server, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        if (!m_server->listen(QHostAddress::LocalHost))
            qFatal("loopback server cannot listen");
    }

    static QSslCertificate testCertificate()
    {
        return QSslCertificate(testsupport::readData(QStringLiteral("loopback-tls.crt")));
    }

    // Adds the test certificate to the process-wide default TLS configuration, so it affects every
    // later connection in this process, not only this server's.
    static void trustTestCertificate()
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(testCertificate());
        QSslConfiguration::setDefaultConfiguration(configuration);
    }

    // Makes the server record each request and never reply, for tests that need a request still in
    // flight.
    void answerNothing()
    {
        answer = [](const Received &) {
            Answer silence;
            silence.silent = true;
            return silence;
        };
    }

    QUrl url(const QString &pathAndQuery) const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                        .arg(m_scheme == Scheme::Https ? QStringLiteral("https") : QStringLiteral("http"))
                        .arg(m_server->serverPort())
                        .arg(pathAndQuery));
    }

signals:
    // Emitted once a request is complete and recorded, just before it is answered.
    void requestReceived();

private:
    // Collects a socket's bytes until the blank line ending the head, then reparses the head on
    // every read until the Content-Length body is complete. Example: a head ending at index 100
    // with Content-Length 20 needs at least 124 buffered bytes, 100 + 4 for the CRLF pair + 20.
    void onReadyRead(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Splitting on "\n" leaves a "\r" at the end of each line, which the trimming below
        // removes.
        const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
        Received request;
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        request.verb = requestLine.value(0);
        request.target = requestLine.value(1);
        // Header lines start after the request line; a line without a colon, or beginning with
        // one, is skipped.
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.append({lines[i].left(colon).trimmed(), lines[i].mid(colon + 1).trimmed()});
        }
        const qsizetype length = request.header("Content-Length").toLongLong();
        if (buffer.size() < headEnd + 4 + length)
            return;
        request.body = buffer.mid(headEnd + 4, length);
        // Each connection carries one request, so the buffer is dropped here along with any bytes
        // past the body.
        m_buffers.remove(socket);
        received.append(request);
        emit requestReceived();

        const Answer reply = answer(request);
        if (reply.silent)
            return;
        if (reply.endless) {
            stream(socket, reply);
            return;
        }
        // The delayed send may run after the client has gone; the guarded pointer turns that into
        // doing nothing.
        const QPointer<QTcpSocket> target(socket);
        const auto send = [target, reply] {
            if (!target)
                return;
            // Every reply uses the reason phrase "Answer", a Content-Length matching the body and
            // Connection: close; the extra headers come after these, so a test can add Location or
            // Cache-Control.
            QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) +
                " Answer\r\nContent-Type: " + reply.contentType +
                "\r\nContent-Length: " + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n";
            for (const auto &[key, value] : reply.extraHeaders)
                head += key + ": " + value + "\r\n";
            target->write(head + "\r\n" + reply.body);
            // disconnectFromHost waits for the written bytes to leave before closing, so the reply
            // is not cut off.
            target->disconnectFromHost();
        };
        if (reply.delayMs > 0)
            QTimer::singleShot(reply.delayMs, socket, send);
        else
            send();
    }

    // Sends a reply that never completes: a chunked body never gets its zero-length closing chunk,
    // and an announced length is never reached. framed adds chunk framing, so a 64 KiB filler goes
    // out as "10000\r\n", 65536 spaces, then "\r\n". In chunked mode the body must not be empty,
    // because an empty first chunk would frame as the chunk that ends the reply.
    void stream(QTcpSocket *socket, const Answer &reply)
    {
        const bool chunked = reply.announcedLength <= 0;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) +
            " Answer\r\nContent-Type: " + reply.contentType + "\r\nConnection: close\r\n";
        head += chunked ? QByteArray("Transfer-Encoding: chunked\r\n")
                        : "Content-Length: " + QByteArray::number(reply.announcedLength) + "\r\n";
        const auto framed = [chunked](const QByteArray &bytes) -> QByteArray {
            return chunked ? QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n" : bytes;
        };
        socket->write(head + "\r\n" + framed(reply.body));
        ++openStreams;
        const QByteArray filler = framed(QByteArray(reply.chunkBytes, ' '));
        const QPointer<QTcpSocket> target(socket);
        // Writes one filler chunk only when the socket is still connected and has nothing left to
        // send, so the client's reading speed sets the pace and a stalled client holds back the
        // server.
        const auto more = [this, target, filler, size = qint64(reply.chunkBytes)] {
            // Paced by the client: a new chunk only once the previous ones have left.
            if (!target || target->state() != QAbstractSocket::ConnectedState || target->bytesToWrite() > 0)
                return;
            target->write(filler);
            // Counts payload bytes only, not chunk framing.
            streamed += size;
        };
        connect(socket, &QTcpSocket::disconnected, this, [this] { --openStreams; });
        // Timer pacing: the timer belongs to the socket and dies with it, and each tick adds at
        // most one chunk; with 1-byte chunks every 20 ms that is about 50 bytes a second.
        if (reply.chunkEveryMs > 0) {
            auto *timer = new QTimer(socket);
            connect(timer, &QTimer::timeout, socket, more);
            timer->start(reply.chunkEveryMs);
        } else {
            // Each completed write triggers the next chunk; the direct call starts the cycle and
            // writes nothing while the head is still queued.
            connect(socket, &QTcpSocket::bytesWritten, socket, more);
            more();
        }
    }

    Scheme m_scheme;
    // Either a QTcpServer or, for HTTPS, a QSslServer.
    QTcpServer *m_server = nullptr;
    // Partial requests per socket, kept until a full request has been read.
    QHash<QTcpSocket *, QByteArray> m_buffers;
};

// Collects what the client reports for one request.
struct Outcome
{
    // A test expects one of response and error to be set, never both.
    std::optional<HttpResponse> response;
    std::optional<HttpError> error;
    QList<QPair<qint64, qint64>> progress;
    // Counts success and failure reports together, so a second report of any kind breaks the waits
    // on calls == 1.
    int calls = 0;

    HttpClient::Callbacks callbacks()
    {
        // The comma operator stores the value and then counts the call in one expression.
        return {[this](const HttpResponse &r) { response = r, ++calls; },
                [this](const HttpError &e) { error = e, ++calls; },
                [this](qint64 sent, qint64 total) {
                    // Every upload progress report is kept in order for the monotonicity checks.
                    progress.append({sent, total});
                }};
    }
};

// Holds both a token and a method parameter; verifyRedacted looks for "secret-token" and "method="
// to prove neither leaked into an error text.
const char *const secretQuery = "?method=accountapi.getFeed&token=secret-token-123";

} // namespace

class TestHttpClient : public QObject
{
    Q_OBJECT

private slots:
    // The rows make any 2xx status a success, accept a bare string or number as top-level JSON,
    // and show that AnyBody skips parsing so value stays Undefined.
    void successfulAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("wantJson");
        QTest::addColumn<QJsonValue>("expectedValue");

        QTest::addRow("object") << 200 << QByteArray(R"({"output":[1,2]})") << true
                                << QJsonValue(QJsonObject{{"output", QJsonArray{1, 2}}});
        QTest::addRow("array, 201") << 201 << QByteArray("[true]") << true << QJsonValue(QJsonArray{true});
        QTest::addRow("top-level text") << 200 << QByteArray(R"( "ok" )") << true << QJsonValue(QStringLiteral("ok"));
        QTest::addRow("top-level number") << 299 << QByteArray("42") << true << QJsonValue(42);
        QTest::addRow("any body, not JSON")
            << 200 << QByteArray("<html>hello</html>") << false << QJsonValue(QJsonValue::Undefined);
    }

    void successfulAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, wantJson);
        QFETCH(QJsonValue, expectedValue);

        LoopbackServer server;
        server.answer = [&](const LoopbackServer::Received &) {
            return LoopbackServer::Answer::with(status, "application/json", body);
        };
        HttpClient client;
        Outcome outcome;
        client.get(server.url(QStringLiteral("/api.php") + QLatin1String(secretQuery)), nullptr, outcome.callbacks(),
                   wantJson ? HttpClient::Expect::Json : HttpClient::Expect::AnyBody);
        QTRY_COMPARE(outcome.calls, 1);
        QVERIFY(outcome.response);
        QCOMPARE(outcome.response->status, status);
        QCOMPARE(outcome.response->body, body);
        // value is only meaningful when JSON was asked for; the json checks below also hold for
        // the AnyBody row, where neither object nor array is expected.
        if (wantJson)
            QCOMPARE(outcome.response->value, expectedValue);
        QCOMPARE(outcome.response->json.isObject(), expectedValue.isObject());
        QCOMPARE(outcome.response->json.isArray(), expectedValue.isArray());
        // The query reached the server intact.
        QCOMPARE(QUrlQuery(QUrl(QString::fromLatin1(server.received.value(0).target)).query())
                     .queryItemValue(QStringLiteral("token")),
                 QStringLiteral("secret-token-123"));
    }

    // The rows require any non-2xx status to fail as Status regardless of body, and a 2xx body
    // that is not exactly one complete JSON value, the empty 204 body included, to fail as NotJson
    // with its status kept.
    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expectedKind");
        QTest::addColumn<int>("expectedStatus");

        const auto kind = [](HttpError::Kind k) { return int(k); };
        QTest::addRow("404") << 404 << QByteArray(R"({"output":[]})") << kind(HttpError::Kind::Status) << 404;
        QTest::addRow("500") << 500 << QByteArray("oops") << kind(HttpError::Kind::Status) << 500;
        QTest::addRow("2xx not JSON") << 200 << QByteArray("<html>error</html>") << kind(HttpError::Kind::NotJson)
                                      << 200;
        QTest::addRow("2xx empty body") << 204 << QByteArray() << kind(HttpError::Kind::NotJson) << 204;
        QTest::addRow("2xx two JSON values") << 200 << QByteArray("1, 2") << kind(HttpError::Kind::NotJson) << 200;
        QTest::addRow("2xx truncated JSON")
            << 200 << QByteArray(R"({"output":[)") << kind(HttpError::Kind::NotJson) << 200;
    }

    void failures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, expectedKind);
        QFETCH(int, expectedStatus);

        LoopbackServer server;
        server.answer = [&](const LoopbackServer::Received &) {
            return LoopbackServer::Answer::with(status, "text/html", body);
        };
        HttpClient client;
        Outcome outcome;
        const QUrl url = server.url(QStringLiteral("/api.php") + QLatin1String(secretQuery));
        // No expectation is passed, and the NotJson rows show that a 2xx body must then parse as
        // JSON.
        client.get(url, nullptr, outcome.callbacks());
        QTRY_COMPARE(outcome.calls, 1);
        QVERIFY(outcome.error);
        QCOMPARE(int(outcome.error->kind), expectedKind);
        QCOMPARE(outcome.error->status, expectedStatus);
        verifyRedacted(*outcome.error, url);
    }

    // Listening and then closing gives a port with nothing behind it, so the post fails to connect
    // and reports Connection with status 0; the token travels in the form body as well as in the
    // query.
    void connectionRefused()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();

        HttpClient client;
        Outcome outcome;
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/api.php%2").arg(port).arg(QLatin1String(secretQuery)));
        client.postForm(url, {{QStringLiteral("token"), QStringLiteral("secret-token-123")}}, nullptr,
                        outcome.callbacks());
        QTRY_COMPARE(outcome.calls, 1);
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->kind, HttpError::Kind::Connection);
        QCOMPARE(outcome.error->status, 0);
        verifyRedacted(*outcome.error, url);
    }

    // A silent server ends at the time-out of silence; bytes that keep coming, each well within it,
    // do not keep a request alive past its deadline.
    void requestsTimeOut_data()
    {
        QTest::addColumn<bool>("dripping");
        QTest::addRow("silent server") << false;
        QTest::addRow("a byte every 20 ms past the deadline") << true;
    }

    // Both rows ask for a JSON body that stays an open "[". The silent row relies on the 300 ms
    // time-out; the dripping row raises the time-out so the 20 ms drip never lets it fire and
    // leaves the 1000 ms deadline to end the request.
    void requestsTimeOut()
    {
        QFETCH(bool, dripping);
        LoopbackServer server;
        server.answer = [&](const LoopbackServer::Received &) {
            auto answer = LoopbackServer::Answer::with(200, "application/json", "[");
            answer.silent = !dripping;
            answer.endless = dripping;
            answer.chunkBytes = 1;
            answer.chunkEveryMs = 20;
            return answer;
        };
        HttpClient client;
        QCOMPARE(client.timeout(), 60000);
        QCOMPARE(client.deadline(), HttpClient::DefaultDeadline);
        client.setTimeout(dripping ? testsupport::EventTimeoutMs : 300);
        if (dripping)
            client.setDeadline(1000);
        Outcome outcome;
        const QUrl url = server.url(QStringLiteral("/api.php") + QLatin1String(secretQuery));
        client.get(url, nullptr, outcome.callbacks());
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, testsupport::EventTimeoutMs);
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->kind, HttpError::Kind::Timeout);
        verifyRedacted(*outcome.error, url);
        if (dripping) {
            // More than one byte streamed shows the drip was running when the deadline cut in;
            // openStreams back at zero shows the client also closed the connection.
            QVERIFY(server.streamed > 1);
            QTRY_COMPARE_WITH_TIMEOUT(server.openStreams, 0, testsupport::EventTimeoutMs);
        }
    }

    // The request is cancelled only after the server has it, so the cancel hits a request in
    // flight and must still produce exactly one Cancelled error.
    void cancelledRequest()
    {
        LoopbackServer server;
        server.answerNothing();
        HttpClient client;
        Outcome outcome;
        QNetworkReply *reply = client.get(server.url(QStringLiteral("/api.php")), nullptr, outcome.callbacks());
        // The spy is made after get() but before the event loop runs, and the request cannot reach
        // the server before then, so its arrival is not missed.
        QSignalSpy arrived(&server, &LoopbackServer::requestReceived);
        QVERIFY(arrived.wait(testsupport::EventTimeoutMs));
        HttpClient::cancel(reply);
        QTRY_COMPARE(outcome.calls, 1);
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->kind, HttpError::Kind::Cancelled);
    }

    // An answer that never ends is cut at the ceiling, holding no more than the ceiling meanwhile,
    // and the failure says so without the address's query.
    void endlessAnswerStopsAtTheCeiling_data()
    {
        QTest::addColumn<qint64>("announcedLength");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addRow("chunked JSON") << qint64(0) << QByteArray("application/json");
        QTest::addRow("chunked text") << qint64(0) << QByteArray("text/plain");
        QTest::addRow("announced beyond the ceiling") << qint64(1) << QByteArray("application/json");
    }

    // The ceiling is lowered to 2 MiB so the test ends quickly. The announced row sends
    // Content-Length 1 << 40, one tebibyte, above the ceiling; that row may fail before much
    // filler arrives, so the amount streamed is only checked for the chunked rows.
    void endlessAnswerStopsAtTheCeiling()
    {
        QFETCH(qint64, announcedLength);
        QFETCH(QByteArray, contentType);
        constexpr qint64 ceiling = 2 * 1024 * 1024;
        LoopbackServer server;
        server.answer = [&](const LoopbackServer::Received &) {
            auto answer = LoopbackServer::Answer::with(200, contentType, "{\"output\":[\"");
            answer.endless = true;
            answer.announcedLength = announcedLength > 0 ? qint64(1) << 40 : 0;
            return answer;
        };
        HttpClient client;
        QCOMPARE(client.maximumAnswerBytes(), HttpClient::DefaultMaximumAnswerBytes);
        client.setMaximumAnswerBytes(ceiling);
        Outcome outcome;
        const QUrl url = server.url(QStringLiteral("/api.php") + QLatin1String(secretQuery));
        QNetworkReply *reply = client.get(url, nullptr, outcome.callbacks());
        qint64 mostHeld = 0;
        // After the client's own handler: what it holds once it has taken each piece.
        connect(reply, &QNetworkReply::readyRead, this, [&] { mostHeld = std::max(mostHeld, client.bytesHeld()); });
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, testsupport::EventTimeoutMs);
        QVERIFY(outcome.error);
        QCOMPARE(outcome.error->kind, HttpError::Kind::TooLarge);
        QCOMPARE(outcome.error->status, 200);
        verifyRedacted(*outcome.error, url);
        // The client never held more than the ceiling while reading, and holds nothing once it has
        // failed.
        QVERIFY2(mostHeld <= ceiling, qPrintable(QString::number(mostHeld)));
        QCOMPARE(client.bytesHeld(), 0);
        // The client hung up: the server stops sending.
        QTRY_COMPARE_WITH_TIMEOUT(server.openStreams, 0, testsupport::EventTimeoutMs);
        if (announcedLength == 0)
            QVERIFY(server.streamed > ceiling / 2);
    }

    // A request whose context goes, or that is abandoned, stops downloading and tells nobody.
    void unwantedAnswerStopsDownloading_data()
    {
        QTest::addColumn<bool>("abandon");
        QTest::addRow("context destroyed") << false;
        QTest::addRow("abandoned") << true;
    }

    // The endless "[" reply never completes, so only the context's destruction or the abandon can
    // end the request. The test waits for the first filler so the download is under way, then
    // expects the connection closed, nothing held, and no report even after queued events have
    // run.
    void unwantedAnswerStopsDownloading()
    {
        QFETCH(bool, abandon);
        LoopbackServer server;
        server.answer = [&](const LoopbackServer::Received &) {
            auto answer = LoopbackServer::Answer::with(200, "application/json", "[");
            answer.endless = true;
            return answer;
        };
        HttpClient client;
        Outcome outcome;
        auto context = std::make_unique<QObject>();
        QNetworkReply *reply = client.get(server.url(QStringLiteral("/api.php")), context.get(), outcome.callbacks());
        QTRY_VERIFY_WITH_TIMEOUT(server.streamed > 0, testsupport::EventTimeoutMs);
        if (abandon)
            HttpClient::abandon(reply);
        else
            context.reset();
        QTRY_COMPARE_WITH_TIMEOUT(server.openStreams, 0, testsupport::EventTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(client.bytesHeld(), 0, testsupport::EventTimeoutMs);
        QCoreApplication::processEvents();
        QCOMPARE(outcome.calls, 0);
    }

    void redirects_data()
    {
        using Scheme = LoopbackServer::Scheme;
        QTest::addColumn<Scheme>("fromScheme");
        QTest::addColumn<Scheme>("toScheme");
        QTest::addColumn<QString>("toHost"); // empty: the same server
        QTest::addColumn<bool>("followed");
        QTest::addRow("same origin is followed") << Scheme::Http << Scheme::Http << QString() << true;
        QTest::addRow("another port is refused") << Scheme::Http << Scheme::Http << "127.0.0.1" << false;
        QTest::addRow("https on the same host is followed") << Scheme::Http << Scheme::Https << "127.0.0.1" << true;
        QTest::addRow("https on another host is refused") << Scheme::Http << Scheme::Https << "localhost" << false;
        QTest::addRow("http from https is refused") << Scheme::Https << Scheme::Http << "127.0.0.1" << false;
    }

    void redirects()
    {
        QFETCH(LoopbackServer::Scheme, fromScheme);
        QFETCH(LoopbackServer::Scheme, toScheme);
        QFETCH(QString, toHost);
        QFETCH(bool, followed);
        // Adds the certificate again for every row; the HTTPS rows need it.
        LoopbackServer::trustTestCertificate();
        const auto movedAnswer = [](const LoopbackServer::Received &) {
            return LoopbackServer::Answer::with(200, "application/json", R"({"moved":true})");
        };
        LoopbackServer elsewhere(toScheme);
        elsewhere.answer = movedAnswer;
        LoopbackServer server(fromScheme);
        // The encoded plus sign checks that the query survives the redirect as encoded; toEncoded
        // keeps it that way in the Location header.
        QUrl target = server.url(QStringLiteral("/moved.php?token=a%2Bb"));
        if (!toHost.isEmpty()) {
            target = elsewhere.url(QStringLiteral("/moved.php?token=a%2Bb"));
            target.setHost(toHost);
        }
        // The first server answers /moved.php itself, so the same-origin row ends there; every
        // other path gets a 302 with an empty body pointing at target.
        server.answer = [&](const LoopbackServer::Received &request) {
            if (request.target.startsWith("/moved.php"))
                return movedAnswer(request);
            return LoopbackServer::Answer::with(302, "text/html", "", {{"Location", target.toEncoded()}});
        };
        HttpClient client;
        Outcome outcome;
        client.get(server.url(QStringLiteral("/api.php?token=a%2Bb")), nullptr, outcome.callbacks());
        QTRY_COMPARE(outcome.calls, 1);
        if (followed) {
            QVERIFY2(outcome.response, outcome.error ? qPrintable(outcome.error->fullDescription) : "");
            QCOMPARE(outcome.response->value.toObject().value(QLatin1String("moved")).toBool(), true);
        } else {
            QVERIFY(outcome.error);
            QCOMPARE(outcome.error->kind, HttpError::Kind::Status);
            QCOMPARE(outcome.error->status, 302);
            // Neither the original address's query nor the one in Location may appear in the
            // refusal, and the other server must have received nothing.
            QVERIFY(!outcome.error->fullDescription.contains(QLatin1String("token")));
            QVERIFY(elsewhere.received.isEmpty());
        }
    }

    void destroyedContextGetsNoCallback_data()
    {
        QTest::addColumn<int>("status");
        QTest::addRow("success") << 200;
        QTest::addRow("failure") << 500;
    }

    // The 50 ms delay places the context's destruction after the server has the request but before
    // it answers; the 300000-byte file part is there to make the upload large. The reply still
    // finishes, and once queued events have run no callback has fired, for either success or
    // failure.
    void destroyedContextGetsNoCallback()
    {
        QFETCH(int, status);
        LoopbackServer server;
        server.answer = [&](const LoopbackServer::Received &) {
            auto answer = LoopbackServer::Answer::with(status, "application/json", "{}");
            answer.delayMs = 50;
            return answer;
        };
        HttpClient client;
        Outcome outcome;
        auto context = std::make_unique<QObject>();
        QNetworkReply *reply = client.postMultipart(
            server.url(QStringLiteral("/api.php")), {{QStringLiteral("a"), QStringLiteral("b")}},
            {HttpFilePart{QStringLiteral("f"), QStringLiteral("f.bin"), {}, QByteArray(300000, 'x')}}, context.get(),
            outcome.callbacks());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QSignalSpy arrived(&server, &LoopbackServer::requestReceived);
        QVERIFY(arrived.wait(testsupport::EventTimeoutMs));
        context.reset();
        QVERIFY(finished.wait(testsupport::EventTimeoutMs));
        QCoreApplication::processEvents();
        QCOMPARE(outcome.calls, 0);
    }

    // The expected body shows the encoding: spaces as %20 rather than "+", "&", "=" and "+"
    // escaped, ü as the UTF-8 bytes %C3%BC, the empty value kept as "empty=", and fields in the
    // order given.
    void formBodyIsPercentEncoded()
    {
        LoopbackServer server;
        HttpClient client;
        Outcome outcome;
        client.postForm(server.url(QStringLiteral("/api.php")),
                        {{QStringLiteral("method"), QStringLiteral("accountapi.x")},
                         {QStringLiteral("text"), QStringLiteral("a b&c=d+e ü")},
                         {QStringLiteral("empty"), QString()}},
                        nullptr, outcome.callbacks());
        QTRY_COMPARE(outcome.calls, 1);
        const LoopbackServer::Received request = server.received.value(0);
        QCOMPARE(request.verb, QByteArray("POST"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(request.body, QByteArray("method=accountapi.x&text=a%20b%26c%3Dd%2Be%20%C3%BC&empty="));
    }

    void multipartBytesAreExact()
    {
        LoopbackServer server;
        HttpClient client;
        Outcome outcome;
        // The length is given explicitly because the bytes contain a NUL; CR LF and "--" inside
        // are there to show the file bytes are passed through without change.
        const QByteArray picture("\x89PNG\r\n\x1a\n\0\x01--", 12);
        client.postMultipart(
            server.url(QStringLiteral("/api.php")),
            {{QStringLiteral("method"), QStringLiteral("accountapi.postPhoto")},
             {QStringLiteral("status"), QStringLiteral("line one\r\nline \"two\" ü")},
             {QStringLiteral("odd\"name"), QString()}},
            {HttpFilePart{QStringLiteral("image[]"), QStringLiteral("photo 1.png"), QStringLiteral("jpg/png"), picture},
             HttpFilePart{QStringLiteral("device"), QString(), QString(), QByteArray("abc")}},
            nullptr, outcome.callbacks());
        QTRY_COMPARE(outcome.calls, 1);
        QVERIFY(outcome.response);

        const LoopbackServer::Received request = server.received.value(0);
        const QByteArray contentType = request.header("Content-Type");
        QVERIFY2(contentType.startsWith("multipart/form-data; boundary="), contentType.constData());
        // The boundary is everything after the first "=" in the header.
        const QByteArray boundary = contentType.mid(contentType.indexOf('=') + 1);
        QVERIFY(!boundary.isEmpty());
        // Fields come first, then files, in the order given; a quote in a name becomes %22, values
        // keep their CR LF, quotes and UTF-8 bytes as sent, and a file part with no file name or
        // type gets only its name with no Content-Type line.
        const QByteArray expected = "--" + boundary +
            "\r\n"
            "Content-Disposition: form-data; name=\"method\"\r\n\r\n"
            "accountapi.postPhoto\r\n"
            "--" +
            boundary +
            "\r\n"
            "Content-Disposition: form-data; name=\"status\"\r\n\r\n"
            "line one\r\nline \"two\" \xC3\xBC\r\n"
            "--" +
            boundary +
            "\r\n"
            "Content-Disposition: form-data; name=\"odd%22name\"\r\n\r\n"
            "\r\n"
            "--" +
            boundary +
            "\r\n"
            "Content-Disposition: form-data; name=\"image[]\"; filename=\"photo 1.png\"\r\n"
            "Content-Type: jpg/png\r\n\r\n" +
            picture +
            "\r\n"
            "--" +
            boundary +
            "\r\n"
            "Content-Disposition: form-data; name=\"device\"\r\n\r\n"
            "abc\r\n"
            "--" +
            boundary + "--\r\n";
        QCOMPARE(request.body, expected);
    }

    // A 4 MiB upload produces many reports; each must give the full body size the server received
    // as total, with the sent count never falling and ending at that total.
    void uploadProgressIsMonotonicAndComplete()
    {
        LoopbackServer server;
        HttpClient client;
        Outcome outcome;
        const QByteArray data(4 * 1024 * 1024, 'p');
        QNetworkReply *reply = client.postMultipart(
            server.url(QStringLiteral("/api.php")), {{QStringLiteral("method"), QStringLiteral("x")}},
            {HttpFilePart{QStringLiteral("image"), QStringLiteral("big.jpg"), QStringLiteral("image/jpeg"), data}},
            nullptr, outcome.callbacks());
        QSignalSpy rawProgress(reply, &QNetworkReply::uploadProgress);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.calls, 1, testsupport::EventTimeoutMs);
        QVERIFY(outcome.response);

        QVERIFY(!outcome.progress.isEmpty());
        const qint64 total = server.received.value(0).body.size();
        qint64 previous = 0;
        for (const auto &[sent, reportedTotal] : std::as_const(outcome.progress)) {
            QCOMPARE(reportedTotal, total);
            QVERIFY(sent >= previous);
            QVERIFY(sent <= total);
            previous = sent;
        }
        QCOMPARE(outcome.progress.last().first, total);
        // Qt's own last report (0, 0) never reaches the caller.
        QVERIFY(rawProgress.count() >= outcome.progress.size());
    }

    // Every answer claims to be cacheable for an hour. The picture fetched with AnyBody is stored,
    // showing the cache works, while the /api.php answer and the JSON /chat/history answer are
    // not, so keeping answers out does not depend on the /api.php path alone.
    void apiAnswersNeverReachTheDiskCache()
    {
        LoopbackServer server;
        server.answer = [](const LoopbackServer::Received &) {
            return LoopbackServer::Answer::with(200, "application/json", R"({"output":"member data"})",
                                                {{"Cache-Control", "public, max-age=3600"}});
        };
        QTemporaryDir cacheFolder;
        HttpClient client;
        auto *cache = new QNetworkDiskCache(client.networkAccessManager());
        cache->setCacheDirectory(cacheFolder.path());
        // Even if someone gives the manager a disk cache, API answers stay out of it.
        client.networkAccessManager()->setCache(cache);

        Outcome api;
        const QUrl apiUrl = server.url(QStringLiteral("/api.php") + QLatin1String(secretQuery));
        client.get(apiUrl, nullptr, api.callbacks());
        Outcome picture;
        const QUrl pictureUrl = server.url(QStringLiteral("/pictures/a.png"));
        client.get(pictureUrl, nullptr, picture.callbacks(), HttpClient::Expect::AnyBody);
        Outcome chat;
        const QUrl chatUrl = server.url(QStringLiteral("/chat/history?key=secret-token-123"));
        client.get(chatUrl, nullptr, chat.callbacks(), HttpClient::Expect::Json);
        // All three answers must have arrived before the cache is inspected.
        QTRY_COMPARE(api.calls + picture.calls + chat.calls, 3);

        QVERIFY(!cache->metaData(apiUrl).isValid());
        QVERIFY(!cache->metaData(chatUrl).isValid());
        QVERIFY(cache->metaData(pictureUrl).isValid()); // the cache itself works
    }

    // The rows keep scheme, host, port and path and drop the query, fragment and user info; the
    // path is also cut at its first ampersand, encoded or not, so "/a%26token=abc/x" becomes "/a".
    void redactedUrl_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected");
        QTest::addRow("query") << "http://site.test/api.php?token=abc&method=x"
                               << "http://site.test/api.php";
        QTest::addRow("fragment and user info") << "https://me:pw@site.test:8443/a/b.php?x=1#frag"
                                                << "https://site.test:8443/a/b.php";
        QTest::addRow("plain") << "http://site.test/index.php"
                               << "http://site.test/index.php";
        QTest::addRow("parameters in the path")
            << "http://site.test/mobile/accountapi/report/type_photo/item_12&loginToken=abc"
            << "http://site.test/mobile/accountapi/report/type_photo/item_12";
        QTest::addRow("encoded ampersand") << "http://site.test/a%26token=abc/x"
                                           << "http://site.test/a";
    }

    void redactedUrl()
    {
        QFETCH(QString, url);
        QFETCH(QString, expected);
        QCOMPARE(HttpClient::redactedUrl(QUrl(url)), expected);
    }

private:
    // Shared by every failure test: the short description must not be empty, the full one must
    // name the redacted address, and neither may contain the token or "method=", both of which
    // appear only in secretQuery or a form body.
    static void verifyRedacted(const HttpError &error, const QUrl &url)
    {
        QVERIFY(!error.description.isEmpty());
        QVERIFY2(error.fullDescription.contains(HttpClient::redactedUrl(url)), qPrintable(error.fullDescription));
        for (const QString &text : {error.description, error.fullDescription}) {
            QVERIFY2(!text.contains(QLatin1String("secret-token")), qPrintable(text));
            QVERIFY2(!text.contains(QLatin1String("method=")), qPrintable(text));
        }
    }
};

// The test runs without a GUI application object.
QUORVIA_TEST_GUILESS_MAIN(TestHttpClient)
#include "tst_httpclient.moc"
