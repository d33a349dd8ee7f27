#include "fixture-site/fixturesite.h"

#include "fixture-site/area_session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <optional>

#include <sys/socket.h>

namespace fixture {

namespace {

// Anything larger is refused: a wrong length must not make the site wait for ever or
// allocate without bound.
constexpr qint64 maxBodySize = 256LL * 1024 * 1024;
// A buffered head that reaches this size with no blank line yet is refused with 431.
constexpr qsizetype maxHeadSize = 64 * 1024;
// Pacing reads one slice per tick, 20 ticks a second.
constexpr int paceTickMs = 50;

// keyFor and route treat these two paths specially: API calls name a method, index pages name a
// "do" value.
const QString apiPath = QStringLiteral("/api.php");
const QString indexPath = QStringLiteral("/index.php");

// One area as registered: its name for areas() and the installer that adds its handlers to a site.
struct RegisteredArea
{
    QString name;
    AreaInstaller installer;
};

// Function-local so registration from other translation units' statics is order-safe.
QList<RegisteredArea> &registeredAreas()
{
    static QList<RegisteredArea> areas;
    return areas;
}

// Statuses not listed still get a reason text, "Status", so the status line always has three
// parts.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

// Decodes one form-encoded component the way the site's PHP does: "+" is a space.
QString decodeFormComponent(QByteArray component)
{
    // "+" is replaced before percent-decoding, so an encoded plus survives: "a+b%2Bc" decodes to
    // "a b+c".
    component.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(component));
}

void decodeFormInto(const QByteArray &encoded, QMap<QString, QString> &params)
{
    // Empty pairs from "&&" are skipped and a key without "=" gets an empty value. Inserting into
    // the QMap replaces earlier values, so a later duplicate field wins.
    for (const QByteArray &pair : encoded.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        const QByteArray key = eq < 0 ? pair : pair.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        params.insert(decodeFormComponent(key), decodeFormComponent(value));
    }
}

bool isTokenChar(char c)
{
    // These are the token characters of HTTP; verbs and header names must consist of them.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
        QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(const QByteArray &text)
{
    // An empty string is not a token, so an empty verb or header name is refused.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), isTokenChar);
}

// A header value's parameters ("form-data; name=\"a\"; filename=\"b\""), keys lower-cased,
// quoted strings unescaped. The first element (the value itself) is returned under "".
QHash<QByteArray, QByteArray> headerParameters(const QByteArray &value)
{
    QHash<QByteArray, QByteArray> result;
    QList<QByteArray> pieces;
    QByteArray current;
    bool quoted = false;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char c = value.at(i);
        // Inside quotes, a backslash and the character after it are copied together, so an escaped
        // quote does not end the quoted text.
        if (quoted && c == '\\' && i + 1 < value.size()) {
            current += c;
            current += value.at(++i);
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        // Semicolons split the value only outside quotes, so a filename "a;b.png" stays whole.
        if (c == ';' && !quoted) {
            pieces.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    pieces.append(current);

    // The leading value is lower-cased: "Multipart/Form-Data" becomes "multipart/form-data".
    result.insert(QByteArray(), pieces.value(0).trimmed().toLower());
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QByteArray piece = pieces.at(i).trimmed();
        const qsizetype eq = piece.indexOf('=');
        // A piece with no "=" or with nothing before it is ignored.
        if (eq <= 0)
            continue;
        const QByteArray key = piece.left(eq).trimmed().toLower();
        QByteArray raw = piece.mid(eq + 1).trimmed();
        // Quotes are taken off and each backslash drops, keeping the character after it. The
        // quoted text a\"b reads a"b.
        if (raw.size() >= 2 && raw.startsWith('"') && raw.endsWith('"')) {
            QByteArray unescaped;
            for (qsizetype j = 1; j + 1 < raw.size(); ++j) {
                if (raw.at(j) == '\\' && j + 2 < raw.size())
                    ++j;
                unescaped += raw.at(j);
            }
            raw = unescaped;
        }
        // The first occurrence of a parameter wins over later ones.
        if (!result.contains(key))
            result.insert(key, raw);
    }
    return result;
}

QByteArray jsonBytes(const QJsonValue &value)
{
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // A scalar document: write it inside an array and take the brackets off.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // For example, 5 is written as "[5]" and trimmed to "5".
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray xmlEscape(const QString &text)
{
    // Escapes &, <, > and quotes so that a URL can sit inside an XML string element.
    return text.toHtmlEscaped().toUtf8();
}

}

// ---------------------------------------------------------------------------------------------
// Request and Response

QByteArray Request::header(const QByteArray &name) const
{
    // Header names match without case; among duplicates the first one is returned.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

const Part *Request::part(const QString &name) const
{
    // The returned pointer points into this request's parts and is nullptr when no part has that
    // name; the first part with the name wins.
    for (const Part &p : parts) {
        if (p.name == name)
            return &p;
    }
    return nullptr;
}

Response Response::output(const QJsonValue &value)
{
    // Wraps the value under an "output" key in the JSON answer.
    return json(QJsonObject{{QStringLiteral("output"), value}});
}

Response Response::json(const QJsonValue &value, int status)
{
    Response response;
    response.status = status;
    // jsonBytes lets scalar values be answered bare, not only objects and arrays.
    response.body = jsonBytes(value);
    return response;
}

Response Response::json(const QJsonDocument &document, int status)
{
    Response response;
    response.status = status;
    response.body = document.toJson(QJsonDocument::Compact);
    return response;
}

Response Response::text(const QByteArray &body, int status, const QByteArray &contentType)
{
    Response response;
    response.status = status;
    response.contentType = contentType;
    response.body = body;
    return response;
}

Response Response::html(const QByteArray &body, int status)
{
    return text(body, status, "text/html; charset=utf-8");
}

Response Response::png(const QByteArray &bytes)
{
    return text(bytes, 200, "image/png");
}

Response Response::dropped()
{
    Response response;
    // Only the flag is set: writeResponse aborts the socket instead of writing anything.
    response.dropConnection = true;
    return response;
}

AreaRegistration::AreaRegistration(const char *name, AreaInstaller installer)
{
    // Runs from static AreaRegistration objects; installDemoData later calls the installers in the
    // order these constructors ran.
    registeredAreas().append({QString::fromUtf8(name), installer});
}

// ---------------------------------------------------------------------------------------------
// Multipart

namespace {

// A delimiter counts only when the boundary ends there: "--" (the last one) or optional
// padding and a line break follow. Data may hold the boundary followed by other text.
qsizetype findDelimiter(const QByteArray &body, const QByteArray &delimiter, qsizetype from)
{
    // Each hit is checked and the search resumes one byte later, so "--XYZabc" inside data is
    // skipped while "--XYZ--" or "--XYZ  \r\n" is accepted.
    for (qsizetype at = body.indexOf(delimiter, from); at >= 0; at = body.indexOf(delimiter, at + 1)) {
        qsizetype after = at + delimiter.size();
        if (body.mid(after, 2) == "--")
            return at;
        while (after < body.size() && (body.at(after) == ' ' || body.at(after) == '\t'))
            ++after;
        if (body.mid(after, 2) == "\r\n")
            return at;
    }
    return -1;
}

}

QList<Part> parseMultipart(const QByteArray &body, const QByteArray &boundary)
{
    QList<Part> parts;
    if (boundary.isEmpty())
        return parts;
    // Inside the body every delimiter follows a CRLF, and that CRLF belongs to the delimiter, not
    // to the data before it.
    const QByteArray delimiter = "--" + boundary;
    const QByteArray innerDelimiter = "\r\n" + delimiter;

    // The first delimiter may follow a preamble; it starts the body or a line.
    qsizetype pos;
    if (body.startsWith(delimiter)) {
        pos = delimiter.size();
    } else {
        pos = findDelimiter(body, innerDelimiter, 0);
        if (pos < 0)
            return parts;
        pos += innerDelimiter.size();
    }

    // pos always sits just after a delimiter: either "--" closes the body, or the rest of that
    // line is padding before a part's headers.
    while (pos <= body.size()) {
        if (body.mid(pos, 2) == "--")
            break; // closing delimiter
        // Skip transport padding up to the end of the delimiter line.
        const qsizetype lineEnd = body.indexOf("\r\n", pos);
        // A delimiter line with no line end means the body stopped short, so the parts found so
        // far are returned.
        if (lineEnd < 0)
            break;
        const qsizetype headStart = lineEnd + 2;

        qsizetype headEnd;
        qsizetype dataStart;
        // A blank line right after the delimiter line means the part has no headers, and its data
        // starts there.
        if (body.mid(headStart, 2) == "\r\n") { // a part without headers
            headEnd = headStart;
            dataStart = headStart + 2;
        } else {
            // headEnd keeps the last header's CRLF inside headerBlock; the data starts after the
            // blank line.
            const qsizetype blank = body.indexOf("\r\n\r\n", headStart);
            if (blank < 0)
                break;
            headEnd = blank + 2;
            dataStart = blank + 4;
        }
        // The data runs up to the CRLF before the next delimiter, so a file ending in its own line
        // break keeps that break.
        const qsizetype next = findDelimiter(body, innerDelimiter, dataStart);
        if (next < 0)
            break; // unterminated part: not a complete body

        Part part;
        part.headerBlock = body.mid(headStart, headEnd - headStart);
        part.data = body.mid(dataStart, next - dataStart);
        // Splitting at "\n" and trimming also removes the "\r"; lines without a name before a
        // colon are ignored.
        for (const QByteArray &line : part.headerBlock.split('\n')) {
            const QByteArray trimmed = line.trimmed();
            const qsizetype colon = trimmed.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = trimmed.left(colon).trimmed().toLower();
            const QByteArray value = trimmed.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                // Missing name or filename parameters read as empty; finishRequest treats a part
                // with no file name as a plain field.
                const auto params = headerParameters(value);
                part.name = QString::fromUtf8(params.value("name"));
                part.fileName = QString::fromUtf8(params.value("filename"));
            } else if (name == "content-type") {
                part.contentType = QString::fromUtf8(value);
            }
        }
        parts.append(part);
        pos = next + innerDelimiter.size();
    }
    return parts;
}

// ---------------------------------------------------------------------------------------------
// The server

struct FixtureSite::Connection
{
    // Head waits for a full head; Body and ChunkedBody wait for the body; Answering ignores bytes
    // until the response is written; Closed is final.
    enum class State { Head, Body, ChunkedBody, Answering, Closed };

    QTcpSocket *socket = nullptr;
    // Bytes received and not yet parsed; they may include a pipelined next request.
    QByteArray buffer;
    State state = State::Head;
    Request request;
    // The bytes still to read for a plain body; 0 for chunked bodies, which find their own end.
    qint64 contentLength = 0;
    // Decided per request from the version and the Connection header; when false the socket is
    // closed after the answer.
    bool keepAlive = true;
    QTimer *paceTimer = nullptr;
    // Bytes per second while an upload is paced, 0 otherwise; non-zero means the pace timer, not
    // readyRead, reads the socket.
    int pace = 0;
    bool answeringHead = false; // a HEAD request gets the headers only
};

FixtureSite::FixtureSite(QObject *parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &FixtureSite::onNewConnection);
    onPath(QStringLiteral("/pictures/*"), [](const Request &request) {
        QString name = request.path.mid(QStringLiteral("/pictures/").size());
        // The name must end in ".png" and have something before it. "/pictures/member-2.png?w=64"
        // asks for "member-2" at 64 by 200.
        if (!name.endsWith(QLatin1String(".png")) || name.size() <= 4)
            return Response::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("no such picture")}}, 404);
        name.chop(4);
        // Sizes are clamped to 0..2000, and 0 (or no value) means 200.
        const int width = std::clamp(request.query.queryItemValue(QStringLiteral("w")).toInt(), 0, 2000);
        const int height = std::clamp(request.query.queryItemValue(QStringLiteral("h")).toInt(), 0, 2000);
        return Response::png(makePicture(name, width > 0 ? width : 200, height > 0 ? height : 200));
    });
}

