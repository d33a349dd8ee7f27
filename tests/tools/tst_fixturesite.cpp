/*
 * Runs tests against a local HTTP test site (FixtureSite) from two sides. RawClient writes
 * hand-built request bytes and uses takeAnswer to cut answers off its buffer, and
 * QNetworkAccessManager makes the requests a real client would. init gives each test function and
 * each data row a freshly listening site and network manager, and cleanup removes them in that
 * order; tests that need demo data or a restart call installDemoData or serveDemo themselves.
 * Handlers are registered with onApi, onPage and onPath, one-off answers are queued with
 * scriptNext, and the site's record is read back through requests and requestsFor. The later tests
 * use testsupport::ChatServer, which finds the site through a port file, to check that chats land
 * in mail threads.
 */
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "support/chatserver.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

#include <memory>

using fixture::FixtureSite;
using fixture::Part;
using fixture::Request;
using fixture::Response;

namespace {

// One answer read off a raw socket.
struct Answer
{
    // HTTP status code from the status line; it stays 0 in a default Answer, which is what callers
    // get on timeout or close.
    int status = 0;
    // Headers in arrival order as name/value pairs; duplicate names are kept, and header() returns
    // the first one that matches.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Set only by takeAnswer once the whole body has arrived, so an Answer returned after a
    // timeout or a close reads as incomplete.
    bool complete = false;

    // Compares names case-insensitively, as HTTP header names are; an absent header gives an empty
    // array, which simply fails the caller's comparison.
    QByteArray header(const QByteArray &name) const
    {
        for (const auto &[key, value] : headers) {
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        }
        return {};
    }
    // Parses the body as a JSON object; a body that is not a JSON object gives an empty object,
    // and lookups on it give undefined values.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Takes one complete answer (head + Content-Length body) off the front of `buffer`.
bool takeAnswer(QByteArray &buffer, Answer &answer)
{
    // The head ends at the first blank line; without one the answer is not all in yet, and the
    // buffer is left untouched for the next read.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return false;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    Answer parsed;
    // The status code is the second space-separated field of the status line, e.g. 200 from
    // "HTTP/1.1 200 OK".
    parsed.status = lines.first().split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        const qsizetype colon = line.indexOf(':');
        // The name is what precedes the first colon and the value is the trimmed rest, so values
        // that contain colons stay whole.
        parsed.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    // A missing Content-Length reads as 0, so an answer without that header is taken with an empty
    // body as soon as its head is in.
    const qsizetype length = parsed.header("Content-Length").toLongLong();
    // E.g. for "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhi" the head ends at offset 34, so 34
    // + 4 + 2 = 40 bytes are needed, which is exactly that buffer's size.
    if (buffer.size() < headEnd + 4 + length)
        return false;
    parsed.body = buffer.mid(headEnd + 4, length);
    parsed.complete = true;
    // Only this answer's bytes are removed; pipelined answers behind it stay at the front of the
    // buffer for the next call.
    buffer.remove(0, headEnd + 4 + length);
    // answer is assigned only on success, so the caller's Answer stays as it was while data is
    // still incomplete.
    answer = parsed;
    return true;
}

// A raw client connection, for checks below what QNetworkAccessManager lets a test control.
class RawClient
{
public:
    // Blocks until connected or until the event timeout; a failed connect shows up later as
    // incomplete answers, not here.
    explicit RawClient(quint16 port)
    {
        m_socket.connectToHost(QHostAddress::LocalHost, port);
        m_socket.waitForConnected(testsupport::EventTimeoutMs);
    }
    void send(const QByteArray &bytes)
    {
        // flush pushes the bytes onto the socket at once, so the site can receive them while the
        // test waits on the site rather than on this client.
        m_socket.write(bytes);
        m_socket.flush();
    }
    // The next answer; !complete when the connection closed first or nothing came in time.
    Answer next(int timeoutMs = testsupport::EventTimeoutMs)
    {
        Answer answer;
        QElapsedTimer timer;
        timer.start();
        // Each pass first tries the bytes already buffered, so answers that arrived together in
        // one read are handed out one per call without waiting.
        while (!takeAnswer(m_buffer, answer)) {
            // A closed socket with nothing left to read can never complete the answer, so the
            // default Answer with complete false goes back.
            if (m_socket.state() != QAbstractSocket::ConnectedState && m_socket.bytesAvailable() == 0)
                return answer;
            // The deadline is checked only between reads, so a call can overrun timeoutMs by up to
            // one 200 ms wait.
            if (timer.elapsed() > timeoutMs)
                return answer;
            QSignalSpy readable(&m_socket, &QTcpSocket::readyRead);
            QSignalSpy closed(&m_socket, &QTcpSocket::disconnected);
            // Waits only when nothing is pending and the link is up; short 200 ms slices let the
            // loop recheck the deadline and the socket state.
            if (m_socket.bytesAvailable() == 0 && m_socket.state() == QAbstractSocket::ConnectedState)
                readable.wait(200);
            // Whatever arrived (one answer, part of one, or several) is appended after what
            // earlier calls left over.
            m_buffer += m_socket.readAll();
        }
        return answer;
    }
    bool waitClosed(int timeoutMs = testsupport::EventTimeoutMs)
    {
        // An already closed socket returns at once, because its disconnected signal would not fire
        // again.
        if (m_socket.state() == QAbstractSocket::UnconnectedState)
            return true;
        QSignalSpy closed(&m_socket, &QTcpSocket::disconnected);
        // The state check also catches a close that happened between the check above and creating
        // the spy.
        return closed.wait(timeoutMs) || m_socket.state() == QAbstractSocket::UnconnectedState;
    }
    // Leftover bytes plus anything still waiting, unparsed; tests compare it with empty to show
    // the site wrote nothing.
    QByteArray unread() { return m_buffer + m_socket.readAll(); }
    // Exposed so tests can abort the connection or check its state directly.
    QTcpSocket &socket() { return m_socket; }

private:
    QTcpSocket m_socket;
    // Bytes read from the socket but not yet taken as a complete answer; it persists across next()
    // calls.
    QByteArray m_buffer;
};

// A minimal HTTP/1.1 GET with only a Host header and no body, so the connection stays open for
// further requests.
QByteArray get(const QByteArray &target)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
}

// Content-Length is computed from the body, which is how the site knows where this request ends
// and the next one begins.
QByteArray post(const QByteArray &target, const QByteArray &contentType, const QByteArray &body)
{
    return "POST " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + contentType +
        "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Builds a multipart body: each part is "--boundary" CRLF, its head (which must end in CRLF
// itself), a CRLF for the blank line, the data and a CRLF; the closing delimiter adds "--". E.g.
// boundary "b", head "H\r\n" and data "x" give "--b\r\nH\r\n\r\nx\r\n--b--\r\n".
QByteArray multipartBody(const QByteArray &boundary, const QList<QPair<QByteArray, QByteArray>> &partsWithHeads)
{
    QByteArray body;
    for (const auto &[head, data] : partsWithHeads)
        body += "--" + boundary + "\r\n" + head + "\r\n" + data + "\r\n";
    return body + "--" + boundary + "--\r\n";
}

// Each byte value from 0 to 255 once, so binary data contains CR, LF, '-' and NUL, and any
// text-minded decoding on the site shows up as a mismatch.
QByteArray allBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += char(i);
    return bytes;
}

// A handler that answers with what it saw, so a test reads the site's decoding from the answer.
Response echo(const Request &request)
{
    // The decoded parameters are copied into a JSON object so a test can read back exactly what
    // the site decoded; parts are reported only by count.
    QJsonObject params;
    for (auto it = request.params.cbegin(); it != request.params.cend(); ++it)
        params.insert(it.key(), it.value());
    // Response::output wraps this object, so tests find it under "output" in the JSON body, as
    // {"output": {"params": ..., "path": ..., "parts": n}}.
    return Response::output(QJsonObject{{QStringLiteral("params"), params},
                                        {QStringLiteral("path"), request.path},
                                        {QStringLiteral("parts"), int(request.parts.size())}});
}

}

// Each private slot is a QtTest case; a slot ending in _data supplies the rows of the case with
// the same name that follows it.
class TestFixtureSite : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each test function and each data row, so every run starts on a new
    // site.
    void init();
    void cleanup();

    void dispatchesApiByMethodWhereverItCameFrom_data();
    void dispatchesApiByMethodWhereverItCameFrom();
    void routesPagesAndPaths_data();
    void routesPagesAndPaths();
    void scriptedAnswersAreUsedOnceInOrder();
    void delayedAnswerDoesNotHoldOtherConnections();
    void droppedRequestClosesWithoutAnswer();
    void quietOnlyOnceEverythingIsAnswered();
    void parsesMultipartByteExact_data();
    void parsesMultipartByteExact();
    void multipartFromQtClientIsRecorded();
    void keepsConnectionsAlive();
    void recordsEveryRequest();
    void rejectsMalformedRequests_data();
    void rejectsMalformedRequests();
    void survivesClientsThatLeaveEarly_data();
    void survivesClientsThatLeaveEarly();
    void decodesChunkedBodies();
    void servesDecodablePictures();
    void writesConfigNamingTheSite();
    void pacedReadingShowsUploadProgress();
    void timePhrases_data();
    void timePhrases();
    void sharedItemsAreWordedForMembers();
    void countsMatchTheListsServed_data();
    void countsMatchTheListsServed();
    void friendsAreTheSameEverywhere();
    void answeredFriendRequestsChangeTheFriendship();
    void badgesCountWhatIsUnseen();
    void aShareShowsWhatWasShared();
    void aChatIsItsMailThread();
    void aFriendsAnswerFitsWhatWasSaid_data();
    void aFriendsAnswerFitsWhatWasSaid();

