// Every reader of a network answer in the client, against a site that answers without end, drips
// its answer, or announces more than any reader takes: each read fails past its ceiling or its
// deadline, and the bytes it holds meanwhile stay within the ceiling. A chat server that sends
// faster than its messages are decoded is read no faster: what waits stays within the inbox's bound.
#include "core/facebooksessioncontroller.h"
#include "fixture-site/fixturesite.h"
#include "messages/chatmanager.h"
#include "music/songdownload.h"
#include "platform/facebooksession.h"
#include "platform/httpclient.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/socketio/client.h"
#include "platform/socketio/packet.h"
#include "platform/ui/imageloader.h"
#include "support/facebookstandin.h"
#include "support/scriptedchatpeer.h"
#include "support/shards.h"
#include "support/testsupport.h"

#include <QDir>
#include <QImage>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

// ByteASecond: an answer a byte a second, read at the client's own deadline.
enum class Shape { Endless, Drip, HugeAnnouncedLength, ByteASecond };

// Deadlines this short keep a dripping row brief; the readers' own are tens of seconds.
constexpr int TestDeadlineMs = 1500;

// One reader, started against the site: it sets `failed` once the read has failed, and tells the
// bytes it holds right now.
struct Reader
{
    QString path; // where its request goes on the site
    qint64 ceiling = 0;
    bool hasDeadlineForTests = true; // whether a test can shorten its deadline to TestDeadlineMs
};

// Run by one row: starts the read, returns the bytes it holds when asked.
using Start = std::function<std::function<qint64()>(fixture::FixtureSite &site, QObject *context, bool *failed)>;

}

Q_DECLARE_METATYPE(Shape)
Q_DECLARE_METATYPE(Start)