FixtureSite::~FixtureSite()
{
    // The sockets go with the server, and each takes its connection state with it.
    for (Connection *connection : std::as_const(m_connections))
        connection->socket->disconnect(this);
    m_connections.clear();
}

bool FixtureSite::listen(quint16 port)
{
    // Only the loopback address is served.
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return false;
    // A modest receive window, fixed before any connection is accepted: with loopback's
    // self-tuned megabyte windows a client would hand a whole upload to the kernel at once, and
    // a paced read could not show as upload progress. Loopback stays fast with it.
    const int receiveBuffer = 32 * 1024;
    ::setsockopt(int(m_server->socketDescriptor()), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    // A failed setsockopt is not checked; the server listens either way.
    return true;
}

quint16 FixtureSite::port() const
{
    return m_server->serverPort();
}

QString FixtureSite::url() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(port());
}

void FixtureSite::installDemoData()
{
    // Installers run in registration order, so an area may rely on areas registered before it.
    for (const RegisteredArea &area : std::as_const(registeredAreas()))
        area.installer(*this);
}

QStringList FixtureSite::areas() const
{
    QStringList names;
    for (const RegisteredArea &area : std::as_const(registeredAreas()))
        names.append(area.name);
    return names;
}

void FixtureSite::onApi(const QString &method, Handler handler)
{
    m_api.insert(method, std::move(handler));
}