private:
    // Sends a GET to api.php with the given query and returns the parsed JSON object, or an empty
    // object if no answer came within the event timeout.
    QJsonObject getJson(const QString &query);
    // A demo site keeping its posts in `posts`, its port written to `portFile` for a chat server.
    bool serveDemo(const QString &posts, const QString &portFile);
    // Every page of a member's friend list, by id.
    QSet<int> friendIdsOf(int memberId);
    // A multipart POST as the client sends uploads: the "method" field, then one "image" file part.
    QNetworkReply *postUpload(const QByteArray &method, const QString &fileName, const QByteArray &data);

    // The site under test; serveDemo replaces it with a new one, which destroys the previous site.
    std::unique_ptr<FixtureSite> m_site;
    // Parented to the test object, but cleanup deletes it explicitly so that it goes before the
    // site.
    QNetworkAccessManager *m_network = nullptr;
};

QNetworkReply *TestFixtureSite::postUpload(const QByteArray &method, const QString &fileName, const QByteArray &data)
{
    // FormDataType makes Qt send multipart/form-data with a boundary of its own choosing, unlike
    // the fixed boundaries of the raw tests.
    auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart methodPart;
    methodPart.setHeader(QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"method\""));
    methodPart.setBody(method);
    QHttpPart file;
    file.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"image\"; filename=\"%1\"").arg(fileName));
    // The file part's content type is set to "jpg/png", the value multipartFromQtClientIsRecorded
    // then expects in the recorded part.
    file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("jpg/png"));
    file.setBody(data);
    // The method field goes first and the file second, so the file is part index 1, which the
    // handler in pacedReadingShowsUploadProgress reads by position.
    multi->append(methodPart);
    multi->append(file);
    QNetworkReply *reply = m_network->post(QNetworkRequest(QUrl(m_site->url() + QStringLiteral("api.php"))), multi);
    // Parenting to the reply keeps the multipart alive while the upload runs after this returns,
    // and frees it together with the reply.
    multi->setParent(reply);
    return reply;
}

void TestFixtureSite::init()
{
    // A fresh listening site per run means handlers, scripts and recorded requests do not carry
    // over between tests or data rows.
    m_site = std::make_unique<FixtureSite>();
    QVERIFY(m_site->listen());
    m_network = new QNetworkAccessManager(this);
}

void TestFixtureSite::cleanup()
{
    // The network manager is deleted first, so none of its replies is left talking to a site that
    // is gone.
    delete m_network;
    m_network = nullptr;
    m_site.reset();
}

void TestFixtureSite::dispatchesApiByMethodWhereverItCameFrom_data()
{
    // Each row holds a whole raw request, the method whose handler must answer it, and one
    // parameter whose decoded value the echo must report.
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("expectedMethod");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expectedValue");

    // The method comes from the query string, and page arrives as the string "2".
    QTest::addRow("query") << get("/api.php?method=accountapi.getFeed&page=2") << "accountapi.getFeed"
                           << "page"
                           << "2";
    // The site decodes "+" as a space and percent escapes as bytes of UTF-8, as PHP does.
    QTest::addRow("query encoding") << get("/api.php?method=accountapi.search&q=a+b%26c%3Dd%2B%C3%A9")
                                    << "accountapi.search"
                                    << "q"
                                    << "a b&c=d+\u00e9";
    // Form bodies are decoded like queries, so "%20" becomes a space.
    QTest::addRow("form") << post("/api.php", "application/x-www-form-urlencoded",
                                  "method=accountapi.postComment&text=hi%20there")
                          << "accountapi.postComment"
                          << "text"
                          << "hi there";
    // A charset parameter after the media type must not stop form decoding.
    QTest::addRow("form with charset") << post("/api.php", "application/x-www-form-urlencoded; charset=UTF-8",
                                               "method=accountapi.logOut&token=t")
                                       << "accountapi.logOut"
                                       << "token"
                                       << "t";
    // A form field overrides the same key in the query.
    QTest::addRow("query and form") << post("/api.php?method=accountapi.a&x=1", "application/x-www-form-urlencoded",
                                            "x=2")
                                    << "accountapi.a"
                                    << "x"
                                    << "2";
    // The "val" field holds a CRLF inside its data and the file part holds all 256 byte values, so
    // dispatch depends on byte-exact multipart parsing.
    const QByteArray multipart = multipartBody(
        "b0und",
        {{"Content-Disposition: form-data; name=\"method\"\r\n", "accountapi.postStatus"},
         {"Content-Disposition: form-data; name=\"val\"\r\n", "a\r\nb"},
         {"Content-Disposition: form-data; name=\"image\"; filename=\"x.png\"\r\nContent-Type: jpg/png\r\n",
          allBytes()}});
    QTest::addRow("multipart") << post("/api.php", "multipart/form-data; boundary=b0und", multipart)
                               << "accountapi.postStatus"
                               << "val"
                               << "a\r\nb";
    // The same body with the boundary quoted in Content-Type; the quotes must be stripped to find
    // the delimiter.
    QTest::addRow("multipart quoted boundary")
        << post("/api.php", "multipart/form-data; boundary=\"b0und\"", multipart) << "accountapi.postStatus"
        << "val"
        << "a\r\nb";
}

void TestFixtureSite::dispatchesApiByMethodWhereverItCameFrom()
{
    QFETCH(QByteArray, request);
    QFETCH(QString, expectedMethod);
    QFETCH(QString, field);
    QFETCH(QString, expectedValue);

    // Every method named in the rows gets a handler, so the X-Handler header proves which handler
    // the site picked, not merely that some handler ran.
    for (const QString &method : {QStringLiteral("accountapi.getFeed"), QStringLiteral("accountapi.search"),
                                  QStringLiteral("accountapi.postComment"), QStringLiteral("accountapi.logOut"),
                                  QStringLiteral("accountapi.a"), QStringLiteral("accountapi.postStatus")}) {
        // method is captured by value because the lambda is stored by the site and outlives this
        // loop iteration.
        m_site->onApi(method, [method](const Request &r) {
            Response response = echo(r);
            response.extraHeaders.append({"X-Handler", method.toUtf8()});
            return response;
        });
    }

    RawClient client(m_site->port());
    client.send(request);
    const Answer answer = client.next();
    QVERIFY(answer.complete);
    QCOMPARE(answer.status, 200);
    QCOMPARE(QString::fromUtf8(answer.header("X-Handler")), expectedMethod);
    // The params object sits two levels down because echo answers through Response::output.
    const QJsonObject params = answer.json().value("output").toObject().value("params").toObject();
    QCOMPARE(params.value(field).toString(), expectedValue);
    // Files are parts, not text parameters.
    QVERIFY(!params.contains(QStringLiteral("image")));
}

void TestFixtureSite::routesPagesAndPaths_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("handler"); // empty: the site's own 404

    // Pages are keyed by the "do" parameter of index.php, not by the path.
    QTest::addRow("page") << QByteArray("/index.php?do=/accountapi/checkkey/") << 200 << "checkkey";
    // The do value is percent-decoded before lookup, so %2F matches a registered slash.
    QTest::addRow("page, encoded do") << QByteArray("/index.php?do=%2Faccountapi%2Fsetting%2F") << 200 << "setting";
    QTest::addRow("unknown page") << QByteArray("/index.php?do=/nowhere/") << 404 << "";
    QTest::addRow("exact path") << QByteArray("/mobile/feed") << 200 << "exact";
    // A query string does not stop an exact path from matching.
    QTest::addRow("path with query") << QByteArray("/mobile/feed?loginToken=t") << 200 << "exact";
    QTest::addRow("prefix") << QByteArray("/files/a/b.txt") << 200 << "files";
    QTest::addRow("longer prefix wins") << QByteArray("/files/deep/x") << 200 << "deep";
    QTest::addRow("prefix needs its slash") << QByteArray("/filesystem") << 404 << "";
    QTest::addRow("unknown path") << QByteArray("/missing") << 404 << "";
    // An api.php method with no handler gets the site's 404, as does an api.php call with no
    // method at all.
    QTest::addRow("unknown method") << QByteArray("/api.php?method=accountapi.nothing") << 404 << "";
    QTest::addRow("api without method") << QByteArray("/api.php") << 404 << "";
}

