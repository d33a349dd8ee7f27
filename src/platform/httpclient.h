#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <variant>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

// The one failure shape of the HTTP layer. Texts are written here and never carry the
// request's query (which may hold the login token).
struct HttpError
{
    enum class Kind { Connection, Timeout, Status, NotJson, Cancelled, TooLarge };
    Kind kind = Kind::Connection;
    int status = 0; // HTTP status when one arrived, else 0
    QString description; // short text, fit for a delegate's error method
    QString fullDescription; // longer text with the address (no query) and the cause
    bool redirectRefused = false; // the server sent the request where it may not go
};

struct HttpResponse
{
    int status = 0;
    QByteArray body;
    QJsonDocument json; // set when the body is a JSON object or array
    QJsonValue value; // the top-level JSON value of any kind; undefined when not JSON
    QByteArray contentType;
};

// One file part of a multipart upload.
struct HttpFilePart
{
    QString name; // form field name, e.g. "image[]"
    QString fileName; // empty: no filename attribute
    QString contentType; // e.g. "jpg/png"
    QByteArray data;
};

// The HTTP client every request of the system goes through: GET, form-encoded POST and
// multipart POST with upload progress. Callbacks run on the main thread and are dropped when
// the `context` object given with the request has been destroyed.
class HttpClient : public QObject
{
    Q_OBJECT
public:
    enum class Expect { Json, AnyBody };

    struct Callbacks
    {
        std::function<void(const HttpResponse &)> success;
        std::function<void(const HttpError &)> failure;
        std::function<void(qint64 sent, qint64 total)> uploadProgress; // only reports with total > 0
    };

    using Fields = QList<QPair<QString, QString>>;

    // What one request may differ in from the client's defaults. A ceiling above zero replaces the
    // client's; a deadline tighter than the client's takes its place. Every reader of an answer (the site's
    // API, pictures, the chat server, the Facebook graph) goes through this client, each with the bounds that fit it.
    struct Options
    {
        qint64 maximumAnswerBytes = 0;
        int deadline = 0;
        // Public files (pictures, songs) may move to another http(s) host, though never from https
        // to http; every other request follows a redirect only on its own site (see track()).
        bool redirectsAcrossSites = false;
        // The longest silence, when other than the client's.
        int timeout = 0;
        // Above zero: the deadline starts over each time this many more answer bytes have come, so a
        // large file (a song) is bounded by its progress rather than by its total time.
        qint64 progressBytes = 0;
        QList<QPair<QByteArray, QByteArray>> headers;
        // The address as error texts and log lines name it, when the real one carries a secret
        // in its path (a query is never named anyway).
        QUrl shownAs;
    };

    static HttpClient &shared();

    // Answers from this size on are read as JSON on a worker thread, not on the caller's.
    static constexpr qsizetype LargeAnswerBytes = 256 * 1024;
    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    // The longest silence of a transfer before it fails with Kind::Timeout. Default 60 000 ms.
    void setTimeout(int milliseconds);
    int timeout() const;

    // The longest a whole request may take, however steadily its bytes come: past it, the request
    // fails with Kind::Timeout, so an answer dripped a byte at a time fails within a minute. Unlike the
    // silence above, it restarts only on progress: an upload's each time UploadProgressBytes more
    // have gone out (and once when the whole body is out, for the answer), an answer's only when
    // its request asks for it (Options::progressBytes). An upload's bytes count as gone out when the
    // system takes them, ahead of the site by as much as the socket's send buffer holds, so each of
    // its restarts allows the deadline once for every UploadProgressBytes of the most it took at
    // once. Default 60 000 ms.
    static constexpr int DefaultDeadline = 60 * 1000;
    static constexpr qint64 UploadProgressBytes = 64 * 1024;
    void setDeadline(int milliseconds);
    int deadline() const;

    // The most bytes an answer may have: a larger one (announced or arriving) is aborted and fails
    // with Kind::TooLarge, so an endless answer cannot fill memory. Default 64 MiB, far above any
    // page of the site's API.
    static constexpr qint64 DefaultMaximumAnswerBytes = qint64(64) * 1024 * 1024;
    void setMaximumAnswerBytes(qint64 bytes);
    qint64 maximumAnswerBytes() const;

    // How far Qt's network thread may read ahead of what the client has taken from an answer.
    static constexpr qint64 ReadAheadBytes = qint64(1) * 1024 * 1024;

    // The answer bytes held right now by requests of this client still under way.
    qint64 bytesHeld() const;

    // Whether this client's requests count as the member's network activity (NetworkActivity).
    // On by default; off for a client whose requests wait on their server for ever (a chat poll).
    void setCountsAsActivity(bool counts) { m_countsAsActivity = counts; }

    QNetworkReply *get(const QUrl &url, QObject *context, Callbacks callbacks, Expect expect = Expect::Json);
    QNetworkReply *get(const QUrl &url, QObject *context, Callbacks callbacks, Expect expect, const Options &options);
    // A body sent as it is, under its own content type.
    QNetworkReply *post(const QUrl &url, const QByteArray &body, const QByteArray &contentType, QObject *context,
                        Callbacks callbacks, Expect expect, const Options &options);
    QNetworkReply *postForm(const QUrl &url, const Fields &fields, QObject *context, Callbacks callbacks,
                            Expect expect = Expect::Json);
    // Text fields first, in order, then the file parts, in order.
    QNetworkReply *postMultipart(const QUrl &url, const Fields &fields, const QList<HttpFilePart> &files,
                                 QObject *context, Callbacks callbacks, Expect expect = Expect::Json);

    // The address as it may appear in a log line or error text: no query, no fragment, no user info.
    static QString redactedUrl(const QUrl &url);

    // Aborts a request; its failure callback (if the context still exists) gets Kind::Cancelled.
    static void cancel(QNetworkReply *reply);
    // Aborts a request whose answer nobody waits for any more: no callback runs. Safe on a reply
    // that has finished or is null. (A request whose context is destroyed is ended this way as soon
    // as its answer starts, so a closed screen does not keep downloading.)
    static void abandon(QNetworkReply *reply);

    QNetworkAccessManager *networkAccessManager() const;

private:
    QNetworkReply *track(QNetworkReply *reply, const QUrl &url, QObject *context, Callbacks callbacks, Expect expect,
                         const Options &options);
    QNetworkRequest makeRequest(const QUrl &url, Expect expect, const Options &options) const;
    // The transport's verdict and the body, before the body is read as JSON.
    std::variant<HttpResponse, HttpError> evaluate(QNetworkReply *reply, const QUrl &url, QByteArray body) const;
    static bool wantsJson(const HttpResponse &response, Expect expect);
    static std::variant<HttpResponse, HttpError> withJson(HttpResponse response, const std::optional<QJsonValue> &value,
                                                          const QUrl &url, Expect expect, int operation);
    static void deliver(const std::variant<HttpResponse, HttpError> &outcome, const Callbacks &callbacks);

    QNetworkAccessManager *m_manager;
    int m_timeout = 60000;
    int m_deadline = DefaultDeadline;
    qint64 m_maximumAnswerBytes = DefaultMaximumAnswerBytes;
    qint64 m_bytesHeld = 0;
    bool m_countsAsActivity = true;
};
