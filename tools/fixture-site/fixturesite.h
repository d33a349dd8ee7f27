#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <deque>
#include <functional>

class QTcpServer;
class QTcpSocket;

namespace fixture {

// One part of a multipart/form-data body, as received.
struct Part
{
    QString name;
    QString fileName; // empty when the part had no filename attribute
    QString contentType; // empty when the part had no Content-Type header
    QByteArray headerBlock; // the part's raw header lines, each with its CRLF, without the blank line

    QByteArray data;
};

// One request as the site received it.
struct Request
{
    QByteArray verb;
    QString path; // decoded path, e.g. "/api.php" or "/index.php"
    QString rawTarget; // the request target exactly as sent
    QUrlQuery query; // "+" already read as a space; take values with QUrl::FullyDecoded
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Query, form and multipart text fields merged (later ones win), decoded.
    QMap<QString, QString> params;
    QList<Part> parts; // every multipart part, in order

    QByteArray httpVersion; // "HTTP/1.1"
    // When the site took it; a kept request played back keeps the time it was first sent.
    QDateTime receivedAt;
    // Played back from the data folder at start: it was checked when it first came.
    bool replayed = false;
    // Who sent it, as the site knows them by its login token (see FixtureSite::setMemberReader):
    // read when it comes and kept with a kept request, whose token the data folder never holds.
    // 0: nobody the site knows.
    int member = 0;

    QString method() const { return params.value(QStringLiteral("method")); }
    QString param(const QString &key) const { return params.value(key); }
    bool hasParam(const QString &key) const { return params.contains(key); }
    // The first header of that name (case-insensitive), or empty.
    QByteArray header(const QByteArray &name) const;
    // The first multipart part of that name, or nullptr.
    const Part *part(const QString &name) const;
};

// What the site answers.
struct Response
{
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    int delayMs = 0; // answer after this delay
    // When set, the answer also waits until this returns true (asked every 10 ms): a test that
    // needs an answer to come after something else happened says so instead of guessing a delay.
    std::function<bool()> heldUntil;
    bool dropConnection = false; // close the connection without answering
    // >0: read the request body at this pace, so a client's upload progress is visible. It takes
    // effect for a scripted answer, before the body arrives; an "api.php" request whose method is
    // only in its body takes the pace of the first scripted API answer that has one. On loopback
    // the client's kernel takes about 4 MB of an upload at once: send more to see progress.
    int readBytesPerSecond = 0;
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    // A chunked answer that never ends: `body` first, then blank chunks as fast as the client takes
    // them, until the client hangs up (see FixtureSite::endlessAnswersOpen()).
    bool endless = false;
    // A kept request whose answer changed nothing (a list read again): the data folder skips it.
    bool changedNothing = false;
    // With `endless`: one small chunk every this many milliseconds instead, a slow drip that never
    // goes silent long enough for a silence time-out.
    int dripEveryMs = 0;
    int dripBytes = 16; // the size of each drop
    // >= 0: the head announces a body of this many bytes, `body` follows, and the rest never comes
    // (the connection stays open until the client hangs up).
    qint64 announcedLength = -1;

    // {"output": value}
    static Response output(const QJsonValue &value);
    static Response json(const QJsonValue &value, int status = 200);
    static Response json(const QJsonDocument &document, int status = 200);
    static Response text(const QByteArray &body, int status = 200, const QByteArray &contentType = "text/plain");
    static Response html(const QByteArray &body, int status = 200);
    static Response png(const QByteArray &bytes);
    static Response dropped();
};

using Handler = std::function<Response(const Request &)>;

class FixtureSite;
using AreaInstaller = void (*)(FixtureSite &);

// Each area of the site (session, feed, notifications, ...) registers its demo handlers once:
//   static fixture::AreaRegistration feedArea("feed", &installFeedArea);
struct AreaRegistration
{
    AreaRegistration(const char *name, AreaInstaller installer);
};

class FixtureSite : public QObject
{
    Q_OBJECT
public:
    explicit FixtureSite(QObject *parent = nullptr);
    ~FixtureSite() override;