void TestFixtureSite::routesPagesAndPaths()
{
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    QFETCH(QString, handler);

    // Makes handlers that answer {"handler": name}, so the answer shows which route matched.
    auto named = [](const QString &name) {
        return [name](const Request &) { return Response::json(QJsonObject{{"handler", name}}); };
    };
    m_site->onPage(QStringLiteral("/accountapi/checkkey/"), named(QStringLiteral("checkkey")));
    m_site->onPage(QStringLiteral("/accountapi/setting/"), named(QStringLiteral("setting")));
    m_site->onPath(QStringLiteral("/mobile/feed"), named(QStringLiteral("exact")));
    m_site->onPath(QStringLiteral("/files/*"), named(QStringLiteral("files")));
    m_site->onPath(QStringLiteral("/files/deep/*"), named(QStringLiteral("deep")));

    RawClient client(m_site->port());
    client.send(get(target));
    const Answer answer = client.next();
    QVERIFY(answer.complete);
    QCOMPARE(answer.status, status);
    // The site's own 404s are JSON with a non-empty "error" string, which tells them apart from
    // handler answers.
    if (handler.isEmpty()) {
        QVERIFY(answer.header("Content-Type").startsWith("application/json"));
        QVERIFY(!answer.json().value("error").toString().isEmpty());
    } else {
        QCOMPARE(answer.json().value("handler").toString(), handler);
    }
}

void TestFixtureSite::scriptedAnswersAreUsedOnceInOrder()
{
    m_site->onApi(QStringLiteral("accountapi.getFeed"), [](const Request &) { return Response::output(QJsonArray{}); });
    // Scripted answers are queued per key and used first in, first out, ahead of the handler
    // registered for that key.
    m_site->scriptNext(QStringLiteral("accountapi.getFeed"), Response::json(QJsonObject{{"error", "down"}}, 500));
    m_site->scriptNext(QStringLiteral("accountapi.getFeed"), Response::html("<html>maintenance</html>"));
    // A scripted answer keeps the status and extra headers it was given, here 201 and X-Test.
    Response withHeader = Response::text("plain", 201);
    withHeader.extraHeaders.append(qMakePair(QByteArray("X-Test"), QByteArray("yes")));
    m_site->scriptNext(QStringLiteral("accountapi.getFeed"), withHeader);
    // Another key's script is not touched.
    m_site->scriptNext(QStringLiteral("accountapi.other"), Response::text("other", 418));

    RawClient client(m_site->port());
    const QByteArray request = get("/api.php?method=accountapi.getFeed");

    client.send(request);
    Answer answer = client.next();
    QCOMPARE(answer.status, 500);
    QCOMPARE(answer.json().value("error").toString(), QStringLiteral("down"));

    client.send(request);
    answer = client.next();
    QCOMPARE(answer.status, 200);
    QVERIFY(answer.header("Content-Type").startsWith("text/html"));
    QCOMPARE(answer.body, QByteArray("<html>maintenance</html>"));

    client.send(request);
    answer = client.next();
    QCOMPARE(answer.status, 201);
    QCOMPARE(answer.header("X-Test"), QByteArray("yes"));
    QCOMPARE(answer.body, QByteArray("plain"));

    // With the queue empty, the handler answers again: an empty array under "output".
    client.send(request);
    answer = client.next();
    QCOMPARE(answer.status, 200);
    QCOMPARE(answer.body, QByteArray("{\"output\":[]}"));

    // The other key's script was left alone by the three calls above and answers now with its 418.
    client.send(get("/api.php?method=accountapi.other"));
    QCOMPARE(client.next().status, 418);
}

void TestFixtureSite::delayedAnswerDoesNotHoldOtherConnections()
{
    Response slow = Response::text("slow");
    // 800 ms, long enough for the fast request to be answered while this one still waits.
    slow.delayMs = 800;
    m_site->scriptNext(QStringLiteral("accountapi.slow"), slow);
    m_site->onApi(QStringLiteral("accountapi.fast"), [](const Request &) { return Response::text("fast"); });

    RawClient slowClient(m_site->port());
    slowClient.send(get("/api.php?method=accountapi.slow"));
    // Waiting until the site has recorded the slow request ensures its delay is already running
    // before the fast client connects.
    QTRY_COMPARE(m_site->requests().size(), 1);

    RawClient fastClient(m_site->port());
    fastClient.send(get("/api.php?method=accountapi.fast"));
    // The fast answer arrives while the slow one is still delayed, which shows a delay holds only
    // its own answer, not the site's event loop.
    QCOMPARE(fastClient.next().body, QByteArray("fast"));
    // The slow answer is still pending once the fast one is in.
    QCOMPARE(slowClient.unread(), QByteArray());
    // next() waits up to the event timeout, enough for the rest of the 800 ms delay.
    QCOMPARE(slowClient.next().body, QByteArray("slow"));
}

// Tests start each data row once the site is quiet: a request half received, or received and held
// back, keeps it busy; once answered, or its client gone, it is quiet again.
void TestFixtureSite::quietOnlyOnceEverythingIsAnswered()
{
    QVERIFY(m_site->isQuiet());
    {
        // Only the request line and no blank line: the head is incomplete, and the site must count
        // itself busy.
        RawClient half(m_site->port());
        half.send("GET /api.php?method=accountapi.half HTTP/1.1\r\n");
        QTRY_VERIFY(!m_site->isQuiet());
    }
    // Leaving the block destroys the socket and closes the connection; the site must go quiet
    // again without recording the half request.
    QTRY_VERIFY(m_site->isQuiet());
    QVERIFY(m_site->requests().isEmpty());

    // Shared so that the hold predicate, copied into the Response, sees the flag flip below.
    auto released = std::make_shared<bool>(false);
    Response held = Response::text("held");
    // The held answer waits until this returns true.
    held.heldUntil = [released] { return *released; };
    m_site->scriptNext(QStringLiteral("accountapi.held"), held);
    RawClient client(m_site->port());
    client.send(get("/api.php?method=accountapi.held"));
    QTRY_COMPARE(m_site->requests().size(), 1);
    QTest::qWait(100); // wait-ok: a held answer keeps the site busy
    QVERIFY(!m_site->isQuiet());
    *released = true;
    // Setting the flag releases the answer, and the site goes quiet once it has been written.
    QCOMPARE(client.next().body, QByteArray("held"));
    QTRY_VERIFY(m_site->isQuiet());
}

void TestFixtureSite::droppedRequestClosesWithoutAnswer()
{
    m_site->onPage(QStringLiteral("/accountapi/setting/"),
                   [](const Request &) { return Response::output(QJsonObject{}); });
    // Two drops are arranged for the page key, dropNextRequest and then a scripted dropped answer
    // that closes after 100 ms, before the handler answers.
    m_site->dropNextRequest(QStringLiteral("/accountapi/setting/"));
    Response late = Response::dropped();
    late.delayMs = 100;
    m_site->scriptNext(QStringLiteral("/accountapi/setting/"), late);

    const QByteArray request = get("/index.php?do=/accountapi/setting/");
    // The site must close each of the first two connections without writing a single byte.
    for (int i = 0; i < 2; ++i) {
        RawClient client(m_site->port());
        client.send(request);
        QVERIFY(client.waitClosed());
        QCOMPARE(client.unread(), QByteArray());
    }
    RawClient client(m_site->port());
    client.send(request);
    // The third request, with both drops used up, reaches the handler.
    QCOMPARE(client.next().status, 200);
    // Dropped requests are still recorded, so all three count.
    QCOMPARE(m_site->requestsFor(QStringLiteral("/accountapi/setting/")).size(), 3);
}

void TestFixtureSite::parsesMultipartByteExact_data()
{
    QTest::addColumn<QByteArray>("body");
    // As the rows show, each expected Part lists name, file name, content type, raw header block
    // and data.
    QTest::addColumn<QList<Part>>("expected");

    // Both heads end in CRLF, as multipartBody requires.
    const QByteArray fileHead = "Content-Disposition: form-data; name=\"image[]\"; filename=\"a.png\"\r\n"
                                "Content-Type: jpg/png\r\n";
    const QByteArray fieldHead = "Content-Disposition: form-data; name=\"method\"\r\n";

    // A plain field, then a binary file part with every byte value; the file part keeps its name,
    // file name and content type.
    QTest::addRow("binary file and plain field")
        << multipartBody("XyZ", {{fieldHead, "accountapi.postPhoto"}, {fileHead, allBytes()}})
        << QList<Part>{{"method", "", "", fieldHead, "accountapi.postPhoto"},
                       {"image[]", "a.png", "jpg/png", fileHead, allBytes()}};

    // Line breaks, a delimiter-like text not at a line start, and a trailing CRLF belong to the data.
    const QByteArray tricky = "line1\r\nline2\r\n--XyZnot\r\nx--XyZ\r\n";
    QTest::addRow("CRLF and delimiter-like data")
        << multipartBody("XyZ", {{fieldHead, tricky}}) << QList<Part>{{"method", "", "", fieldHead, tricky}};

    // Bytes before the first delimiter are a preamble and must be skipped; an empty data field
    // still makes a part.
    QTest::addRow("empty data and preamble") << ("preamble text\r\n" + multipartBody("XyZ", {{fieldHead, ""}}))
                                             << QList<Part>{{"method", "", "", fieldHead, ""}};

    // A lower-case header name, a semicolon inside a quoted name and backslash-escaped quotes in
    // the file name: name must come out as a;b and the file name as c "d".jpg.
    const QByteArray quotedHead = "content-disposition: form-data; name=\"a;b\"; filename=\"c \\\"d\\\".jpg\"\r\n";
    QTest::addRow("quoted parameters") << multipartBody("XyZ", {{quotedHead, "z"}})
                                       << QList<Part>{{"a;b", "c \"d\".jpg", "", quotedHead, "z"}};

    // Unquoted parameter values, with filename before name, must parse too.
    const QByteArray unquotedHead = "Content-Disposition: form-data; filename=f.txt; name=val\r\n";
    QTest::addRow("unquoted, filename first")
        << multipartBody("XyZ", {{unquotedHead, "v"}}) << QList<Part>{{"val", "f.txt", "", unquotedHead, "v"}};

    // multipartBody ends with "--XyZ--\r\n", 9 bytes, which chopped(9) removes; a second part with
    // data "trunc" is started and never closed, so only the first, complete part may come back.
    QTest::addRow("unterminated body keeps complete parts") << multipartBody("XyZ", {{fieldHead, "one"}}).chopped(9) +
            "--XyZ\r\n" + fieldHead + "\r\ntrunc" << QList<Part>{{"method", "", "", fieldHead, "one"}};
    // A body with no delimiter at all yields no parts rather than one part holding everything.
    QTest::addRow("no delimiter at all") << QByteArray("just text") << QList<Part>{};
}