class TestBoundedReaders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = testsupport::startSite(false);
        QVERIFY(m_site);
        testsupport::useFacebookStandIns(m_site->url());
    }

    void init()
    {
        QUORVIA_SKIP_OUTSIDE_SHARD();
        QVERIFY(testsupport::quietSite(*m_site));
    }

    void everyReaderFailsPastItsBounds_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("ceiling");
        QTest::addColumn<Start>("start");

        // The site's API, through the shared client every operation uses.
        const Start api = [](fixture::FixtureSite &site, QObject *context, bool *failed) {
            HttpClient::shared().setDeadline(TestDeadlineMs);
            HttpClient::Callbacks callbacks;
            callbacks.failure = [failed](const HttpError &) { *failed = true; };
            HttpClient::shared().get(QUrl(site.url() + QStringLiteral("bounded/api")), context, callbacks);
            return std::function<qint64()>([] { return HttpClient::shared().bytesHeld(); });
        };
        // Pictures and the stickers a chat peer names: the placeholder stays (a null picture).
        const Start picture = [](fixture::FixtureSite &site, QObject *context, bool *failed) {
            auto *loader = new ImageLoader(context);
            // Under the suite's own cache folder, removed with it when the suite ends.
            loader->setDiskCacheFolder(QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                                           .filePath(QStringLiteral("bounded-readers-%1").arg(quintptr(loader))));
            loader->setDeadline(TestDeadlineMs);
            loader->load(QUrl(site.url() + QStringLiteral("bounded/picture.png")), context,
                         [failed](const QImage &image) { *failed = image.isNull(); });
            return std::function<qint64()>([loader] { return loader->bytesHeld(); });
        };
        const Start stickerGroups = [](fixture::FixtureSite &site, QObject *context, bool *failed) {
            HttpClient::shared().setDeadline(TestDeadlineMs);
            Settings::standard().setString(QStringLiteral("chatServerUrl"), site.url() + QStringLiteral("bounded"));
            SecretStore::shared().setValue(SecretStore::MessageKey, QStringLiteral("groups"));
            ChatManager::requestStickerGroups(
                context, [](const QList<StickerGroup> &) {}, [failed](const QString &) { *failed = true; });
            return std::function<qint64()>([] { return HttpClient::shared().bytesHeld(); });
        };
        const Start graph = [](fixture::FixtureSite &, QObject *context, bool *failed) {
            HttpClient::shared().setDeadline(TestDeadlineMs);
            auto *facebook = new FacebookSession(context);
            SecretStore::shared().setValue(FacebookSession::TokenSecretKey, QStringLiteral("graph-token"));
            facebook->openActiveSession(FacebookSessionController::ReadPermissions, false);
            facebook->requestMe(context,
                                [failed](const QVariantMap &, const QString &error) { *failed = !error.isEmpty(); });
            return std::function<qint64()>([] { return HttpClient::shared().bytesHeld(); });
        };
        // A song is bounded by its progress, not its total time: its own bound is shortened, the
        // client's deadline is not.
        const Start song = [](fixture::FixtureSite &site, QObject *context, bool *failed) {
            auto *download = new SongDownload(context);
            download->setTimeout(TestDeadlineMs);
            QObject::connect(download, &SongDownload::failed, context, [failed] { *failed = true; });
            download->start(site.url() + QStringLiteral("bounded/song.mp3"));
            return std::function<qint64()>([] { return HttpClient::shared().bytesHeld(); });
        };
        const Start handshake = [](fixture::FixtureSite &site, QObject *context, bool *failed) {
            auto *client = new socketio::Client(context);
            client->setConnectTimeout(TestDeadlineMs);
            QObject::connect(client, &socketio::Client::handshakeFailed, context, [failed] { *failed = true; });
            client->connectToHost(QStringLiteral("127.0.0.1"), site.port());
            return std::function<qint64()>([client] { return client->bytesHeld(); });
        };
        // The server announces a heartbeat of days: the poll's deadline is the client's all the same.
        const Start poll = [](fixture::FixtureSite &site, QObject *context, bool *failed) {
            auto *client = new socketio::Client(context);
            client->setTransports({QStringLiteral("xhr-polling")});
            client->setMaximumServerSilence(TestDeadlineMs);
            client->setConnectTimeout(testsupport::EventTimeoutMs);
            // The poll itself fails, not the wait for the connection.
            QObject::connect(client, &socketio::Client::disconnected, context, [failed](const QString &reason) {
                *failed = reason.startsWith(QLatin1String("polling failed"));
            });
            client->connectToHost(QStringLiteral("127.0.0.1"), site.port());
            return std::function<qint64()>([client] { return client->bytesHeld(); });
        };

        const struct
        {
            const char *name;
            QString path;
            qint64 ceiling;
            Start start;
            bool shortDeadline;
        } readers[] = {
            {"site api", QStringLiteral("/bounded/api"), HttpClient::DefaultMaximumAnswerBytes, api, true},
            {"picture", QStringLiteral("/bounded/picture.png"), ImageLoader::MaximumPictureBytes, picture, true},
            {"sticker groups", QStringLiteral("/bounded/groups/stickers"), ChatManager::MaximumStickerGroupsBytes,
             stickerGroups, true},
            {"facebook graph", QStringLiteral("/facebook/graph/me"), FacebookSession::MaximumGraphAnswerBytes, graph,
             true},
            {"song", QStringLiteral("/bounded/song.mp3"), SongDownload::DefaultSizeLimit, song, true},
            {"chat handshake", QStringLiteral("/socket.io/1/"), socketio::Client::MaxHandshakeBytes, handshake, true},
            {"chat poll", QStringLiteral("/socket.io/1/xhr-polling/*"), socketio::Client::MaxPollingBytes, poll, true},
        };
        const struct
        {
            const char *name;
            Shape shape;
        } shapes[] = {{"endless", Shape::Endless}, {"drip", Shape::Drip}, {"huge length", Shape::HugeAnnouncedLength}};
        QTest::addColumn<Shape>("shape");
        for (const auto &reader : readers) {
            for (const auto &shape : shapes) {
                if (shape.shape == Shape::Drip && !reader.shortDeadline)
                    continue;
                QTest::addRow("%s, %s", reader.name, shape.name)
                    << reader.path << reader.ceiling << reader.start << shape.shape;
            }
        }
        // Nothing shortened: the site's API at the client's own deadline.
        const Start apiAtItsOwnDeadline = [](fixture::FixtureSite &site, QObject *context, bool *failed) {
            HttpClient::Callbacks callbacks;
            callbacks.failure = [failed](const HttpError &) { *failed = true; };
            HttpClient::shared().get(QUrl(site.url() + QStringLiteral("bounded/api")), context, callbacks);
            return std::function<qint64()>([] { return HttpClient::shared().bytesHeld(); });
        };
        QTest::addRow("site api, a byte a second")
            << QStringLiteral("/bounded/api") << HttpClient::DefaultMaximumAnswerBytes << apiAtItsOwnDeadline
            << Shape::ByteASecond;
    }

    void everyReaderFailsPastItsBounds()
    {
        QFETCH(QString, path);
        QFETCH(qint64, ceiling);
        QFETCH(Start, start);
        QFETCH(Shape, shape);
        const auto restore = qScopeGuard([] { HttpClient::shared().setDeadline(HttpClient::DefaultDeadline); });

        fixture::Response hostile = fixture::Response::text("[", 200, "application/json");
        hostile.endless = shape != Shape::HugeAnnouncedLength;
        hostile.dripEveryMs = shape == Shape::Drip ? 20 : shape == Shape::ByteASecond ? 1000 : 0;
        if (shape == Shape::ByteASecond)
            hostile.dripBytes = 1;
        if (shape == Shape::HugeAnnouncedLength)
            hostile.announcedLength = qint64(1) << 40;
        m_site->onPath(path, [hostile](const fixture::Request &) { return hostile; });
        // The chat server's handshake, when the hostile answer is the poll's.
        if (path.startsWith(QLatin1String("/socket.io/1/xhr-polling"))) {
            m_site->onPath(QStringLiteral("/socket.io/1/"), [](const fixture::Request &) {
                return fixture::Response::text("sid1:999999:60:xhr-polling");
            });
        }
        const auto forget = qScopeGuard([this, path] {
            m_site->onPath(path, [](const fixture::Request &) { return fixture::Response::text("", 404); });
            m_site->onPath(QStringLiteral("/socket.io/1/"),
                           [](const fixture::Request &) { return fixture::Response::text("", 404); });
        });

        QObject context;
        bool failed = false;
        const std::function<qint64()> held = start(*m_site, &context, &failed);
        // What the reader holds is watched on every turn of the event loop while it reads.
        qint64 mostHeld = 0;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] { mostHeld = std::max(mostHeld, held()); });
        watch.start(0);
        // The client's own deadline is a minute: the wait goes well past it.
        QTRY_VERIFY_WITH_TIMEOUT(failed, 2 * testsupport::EventTimeoutMs);
        watch.stop();
        QVERIFY2(mostHeld <= ceiling + HttpClient::ReadAheadBytes,
                 qPrintable(QStringLiteral("held %1 bytes").arg(mostHeld)));
        QTRY_COMPARE(held(), qint64(0));
        // The site sees the reader hang up: nothing keeps downloading.
        QTRY_COMPARE(m_site->endlessAnswersOpen(), 0);
    }

    // An upload's deadline follows its progress: one that keeps going is not cut at the deadline,
    // even while megabytes it handed over wait in the system's buffers for the site to read them,
    // and one that all but stops fails by it (once the site had the deadline for each step of
    // what was handed over at once).
    void anUploadIsBoundedByItsProgress_data()
    {
        QTest::addColumn<int>("readBytesPerSecond");
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<int>("bodyBytes");
        QTest::addColumn<bool>("succeeds");
        // Slow enough that what the system holds of the body (megabytes) takes longer than the
        // deadline to reach the site, and the body several times what the site reads within the
        // deadline. The row that succeeds keeps a deadline of seconds: on a loaded machine the
        // request's start alone may take longer than the short one, and that would be the
        // machine, not the upload.
        QTest::addRow("going on past the deadline") << 512 * 1024 << 4000 << 12 * 1024 * 1024 << true;
        QTest::addRow("all but stopped") << 1024 << TestDeadlineMs << 12 * 1024 * 1024 << false;
    }

    void anUploadIsBoundedByItsProgress()
    {
        QFETCH(int, readBytesPerSecond);
        QFETCH(int, deadlineMs);
        QFETCH(int, bodyBytes);
        QFETCH(bool, succeeds);
        // A site of the row's own: what the client left in its socket at its failure reaches nobody
        // once the site goes, so the next row starts from a quiet site.
        fixture::FixtureSite site;
        QVERIFY(site.listen());
        const QString path = QStringLiteral("/bounded/upload");
        site.onPath(path, [](const fixture::Request &) { return fixture::Response::output(true); });
        site.setUploadPace(readBytesPerSecond);

        HttpClient client;
        client.setDeadline(deadlineMs);
        // More than the kernels take at once.
        const QByteArray picture(bodyBytes, 'p');
        std::optional<HttpError> error;
        bool done = false;
        HttpClient::Callbacks callbacks;
        callbacks.success = [&done](const HttpResponse &) { done = true; };
        callbacks.failure = [&done, &error](const HttpError &failure) {
            error = failure;
            done = true;
        };
        client.postMultipart(
            QUrl(site.url() + path.mid(1)), {{QStringLiteral("method"), QStringLiteral("upload")}},
            {HttpFilePart{QStringLiteral("image"), QStringLiteral("big.jpg"), QStringLiteral("image/jpeg"), picture}},
            nullptr, callbacks);
        QTRY_VERIFY_WITH_TIMEOUT(done, 2 * testsupport::EventTimeoutMs);
        QCOMPARE(!error.has_value(), succeeds);
        if (error)
            QCOMPARE(error->kind, HttpError::Kind::Timeout);
        else
            QVERIFY(site.requestsFor(path).value(0).body.size() > picture.size());
    }

    // A chat server that answers every poll at once with nothing gets the next poll later each time,
    // not a new request every few milliseconds.
    void pollsAnsweredAtOnceWithNothingBackOff()
    {
        m_site->onPath(QStringLiteral("/socket.io/1/"),
                       [](const fixture::Request &) { return fixture::Response::text("sid2:60:60:xhr-polling"); });
        int polls = 0;
        m_site->onPath(QStringLiteral("/socket.io/1/xhr-polling/*"), [&polls](const fixture::Request &request) {
            if (request.verb != "GET")
                return fixture::Response::text("1");
            return fixture::Response::text(polls++ == 0 ? "1::" : "8::");
        });
        const auto forget = qScopeGuard([this] {
            for (const QString &path : {QStringLiteral("/socket.io/1/"), QStringLiteral("/socket.io/1/xhr-polling/*")})
                m_site->onPath(path, [](const fixture::Request &) { return fixture::Response::text("", 404); });
        });
        socketio::Client client;
        client.setTransports({QStringLiteral("xhr-polling")});
        QSignalSpy connected(&client, &socketio::Client::connected);
        QSignalSpy disconnected(&client, &socketio::Client::disconnected);
        client.connectToHost(QStringLiteral("127.0.0.1"), m_site->port());
        QVERIFY(connected.wait(testsupport::EventTimeoutMs));
        QTRY_VERIFY(polls >= 5);
        QList<QDateTime> sent;
        for (const fixture::Request &request : m_site->requestsFor(QStringLiteral("/socket.io/1/xhr-polling/sid2"))) {
            if (request.verb == "GET")
                sent << request.receivedAt;
        }
        QVERIFY(sent.size() >= 5);
        // After three answers of nothing in a row the fifth poll waits four times the first delay
        // (at least twice is asked here); without the back-off it follows within milliseconds.
        const qint64 gap = sent.at(3).msecsTo(sent.at(4));
        QVERIFY2(gap >= 2 * socketio::Client::FirstPollDelayMs - 50, qPrintable(QStringLiteral("%1 ms").arg(gap)));
        QVERIFY(client.isConnected());
        QCOMPARE(disconnected.size(), 0);
        client.disconnectFromHost();
    }

    // A chat server that sends messages just under the size ceiling as fast as they are taken: the
    // messages waiting to be decoded stay within the inbox's bound, reading stops meanwhile (the
    // connection stays up) and every message still arrives.
    void theChatInboxStaysWithinItsBound_data()
    {
        QTest::addColumn<QString>("transport");
        QTest::newRow("websocket") << QStringLiteral("websocket");
        QTest::newRow("xhr-polling") << QStringLiteral("xhr-polling");
    }

    void theChatInboxStaysWithinItsBound()
    {
        QFETCH(QString, transport);
        const QByteArray event = QStringLiteral(R"(5:::{"name":"receive:message","args":[{"message":"%1"}]})")
                                     .arg(QString(1'000'000, QLatin1Char('a')))
                                     .toUtf8();
        QVERIFY(event.size() < socketio::Client::MaxMessageBytes);
        testsupport::ScriptedChatPeer peer;
        quint16 port = m_site->port();
        if (transport == QLatin1String("websocket")) {
            QVERIFY(peer.listen());
            port = peer.port();
            peer.setScript(testsupport::ScriptedChatPeer::flood(event));
        } else {
            // Each poll brings two such messages, all a poll answer may hold.
            const QString message = QString::fromUtf8(event);
            const QByteArray two = socketio::encodePayload({message, message}).toUtf8();
            QVERIFY(two.size() <= socketio::Client::MaxPollingBytes);
            m_site->onPath(QStringLiteral("/socket.io/1/"),
                           [](const fixture::Request &) { return fixture::Response::text("sid3:60:60:xhr-polling"); });
            auto polls = std::make_shared<int>(0);
            m_site->onPath(QStringLiteral("/socket.io/1/xhr-polling/*"), [polls, two](const fixture::Request &request) {
                if (request.verb != "GET")
                    return fixture::Response::text("1");
                return fixture::Response::text((*polls)++ == 0 ? QByteArray("1::") : two);
            });
        }
        const auto forget = qScopeGuard([this] {
            for (const QString &path : {QStringLiteral("/socket.io/1/"), QStringLiteral("/socket.io/1/xhr-polling/*")})
                m_site->onPath(path, [](const fixture::Request &) { return fixture::Response::text("", 404); });
        });

        socketio::Client client;
        client.setTransports({transport});
        QSignalSpy disconnected(&client, &socketio::Client::disconnected);
        int received = 0;
        connect(&client, &socketio::Client::eventReceived, this, [&received] { ++received; });
        qint64 mostWaiting = 0;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] { mostWaiting = std::max(mostWaiting, client.inboxBytes()); });
        watch.start(0);
        client.connectToHost(QStringLiteral("127.0.0.1"), port);
        QTRY_VERIFY_WITH_TIMEOUT(received >= 40, testsupport::EventTimeoutMs);
        watch.stop();
        QVERIFY2(mostWaiting <= socketio::Client::InboxCeilingBytes,
                 qPrintable(QStringLiteral("%1 bytes waited to be decoded").arg(mostWaiting)));
        QVERIFY(client.isConnected());
        QCOMPARE(disconnected.size(), 0);
        QCOMPARE(client.transportName(), transport);
        client.disconnectFromHost();
    }

private:
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestBoundedReaders)
#include "tst_boundedreaders.moc"
