// The table of bounds, walked from the code: every row is filled past its ceiling, in count or in
// bytes, through the holder itself (pictures through the loader against the site, chat text through
// the socket, entities through the store), and what the holder keeps stays within the row.
#include "core/entities.h"
#include "core/entitystore.h"
#include "feed/feedimages.h"
#include "fixture-site/fixturesite.h"
#include "messages/chatmanager.h"
#include "messages/chatviewcontroller.h"
#include "messages/conversation.h"
#include "platform/desktopnotifier.h"
#include "platform/paths.h"
#include "platform/sessionbounds.h"
#include "platform/socketio/client.h"
#include "platform/ui/drafts.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keptpictures.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/notice.h"
#include "platform/ui/pictures.h"
#include "platform/ui/viewcontroller.h"
#include "platform/urlcache.h"
#include "support/notificationstandin.h"
#include "support/scriptedchatpeer.h"
#include "support/testimages.h"
#include "support/testsupport.h"

#include <QBuffer>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkCacheMetaData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using SessionBounds::Held;

namespace {

// What a row was offered, and the most it held meanwhile.
struct Filled
{
    qint64 offeredCount = 0;
    qint64 offeredBytes = 0;
    qint64 heldCount = 0;
    qint64 heldBytes = 0;

    void held(qint64 count, qint64 bytes)
    {
        heldCount = std::max(heldCount, count);
        heldBytes = std::max(heldBytes, bytes);
    }
};

// The files under `folder` (all levels), and their bytes.
std::pair<qint64, qint64> folderUse(const QString &folder)
{
    qint64 count = 0;
    qint64 bytes = 0;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        ++count;
        bytes += files.fileInfo().size();
    }
    return {count, bytes};
}

std::shared_ptr<Message> messageWith(const QString &text, const QString &from = QStringLiteral("2"))
{
    auto message = std::make_shared<Message>();
    message->mText = text;
    message->mFrom = from;
    message->mTo = QStringLiteral("1");
    return message;
}

} // namespace