void TestFixtureSite::parsesMultipartByteExact()
{
    QFETCH(QByteArray, body);
    QFETCH(QList<Part>, expected);

    // parseMultipart is called directly with "XyZ", the boundary every row uses.
    const QList<Part> parts = fixture::parseMultipart(body, "XyZ");
    QCOMPARE(parts.size(), expected.size());
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QCOMPARE(parts.at(i).name, expected.at(i).name);
        QCOMPARE(parts.at(i).fileName, expected.at(i).fileName);
        QCOMPARE(parts.at(i).contentType, expected.at(i).contentType);
        // The raw part head must come back exactly as written, its final CRLF included.
        QCOMPARE(parts.at(i).headerBlock, expected.at(i).headerBlock);
        QCOMPARE(parts.at(i).data, expected.at(i).data);
    }
}

void TestFixtureSite::multipartFromQtClientIsRecorded()
{
    m_site->onApi(QStringLiteral("accountapi.uploadPhoto"), echo);

    // 256 × 300 = 76,800 bytes, each byte value repeated, sent by Qt's own multipart writer.
    const QByteArray data = allBytes().repeated(300);
    QNetworkReply *reply = postUpload("accountapi.uploadPhoto", "photo.png", data);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(testsupport::EventTimeoutMs));
    QCOMPARE(reply->error(), QNetworkReply::NoError);

    const QList<Request> recorded = m_site->requestsFor(QStringLiteral("accountapi.uploadPhoto"));
    QCOMPARE(recorded.size(), 1);
    // part() looks a part up by field name and returns null when there is none, hence the check
    // before it is used.
    const Part *image = recorded.first().part(QStringLiteral("image"));
    QVERIFY(image);
    QCOMPARE(image->fileName, QStringLiteral("photo.png"));
    QCOMPARE(image->contentType, QStringLiteral("jpg/png"));
    QCOMPARE(image->data, data);
    // The test owns the reply, so it is scheduled for deletion here.
    reply->deleteLater();
}

void TestFixtureSite::keepsConnectionsAlive()
{
    m_site->onApi(QStringLiteral("accountapi.ping"), echo);
    RawClient client(m_site->port());

    // One after the other, then two written at once (pipelined), all on one connection.
    client.send(get("/api.php?method=accountapi.ping&n=1"));
    QCOMPARE(client.next().json().value("output").toObject().value("params").toObject().value("n").toString(),
             QStringLiteral("1"));
    // A POST and a GET written in one call: the site must split them using the POST's
    // Content-Length and answer them in order.
    client.send(post("/api.php", "application/x-www-form-urlencoded", "method=accountapi.ping&n=2") +
                get("/api.php?method=accountapi.ping&n=3"));
    for (const QString &expected : {QStringLiteral("2"), QStringLiteral("3")}) {
        const Answer answer = client.next();
        QVERIFY(answer.complete);
        // Answers on a connection that stays open announce keep-alive.
        QCOMPARE(answer.header("Connection"), QByteArray("keep-alive"));
        QCOMPARE(answer.json().value("output").toObject().value("params").toObject().value("n").toString(), expected);
    }
    // After three requests the same connection is still open.
    QCOMPARE(client.socket().state(), QAbstractSocket::ConnectedState);

    // "Connection: close" and HTTP/1.0 end the connection after the answer.
    client.send("GET /api.php?method=accountapi.ping HTTP/1.1\r\nConnection: close\r\n\r\n");
    QCOMPARE(client.next().status, 200);
    QVERIFY(client.waitClosed());

    // A new client, because the previous connection has just closed.
    RawClient old(m_site->port());
    old.send("GET /api.php?method=accountapi.ping HTTP/1.0\r\n\r\n");
    // HTTP/1.0 closes after the answer even without a Connection header.
    QCOMPARE(old.next().status, 200);
    QVERIFY(old.waitClosed());
}

void TestFixtureSite::recordsEveryRequest()
{
    m_site->onApi(QStringLiteral("accountapi.like"), echo);
    // The spy counts requestReceived, which must match the recorded list, the 404 included.
    QSignalSpy received(m_site.get(), &FixtureSite::requestReceived);

    RawClient client(m_site->port());
    client.send(get("/api.php?method=accountapi.like&item_id=7&type=feed&token=abc"));
    client.next();
    // An index.php page request with a form body: the key is the do path, params come decoded, and
    // the body is kept raw.
    client.send(post("/index.php?do=/accountapi/checkkey/", "application/x-www-form-urlencoded",
                     "email=demo%40quorvia.test&password=p%26ss"));
    client.next();
    client.send(get("/nothing/here"));
    QCOMPARE(client.next().status, 404);

    QCOMPARE(received.size(), 3);
    const QList<Request> all = m_site->requests();
    QCOMPARE(all.size(), 3);

    const Request &like = all.at(0);
    QCOMPARE(like.verb, QByteArray("GET"));
    QCOMPARE(like.path, QStringLiteral("/api.php"));
    // rawTarget keeps the target exactly as sent, query included, while path drops the query.
    QCOMPARE(like.rawTarget, QStringLiteral("/api.php?method=accountapi.like&item_id=7&type=feed&token=abc"));
    QCOMPARE(like.query.queryItemValue(QStringLiteral("item_id")), QStringLiteral("7"));
    // Header lookup is case-insensitive: "host" finds the Host header that get() sends.
    QCOMPARE(like.header("host"), QByteArray("127.0.0.1"));

    const Request &signIn = all.at(1);
    QCOMPARE(FixtureSite::keyFor(signIn), QStringLiteral("/accountapi/checkkey/"));
    QCOMPARE(signIn.param(QStringLiteral("email")), QStringLiteral("demo@quorvia.test"));
    QCOMPARE(signIn.param(QStringLiteral("password")), QStringLiteral("p&ss"));
    QCOMPARE(signIn.body, QByteArray("email=demo%40quorvia.test&password=p%26ss"));

    // The signal carries the Request as its first argument, wrapped in a QVariant.
    QCOMPARE(received.at(2).at(0).value<Request>().path, QStringLiteral("/nothing/here"));
    QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.like")).size(), 1);
    // Unrouted paths are recorded under their path as key.
    QCOMPARE(m_site->requestsFor(QStringLiteral("/nothing/here")).size(), 1);

    // After clearRequests the record is empty.
    m_site->clearRequests();
    QVERIFY(m_site->requests().isEmpty());
}

void TestFixtureSite::rejectsMalformedRequests_data()
{
    QTest::addColumn<QByteArray>("request");

    // Control bytes in place of a method, and no valid request line.
    QTest::addRow("garbage") << QByteArray("\x01\x02 hello there\r\n\r\n");
    QTest::addRow("no version") << QByteArray("GET /api.php\r\n\r\n");
    QTest::addRow("unknown version") << QByteArray("GET / HTTP/9.9\r\n\r\n");
    // The target must start with a slash.
    QTest::addRow("relative target") << QByteArray("GET api.php HTTP/1.1\r\n\r\n");
    QTest::addRow("header without colon") << QByteArray("GET / HTTP/1.1\r\nHost 127.0.0.1\r\n\r\n");
    QTest::addRow("letters in Content-Length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 12abc\r\n\r\n");
    // A negative length, followed by body bytes that must not be taken as a request.
    QTest::addRow("negative Content-Length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: -5\r\n\r\nhello");
    // Two different Content-Length values, so the body's end is ambiguous.
    QTest::addRow("conflicting Content-Length")
        << QByteArray("POST / HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd");
    // A length the site must refuse up front rather than wait for.
    QTest::addRow("huge Content-Length") << QByteArray("POST / HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n");
    // "zz" is not a hex chunk size.
    QTest::addRow("bad chunk size") << QByteArray(
        "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc\r\n0\r\n\r\n");
    // 70 × 1024 = 71,680 bytes of one header value with no line end: the head never ends, and the
    // site must answer without waiting for more.
    QTest::addRow("endless head") << QByteArray("GET / HTTP/1.1\r\nX: ") + QByteArray(70 * 1024, 'a');
}