void FixtureSite::onPage(const QString &doPath, Handler handler)
{
    m_pages.insert(doPath, std::move(handler));
}

void FixtureSite::onPath(const QString &path, Handler handler)
{
    m_paths.insert(path, std::move(handler));
}

void FixtureSite::scriptNext(const QString &key, const Response &response)
{
    // Scripted responses queue per key and are used one per request, oldest first, before any
    // handler.
    m_scripted[key].push_back(response);
}

void FixtureSite::dropNextRequest(const QString &key)
{
    scriptNext(key, Response::dropped());
}

void FixtureSite::holdNextAnswer(const QString &key, std::function<bool()> until)
{
    // Each hold applies to one next answer under the key, in the order the holds were added.
    m_holds[key].push_back(std::move(until));
}

void FixtureSite::forgetScripts(const QString &key)
{
    // Both the scripted answers and the holds queued for the key are dropped.
    m_scripted.remove(key);
    m_holds.remove(key);
}

void FixtureSite::setUploadPace(int bytesPerSecond)
{
    // A negative pace is stored as 0, which means no site-wide pace.
    m_uploadPace = std::max(0, bytesPerSecond);
}

QList<Request> FixtureSite::requests() const
{
    return m_requests;
}

QList<Request> FixtureSite::requestsFor(const QString &key) const
{
    QList<Request> matching;
    for (const Request &request : m_requests) {
        // Matches use keyFor, so a key may be an API method name, a "do" value or a plain path.
        if (keyFor(request) == key)
            matching.append(request);
    }
    return matching;
}

void FixtureSite::clearRequests()
{
    m_requests.clear();
}

bool FixtureSite::isQuiet() const
{
    // The site is quiet when every open connection waits for a new head with nothing buffered,
    // unread or unsent; disconnected sockets are already out of the map.
    for (const Connection *connection : m_connections) {
        if (connection->state == Connection::State::Closed)
            continue;
        if (connection->state != Connection::State::Head || !connection->buffer.isEmpty() ||
            connection->socket->bytesAvailable() > 0 || connection->socket->bytesToWrite() > 0)
            return false;
    }
    return true;
}

QString FixtureSite::pictureUrl(const QString &name) const
{
    return url() + QStringLiteral("pictures/") + name + QStringLiteral(".png");
}