class TestSessionBounds : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    QByteArray m_bigPicture; // 1024 x 1024: 4 MiB decoded
    QByteArray m_noisePicture; // a file of some 5 MiB

    // Loads each address through `loader` and waits for all of them; `each` runs after each lands.
    void loadAll(ImageLoader &loader, const QList<QUrl> &urls, const std::function<void()> &each = {})
    {
        QObject target;
        for (const QUrl &url : urls) {
            bool landed = false;
            loader.load(url, &target, [&landed](const QImage &) { landed = true; });
            QTRY_VERIFY(landed);
            if (each)
                each();
        }
    }

    QList<QUrl> addresses(const QString &path, int count)
    {
        QList<QUrl> urls;
        for (int i = 0; i < count; ++i)
            urls << QUrl(m_site->url() + path + QStringLiteral("?n=%1").arg(i));
        return urls;
    }

    void fillPictureMemory(const SessionBounds::Bound &bound, Filled &filled)
    {
        ImageLoader loader;
        QTemporaryDir disk;
        loader.setDiskCacheFolder(disk.path());
        const int count = int(bound.bytes / (4 * SessionBounds::MiB)) + 4;
        loadAll(loader, addresses(QStringLiteral("bounds/big.png"), count),
                [&] { filled.held(0, loader.memoryCacheBytes()); });
        filled.offeredCount = count;
        filled.offeredBytes = qint64(count) * 4 * SessionBounds::MiB;
    }

    void fillRowPictures(const SessionBounds::Bound &bound, Filled &filled)
    {
        FeedImages::clearCache();
        ImageView view;
        view.resize(300, 300);
        // 300 x 300 pixels of four bytes each, made from each picture.
        const qint64 each = 300 * 300 * 4;
        const int count = int(bound.bytes / each) + 10;
        for (const QUrl &url : addresses(QStringLiteral("bounds/small.png"), count)) {
            FeedImages::load(&view, url.toString(), QString(), FeedImages::Appearance::Plain);
            QTRY_VERIFY2(FeedImages::isAtHand(url.toString(), view.size()), qPrintable(url.toString()));
            filled.held(0, qint64(FeedImages::pictureCost()) * SessionBounds::KiB);
        }
        filled.offeredCount = count;
        filled.offeredBytes = qint64(count) * each;
    }

    void fillRowArtwork(const SessionBounds::Bound &bound, Filled &filled)
    {
        FeedImages::clearCache();
        qint64 offered = 0;
        for (int side = 20; offered <= 2 * bound.bytes; ++side) {
            FeedImages::tinted(QStringLiteral("photo_like"), QSize(side, side), Qt::white);
            offered += qint64(side) * side * 4;
            filled.held(0, qint64(FeedImages::artworkCost()) * SessionBounds::KiB);
            ++filled.offeredCount;
        }
        filled.offeredBytes = offered;
    }

    void fillPictureDisk(const SessionBounds::Bound &bound, Filled &filled)
    {
        ImageLoader loader;
        QTemporaryDir disk;
        // An earlier session's files, just within the bytes and past the count: sparse, so they
        // take no room on the machine's disk.
        const qint64 kept = bound.count + 100;
        const qint64 fileBytes = (bound.bytes - 8 * SessionBounds::MiB) / kept;
        for (qint64 i = 0; i < kept; ++i) {
            QFile file(disk.filePath(QStringLiteral("earlier-%1").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(fileBytes));
        }
        loader.setDiskCacheFolder(disk.path());
        const QList<QUrl> urls = addresses(QStringLiteral("bounds/noise.png"), 8);
        loadAll(loader, urls, [&] {
            const auto [count, bytes] = folderUse(disk.path());
            filled.held(count, bytes);
        });
        QVERIFY(QFileInfo::exists(loader.diskCachePath(urls.last())));
        filled.offeredCount = kept + urls.size();
        filled.offeredBytes = kept * fileBytes + urls.size() * m_noisePicture.size();
    }

    void fillFailedPictures(const SessionBounds::Bound &bound, Filled &filled)
    {
        ImageLoader loader;
        QTemporaryDir disk;
        loader.setDiskCacheFolder(disk.path());
        const QList<QUrl> urls = addresses(QStringLiteral("bounds/missing.png"), int(bound.count) + 50);
        // One view each: a view hears only of the last picture it asked for.
        std::vector<std::unique_ptr<QObject>> views;
        int landed = 0;
        for (const QUrl &url : urls) {
            views.push_back(std::make_unique<QObject>());
            loader.load(url, views.back().get(), [&landed](const QImage &) { ++landed; });
        }
        QTRY_COMPARE(landed, urls.size());
        QVERIFY(loader.isRememberedAsFailed(urls.last()));
        filled.offeredCount = urls.size();
        filled.held(loader.failuresKept(), qint64(loader.failuresKept()) * ImageLoader::FailureKeyBytes);
    }

    // Answers of a public address go to memory and to disk alike.
    void fillUrlCache(Held held, const SessionBounds::Bound &bound, Filled &filled)
    {
        QTemporaryDir folder;
        UrlCache cache(folder.path());
        const QByteArray answer(SessionBounds::MiB, 'x');
        const int count = int(2 * bound.bytes / answer.size());
        for (int i = 0; i < count; ++i) {
            QNetworkCacheMetaData meta;
            meta.setUrl(QUrl(QStringLiteral("http://127.0.0.1:9/files/%1.bin").arg(i)));
            meta.setSaveToDisk(true);
            QIODevice *device = cache.prepare(meta);
            QVERIFY(device);
            device->write(answer);
            cache.insert(device);
            if (held == Held::UrlCacheMemory)
                filled.held(0, cache.memoryCacheSize());
            else
                filled.held(0, folderUse(cache.diskFolder()).second);
        }
        filled.offeredCount = count;
        filled.offeredBytes = qint64(count) * answer.size();
    }

    // A chat server that writes messages of just under a MiB as fast as the connection takes them.
    void fillChatInbox(const SessionBounds::Bound &bound, Filled &filled)
    {
        const QByteArray event = QStringLiteral(R"(5:::{"name":"receive:message","args":[{"message":"%1"}]})")
                                     .arg(QString(1'000'000, QLatin1Char('a')))
                                     .toUtf8();
        testsupport::ScriptedChatPeer peer;
        QVERIFY(peer.listen());
        peer.setScript(testsupport::ScriptedChatPeer::flood(event));
        socketio::Client client;
        client.setTransports({QStringLiteral("websocket")});
        int received = 0;
        connect(&client, &socketio::Client::eventReceived, this, [&received] { ++received; });
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] { filled.held(0, client.inboxBytes()); });
        watch.start(0);
        client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
        const int wanted = int(2 * bound.bytes / (2 * 1'000'000)) + 2;
        QTRY_VERIFY(received >= wanted);
        watch.stop();
        filled.offeredCount = received;
        filled.offeredBytes = qint64(received) * 2 * 1'000'000;
        client.disconnectFromHost();
    }

    // Events the member sends while the chat server has not answered the handshake yet.
    void fillChatEventsWaiting(const SessionBounds::Bound &bound, Filled &filled)
    {
        testsupport::ScriptedChatPeer peer;
        QVERIFY(peer.listen());
        peer.failHandshakes(1, testsupport::ScriptedChatPeer::Handshake::NeverAnswered);
        socketio::Client client;
        client.connectToHost(QStringLiteral("127.0.0.1"), peer.port());
        QTRY_COMPARE(peer.handshakes(), 1);
        const QString text(64 * 1024, QLatin1Char('e'));
        int refused = 0;
        for (qint64 i = 0; i < 2 * bound.count; ++i) {
            if (!client.emitEvent(QStringLiteral("send:message"), {QJsonObject{{"message", text}}}))
                ++refused;
            filled.held(client.eventsWaiting(), client.eventBytesWaiting());
        }
        QVERIFY(refused > 0);
        filled.offeredCount = 2 * bound.count;
        filled.offeredBytes = 2 * bound.count * text.size() * 2;
        client.disconnectFromHost();
    }

    // Received rows past the window, then own rows heavy enough to pass its bytes.
    void fillConversationRows(const SessionBounds::Bound &bound, Filled &filled)
    {
        Conversation conversation;
        const QString text(512, QLatin1Char('r'));
        for (qint64 i = 0; i < 2 * bound.count; ++i) {
            conversation.append(messageWith(text));
            filled.held(conversation.size(), conversation.bytes());
        }
        filled.offeredCount = 2 * bound.count;
        filled.offeredBytes = 2 * bound.count * text.size() * 2;
        // What the member typed is kept whole: rows sent push the oldest out by their bytes.
        const QString typed(SessionBounds::MiB / 2, QLatin1Char('t'));
        while (filled.offeredBytes <= 2 * bound.bytes + 2 * bound.count * text.size() * 2) {
            conversation.insertOwn(messageWith(typed, QStringLiteral("1")), Conversation::Delivery::Sent);
            filled.held(conversation.size(), conversation.bytes());
            ++filled.offeredCount;
            filled.offeredBytes += typed.size() * 2;
        }
        QCOMPARE(conversation.rows().last().message->mText->size(), typed.size());
    }

    // A history page and a live row, each with a text of a MiB.
    void fillMessageText(const SessionBounds::Bound &, Filled &filled)
    {
        const QString huge(SessionBounds::MiB, QLatin1Char('h'));
        Conversation conversation;
        conversation.replaceAll({messageWith(huge)});
        auto live = messageWith(huge);
        Conversation::cutText(*live);
        conversation.append(live);
        for (const Conversation::Row &row : conversation.rows()) {
            const QString kept = row.message->mText.value_or(QString());
            QVERIFY(kept.endsWith(QChar(0x2026)));
            filled.held(kept.size(), kept.size() * 2);
        }
        filled.offeredCount = huge.size();
        filled.offeredBytes = huge.size() * 2;
    }

    // Messages received in one turn, before the screen shows any: twice the count of long texts
    // (cut as they come), then fewer stickers than the count whose addresses (kept whole) weigh
    // past the bytes.
    void fillArrivals(const SessionBounds::Bound &bound, Filled &filled)
    {
        ChatViewController screen;
        auto friendMember = std::make_shared<User>();
        friendMember->uID = 2;
        screen.setCurrentFriend(friendMember);
        const auto weigh = [&screen, &filled] {
            qint64 bytes = 0;
            for (const auto &message : screen.arrivals())
                bytes += message->textBytes();
            filled.held(screen.arrivals().size(), bytes);
        };
        const QString text(64 * 1024, QLatin1Char('a'));
        const qint64 count = 2 * bound.count;
        // Their turn to be shown comes after the screen is gone.
        for (qint64 i = 0; i < count; ++i) {
            screen.receiveMessageWithMessageContent(text, 2);
            weigh();
        }
        const QString address = QStringLiteral("http://chat.example.org/stickers/") + QString(256 * 1024, u's');
        const qint64 stickers = bound.count / 2;
        QVERIFY(stickers * address.size() * 2 > 2 * bound.bytes);
        for (qint64 i = 0; i < stickers; ++i) {
            screen.receiveStickerWithStickerUrl(address, 2);
            weigh();
        }
        QVERIFY(!screen.arrivals().isEmpty());
        QCOMPARE(screen.arrivals().last()->mImageUrl.value_or(QString()), address);
        filled.offeredCount = count + stickers;
        filled.offeredBytes = count * text.size() * 2 + stickers * address.size() * 2;
    }

    // Fewer entities than a batch, with texts heavy enough to pass its bytes.
    void fillStoreBatch(const SessionBounds::Bound &bound, Filled &filled)
    {
        QTemporaryDir folder;
        EntityStore &store = EntityStore::shared();
        store.setFilePath(folder.filePath(QStringLiteral("bounds.sqlite")));
        const QString text(64 * 1024, QLatin1Char('s'));
        const qint64 count = 2 * bound.bytes / (text.size() * 2);
        QVERIFY(count < bound.count);
        for (qint64 i = 0; i < count; ++i)
            store.create<Message>()->mText = text;
        filled.offeredCount = count;
        filled.offeredBytes = count * text.size() * 2;
        // Written from the event loop, not kept for the next batch.
        QTRY_VERIFY(store.pendingBytes() < bound.bytes && store.pendingCount() < bound.count);
        filled.held(store.pendingCount(), store.pendingBytes());
        QVERIFY(store.save());
    }

    // Entities kept while the file cannot be written.
    void fillStoreKept(const SessionBounds::Bound &bound, Filled &filled)
    {
        QTemporaryDir folder;
        QFile blocker(folder.filePath(QStringLiteral("not-a-folder")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        EntityStore &store = EntityStore::shared();
        store.setFilePath(folder.filePath(QStringLiteral("not-a-folder/bounds.sqlite")));
        const auto restore = qScopeGuard([&] {
            store.forgetAll();
            store.setFilePath({});
        });
        for (size_t i = 0; i < EntityStore::BatchSize; ++i)
            store.create<Message>()->mText = QStringLiteral("first");
        QTRY_VERIFY(store.isWaitingToRetry());
        // Entities are weighed on the turn after they were made (their parser fills them first):
        // what is held is looked at after each such turn.
        const QString text(SessionBounds::MiB / 2, QLatin1Char('k'));
        const qint64 count = 2 * bound.bytes / (text.size() * 2);
        for (qint64 i = 0; i < count; i += 8) {
            for (qint64 j = i; j < std::min(count, i + 8); ++j)
                store.create<Message>()->mText = text;
            QTRY_VERIFY(store.pendingBytes() <= bound.bytes);
            filled.held(store.pendingCount(), store.pendingBytes());
        }
        QVERIFY(store.isWaitingToRetry());
        filled.offeredCount = count + qint64(EntityStore::BatchSize);
        filled.offeredBytes = count * text.size() * 2;
    }

    // The shared store writing to a file of its own for the time of a row, forgotten after it.
    struct StoreInFolder
    {
        StoreInFolder()
        {
            EntityStore::shared().save();
            EntityStore::shared().setFilePath(path);
        }
        ~StoreInFolder()
        {
            EntityStore::shared().forgetAll();
            EntityStore::shared().setFilePath({});
        }
        QTemporaryDir folder;
        QString path = folder.filePath(QStringLiteral("bounds.sqlite"));
    };

    // The store file's messages of one conversation, as a reader of the file counts them.
    static std::pair<qint64, qint64> storedConversation(const QString &path, const QString &a, const QString &b)
    {
        std::pair<qint64, qint64> use{-1, -1};
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bounds reader"));
            db.setDatabaseName(path);
            if (db.open()) {
                QSqlQuery query(db);
                query.prepare(QStringLiteral("SELECT COUNT(*), SUM(2 * (LENGTH(COALESCE(mText, '')) + "
                                             "LENGTH(COALESCE(mImageUrl, '')))) FROM \"Message\" WHERE "
                                             "(mFrom = :from1 AND mTo = :to1) OR (mFrom = :from2 AND mTo = :to2)"));
                query.bindValue(QStringLiteral(":from1"), a);
                query.bindValue(QStringLiteral(":to1"), b);
                query.bindValue(QStringLiteral(":from2"), b);
                query.bindValue(QStringLiteral(":to2"), a);
                if (query.exec() && query.next())
                    use = {query.value(0).toLongLong(), query.value(1).toLongLong()};
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bounds reader"));
        return use;
    }

    // Messages of one conversation written to the store file in batches, first twice its count of
    // short ones, then long ones weighing twice its bytes (received live, both ways): after each
    // write the file holds the newest within both ceilings, and the newest of all is there.
    void fillStoredConversation(const SessionBounds::Bound &bound, Filled &filled)
    {
        const StoreInFolder stored;
        const QString &path = stored.path;
        EntityStore &store = EntityStore::shared();
        const QString longText(64 * 1024, QLatin1Char('c'));
        const qint64 shortCount = 2 * bound.count;
        const qint64 longCount = 2 * bound.bytes / (longText.size() * 2) + 1;
        QString newest;
        for (qint64 i = 0; i < shortCount + longCount; ++i) {
            auto message = store.create<Message>();
            const bool mine = i % 2 == 0;
            message->mFrom = mine ? QStringLiteral("1") : QStringLiteral("2");
            message->mTo = mine ? QStringLiteral("2") : QStringLiteral("1");
            newest = i < shortCount ? QStringLiteral("short %1").arg(i) : longText + QString::number(i);
            message->mText = newest;
            filled.offeredBytes += newest.size() * 2;
            // Another conversation's rows are no part of it.
            store.create<Message>()->mFrom = QStringLiteral("3");
            if (i % 250 == 249 || i + 1 == shortCount + longCount) {
                QTRY_VERIFY_WITH_TIMEOUT(store.save(), testsupport::EventTimeoutMs);
                const auto [count, bytes] = storedConversation(path, QStringLiteral("1"), QStringLiteral("2"));
                QVERIFY(count > 0);
                filled.held(count, bytes);
            }
        }
        filled.offeredCount = shortCount + longCount;
        const auto [count, bytes] = storedConversation(path, QStringLiteral("2"), QStringLiteral("1"));
        QVERIFY(count > 0 && bytes >= newest.size() * 2);
    }

    // Messages of many conversations (none past its own ceiling), written in batches until twice
    // the file's ceiling went in: after each write the file stays within it, and the newest are
    // there.
    void fillStoreFile(const SessionBounds::Bound &bound, Filled &filled)
    {
        const StoreInFolder stored;
        const QString &path = stored.path;
        EntityStore &store = EntityStore::shared();
        // Kept once in memory: every entity shares it.
        const QString text(256 * 1024, QLatin1Char('f'));
        const qint64 count = 2 * bound.bytes / text.size() + 1;
        for (qint64 i = 0; i < count; ++i) {
            auto message = store.create<Message>();
            message->mFrom = QString::number(100 + i);
            message->mTo = QStringLiteral("1");
            message->mText = text;
            filled.offeredBytes += text.size(); // as the file holds it, a byte a character
            if (i % 16 == 15 || i + 1 == count) {
                QTRY_VERIFY_WITH_TIMEOUT(store.save(), testsupport::EventTimeoutMs);
                filled.held(i + 1, QFileInfo(path).size());
            }
        }
        filled.offeredCount = count;
        QCOMPARE(storedConversation(path, QString::number(100 + count - 1), QStringLiteral("1")).first, 1);
    }

    // Forms whose send failed after the member left them, each holding a third of the bytes, half
    // in its text and half in a photo taken (no file to hold it as): the set keeps to its ceiling
    // in count and bytes, the oldest dropped first.
    void fillKeptForms(const SessionBounds::Bound &bound, Filled &filled)
    {
        class PhotoForm : public ViewController
        {
        public:
            QList<QImage> photos;
            void formKept(bool kept) override
            {
                KeptPictures::follow(this, kept, photos, [this](const QList<QImage> &shown) { photos = shown; });
            }
        };
        NavigationController navigation(new ViewController);
        navigation.resize(ViewController::DefaultSize);
        navigation.show();
        QString line(79, QLatin1Char('t'));
        line += QLatin1Char('\n');
        const QString text = line.repeated(int(bound.bytes / 2 / 6 / line.size()));
        const QImage photo(256, int(bound.bytes / 6 / 4 / 256), QImage::Format_RGB32);
        const qint64 perForm = text.size() * 2 + photo.sizeInBytes();
        const qint64 count = bound.count + 3;
        for (qint64 i = 0; i < count; ++i) {
            auto *form = new PhotoForm;
            (new QPlainTextEdit(form))->setPlainText(text);
            form->photos = {photo};
            navigation.pushViewController(form, false);
            Drafts::sendStarted(form);
            navigation.popViewController(false);
            navigation.finishTransition();
            QVERIFY(!Drafts::sendEnded(form, false, QStringLiteral("Please try again.")));
            // Weighed here, not by the set's own measure: a photo it forgot to weigh counts.
            const qint64 kept = Drafts::keptForms().size();
            filled.held(kept, kept * perForm);
        }
        QVERIFY(!Drafts::keptForms().isEmpty());
        filled.offeredCount = count;
        filled.offeredBytes = count * perForm;
        Drafts::forgetLeft();
    }

    // Passing notices asked for while one shows, every other one long: those waiting keep to the
    // ceiling in count and bytes, the newest always among them.
    void fillNoticesWaiting(const SessionBounds::Bound &bound, Filled &filled)
    {
        QWidget window;
        window.resize(ViewController::DefaultSize);
        window.show();
        Notice::showOver(QStringLiteral("Posted"), &window);
        const QString longText(int(bound.bytes / 2 / 3), QLatin1Char('n'));
        const qint64 count = bound.count + 3;
        for (qint64 i = 0; i < count; ++i) {
            const QString text = i % 2 ? longText : QStringLiteral("Shared %1").arg(i);
            QPointer<Notice> newest = Notice::showOver(text, &window);
            QVERIFY(newest);
            filled.offeredBytes += text.size() * 2;
            qint64 bytes = 0;
            const QList<Notice *> waiting = Notice::waitingOver(&window);
            for (const Notice *notice : waiting)
                bytes += notice->text().size() * 2;
            filled.held(waiting.size(), bytes);
        }
        filled.offeredCount = count;
    }

    // Artwork drawn at ever more sizes (a placeholder takes its view's size): the folder it is kept
    // in across launches stays within its ceiling, the newest drawing kept.
    void fillArtworkDisk(const SessionBounds::Bound &bound, Filled &filled)
    {
        const QString folder = AppPaths::cacheDir() + QStringLiteral("/artwork");
        const int sizes = 200;
        for (int i = 0; i < sizes; ++i) {
            const QSize size(100 + i, 120);
            const QImage drawn = Pictures::imageAtRatio(QStringLiteral("photo-placeholder"), size, 2);
            QVERIFY(!drawn.isNull());
            filled.offeredBytes += drawn.sizeInBytes();
            ++filled.offeredCount;
            // The drawing is kept on a worker; the folder is looked at once it was.
            QThreadPool::globalInstance()->waitForDone();
            const auto [count, bytes] = folderUse(folder);
            filled.held(count, bytes);
        }
        QVERIFY2(QDir(folder).entryList({QStringLiteral("*-%1x120@200.px").arg(100 + sizes - 1)}, QDir::Files).size() ==
                     1,
                 "the newest drawing was not kept");
    }

    // A sticker group answer with many light groups, then one with few heavy ones: the groups
    // offered are the first of each, within the ceiling.
    void fillStickerGroups(const SessionBounds::Bound &bound, Filled &filled)
    {
        const auto answer = [&filled](qint64 count, const QString &name) {
            QJsonArray groups;
            for (qint64 i = 0; i < count; ++i) {
                const QString picture = QStringLiteral("http://chat.example.org/pictures/group-%1.png").arg(i);
                groups.append(
                    QJsonObject{{"id", i + 1}, {"name", name}, {"thumb_50", picture}, {"thumb_100", picture}});
                filled.offeredBytes += 2 * (name.size() + 2 * picture.size());
            }
            filled.offeredCount += count;
            return QJsonDocument(groups);
        };
        const QString heavyName(4 * SessionBounds::KiB, QLatin1Char('n'));
        for (const QJsonDocument &document : {answer(2 * bound.count, QStringLiteral("Faces")),
                                              answer(2 * bound.bytes / heavyName.size(), heavyName)}) {
            const std::optional<QList<StickerGroup>> groups = ChatManager::stickerGroupsFrom(document);
            QVERIFY(groups && !groups->isEmpty());
            qint64 bytes = 0;
            for (qsizetype i = 0; i < groups->size(); ++i) {
                QCOMPARE(groups->at(i).stickerGroupId, qint32(i + 1));
                bytes += groups->at(i).bytes();
            }
            filled.held(groups->size(), bytes);
        }
    }

    // Notifications asked of a service that holds its answers, many small then some large: those
    // waiting keep to the ceiling in count and in bytes, the oldest closed and forgotten, and the
    // newest still opens its push when clicked.
    void fillNotificationsWaiting(const SessionBounds::Bound &bound, Filled &filled)
    {
        testsupport::NotificationBus bus;
        QVERIFY2(bus.failure().isEmpty(), qPrintable(bus.failure()));
        testsupport::HeldNotificationService &stand = bus.service();
        DesktopNotifier notifier(bus.clientSide());
        QSignalSpy notified(&notifier, &DesktopNotifier::notified);
        QSignalSpy activated(&notifier, &DesktopNotifier::activated);
        const QString large(int(bound.bytes / 6), QLatin1Char('l'));
        const qint64 small = bound.count + 4;
        const qint64 count = small + 8;
        for (qint64 i = 1; i <= count; ++i) {
            const QString alert = i <= small ? QStringLiteral("Message %1").arg(i) : large;
            const QVariantMap payload{{QStringLiteral("aps"), QVariantMap{{QStringLiteral("alert"), alert}}},
                                      {QStringLiteral("n"), i}};
            notifier.notify(QStringLiteral("Quorvia"), alert, payload);
            filled.offeredBytes += alert.size();
            filled.held(notifier.pendingCount(), notifier.pendingBytes());
        }
        filled.offeredCount = count;
        QTRY_COMPARE(stand.held.size(), count);
        stand.answerAll();
        QTRY_COMPARE(notified.size(), count);
        filled.held(notifier.pendingCount(), notifier.pendingBytes());
        QVERIFY(notifier.pendingCount() > 0);
        // Forgotten while the service was asked: each closed once its id came.
        QTRY_COMPARE(stand.closed.size(), count - notifier.pendingCount());
        QCOMPARE(stand.closed.constFirst(), 1u);

        // The oldest's click is nobody's; the newest's opens its push.
        for (const uint id : {1u, uint(count)})
            stand.click(id);
        QTRY_COMPARE(activated.size(), 1);
        QCOMPARE(activated.constFirst().at(0).toMap().value(QStringLiteral("n")).toLongLong(), count);
    }

private slots:
    void initTestCase()
    {
        m_site = testsupport::startSite(false);
        QVERIFY(m_site);
        m_bigPicture = testsupport::png(testsupport::pattern(1024, 1024, 7));
        m_noisePicture = testsupport::png(testsupport::noise(1100));
        const QByteArray big = m_bigPicture;
        const QByteArray noise = m_noisePicture;
        const QByteArray small = testsupport::png(testsupport::pattern(300, 300, 3));
        m_site->onPath(QStringLiteral("/bounds/big.png"),
                       [big](const fixture::Request &) { return fixture::Response::png(big); });
        m_site->onPath(QStringLiteral("/bounds/noise.png"),
                       [noise](const fixture::Request &) { return fixture::Response::png(noise); });
        m_site->onPath(QStringLiteral("/bounds/small.png"),
                       [small](const fixture::Request &) { return fixture::Response::png(small); });
        m_site->onPath(QStringLiteral("/bounds/missing.png"),
                       [](const fixture::Request &) { return fixture::Response::text("gone", 404); });
    }

    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void everyRowHoldsPastItsCeiling_data()
    {
        QTest::addColumn<int>("row");
        for (const SessionBounds::Bound &bound : SessionBounds::Table)
            QTest::addRow("%s", bound.name) << int(bound.held);
    }

    void everyRowHoldsPastItsCeiling()
    {
        QFETCH(int, row);
        const SessionBounds::Bound &bound = SessionBounds::Table[row];
        Filled filled;
        // Every row of the table has its way to be filled here: a row added without one fails
        // the build (the switch names every value).
        switch (bound.held) {
        case Held::PictureMemory:
            fillPictureMemory(bound, filled);
            break;
        case Held::RowPictures:
            fillRowPictures(bound, filled);
            break;
        case Held::RowArtwork:
            fillRowArtwork(bound, filled);
            break;
        case Held::PictureDisk:
            fillPictureDisk(bound, filled);
            break;
        case Held::FailedPictures:
            fillFailedPictures(bound, filled);
            break;
        case Held::UrlCacheMemory:
        case Held::UrlCacheDisk:
            fillUrlCache(bound.held, bound, filled);
            break;
        case Held::ChatInbox:
            fillChatInbox(bound, filled);
            break;
        case Held::ChatEventsWaiting:
            fillChatEventsWaiting(bound, filled);
            break;
        case Held::ConversationRows:
            fillConversationRows(bound, filled);
            break;
        case Held::MessageText:
            fillMessageText(bound, filled);
            break;
        case Held::Arrivals:
            fillArrivals(bound, filled);
            break;
        case Held::StoreBatch:
            fillStoreBatch(bound, filled);
            break;
        case Held::StoreKept:
            fillStoreKept(bound, filled);
            break;
        case Held::KeptForms:
            fillKeptForms(bound, filled);
            break;
        case Held::NoticesWaiting:
            fillNoticesWaiting(bound, filled);
            break;
        case Held::NotificationsWaiting:
            fillNotificationsWaiting(bound, filled);
            break;
        case Held::ArtworkDisk:
            fillArtworkDisk(bound, filled);
            break;
        case Held::StickerGroups:
            fillStickerGroups(bound, filled);
            break;
        case Held::StoredConversation:
            fillStoredConversation(bound, filled);
            break;
        case Held::StoreFile:
            fillStoreFile(bound, filled);
            break;
        }
        if (QTest::currentTestFailed())
            return;
        const QString figures =
            QStringLiteral("offered %1 entries, %2 bytes; held %3 entries, %4 bytes; ceiling %5, %6")
                .arg(filled.offeredCount)
                .arg(filled.offeredBytes)
                .arg(filled.heldCount)
                .arg(filled.heldBytes)
                .arg(bound.count)
                .arg(bound.bytes);
        QVERIFY2((bound.count > 0 && filled.offeredCount > bound.count) || filled.offeredBytes > bound.bytes,
                 qPrintable(QStringLiteral("not filled past its ceiling: ") + figures));
        QVERIFY2(SessionBounds::holds(bound, filled.heldCount, filled.heldBytes), qPrintable(figures));
    }
};

QUORVIA_TEST_MAIN(TestSessionBounds)
#include "tst_sessionbounds.moc"