void TestFixtureSite::rejectsMalformedRequests()
{
    QFETCH(QByteArray, request);
    // A route for the second client, to show the site goes on serving after the bad one.
    m_site->onPath(QStringLiteral("/ok"), [](const Request &) { return Response::text("ok"); });

    RawClient bad(m_site->port());
    bad.send(request);
    const Answer answer = bad.next();
    QVERIFY(answer.complete);
    // Any 4xx is accepted; the actual status is printed on failure.
    QVERIFY2(answer.status >= 400 && answer.status < 500, QByteArray::number(answer.status).constData());
    // After the error answer the site closes the connection.
    QVERIFY(bad.waitClosed());
    // Rejected requests are not recorded.
    QVERIFY(m_site->requests().isEmpty());

    // The site goes on serving.
    RawClient good(m_site->port());
    good.send(get("/ok"));
    QCOMPARE(good.next().body, QByteArray("ok"));
}

void TestFixtureSite::survivesClientsThatLeaveEarly_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("recorded"); // whether the site saw the whole request before the client left

    // The client leaves in the middle of the request line.
    QTest::addRow("mid head") << QByteArray("GET /api.php?method=accountapi.slow HTT") << false;
    // The head is complete but only 10 of the 100 body bytes arrive.
    QTest::addRow("mid body") << QByteArray("POST /api.php HTTP/1.1\r\nContent-Length: 100\r\n\r\nmethod=acc") << false;
    // 300,000 of 900,000 body bytes for a key whose scripted answer reads 100,000 bytes a second,
    // so the site is still reading the body when the client aborts.
    QTest::addRow("mid paced body")
        << QByteArray("POST /api.php?method=accountapi.paced HTTP/1.1\r\nContent-Length: 900000\r\n\r\n") +
            QByteArray(300000, 'x')
        << false;
    // The whole request arrives and is recorded, and the client leaves during the 300 ms delay.
    QTest::addRow("before a delayed answer") << get("/api.php?method=accountapi.slow") << true;
}

void TestFixtureSite::survivesClientsThatLeaveEarly()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, recorded);

    // Every row scripts both slow and paced; a script a row never reaches stays queued, which does
    // not matter because each row gets a new site.
    Response slow = Response::text("slow");
    slow.delayMs = 300;
    m_site->scriptNext(QStringLiteral("accountapi.slow"), slow);
    Response paced = Response::text("paced");
    paced.readBytesPerSecond = 100000;
    m_site->scriptNext(QStringLiteral("accountapi.paced"), paced);
    m_site->onPath(QStringLiteral("/ok"), [](const Request &) { return Response::text("ok"); });

    {
        RawClient leaving(m_site->port());
        leaving.send(request);
        // For the recorded row, waiting for the record makes sure the abort comes after the
        // request is complete.
        if (recorded)
            QTRY_COMPARE(m_site->requests().size(), 1);
        // abort drops the connection at once, with no graceful close.
        leaving.socket().abort();
    }
    // This answer comes after the other's delay and a few pace ticks have passed: by then the
    // site must neither have crashed nor written to the gone client.
    Response later = Response::text("ok");
    // 400 ms is longer than the slow answer's 300 ms, so the site's delayed write to the aborted
    // client is due before this answer arrives.
    later.delayMs = 400;
    m_site->scriptNext(QStringLiteral("/ok"), later);
    RawClient good(m_site->port());
    good.send(get("/ok"));
    QCOMPARE(good.next().body, QByteArray("ok"));
    // The aborted request counts only in the row where it arrived whole.
    QCOMPARE(m_site->requests().size(), recorded ? 2 : 1);
}

void TestFixtureSite::decodesChunkedBodies()
{
    m_site->onApi(QStringLiteral("accountapi.chunked"), echo);
    RawClient client(m_site->port());
    // Chunk sizes are hex and may carry extensions: 7 gives "method=", 0x12 = 18 gives
    // "accountapi.chunked", 6 gives "&a=1%2" and 1 gives "0". The body is therefore
    // "method=accountapi.chunked&a=1%20", and a decodes to "1 ". The 0 chunk ends the body and a
    // trailer follows.
    client.send("POST /api.php HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                "Transfer-Encoding: chunked\r\n\r\n"
                "7\r\nmethod=\r\n"
                "12;ext=1\r\naccountapi.chunked\r\n"
                "6\r\n&a=1%2\r\n"
                "1\r\n0\r\n"
                "0\r\nX-Trailer: yes\r\n\r\n");
    // Sent in pieces, the second request must still be read whole.
    client.send("GET /api.php?method=accountapi.chunked&b=2 HTTP/1.1\r\n");
    // qWait(0) lets the first piece go out and be read before the closing CRLF, so the site first
    // sees an incomplete head.
    QTest::qWait(0);
    client.send("\r\n");

    const Answer first = client.next();
    QCOMPARE(first.status, 200);
    QCOMPARE(first.json().value("output").toObject().value("params").toObject().value("a").toString(),
             QStringLiteral("1 "));
    const Answer second = client.next();
    QCOMPARE(second.json().value("output").toObject().value("params").toObject().value("b").toString(),
             QStringLiteral("2"));
    // The recorded body is the joined chunk data, without sizes, extensions or trailer.
    QCOMPARE(m_site->requests().first().body, QByteArray("method=accountapi.chunked&a=1%20"));
}

void TestFixtureSite::servesDecodablePictures()
{
    // Returns status and body; deleteLater only acts on a later event loop pass, so the reply can
    // still be read after the call.
    auto fetch = [this](const QString &url) {
        QNetworkReply *reply = m_network->get(QNetworkRequest(QUrl(url)));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        finished.wait(testsupport::EventTimeoutMs);
        reply->deleteLater();
        return std::make_pair(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll());
    };

    const auto [status, bytes] = fetch(m_site->pictureUrl(QStringLiteral("member-1")));
    QCOMPARE(status, 200);
    QImage image;
    QVERIFY(image.loadFromData(bytes, "PNG"));
    // A picture without a size is 200 by 200.
    QCOMPARE(image.size(), QSize(200, 200));

    // Stable per name, different between names.
    QCOMPARE(fetch(m_site->pictureUrl(QStringLiteral("member-1"))).second, bytes);
    QVERIFY(fetch(m_site->pictureUrl(QStringLiteral("member-2"))).second != bytes);

    // The w and h query parameters set the size of the picture.
    const auto [sizedStatus, sizedBytes] = fetch(m_site->url() + QStringLiteral("pictures/cover.png?w=320&h=120"));
    QCOMPARE(sizedStatus, 200);
    QVERIFY(image.loadFromData(sizedBytes, "PNG"));
    QCOMPARE(image.size(), QSize(320, 120));

    // A .gif name answers 404.
    QCOMPARE(fetch(m_site->url() + QStringLiteral("pictures/cover.gif")).first, 404);
}

void TestFixtureSite::writesConfigNamingTheSite()
{
    QTemporaryDir dir;
    // The target folder does not exist yet and is two levels deep; the returned path must name a
    // file that can be opened.
    const QString path = m_site->writeConfig(dir.filePath(QStringLiteral("nested/resources")));
    QVERIFY(!path.isEmpty());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));

    QXmlStreamReader xml(&file);
    QStringList texts;
    // Collects the text of every key and string element, in document order.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && (xml.name() == u"key" || xml.name() == u"string"))
            texts.append(xml.readElementText());
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // The list must be exactly one key, "url", followed by the site's URL, so any extra entry
    // fails.
    QCOMPARE(texts, (QStringList{QStringLiteral("url"), m_site->url()}));
}

void TestFixtureSite::pacedReadingShowsUploadProgress()
{
    // The handler reports the size of part 1, the file, because postUpload puts the method field
    // first.
    m_site->onApi(QStringLiteral("accountapi.upload"),
                  [](const Request &r) { return Response::output(int(r.parts.value(1).data.size())); });
    Response paced = Response::output(QStringLiteral("paced"));
    // At 8 MiB a second the site takes about a second to read the 8 MiB upload, long enough for
    // several progress reports.
    paced.readBytesPerSecond = 8 * 1024 * 1024;
    m_site->scriptNext(QStringLiteral("accountapi.upload"), paced);

    // On loopback the client's kernel takes about 4 MB of an upload at once; only the rest shows.
    const QByteArray data(8 * 1024 * 1024, 'x');
    QNetworkReply *reply = postUpload("accountapi.upload", "big.bin", data);
    QList<qint64> partial;
    // Only strictly partial reports count, because reports at 0 and at the total appear even
    // without pacing.
    connect(reply, &QNetworkReply::uploadProgress, this, [&partial](qint64 sent, qint64 total) {
        if (total > 0 && sent > 0 && sent < total)
            partial.append(sent);
    });
    QSignalSpy finished(reply, &QNetworkReply::finished);
    QVERIFY(finished.wait(testsupport::EventTimeoutMs));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    // The scripted answer, not the handler, is what comes back.
    QCOMPARE(reply->readAll(), QByteArray("{\"output\":\"paced\"}"));
    // Qt reports the first write at once and then at most every 100 ms.
    QVERIFY2(partial.size() >= 2, qPrintable(QStringLiteral("%1 partial reports").arg(partial.size())));
    // Pacing must not lose bytes: the recorded file part holds the full upload.
    QCOMPARE(m_site->requests().first().part(QStringLiteral("image"))->data.size(), data.size());
    reply->deleteLater();
}