namespace {

// What an area reads of a kept request: its verb, path, fields and parts. The login token stays out
// of the file; no handler of a kept method asks for it.
QByteArray keptLine(const Request &request)
{
    // Fields and parts under these names are never written to the file.
    const QStringList secrets{QStringLiteral("token"), QStringLiteral("secret")};
    QJsonObject params;
    for (auto it = request.params.cbegin(); it != request.params.cend(); ++it) {
        // A password is kept as the site keeps it, by its hash.
        if (it.key() == QLatin1StringView("password"))
            params.insert(QStringLiteral("password_sha256"), QString::fromLatin1(session::passwordHash(it.value())));
        else if (!secrets.contains(it.key()))
            params.insert(it.key(), it.value());
    }
    QJsonArray parts;
    for (const Part &part : request.parts) {
        if (secrets.contains(part.name))
            continue;
        // Part data is base64 so binary uploads survive JSON.
        parts.append(QJsonObject{{QStringLiteral("name"), part.name},
                                 {QStringLiteral("fileName"), part.fileName},
                                 {QStringLiteral("contentType"), part.contentType},
                                 {QStringLiteral("data"), QString::fromLatin1(part.data.toBase64())}});
    }
    const QJsonObject line{{QStringLiteral("verb"), QString::fromLatin1(request.verb)},
                           {QStringLiteral("at"), request.receivedAt.toString(Qt::ISODateWithMs)},
                           {QStringLiteral("path"), request.path},
                           {QStringLiteral("member"), request.member},
                           {QStringLiteral("params"), params},
                           {QStringLiteral("parts"), parts}};
    // One compact JSON object per line; the final newline is what keepPosts checks to find a line
    // cut short.
    return QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<Request> keptRequest(const QByteArray &line)
{
    const QJsonObject object = QJsonDocument::fromJson(line).object();
    if (!object.value(QLatin1StringView("params")).isObject())
        return std::nullopt;
    Request request;
    request.verb = object.value(QLatin1StringView("verb")).toString().toLatin1();
    request.path = object.value(QLatin1StringView("path")).toString();
    request.rawTarget = request.path;
    request.httpVersion = "HTTP/1.1";
    // The rebuilt request has no query or headers; only the verb, path, member, time, fields and
    // parts come back.
    request.replayed = true;
    // A line kept before members were told apart was the demo account's (0 reads so).
    request.member = object.value(QLatin1StringView("member")).toInt();
    // A line kept before times were kept reads as sent now.
    request.receivedAt = QDateTime::fromString(object.value(QLatin1StringView("at")).toString(), Qt::ISODateWithMs);
    if (!request.receivedAt.isValid())
        request.receivedAt = QDateTime::currentDateTimeUtc();
    const QJsonObject params = object.value(QLatin1StringView("params")).toObject();
    // Values are read as strings, which is how keptLine wrote them.
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        request.params.insert(it.key(), it.value().toString());
    for (const QJsonValue &value : object.value(QLatin1StringView("parts")).toArray()) {
        const QJsonObject part = value.toObject();
        request.parts.append({part.value(QLatin1StringView("name")).toString(),
                              part.value(QLatin1StringView("fileName")).toString(),
                              part.value(QLatin1StringView("contentType")).toString(),
                              {},
                              QByteArray::fromBase64(part.value(QLatin1StringView("data")).toString().toLatin1())});
    }
    return request;
}

}

bool FixtureSite::keepPosts(const QString &file, const QStringList &methods)
{
    QFile kept(file);
    if (kept.exists()) {
        if (!kept.open(QIODevice::ReadOnly))
            return false;
        // A line cut short by a site killed while writing is skipped, the rest played back.
        bool torn = false;
        while (!kept.atEnd()) {
            const QByteArray line = kept.readLine();
            // Only the last line's state matters, since only the end of the file can be cut short.
            torn = !line.endsWith('\n');
            // Replay goes through route, not dispatch, so replayed requests are not recorded,
            // signalled, shaped or kept again.
            if (const std::optional<Request> request = keptRequest(line))
                route(*request);
        }
        kept.close();
        // The next kept request starts a line of its own: appended to the cut one, it would be
        // lost with it at the following start.
        if (torn && (!kept.open(QIODevice::Append) || kept.write("\n") != 1))
            return false;
        kept.close();
    }
    // The folder is made and the file opened for appending to prove it can be written; the QFile
    // closes it when it goes out of scope.
    if (!QDir().mkpath(QFileInfo(file).absolutePath()) || !kept.open(QIODevice::Append))
        return false;
    // Posts are kept only after the replay succeeded.
    m_postsFile = file;
    m_keptMethods = methods;
    return true;
}

void FixtureSite::keep(const Request &request)
{
    QFile kept(m_postsFile);
    // The file is opened for each kept request; a failure only warns, and the answer still goes
    // out.
    if (!kept.open(QIODevice::Append) || kept.write(keptLine(request)) < 0)
        qWarning("fixture site: cannot keep a post in %s", qPrintable(m_postsFile));
}

QString FixtureSite::writeConfig(const QString &folder) const
{
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("config.plist"));
    // QSaveFile writes elsewhere and replaces the file on commit, so a failed write leaves no half
    // file; the result is empty on failure.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
               "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
               "<plist version=\"1.0\">\n<dict>\n\t<key>url</key>\n\t<string>");
    file.write(xmlEscape(url()));
    file.write("</string>\n</dict>\n</plist>\n");
    return file.commit() ? path : QString();
}

QString FixtureSite::keyFor(const Request &request)
{
    // POST /api.php with method=feed.get gives "feed.get"; /index.php?do=/blog/ gives "/blog/";
    // anything else gives its path.
    if (request.path == apiPath && request.hasParam(QStringLiteral("method")))
        return request.method();
    if (request.path == indexPath && request.query.hasQueryItem(QStringLiteral("do")))
        return request.query.queryItemValue(QStringLiteral("do"), QUrl::FullyDecoded);
    return request.path;
}