    // Listens on 127.0.0.1; port 0 takes a free one.
    bool listen(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>/", the value of the client's "url" setting.
    QString url() const;

    // Runs every registered area installer (demo members, feed, phrases, ...).
    void installDemoData();
    QStringList areas() const;

    // "api.php" operations by their "method", whatever the request form.
    void onApi(const QString &method, Handler handler);
    // Pages under "index.php?do=<doPath>", e.g. "/accountapi/checkkey/".
    void onPage(const QString &doPath, Handler handler);
    // Any other path, e.g. "/pictures/avatar-1.png". A path ending in "/*" matches its prefix.
    void onPath(const QString &path, Handler handler);

    // One-shot answers that take precedence over the handlers, in order. `key` is an API method,
    // a "do" path or a path, as for the on...() calls.
    void scriptNext(const QString &key, const Response &response);
    void dropNextRequest(const QString &key);
    // The next request for `key` is answered as usual (its handler runs at once), but the answer
    // leaves only once `until` returns true: a test holds the site's answer while it acts.
    void holdNextAnswer(const QString &key, std::function<bool()> until);
    // Forgets the one-shot answers for `key` that no request used.
    void forgetScripts(const QString &key);
    // Every answer passes through `shaper` before it goes (none: as it is).
    using Shaper = std::function<void(const Request &request, Response &response)>;
    void setShaper(Shaper shaper) { m_shaper = std::move(shaper); }

    // Reads every request body at this pace (0: as fast as it comes).
    void setUploadPace(int bytesPerSecond);

    // Endless answers whose client has not hung up yet, and the bytes sent in them so far.
    int endlessAnswersOpen() const { return m_endlessOpen; }
    qint64 endlessBytesSent() const { return m_endlessBytes; }

    QList<Request> requests() const;
    // Requests whose API method, "do" path or path equals `key`.
    QList<Request> requestsFor(const QString &key) const;
    void clearRequests();
    // True when every request the site has begun to receive has been answered (or its connection
    // has gone) and every answer has left for the client: nothing asked of the site is in flight.
    // A request the client has not begun to send yet is not seen.
    bool isQuiet() const;

    // How the site tells who sent a request (the session area reads its login token), and who
    // sent the one being answered now: every area files a write under that member and answers
    // from their point of view. 0 while nothing is answered or nobody is known.
    using MemberReader = std::function<int(const Request &request)>;
    void setMemberReader(MemberReader reader) { m_memberReader = std::move(reader); }
    int askingMember() const { return m_asking; }

    // A picture made by the site: "<url>pictures/<name>.png", a stable pattern per name.
    QString pictureUrl(const QString &name) const;
    static QByteArray makePicture(const QString &name, int width = 200, int height = 200);

    // Keeps every request of these API methods or paths in `file` (one JSON line each, without the
    // login token or the chat secret) and first plays back the ones kept there, in order: a
    // restarted demo site has what the member did. The areas number new things in order, so the
    // replay gives the same ids. False when the file cannot be read or written.
    bool keepPosts(const QString &file, const QStringList &methods);

    // Writes a config.plist naming this site into `folder`; returns its path.
    QString writeConfig(const QString &folder) const;

    // The routing key of a request: its API method, "do" path or path.
    static QString keyFor(const Request &request);

signals:
    void requestReceived(const fixture::Request &request);

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void processBuffer(Connection *connection);
    bool parseHead(Connection *connection, qsizetype headEnd);
    bool takeChunkedBody(Connection *connection);
    void startPacing(Connection *connection, int bytesPerSecond);
    void stopPacing(Connection *connection);
    void readPacedSlice(Connection *connection);
    int paceFor(const Request &head) const;
    void finishRequest(Connection *connection);
    Response route(const Request &request);
    void dispatch(QTcpSocket *socket, Request request);
    void writeResponse(QTcpSocket *socket, const Response &response);
    void answerLater(QTcpSocket *socket, const Response &response, int afterMs);
    void rejectMalformed(Connection *connection, int status, const QByteArray &reason);
    void writeEndless(QTcpSocket *socket, Connection *connection, const Response &response);
    void keep(const Request &request);

    QTcpServer *m_server;
    QHash<QString, Handler> m_api;
    QHash<QString, Handler> m_pages;
    QHash<QString, Handler> m_paths;
    QHash<QString, std::deque<Response>> m_scripted;
    QHash<QString, std::deque<std::function<bool()>>> m_holds;
    Shaper m_shaper;
    MemberReader m_memberReader;
    int m_asking = 0;
    QList<Request> m_requests;
    QHash<QTcpSocket *, Connection *> m_connections;
    QString m_postsFile;
    QStringList m_keptMethods;
    int m_uploadPace = 0;
    int m_endlessOpen = 0;
    qint64 m_endlessBytes = 0;
};

// Parses a multipart/form-data body (exposed for tests of the parser itself).
QList<Part> parseMultipart(const QByteArray &body, const QByteArray &boundary);

}