// The one wording of times in the demo: singular for one, "A few seconds" under a minute.
void TestFixtureSite::timePhrases_data()
{
    QTest::addColumn<int>("minutesAgo");
    QTest::addColumn<QString>("phrase");
    QTest::newRow("now") << 0 << "A few seconds";
    QTest::newRow("one minute") << 1 << "1 minute ago";
    QTest::newRow("minutes") << 59 << "59 minutes ago";
    QTest::newRow("one hour") << 60 << "1 hour ago";
    // 119 minutes is still "1 hour ago".
    QTest::newRow("one hour and a bit") << 119 << "1 hour ago";
    // 23 × 60 + 59 = 1,439 minutes, the last minute before a day, is still counted in hours.
    QTest::newRow("hours") << 23 * 60 + 59 << "23 hours ago";
    QTest::newRow("one day") << fixture::MinutesPerDay << "1 day ago";
    QTest::newRow("days") << 14 * fixture::MinutesPerDay << "14 days ago";
}

void TestFixtureSite::timePhrases()
{
    QFETCH(int, minutesAgo);
    QFETCH(QString, phrase);
    // timePhrase is called directly with the minute count.
    QCOMPARE(fixture::timePhrase(minutesAgo), phrase);
}

// The demo feed's shared items say what was shared in words ("shared a song"), never the
// module's internal name.
void TestFixtureSite::sharedItemsAreWordedForMembers()
{
    m_site->installDemoData();
    QStringList infos;
    // Reads the first three feed pages; items without share_feed are skipped.
    for (int page = 1; page <= 3; ++page) {
        QNetworkReply *reply = m_network->get(QNetworkRequest(
            QUrl(m_site->url() + QStringLiteral("api.php?method=accountapi.getFeed&page=%1").arg(page))));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(testsupport::EventTimeoutMs));
        reply->deleteLater();
        const QJsonArray items = QJsonDocument::fromJson(reply->readAll()).object().value("output").toArray();
        for (const QJsonValue &item : items) {
            const QJsonObject shared = item.toObject().value("share_feed").toObject();
            if (shared.isEmpty())
                continue;
            const QString info = shared.value("feed_info").toString();
            const QString title = shared.value("feed_title").toString();
            // An underscore in the info or the title counts as an internal name showing through.
            QVERIFY2(!info.contains('_') && !title.contains('_'), qPrintable(info + " / " + title));
            infos << info;
        }
    }
    QVERIFY2(infos.contains(QStringLiteral("shared a song")), qPrintable(infos.join(", ")));
    QVERIFY(infos.contains(QStringLiteral("shared a listing")));
}

QJsonObject TestFixtureSite::getJson(const QString &query)
{
    // The unique_ptr deletes the reply on every return, including the early one on timeout.
    std::unique_ptr<QNetworkReply> reply(
        m_network->get(QNetworkRequest(QUrl(m_site->url() + QStringLiteral("api.php?") + query))));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // On timeout, an empty object goes back, and lookups on it yield undefined values that fail
    // the caller's checks.
    if (!finished.wait(testsupport::EventTimeoutMs))
        return {};
    return QJsonDocument::fromJson(reply->readAll()).object();
}

void TestFixtureSite::countsMatchTheListsServed_data()
{
    QTest::addColumn<QString>("countQuery"); // "%1": the member's or page's id
    QTest::addColumn<QString>("countKey");
    QTest::addColumn<QString>("listQuery"); // "%1": the id, "%2": the list's page
    // Ids 1 to lastId are each checked.
    QTest::addColumn<int>("lastId");
    // Friend counts are checked for every demo member, from 1 up to the size of demoMembers().
    QTest::addRow("a member's friends") << "method=accountapi.getUserInfo&user_id=%1"
                                        << "total_friend"
                                        << "method=accountapi.getFriends&user_id=%1&page=%2"
                                        << int(fixture::demoMembers().size());
    // Member counts are checked for page ids 1 to 12.
    QTest::addRow("a page's members") << "method=accountapi.getItem&module=pages&item_id=%1"
                                      << "total_like"
                                      << "method=accountapi.getLikes&type=pages&item_id=%1&page=%2" << 12;
}

// "Friends (n)" and "Members (n)" open lists of n people.
void TestFixtureSite::countsMatchTheListsServed()
{
    QFETCH(QString, countQuery);
    QFETCH(QString, countKey);
    QFETCH(QString, listQuery);
    QFETCH(int, lastId);
    m_site->installDemoData();
    for (int id = 1; id <= lastId; ++id) {
        // The count must be a JSON number, not a string.
        const QJsonValue count = getJson(countQuery.arg(id)).value("output").toObject().value(countKey);
        QVERIFY2(count.isDouble(), qPrintable(QString::number(id)));
        qsizetype listed = 0;
        // Pages are fetched from 1 until an empty one, so the count is compared with the whole
        // list, not only its first page.
        for (int page = 1;; ++page) {
            const QJsonArray people = getJson(listQuery.arg(id).arg(page)).value("output").toArray();
            if (people.isEmpty())
                break;
            listed += people.size();
        }
        // An empty list would let a zero count pass, so each id must list someone.
        QVERIFY2(listed > 0, qPrintable(QString::number(id)));
        QCOMPARE(count.toInt(), int(listed));
    }
}

// Who is a friend is told one way everywhere: the demo account's friend list (also its chat
// friends and what the chat search finds) holds exactly the members whose answer says "is_friend",
// its friend requests come from members who are not friends, and a friend's own list holds the
// demo account.
void TestFixtureSite::friendsAreTheSameEverywhere()
{
    m_site->installDemoData();
    const int me = fixture::demoAccount().id;
    const QSet<int> listed = friendIdsOf(me);
    // The demo account must list 11 friends, not counting itself.
    QCOMPARE(listed.size(), 11);
    QVERIFY(!listed.contains(me));
    QList<fixture::DemoMember> everyone = fixture::demoMembers();
    // Quiet members are added, so friendship is checked for them too.
    everyone += fixture::demoQuietMembers();
    int strangers = 0;
    for (const fixture::DemoMember &member : everyone) {
        if (member.id == me)
            continue;
        const QJsonObject answer = getJson(QStringLiteral("method=accountapi.getUserInfo&user_id=%1").arg(member.id))
                                       .value("output")
                                       .toObject();
        // Each member's is_friend flag must agree with the demo account's friend list.
        QVERIFY2(answer.value("is_friend").toBool() == listed.contains(member.id), qPrintable(member.fullName));
        // The name is percent-encoded because it holds spaces; a friend must be found exactly once
        // and a stranger not at all.
        const QJsonArray found = getJson(QStringLiteral("method=accountapi.getSearchFriend&user_id=%1&find=%2")
                                             .arg(me)
                                             .arg(QString::fromLatin1(QUrl::toPercentEncoding(member.fullName))))
                                     .value("output")
                                     .toObject()
                                     .value("aSearchResults")
                                     .toArray();
        QVERIFY2(found.size() == (listed.contains(member.id) ? 1 : 0), qPrintable(member.fullName));
        // Counts the members who are not on the friend list.
        strangers += listed.contains(member.id) ? 0 : 1;
    }
    // The demo still has strangers to ask (the profile's "Add to Friends").
    QVERIFY(strangers > 0);
    // Who asks to be a friend is none yet, and their answer says they asked.
    const QJsonArray asking =
        getJson(QStringLiteral("method=accountapi.getPendingFriendRequest")).value("output").toArray();
    QVERIFY(!asking.isEmpty());
    for (const QJsonValue &request : asking) {
        // user_id comes as a string in this answer, hence toString().toInt(); a failed parse gives
        // 0, which fails the id > 0 check.
        const int id = request["user_id"].toString().toInt();
        QVERIFY2(id > 0 && !listed.contains(id), qPrintable(request["full_name"].toString()));
        const QJsonObject answer =
            getJson(QStringLiteral("method=accountapi.getUserInfo&user_id=%1").arg(id)).value("output").toObject();
        QCOMPARE(answer.value("is_friend_request").toInt(), 1);
    }
    // Friendship must be mutual: each friend's own list holds the demo account.
    for (int friendId : listed)
        QVERIFY2(friendIdsOf(friendId).contains(me), qPrintable(QString::number(friendId)));
}