void FixtureSite::onNewConnection()
{
    // Every pending connection is taken, since one signal may stand for several.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        auto *connection = new Connection;
        connection->socket = socket;
        m_connections.insert(socket, connection);
        // The lambda looks the connection up at each read, so a connection already taken out of
        // the map is ignored.
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        // The state lives as long as the socket, so code still on the stack when the peer goes
        // (an abort inside a dispatch) never touches freed memory.
        connect(socket, &QObject::destroyed, [connection] { delete connection; });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            // Disconnection takes the state out of the map and marks it closed; the state itself
            // is freed only when the deferred socket deletion fires the destroyed lambda.
            if (Connection *c = m_connections.take(socket))
                c->state = Connection::State::Closed;
            socket->deleteLater();
        });
    }
}

void FixtureSite::onReadyRead(QTcpSocket *socket)
{
    Connection *connection = m_connections.value(socket);
    if (!connection || connection->state == Connection::State::Closed)
        return;
    if (connection->pace > 0)
        return; // the pace timer takes the bytes
    connection->buffer += socket->readAll();
    processBuffer(connection);
}

void FixtureSite::processBuffer(Connection *connection)
{
    // One buffer may hold several pipelined requests, so parsing goes on until a state needs more
    // bytes or an answer is pending.
    for (;;) {
        switch (connection->state) {
        case Connection::State::Head: {
            qsizetype headEnd = connection->buffer.indexOf("\r\n\r\n");
            if (headEnd < 0) {
                // The limit is checked only while no head end has been found, so a head is refused
                // once 64 KiB arrive without one.
                if (connection->buffer.size() > maxHeadSize)
                    rejectMalformed(connection, 431, "request head too large");
                return;
            }
            // false means the head was refused and the connection closed.
            if (!parseHead(connection, headEnd))
                return;
            break;
        }
        case Connection::State::Body:
            // Bytes beyond the declared length stay in the buffer for the next request.
            if (connection->buffer.size() < connection->contentLength)
                return;
            connection->request.body = connection->buffer.left(connection->contentLength);
            connection->buffer.remove(0, connection->contentLength);
            finishRequest(connection);
            break;
        case Connection::State::ChunkedBody:
            if (!takeChunkedBody(connection))
                return;
            finishRequest(connection);
            break;
        case Connection::State::Answering:
        // Further bytes wait until writeResponse returns the connection to Head and processes the
        // buffer again.
        case Connection::State::Closed:
            return;
        }
    }
}

bool FixtureSite::parseHead(Connection *connection, qsizetype headEnd)
{
    const QByteArray head = connection->buffer.left(headEnd);
    // The head and its blank line leave the buffer; what follows is the body or the next request.
    connection->buffer.remove(0, headEnd + 4);

    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // Tolerate blank lines before a request line, as HTTP allows.
    while (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    if (lines.isEmpty()) {
        rejectMalformed(connection, 400, "empty request");
        return false;
    }

    // The request line needs exactly three parts separated by single spaces, a token verb and
    // HTTP/1.0 or 1.1; a double space makes four parts and is refused.
    const QList<QByteArray> requestLine = lines.takeFirst().split(' ');
    if (requestLine.size() != 3 || !isToken(requestLine.at(0)) ||
        !(requestLine.at(2) == "HTTP/1.1" || requestLine.at(2) == "HTTP/1.0")) {
        rejectMalformed(connection, 400, "malformed request line");
        return false;
    }

    Request request;
    request.verb = requestLine.at(0);
    request.rawTarget = QString::fromLatin1(requestLine.at(1));
    request.httpVersion = requestLine.at(2);

    QByteArray target = requestLine.at(1);
    if (target.startsWith("http://") || target.startsWith("https://")) { // absolute form
        const QUrl absolute(QString::fromLatin1(target));
        target = absolute.path(QUrl::FullyEncoded).toLatin1();
        if (target.isEmpty())
            target = "/";
        if (absolute.hasQuery())
            target += '?' + absolute.query(QUrl::FullyEncoded).toLatin1();
    }
    if (!target.startsWith('/')) {
        rejectMalformed(connection, 400, "malformed request target");
        return false;
    }
    // Anything after "#" is dropped before the path and query are split.
    const qsizetype fragment = target.indexOf('#');
    if (fragment >= 0)
        target.truncate(fragment);
    const qsizetype question = target.indexOf('?');
    const QByteArray rawPath = question < 0 ? target : target.left(question);
    const QByteArray rawQuery = question < 0 ? QByteArray() : target.mid(question + 1);
    // The path is percent-decoded, but a "+" in a path stays a plus.
    request.path = QString::fromUtf8(QByteArray::fromPercentEncoding(rawPath));
    QByteArray queryForQt = rawQuery;
    // The "+" signs become "%20" for QUrlQuery, so request.query reads them as spaces just like
    // params do.
    queryForQt.replace('+', "%20");
    request.query = QUrlQuery(QString::fromLatin1(queryForQt));
    // Query fields enter params first; form fields from the body are decoded later and replace any
    // with the same name.
    decodeFormInto(rawQuery, request.params);

    for (const QByteArray &line : std::as_const(lines)) {
        const qsizetype colon = line.indexOf(':');
        // A line without a token name before its colon, including a folded continuation line,
        // refuses the whole request.
        if (colon <= 0 || !isToken(line.left(colon))) {
            rejectMalformed(connection, 400, "malformed header line");
            return false;
        }
        request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }

    const QByteArray connectionHeader = request.header("Connection").toLower();
    // HTTP/1.1 stays open unless "close" is asked for; HTTP/1.0 closes unless "keep-alive" is
    // asked for.
    connection->keepAlive = request.httpVersion == "HTTP/1.1" ? !connectionHeader.contains("close")
                                                              : connectionHeader.contains("keep-alive");

    // When chunked is asked for, any Content-Length is ignored for reading the body.
    const bool chunked = request.header("Transfer-Encoding").toLower().contains("chunked");
    qint64 length = 0;
    bool lengthSeen = false;
    for (const auto &[key, value] : std::as_const(request.headers)) {
        if (key.compare("Content-Length", Qt::CaseInsensitive) != 0)
            continue;
        // At most 18 digits keeps toLongLong from overflowing. Repeated headers must agree: 10 and
        // 10 pass, 10 and 12 give 400.
        const bool digits = !value.isEmpty() && value.size() <= 18 &&
            std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!digits || (lengthSeen && value.toLongLong() != length)) {
            rejectMalformed(connection, 400, "bad Content-Length");
            return false;
        }
        length = value.toLongLong();
        lengthSeen = true;
    }
    if (length > maxBodySize) {
        rejectMalformed(connection, 413, "request body too large");
        return false;
    }

    connection->request = request;
    // A request without a body enters Body with length 0 and finishes on the next pass of the
    // loop.
    connection->contentLength = chunked ? 0 : length;
    connection->state = chunked ? Connection::State::ChunkedBody : Connection::State::Body;

    if (request.header("Expect").toLower() == "100-continue")
        connection->socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    // Only requests that carry a body are paced.
    if (chunked || length > 0) {
        const int pace = paceFor(request);
        if (pace > 0)
            startPacing(connection, pace);
    }
    return true;
}

bool FixtureSite::takeChunkedBody(Connection *connection)
{
    // Parse without consuming until the whole body, trailers included, has arrived.
    const QByteArray &buffer = connection->buffer;
    QByteArray body;
    qsizetype pos = 0;
    for (;;) {
        // Each pass re-parses from the buffer's start, so a half-arrived body costs nothing until
        // it is complete.
        const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return false;
        QByteArray sizeText = buffer.mid(pos, lineEnd - pos);
        // Chunk extensions after ";" are ignored; the size is hexadecimal, so "1a" means 26 bytes.
        const qsizetype extension = sizeText.indexOf(';');
        if (extension >= 0)
            sizeText.truncate(extension);
        bool ok = false;
        const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
        // A size that would take the whole body past the limit is refused here with 400, not 413.
        if (!ok || size < 0 || body.size() + size > maxBodySize) {
            rejectMalformed(connection, 400, "bad chunk size");
            return false;
        }
        pos = lineEnd + 2;
        if (size == 0)
            break;
        // The chunk's data and its closing CRLF must both have arrived.
        if (buffer.size() < pos + size + 2)
            return false;
        if (buffer.mid(pos + size, 2) != "\r\n") {
            rejectMalformed(connection, 400, "bad chunk");
            return false;
        }
        body += buffer.mid(pos, size);
        pos += size + 2;
    }
    // Trailer lines up to the blank line.
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return false;
        // Trailer fields are skipped, not added to the headers; the first empty line ends the
        // message.
        const bool blank = lineEnd == pos;
        pos = lineEnd + 2;
        if (blank)
            break;
    }
    connection->request.body = body;
    // Only now does the whole chunked message leave the buffer.
    connection->buffer.remove(0, pos);
    return true;
}

int FixtureSite::paceFor(const Request &head) const
{
    // A site-wide pace overrides every scripted one.
    if (m_uploadPace > 0)
        return m_uploadPace;
    const auto scripted = m_scripted.constFind(keyFor(head));
    // The next scripted answer for this key sets how fast its body is read.
    if (scripted != m_scripted.cend() && !scripted->empty())
        return scripted->front().readBytesPerSecond;
    // The method of an upload is in its body, which is not here yet.
    if (head.path == apiPath && !head.hasParam(QStringLiteral("method"))) {
        // A scripted key that names a known API method is preferred; failing that, any key not
        // starting with "/" is used.
        for (auto it = m_scripted.cbegin(); it != m_scripted.cend(); ++it) {
            if (!it->empty() && it->front().readBytesPerSecond > 0 && m_api.contains(it.key()))
                return it->front().readBytesPerSecond;
        }
        for (auto it = m_scripted.cbegin(); it != m_scripted.cend(); ++it) {
            if (!it->empty() && it->front().readBytesPerSecond > 0 && !it.key().startsWith(QLatin1Char('/')))
                return it->front().readBytesPerSecond;
        }
    }
    return 0;
}

void FixtureSite::startPacing(Connection *connection, int bytesPerSecond)
{
    connection->pace = bytesPerSecond;
    // One slice is what a 50 ms tick allows: 20000 bytes a second gives 1000-byte slices, and
    // never less than 1 byte.
    const int slice = std::max(1, bytesPerSecond * paceTickMs / 1000);
    // Small buffers in Qt and in the kernel, so the client's sending follows our reading.
    connection->socket->setReadBufferSize(slice);
    // The kernel buffer is never set below 4096 bytes, even for very slow paces.
    connection->socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, std::max(slice, 4096));
    if (!connection->paceTimer) {
        // The timer is made once per connection, as a child of the socket, so it goes with the
        // socket.
        connection->paceTimer = new QTimer(connection->socket);
        QTcpSocket *socket = connection->socket;
        connect(connection->paceTimer, &QTimer::timeout, this, [this, socket] {
            if (Connection *c = m_connections.value(socket))
                readPacedSlice(c);
        });
    }
    connection->paceTimer->start(paceTickMs);
}