QSet<int> TestFixtureSite::friendIdsOf(int memberId)
{
    QSet<int> ids;
    // Fetches pages until an empty one comes; duplicate ids across pages collapse in the set.
    for (int page = 1;; ++page) {
        const QJsonArray people =
            getJson(QStringLiteral("method=accountapi.getFriends&user_id=%1&page=%2").arg(memberId).arg(page))
                .value("output")
                .toArray();
        if (people.isEmpty())
            return ids;
        for (const QJsonValue &person : people)
            ids.insert(person.toObject().value("user_id").toInt());
    }
}

// A confirmed friend request makes a friend wherever the site tells friendship; a denied one
// leaves a stranger who no longer asks.
void TestFixtureSite::answeredFriendRequestsChangeTheFriendship()
{
    m_site->installDemoData();
    const int me = fixture::demoAccount().id;
    const QJsonArray asking =
        getJson(QStringLiteral("method=accountapi.getPendingFriendRequest")).value("output").toArray();
    // Two pending requests are needed, one to confirm and one to deny.
    QVERIFY(asking.size() >= 2);
    const auto memberOf = [](const QJsonValue &request) { return request["user_id"].toString().toInt(); };
    const auto answerFor = [this](int id) {
        return getJson(QStringLiteral("method=accountapi.getUserInfo&user_id=%1").arg(id)).value("output").toObject();
    };
    const int confirmed = memberOf(asking.at(0));
    const int denied = memberOf(asking.at(1));
    // The friend count beforehand, so the test can check it grows by exactly one.
    const int friends = answerFor(me).value("total_friend").toInt();
    // Success is judged by the answer having no "error" key.
    QVERIFY(!getJson(QStringLiteral("method=accountapi.approveFriendRequest&request_id=") +
                     asking.at(0)["request_id"].toString())
                 .contains("error"));
    QVERIFY(!getJson(QStringLiteral("method=accountapi.denyFriendRequest&request_id=") +
                     asking.at(1)["request_id"].toString())
                 .contains("error"));

    QVERIFY(friendIdsOf(me).contains(confirmed));
    QVERIFY(friendIdsOf(confirmed).contains(me));
    // Confirming adds exactly one to the demo account's friend count.
    QCOMPARE(answerFor(me).value("total_friend").toInt(), friends + 1);
    const QJsonObject friendNow = answerFor(confirmed);
    QVERIFY(friendNow.value("is_friend").toBool());
    // Once answered, the request marker is null rather than zero.
    QVERIFY(friendNow.value("is_friend_request").isNull());
    const QString name = QString::fromLatin1(QUrl::toPercentEncoding(friendNow.value("full_name").toString()));
    QCOMPARE(getJson(QStringLiteral("method=accountapi.getSearchFriend&user_id=%1&find=%2").arg(me).arg(name))
                 .value("output")["aSearchResults"]
                 .toArray()
                 .size(),
             1);

    const QJsonObject stranger = answerFor(denied);
    QVERIFY(!stranger.value("is_friend").toBool());
    // The denied member is still a stranger and no longer asks.
    QVERIFY(stranger.value("is_friend_request").isNull());
    QVERIFY(!friendIdsOf(me).contains(denied));
}

// The member's data counts the notifications and friend requests its lists hold, until the lists
// have been fetched (seen), and the mail threads not read yet, one fewer for each thread opened.
void TestFixtureSite::badgesCountWhatIsUnseen()
{
    m_site->installDemoData();
    const QString member = QStringLiteral("method=accountapi.getUserInfo&user_id=%1").arg(fixture::demoAccount().id);
    // The unseen counts sit under "notify" in the member's info and are read fresh on each call.
    const auto counts = [&] { return getJson(member).value("quorvia").toObject().value("notify").toObject(); };
    // Read before either list is fetched, so they still count everything.
    const QJsonObject before = counts();
    const qsizetype notifications =
        getJson(QStringLiteral("method=accountapi.getNotifications")).value("output").toArray().size();
    const qsizetype requests =
        getJson(QStringLiteral("method=accountapi.getPendingFriendRequest")).value("output").toArray().size();
    QVERIFY(notifications > 0 && requests > 0);
    QCOMPARE(before.value("notification").toInt(), int(notifications));
    QCOMPARE(before.value("friend").toInt(), int(requests));
    // Fetching the two lists marks them seen, so both counts drop to 0.
    const QJsonObject after = counts();
    QCOMPARE(after.value("notification").toInt(), 0);
    QCOMPARE(after.value("friend").toInt(), 0);

    QList<int> unread;
    for (const QJsonValue &thread : getJson(QStringLiteral("method=accountapi.getEmail&page=1"))
                                        .value("output")
                                        .toObject()
                                        .value("emails")
                                        .toArray()) {
        // isRead is a string here, and "0" marks a thread that has not been read.
        if (thread.toObject().value("isRead").toString() == u"0")
            unread << thread.toObject().value("thread_id").toString().toInt();
    }
    QVERIFY(unread.size() >= 2);
    // Listing the threads reads none of them.
    QCOMPARE(counts().value("mail").toInt(), int(unread.size()));
    // Opening the n-th unread thread leaves unread.size() - n unread; with 3 unread, for example,
    // the count is 2 after the first and 0 after the third.
    for (qsizetype opened = 1; opened <= unread.size(); ++opened) {
        const QString thread = QStringLiteral("method=accountapi.getThread&thread_id=%1").arg(unread.at(opened - 1));
        QVERIFY(!getJson(thread).value("output").toArray().isEmpty());
        QCOMPARE(counts().value("mail").toInt(), int(unread.size() - opened));
        // Opened again, it is read already.
        getJson(thread);
        QCOMPARE(counts().value("mail").toInt(), int(unread.size() - opened));
    }
}

// A status shared on the member's own wall stands there with the status it shares: whose it was
// and its text, and a headline that says what was shared.
void TestFixtureSite::aShareShowsWhatWasShared()
{
    m_site->installDemoData();
    QJsonObject status;
    for (const QJsonValue &value :
         getJson(QStringLiteral("method=accountapi.getFeed&page=1")).value("output").toArray()) {
        const QJsonObject item = value.toObject();
        // Picks the first plain status that has text and is not itself a share, so the share below
        // wraps an ordinary status.
        if (item.value("quorvia").toObject().value("type_id").toString() == u"user_status" &&
            !item.value("feed_status").toString().isEmpty() && !item.contains("share_feed")) {
            status = item;
            break;
        }
    }
    QVERIFY(!status.isEmpty());
    // Shares the found status by its item id, with the text "Look".
    const QJsonObject answer = getJson(QStringLiteral("method=accountapi.postShare&post_type=1&post_content=Look"
                                                      "&parent_module_id=user_status&parent_feed_id=%1")
                                           .arg(status.value("item_id").toInt()));
    QVERIFY(!answer.contains("error"));
    // The test takes the first item of the member's own feed as the new share.
    const QJsonObject shared =
        getJson(QStringLiteral("method=accountapi.getFeed&page=1&user_id=%1").arg(fixture::demoAccount().id))
            .value("output")
            .toArray()
            .first()
            .toObject();
    const QJsonObject share = shared.value("share_feed").toObject();
    // The share carries the status's text and its author's name.
    QCOMPARE(share.value("feed_content"), status.value("feed_status"));
    QCOMPARE(share.value("full_name"), status.value("user_name"));
    // A status has no title: its text is the box's main line.
    QCOMPARE(share.value("feed_title"), status.value("feed_status"));
    const QString headline = shared.value("title_phrase").toString();
    // The headline must name the author and say "status".
    QVERIFY2(headline.contains(status.value("user_name").toString()) && headline.contains("status"),
             qPrintable(headline));
}

bool TestFixtureSite::serveDemo(const QString &posts, const QString &portFile)
{
    // Replaces the current site with a new one, so a second call restarts the site on the same
    // posts file.
    m_site = std::make_unique<FixtureSite>();
    if (!m_site->listen())
        return false;
    m_site->installDemoData();
    QFile file(portFile);
    // keepPosts binds the demo post methods to the posts file; the port is written only if that
    // succeeds, as decimal text that replaces any earlier port, for the chat server to read.
    return m_site->keepPosts(posts, fixture::demoPostMethods()) &&
        file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(QByteArray::number(m_site->port())) > 0;
}