void FixtureSite::stopPacing(Connection *connection)
{
    // Calls on a connection that is not paced change nothing.
    if (connection->pace == 0)
        return;
    connection->pace = 0;
    if (connection->paceTimer)
        connection->paceTimer->stop();
    // 0 lifts the read buffer limit.
    connection->socket->setReadBufferSize(0);
    // Whatever came in meanwhile (a next request) is read normally again.
    QTimer::singleShot(0, connection->socket, [this, socket = connection->socket] { onReadyRead(socket); });
}

void FixtureSite::readPacedSlice(Connection *connection)
{
    const qint64 slice = std::max(1, connection->pace * paceTickMs / 1000);
    // At most one slice is read per tick; processBuffer may finish the request, which stops the
    // pacing.
    connection->buffer += connection->socket->read(slice);
    processBuffer(connection);
}

void FixtureSite::finishRequest(Connection *connection)
{
    // Pacing stops before the answer, so a next request on the same connection is read at full
    // speed.
    stopPacing(connection);
    Request request = std::move(connection->request);
    // The connection gets a fresh request for the next head.
    connection->request = Request();
    // Answering keeps processBuffer from parsing further bytes until the response is written.
    connection->state = Connection::State::Answering;
    connection->answeringHead = request.verb == "HEAD";

    const QByteArray contentType = request.header("Content-Type");
    const auto typeParams = headerParameters(contentType);
    const QByteArray mediaType = typeParams.value(QByteArray());
    // A form body adds its fields to params over the query's fields.
    if (mediaType == "application/x-www-form-urlencoded") {
        decodeFormInto(request.body, request.params);
    } else if (mediaType == "multipart/form-data") {
        request.parts = parseMultipart(request.body, typeParams.value("boundary"));
        // In a multipart body, parts without a file name also become params, while files stay only
        // in parts.
        for (const Part &part : std::as_const(request.parts)) {
            if (part.fileName.isEmpty() && !part.name.isEmpty())
                request.params.insert(part.name, QString::fromUtf8(part.data));
        }
    }
    dispatch(connection->socket, std::move(request));
}

Response FixtureSite::route(const Request &request)
{
    // Who asks holds while the answer is made; outside an answer (an arrange helper) nobody does.
    m_asking = request.member;
    // The guard resets the asking member on every return path, scripted answers included.
    const auto answered = qScopeGuard([this] { m_asking = 0; });
    const QString key = keyFor(request);
    auto scripted = m_scripted.find(key);
    // A scripted answer is used once and comes before any handler, and it is also used when kept
    // requests are replayed.
    if (scripted != m_scripted.end() && !scripted->empty()) {
        Response response = scripted->front();
        scripted->pop_front();
        return response;
    }

    if (request.path == apiPath) {
        const auto handler = m_api.constFind(request.method());
        if (handler != m_api.cend())
            return (*handler)(request);
        // An API call with no handler for its method gets a JSON 404 naming that method.
        return Response::json(
            QJsonObject{{QStringLiteral("error"), QStringLiteral("unknown method \"%1\"").arg(request.method())}}, 404);
    }
    if (request.path == indexPath && request.query.hasQueryItem(QStringLiteral("do"))) {
        // A "do" value with no page handler falls through to the path handlers.
        const auto handler = m_pages.constFind(key);
        if (handler != m_pages.cend())
            return (*handler)(request);
    }

    // An exact path wins over every wildcard.
    const auto exact = m_paths.constFind(request.path);
    if (exact != m_paths.cend())
        return (*exact)(request);
    // The longest matching prefix wins, so an area can take over part of another's space.
    qsizetype bestLength = -1;
    const Handler *best = nullptr;
    for (auto it = m_paths.cbegin(); it != m_paths.cend(); ++it) {
        if (!it.key().endsWith(QLatin1String("/*")))
            continue;
        const QString prefix = it.key().chopped(1);
        if (request.path.startsWith(prefix) && prefix.size() > bestLength) {
            bestLength = prefix.size();
            best = &it.value();
        }
    }
    if (best)
        return (*best)(request);

    // The error names the key, so an unknown page shows its "do" value.
    return Response::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("nothing at \"%1\"").arg(key)}}, 404);
}

void FixtureSite::dispatch(QTcpSocket *socket, Request request)
{
    // The request is stamped with the moment it is dispatched; the member reader, when set,
    // decides who asks.
    request.receivedAt = QDateTime::currentDateTimeUtc();
    if (m_memberReader)
        request.member = m_memberReader(request);
    // The request is recorded and signalled before routing, so a test sees it even when the answer
    // is delayed or held.
    m_requests.append(request);
    emit requestReceived(request);
    // A slot may have destroyed the site's connection to this socket meanwhile.
    if (!m_connections.contains(socket))
        return;
    Response response = route(request);
    // The shaper can change any response, scripted ones included.
    if (m_shaper)
        m_shaper(request, response);
    // A queued hold attaches to this response and is used up.
    if (auto hold = m_holds.find(keyFor(request)); hold != m_holds.end() && !hold->empty()) {
        response.heldUntil = std::move(hold->front());
        hold->pop_front();
    }
    // A request is kept only when a posts file is set, the answer is below 400, the handler did
    // not mark it as changing nothing, and its key is a kept method.
    if (!m_postsFile.isEmpty() && response.status < 400 && !response.changedNothing &&
        m_keptMethods.contains(keyFor(request)))
        keep(request);
    // A delayed or held answer leaves the connection in Answering until it is written.
    if (response.delayMs > 0 || response.heldUntil) {
        answerLater(socket, response, response.delayMs);
        return;
    }
    writeResponse(socket, response);
}

void FixtureSite::answerLater(QTcpSocket *socket, const Response &response, int afterMs)
{
    // The socket is the context object, so the timer does not fire after the socket is gone; the
    // map check also covers a closed connection.
    QTimer::singleShot(afterMs, socket, [this, socket, response] {
        if (!m_connections.contains(socket))
            return;
        if (response.heldUntil && !response.heldUntil())
            answerLater(socket, response, 10);
        else
            writeResponse(socket, response);
    });
}

void FixtureSite::writeResponse(QTcpSocket *socket, const Response &response)
{
    Connection *connection = m_connections.value(socket);
    if (!connection)
        return;
    if (response.dropConnection) {
        // The connection is marked closed first, so nothing more is parsed on it.
        connection->state = Connection::State::Closed;
        socket->abort();
        return;
    }
    if (response.endless) {
        writeEndless(socket, connection, response);
        return;
    }

    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    out += "Content-Type: " + response.contentType + "\r\n";
    // announcedLength can promise more bytes than the body holds.
    out += "Content-Length: " +
        QByteArray::number(response.announcedLength >= 0 ? response.announcedLength : response.body.size()) + "\r\n";
    out += connection->keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    for (const auto &[name, value] : response.extraHeaders)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    // A HEAD answer keeps the body's Content-Length but sends no body.
    if (!connection->answeringHead)
        out += response.body;
    socket->write(out);
    if (response.announcedLength > response.body.size()) {
        // The promised rest never comes; the client is to give up on its own.
        connection->state = Connection::State::Closed;
        return;
    }

    // Without keep-alive the socket closes once its answer has been written.
    if (!connection->keepAlive) {
        connection->state = Connection::State::Closed;
        socket->disconnectFromHost();
        return;
    }
    // Back in Head, the connection is ready for the next request.
    connection->state = Connection::State::Head;
    // A pipelined request may already wait in the buffer.
    if (!connection->buffer.isEmpty())
        QTimer::singleShot(0, socket, [this, socket] {
            if (Connection *c = m_connections.value(socket))
                processBuffer(c);
        });
}

void FixtureSite::writeEndless(QTcpSocket *socket, Connection *connection, const Response &response)
{
    // Closed first: an endless answer never ends, so no later request on this socket is read.
    connection->state = Connection::State::Closed;
    const auto chunk = [](const QByteArray &bytes) -> QByteArray {
        // Each piece is framed as a chunk: "abc" becomes "3\r\nabc\r\n".
        return QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n";
    };
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    out += "Content-Type: " + response.contentType + "\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n";
    for (const auto &[name, value] : response.extraHeaders)
        out += name + ": " + value + "\r\n";
    out += "\r\n";
    if (!response.body.isEmpty())
        out += chunk(response.body);
    socket->write(out);
    // Counts endless answers still open; the count drops when their socket disconnects.
    ++m_endlessOpen;
    connect(socket, &QTcpSocket::disconnected, this, [this] { --m_endlessOpen; });
    const QPointer<QTcpSocket> target(socket);
    // In drip mode, a chunk of dripBytes spaces (at least 1) goes out every dripEveryMs.
    if (response.dripEveryMs > 0) {
        auto *drip = new QTimer(socket);
        connect(drip, &QTimer::timeout, socket, [this, target, chunk, dropBytes = std::max(1, response.dripBytes)] {
            if (!target || target->state() != QAbstractSocket::ConnectedState)
                return;
            target->write(chunk(QByteArray(dropBytes, ' ')));
            m_endlessBytes += dropBytes;
        });
        drip->start(response.dripEveryMs);
        return;
    }
    // Otherwise 256 KiB chunks go out, each only after the previous bytes have left, as fast as
    // the client reads.
    constexpr int fillerBytes = 256 * 1024;
    const QByteArray filler = chunk(QByteArray(fillerBytes, ' '));
    const auto more = [this, target, filler] {
        // A new chunk only once the previous ones have left: the client sets the pace.
        if (!target || target->state() != QAbstractSocket::ConnectedState || target->bytesToWrite() > 0)
            return;
        target->write(filler);
        m_endlessBytes += fillerBytes;
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, more);
    // The first chunk is written at once; bytesWritten then drives the rest.
    more();
}

void FixtureSite::rejectMalformed(Connection *connection, int status, const QByteArray &reason)
{
    // A refused request stops pacing, discards the buffer and closes the connection once the JSON
    // error is written, so nothing after the bad bytes is parsed.
    stopPacing(connection);
    connection->state = Connection::State::Closed;
    connection->buffer.clear();
    const QByteArray body = jsonBytes(QJsonObject{{QStringLiteral("error"), QString::fromLatin1(reason)}});
    connection->socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
                              "\r\nContent-Type: application/json\r\nContent-Length: " +
                              QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    connection->socket->disconnectFromHost();
}

}