// A chat of the demo account is its mail thread on the demo site: what the member says and what the
// friend answers (a few words of their own, not to every line) are filed in the thread and its inbox
// row, the chat's history reads the thread, and a site started again on its data folder has them.
void TestFixtureSite::aChatIsItsMailThread()
{
    QTemporaryDir dir;
    const QString posts = dir.filePath(QStringLiteral("posts.jsonl"));
    const QString portFile = dir.filePath(QStringLiteral("site-port"));
    // Shadows the member function so the restart below reuses the same two paths.
    const auto serveDemo = [&] { return this->serveDemo(posts, portFile); };
    const int me = fixture::demoAccount().id;
    // Member 2 is the friend in this chat; the thread is found in the inbox by this user_id.
    const int marco = 2;
    const auto threadWithMarco = [&] {
        for (const QJsonValue &mail :
             getJson(QStringLiteral("method=accountapi.getEmail&page=1")).value("output")["emails"].toArray()) {
            if (mail["user_id"].toInt() == marco)
                return mail.toObject();
        }
        return QJsonObject();
    };
    // "<member id>: <text>" of each line.
    const auto threadLines = [&] {
        QStringList lines;
        // The thread id comes from the inbox row with member 2.
        const QString id = threadWithMarco().value("thread_id").toString();
        for (const QJsonValue &message :
             getJson(QStringLiteral("method=accountapi.getThread&thread_id=") + id).value("output").toArray())
            lines << message["user_id"].toString() + QStringLiteral(": ") + message["text"].toString();
        return lines;
    };
    testsupport::ChatServer chat;
    // The chat server's log for the pair, in the same "id: text" form, so it can be compared line
    // by line with the thread.
    const auto history = [&] {
        QStringList lines;
        std::unique_ptr<QNetworkReply> reply(m_network->get(QNetworkRequest(
            QUrl(chat.url() +
                 QStringLiteral("/demo-chat-key/chat/get/?from=%1&to=%2&size=100&page=1").arg(me).arg(marco)))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(testsupport::EventTimeoutMs))
            return lines;
        for (const QJsonValue &log : QJsonDocument::fromJson(reply->readAll())["logs"].toArray())
            lines << QString::number(log["from"].toInt()) + QStringLiteral(": ") + log["text"].toString();
        return lines;
    };
    const auto say = [&](const QString &text) {
        // "ok" in the command's answer says the chat server accepted the line.
        return chat.command({{"cmd", "say"}, {"from", me}, {"to", marco}, {"text", text}}).value("ok").toBool();
    };

    QVERIFY(serveDemo());
    testsupport::ChatServer::Options options;
    options.replies = true;
    options.sitePortFile = portFile;
    // replies lets the chat server answer for the friend; sitePortFile tells it where to find the
    // site.
    QVERIFY(chat.start(options));
    const QStringList before = threadLines();
    QVERIFY(before.size() >= 2);
    // Before anything is said, the chat history already matches the thread.
    QCOMPARE(history(), before);

    const QStringList said{QStringLiteral("Running ten minutes late, sorry!"),
                           QStringLiteral("Can you save me a seat?"), QStringLiteral("See you there.")};
    QVERIFY(say(said.at(0)));
    // Two new lines: the member's own line and the friend's answer.
    QTRY_COMPARE_WITH_TIMEOUT(threadLines().size(), before.size() + 2, testsupport::EventTimeoutMs);
    QStringList lines = threadLines();
    // The member's line follows the old ones, under the demo account's id 1.
    QCOMPARE(lines.at(before.size()), QStringLiteral("1: ") + said.at(0));
    const QString firstReply = lines.last();
    // The answer comes from id 2 and does not repeat the line that was said.
    QVERIFY2(firstReply.startsWith(QStringLiteral("2: ")) && !firstReply.contains(said.at(0)), qPrintable(firstReply));
    // The inbox row shows the thread's last line.
    QCOMPARE(QStringLiteral("2: ") + threadWithMarco().value("text").toString(), firstReply);
    QCOMPARE(history(), lines);

    // Of the next two lines one gets an answer, another one.
    QVERIFY(say(said.at(1)));
    QVERIFY(say(said.at(2)));
    // Two more lines said and one answer: five new lines in all since the start.
    QTRY_COMPARE_WITH_TIMEOUT(threadLines().size(), before.size() + 5, testsupport::EventTimeoutMs);
    lines = threadLines();
    QCOMPARE(lines.mid(before.size() + 2, 2),
             (QStringList{QStringLiteral("1: ") + said.at(1), QStringLiteral("1: ") + said.at(2)}));
    QVERIFY(lines.last().startsWith(QStringLiteral("2: ")));
    // The second answer differs from the first.
    QVERIFY(lines.last() != firstReply);
    QCOMPARE(history(), lines);
    // Answers come a moment after the line: none more comes.
    QTest::qWait(3000);
    // Three seconds later the thread still has exactly those five new lines.
    QCOMPARE(threadLines().size(), before.size() + 5);

    // Both started again: the site from its data folder, the chat from the site.
    chat.stop();
    // Restarting the site on the same posts file must bring the thread back unchanged.
    QVERIFY(serveDemo());
    QCOMPARE(threadLines(), lines);
    // The chat server, started afresh, reads its history from the site.
    QVERIFY(chat.start(options));
    QCOMPARE(history(), lines);
    // The conversation goes on where it was: the next answer is none Marco gave before.
    QVERIFY(say(QStringLiteral("Home now, the train was full.")));
    QTRY_COMPARE_WITH_TIMEOUT(threadLines().size(), lines.size() + 2, testsupport::EventTimeoutMs);
    const QString answer = threadLines().last();
    // The new answer differs from both earlier answers.
    QVERIFY2(answer.startsWith(QStringLiteral("2: ")) && answer != firstReply && answer != lines.last(),
             qPrintable(answer));

    // A sticker sent last is what the inbox row says, not the line before it; the thread, which is
    // mail, shows no line for it.
    const QStringList beforeSticker = threadLines();
    // A sticker is sent instead of text.
    QVERIFY(chat.command({{"cmd", "say"}, {"from", me}, {"to", marco}, {"sticker", 3}}).value("ok").toBool());
    // The inbox row's text becomes "Sticker" once the sticker is filed.
    QTRY_COMPARE_WITH_TIMEOUT(threadWithMarco().value("text").toString(), QStringLiteral("Sticker"),
                              testsupport::EventTimeoutMs);
    // The earlier lines stay as they were.
    QCOMPARE(threadLines().mid(0, beforeSticker.size()), beforeSticker);
    // No line has empty text, so the sticker added no blank line to the thread.
    for (const QString &line : threadLines())
        QVERIFY2(!line.endsWith(QStringLiteral(": ")), qPrintable(line));
}

// A friend who is not connected answers the member's first line in a few words that fit it: a
// greeting with a greeting, a question never with a goodbye, thanks with a welcome.
void TestFixtureSite::aFriendsAnswerFitsWhatWasSaid_data()
{
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("fits"); // the answer matches this, case aside
    QTest::addColumn<QString>("never"); // and never this
    // One alternation reused by several rows; matching ignores case and is not anchored, so "good
    // night" matches "night".
    const QString goodbye = QStringLiteral("bye|see you|talk soon|night");
    QTest::addRow("greeting") << "Hello Marco!"
                              << "^(hi|hey|hello)\\b" << goodbye;
    // An empty pattern matches any answer, so the question row checks only what must not appear.
    QTest::addRow("question") << "Are we still on for Saturday?"
                              << "" << goodbye + QStringLiteral("|^(hi|hey|hello)\\b");
    QTest::addRow("thanks") << "Thanks for the photos!"
                            << "welcome|any time|glad" << goodbye;
    // A goodbye must be answered with a goodbye and never with a greeting.
    QTest::addRow("goodbye") << "Off to bed, good night" << goodbye << "^(hi|hey|hello)\\b";
}

void TestFixtureSite::aFriendsAnswerFitsWhatWasSaid()
{
    QFETCH(QString, said);
    QFETCH(QString, fits);
    QFETCH(QString, never);
    QTemporaryDir dir;
    const QString portFile = dir.filePath(QStringLiteral("site-port"));
    // Demo site with its posts and port file in a temporary folder; serveDemo replaces the site
    // that init made.
    QVERIFY(serveDemo(dir.filePath(QStringLiteral("posts.jsonl")), portFile));
    testsupport::ChatServer chat;
    testsupport::ChatServer::Options options;
    options.replies = true;
    options.sitePortFile = portFile;
    QVERIFY(chat.start(options));
    const int me = fixture::demoAccount().id;
    const int marco = 2;
    QVERIFY(chat.command({{"cmd", "say"}, {"from", me}, {"to", marco}, {"text", said}}).value("ok").toBool());
    const auto lastLine = [&] {
        std::unique_ptr<QNetworkReply> reply(m_network->get(QNetworkRequest(
            QUrl(chat.url() +
                 QStringLiteral("/demo-chat-key/chat/get/?from=%1&to=%2&size=100&page=1").arg(me).arg(marco)))));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        if (!finished.wait(testsupport::EventTimeoutMs))
            return QJsonObject();
        return QJsonDocument::fromJson(reply->readAll())["logs"].toArray().last().toObject();
    };
    // Retries until the last logged line comes from id 2, which means the answer has arrived.
    QTRY_COMPARE(lastLine().value("from").toInt(), marco);
    // A second fetch reads the same last line for its text.
    const QString answer = lastLine().value("text").toString();
    QVERIFY2(QRegularExpression(fits, QRegularExpression::CaseInsensitiveOption).match(answer).hasMatch(),
             qPrintable(answer));
    QVERIFY2(!QRegularExpression(never, QRegularExpression::CaseInsensitiveOption).match(answer).hasMatch(),
             qPrintable(answer));
    chat.stop();
}

// Runs with a core application and no GUI; QtTest calls the private slots in declaration order.
QTEST_GUILESS_MAIN(TestFixtureSite)
#include "tst_fixturesite.moc"
