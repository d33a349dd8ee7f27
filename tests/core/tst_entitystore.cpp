#include "core/entities.h"
#include "core/entitystore.h"
#include "fixture-site/fixturesite.h"
#include "platform/paths.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>
#include <thread>

namespace {

const QStringList AllEntityNames{
    QStringLiteral("User"),          QStringLiteral("Feed"),         QStringLiteral("Page"),
    QStringLiteral("Photo"),         QStringLiteral("Album"),        QStringLiteral("Comment"),
    QStringLiteral("Category"),      QStringLiteral("Mail"),         QStringLiteral("MailDetail"),
    QStringLiteral("Message"),       QStringLiteral("Notification"), QStringLiteral("Module"),
    QStringLiteral("FriendRequest"), QStringLiteral("BlogFeed"),     QStringLiteral("ShareInfo")};

// Reads a store file through a connection of the test's own.
class StoreFile
{
public:
    explicit StoreFile(const QString &path)
        : m_name(QStringLiteral("test-reader-%1").arg(++s_serial))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (!db.open())
            qWarning("cannot open %s", qPrintable(path));
    }
    ~StoreFile()
    {
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Every row of the query as texts, NULL written as "<null>".
    QList<QStringList> rows(const QString &sql) const
    {
        QList<QStringList> result;
        QSqlQuery query(QSqlDatabase::database(m_name));
        if (!query.exec(sql))
            return {{QStringLiteral("<failed>")}};
        while (query.next()) {
            QStringList row;
            for (int i = 0; i < query.record().count(); ++i)
                row << (query.isNull(i) ? QStringLiteral("<null>") : query.value(i).toString());
            result << row;
        }
        return result;
    }
    QVariant value(const QString &sql) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name));
        if (!query.exec(sql) || !query.next() || query.isNull(0))
            return {};
        return query.value(0);
    }
    void exec(const QStringList &statements) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name));
        for (const QString &statement : statements)
            if (!query.exec(statement))
                qWarning("setup statement failed: %s", qPrintable(statement));
    }

private:
    QString m_name;
    static inline int s_serial = 0;
};

}

class TestEntityStore : public QObject
{
    Q_OBJECT

private slots:
    void createByNameStartsUnset_data();
    void createByNameStartsUnset();
    void unknownNamesAndKeys();
    void keyValueConversions_data();
    void keyValueConversions();
    void relationshipsKeepTheirInverse();
    void sameRecordIsOneRow_data();
    void sameRecordIsOneRow();
    void ownedRecordsAreNamedByTheirOwner();
    void batchesAreSavedAsTheyCome();
    void aWriteUnderWayEndsInItsFile();
    void aLargeAnswerJoinsInOrder();
    void heldFileIsTriedAgainNotSetAside_data();
    void heldFileIsTriedAgainNotSetAside();
    void fullDiskKeepsEntitiesBoundedAndCatchesUp();
    void aSlowFileKeepsWhatWaitsBounded_data();
    void aSlowFileKeepsWhatWaitsBounded();
    void forgettingLeavesNothingOfTheMember();
    void forgettingAHeldFile();
    void whatTheEndCannotWriteIsKept_data();
    void whatTheEndCannotWriteIsKept();

    void saveWithoutChangesTouchesNothing();
    void saveWritesRowsAndRelationships();
    void laterSavesAppend();
    void olderOrBrokenFiles_data();
    void olderOrBrokenFiles();
    void unopenableFileKeepsWorkingInMemory();
    void defaultFileInDocuments();

private:
    // Members 1 to `count`, made in `store` and held as a screen holds them.
    static std::vector<std::shared_ptr<User>> makeUsers(EntityStore &store, int count)
    {
        std::vector<std::shared_ptr<User>> held;
        for (int i = 1; i <= count; ++i) {
            auto user = store.create<User>();
            user->uID = i;
            held.push_back(user);
        }
        return held;
    }

    QTemporaryDir m_dir;
    int m_serial = 0;
    QString freshPath() { return m_dir.filePath(QStringLiteral("store-%1/Quorvia3.sqlite").arg(++m_serial)); }
};

void TestEntityStore::createByNameStartsUnset_data()
{
    QTest::addColumn<QString>("name");
    for (const QString &name : AllEntityNames)
        QTest::addRow("%s", qPrintable(name)) << name;
}

// Every attribute of every entity starts unset, and "", 0 and false read back as set values.
void TestEntityStore::createByNameStartsUnset()
{
    QFETCH(QString, name);
    EntityStore store;
    const std::shared_ptr<Entity> entity = store.create(name);
    QVERIFY(entity);
    QCOMPARE(QString::fromLatin1(entity->entityName()), name);
    QCOMPARE(store.pendingCount(), 1);
    QVERIFY(!entity->attributes().empty());
    QCOMPARE(entity->values().size(), qsizetype(entity->attributes().size()));

    for (const AttributeDescription &attribute : entity->attributes()) {
        const QString key = QLatin1String(attribute.name);
        QVERIFY2(!entity->valueForKey(key).isValid(), qPrintable(key));
        QVariant empty;
        switch (attribute.kind) {
        case AttributeKind::Text:
            empty = QString(QLatin1String(""));
            break;
        case AttributeKind::Integer:
            empty = 0;
            break;
        case AttributeKind::Flag:
            empty = false;
            break;
        }
        QVERIFY2(entity->setValueForKey(key, empty), qPrintable(key));
        const QVariant read = entity->valueForKey(key);
        QVERIFY2(read.isValid(), qPrintable(key));
        QCOMPARE(read, empty);
        QVERIFY(entity->setValueForKey(key, QVariant()));
        QVERIFY2(!entity->valueForKey(key).isValid(), qPrintable(key));
    }
}

void TestEntityStore::unknownNamesAndKeys()
{
    EntityStore store;
    QVERIFY(!store.create(QStringLiteral("Nobody")));
    QVERIFY(!store.create(QStringLiteral("user"))); // names are exact
    QCOMPARE(store.pendingCount(), 0);
    QVERIFY(!store.hasChanges());

    auto feed = store.create<Feed>();
    QVERIFY(!feed->setValueForKey(QStringLiteral("uID"), 3)); // another entity's attribute
    QVERIFY(!feed->valueForKey(QStringLiteral("nothing")).isValid());
    QVERIFY(store.hasChanges());
}

void TestEntityStore::keyValueConversions_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("expected");

    QTest::addRow("text from text") << "fTitle" << QVariant(QStringLiteral("Hi")) << true
                                    << QVariant(QStringLiteral("Hi"));
    QTest::addRow("text from number") << "fTitle" << QVariant(12) << true << QVariant(QStringLiteral("12"));
    QTest::addRow("text from list") << "fTitle" << QVariant(QStringList{QStringLiteral("a")}) << false << QVariant();
    QTest::addRow("integer from number") << "fID" << QVariant(42) << true << QVariant(qint32(42));
    QTest::addRow("integer from text") << "fID" << QVariant(QStringLiteral(" 42 ")) << true << QVariant(qint32(42));
    QTest::addRow("integer from words") << "fID" << QVariant(QStringLiteral("forty")) << false << QVariant();
    QTest::addRow("integer too large") << "fID" << QVariant(qint64(1) << 40) << false << QVariant();
    QTest::addRow("negative integer") << "fID" << QVariant(-7) << true << QVariant(qint32(-7));
    QTest::addRow("flag from bool") << "fIsLiked" << QVariant(true) << true << QVariant(true);
    QTest::addRow("flag from 1") << "fIsLiked" << QVariant(1) << true << QVariant(true);
    QTest::addRow("flag from text 0") << "fIsLiked" << QVariant(QStringLiteral("0")) << true << QVariant(false);
    QTest::addRow("flag from text true") << "fIsLiked" << QVariant(QStringLiteral("true")) << true << QVariant(true);
    QTest::addRow("flag from Yes") << "fIsLiked" << QVariant(QStringLiteral("Yes")) << true << QVariant(true);
    QTest::addRow("flag from other text") << "fIsLiked" << QVariant(QStringLiteral("maybe")) << true << QVariant(false);
    QTest::addRow("flag from list") << "fIsLiked" << QVariant(QStringList{QStringLiteral("1")}) << false << QVariant();
}

void TestEntityStore::keyValueConversions()
{
    QFETCH(QString, key);
    QFETCH(QVariant, input);
    QFETCH(bool, accepted);
    QFETCH(QVariant, expected);

    Feed feed;
    QCOMPARE(feed.setValueForKey(key, input), accepted);
    const QVariant read = feed.valueForKey(key);
    QCOMPARE(read.isValid(), expected.isValid());
    if (expected.isValid())
        QCOMPARE(read, expected);
    // Typed members and key-value access see the same value.
    if (key == u"fID" && accepted)
        QCOMPARE(QVariant(*feed.fID), expected);
}

void TestEntityStore::relationshipsKeepTheirInverse()
{
    EntityStore store;
    auto first = store.create<User>();
    auto second = store.create<User>();
    auto moduleA = store.create<Module>();
    auto moduleB = store.create<Module>();
    first->addModuleForUserObject(moduleA);
    first->addModuleForUserObject(moduleB);
    first->addModuleForUserObject(moduleA); // already there: no duplicate
    QCOMPARE(first->moduleForUser.size(), size_t(2));
    QCOMPARE(first->moduleForUser[0], moduleA);
    QCOMPARE(first->moduleForUser[1], moduleB);
    QCOMPARE(moduleA->userForModule, first.get());

    second->addModuleForUserObject(moduleA); // moves: one owner at a time
    QCOMPARE(first->moduleForUser.size(), size_t(1));
    QCOMPARE(moduleA->userForModule, second.get());

    // An owner that goes away leaves no dangling back-pointer (made outside a store, which would
    // keep it alive until saved).
    auto transient = std::make_shared<User>();
    auto page = store.create<Page>();
    transient->addPageForUserObject(page);
    transient->addModuleForUserObject(moduleA);
    QCOMPARE(page->userForPage, transient.get());
    QVERIFY(second->moduleForUser.empty());
    transient.reset();
    QCOMPARE(moduleA->userForModule, nullptr);
    QCOMPARE(page->userForPage, nullptr);

    auto feed = store.create<Feed>();
    auto other = store.create<Feed>();
    QList<std::shared_ptr<Photo>> photos;
    for (int i = 0; i < 3; ++i) {
        photos << store.create<Photo>();
        photos.last()->pID = i;
        feed->addPhotoForFeedObject(photos.last());
    }
    QCOMPARE(feed->photoForFeed.size(), size_t(3));
    for (int i = 0; i < 3; ++i) // in the order they were added
        QCOMPARE(*feed->photoForFeed[size_t(i)]->pID, i);

    auto share = store.create<ShareInfo>();
    auto replacement = store.create<ShareInfo>();
    feed->setShareInfoForFeed(share);
    QCOMPARE(share->feedForShareInfo, feed.get());
    feed->setShareInfoForFeed(replacement);
    QCOMPARE(share->feedForShareInfo, nullptr);
    QCOMPARE(replacement->feedForShareInfo, feed.get());
    other->setShareInfoForFeed(replacement); // a to-one moves too
    QVERIFY(!feed->shareInfoForFeed);
    QCOMPARE(replacement->feedForShareInfo, other.get());
    feed->setShareInfoForFeed(nullptr);
    QCOMPARE(replacement->feedForShareInfo, other.get());
}

void TestEntityStore::sameRecordIsOneRow_data()
{
    QTest::addColumn<QString>("entityName");
    QTest::addColumn<QString>("idKey");
    QTest::addColumn<QVariant>("firstId");
    QTest::addColumn<QVariant>("secondId");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("rowsLater"); // after another process saved the second id again

    QTest::addRow("member by number") << QStringLiteral("User") << QStringLiteral("uID") << QVariant(7) << QVariant(7)
                                      << 1 << 1;
    QTest::addRow("message by text") << QStringLiteral("Message") << QStringLiteral("mID") << QVariant("m-7")
                                     << QVariant("m-7") << 1 << 1;
    QTest::addRow("two members") << QStringLiteral("User") << QStringLiteral("uID") << QVariant(7) << QVariant(8) << 2
                                 << 2;
    QTest::addRow("id unset") << QStringLiteral("Feed") << QStringLiteral("fID") << QVariant() << QVariant() << 2 << 3;
    QTest::addRow("id 0") << QStringLiteral("Feed") << QStringLiteral("fID") << QVariant(0) << QVariant(0) << 2 << 3;
    QTest::addRow("empty text id") << QStringLiteral("Message") << QStringLiteral("mID") << QVariant("") << QVariant("")
                                   << 2 << 3;
}

// The same record parsed twice stays two entities in memory and is one row in the file, with the
// values of the entity made last; one saved later, even by another process, updates that row.
void TestEntityStore::sameRecordIsOneRow()
{
    QFETCH(QString, entityName);
    QFETCH(QString, idKey);
    QFETCH(QVariant, firstId);
    QFETCH(QVariant, secondId);
    QFETCH(int, rows);
    QFETCH(int, rowsLater);

    const QString path = freshPath();
    const QString textKey = entityName == u"User" ? QStringLiteral("uName")
        : entityName == u"Feed"                   ? QStringLiteral("fTitle")
                                                  : QStringLiteral("mText");
    const QString count = QStringLiteral("SELECT COUNT(*) FROM ") + entityName;
    const QString texts = QStringLiteral("SELECT %1 FROM %2 ORDER BY id").arg(textKey, entityName);
    {
        EntityStore store;
        store.setFilePath(path);
        auto a = store.create(entityName);
        auto b = store.create(entityName);
        QVERIFY(a->setValueForKey(idKey, firstId));
        QVERIFY(a->setValueForKey(textKey, QStringLiteral("older")));
        QVERIFY(b->setValueForKey(idKey, secondId));
        QVERIFY(b->setValueForKey(textKey, QStringLiteral("newer")));
        QVERIFY(a != b);
        QCOMPARE(store.pendingCount(), 2);
        QVERIFY(store.save());
        QCOMPARE(a->storeId == b->storeId, rows == 1);
        QVERIFY(a->storeId > 0);
        StoreFile file(path);
        QCOMPARE(file.value(count).toInt(), rows);
        QCOMPARE(file.rows(texts).constLast(), QStringList{QStringLiteral("newer")});
    }
    EntityStore later;
    later.setFilePath(path);
    auto c = later.create(entityName);
    QVERIFY(c->setValueForKey(idKey, secondId));
    QVERIFY(c->setValueForKey(textKey, QStringLiteral("latest")));
    QVERIFY(later.save());
    StoreFile file(path);
    QCOMPARE(file.value(count).toInt(), rowsLater);
    QCOMPARE(file.rows(texts).constLast(), QStringList{QStringLiteral("latest")});
}

// A module is named by its name within its member, a shared item by its feed item; a comment has
// no name and is always a row of its own.
void TestEntityStore::ownedRecordsAreNamedByTheirOwner()
{
    const QString path = freshPath();
    EntityStore store;
    store.setFilePath(path);
    for (int round = 0; round < 3; ++round) {
        auto user = store.create<User>();
        user->uID = 4;
        for (const char *name : {"Photos", "Blogs"}) {
            auto module = store.create<Module>();
            module->mName = QLatin1String(name);
            module->mLink = QStringLiteral("round %1").arg(round);
            user->addModuleForUserObject(module);
        }
        auto other = store.create<User>();
        other->uID = 5;
        auto theirs = store.create<Module>();
        theirs->mName = QStringLiteral("Photos");
        other->addModuleForUserObject(theirs);

        auto feed = store.create<Feed>();
        feed->fID = 30;
        auto share = store.create<ShareInfo>();
        share->sTitle = QStringLiteral("round %1").arg(round);
        feed->setShareInfoForFeed(share);
        store.create<Comment>()->cContent = QStringLiteral("round %1").arg(round);
        // Every other round is saved on its own, so records meet both in one save and across saves.
        if (round != 1)
            QVERIFY(store.save());
    }
    StoreFile file(path);
    QCOMPARE(file.rows(QStringLiteral("SELECT u.uID, m.mName, m.mLink FROM Module m JOIN User u "
                                      "ON m.userForModule = u.id ORDER BY u.uID, m.mName")),
             (QList<QStringList>{{QStringLiteral("4"), QStringLiteral("Blogs"), QStringLiteral("round 2")},
                                 {QStringLiteral("4"), QStringLiteral("Photos"), QStringLiteral("round 2")},
                                 {QStringLiteral("5"), QStringLiteral("Photos"), QStringLiteral("<null>")}}));
    QCOMPARE(
        file.rows(QStringLiteral("SELECT s.sTitle, f.fID FROM ShareInfo s JOIN Feed f ON s.feedForShareInfo = f.id")),
        (QList<QStringList>{{QStringLiteral("round 2"), QStringLiteral("30")}}));
    QCOMPARE(file.value(QStringLiteral("SELECT COUNT(*) FROM User")).toInt(), 2);
    QCOMPARE(file.value(QStringLiteral("SELECT COUNT(*) FROM Comment")).toInt(), 3);
}

// Entities are written in batches while the event loop turns, a batch at a time (a slice of it per
// turn); the save at the end writes the rest, and nothing twice.
void TestEntityStore::batchesAreSavedAsTheyCome()
{
    const QString path = freshPath();
    EntityStore store;
    store.setFilePath(path);
    const int made = int(EntityStore::WriteSize) * 2 + 17; // more than one transaction
    const std::vector<std::shared_ptr<User>> held = makeUsers(store, made);
    QCOMPARE(store.pendingCount(), made); // filled before anything is written
    // Fewer than a batch wait for the save.
    QTRY_COMPARE_WITH_TIMEOUT(store.pendingCount(), 17, testsupport::EventTimeoutMs);
    QTest::qWait(50); // wait-ok: nothing more is written from the event loop
    QCOMPARE(store.pendingCount(), 17);
    StoreFile file(path);
    QCOMPARE(file.value(QStringLiteral("SELECT COUNT(*) FROM User")).toInt(), made - 17);
    QVERIFY(held.front()->storeId > 0); // the screens' entities stay theirs
    QCOMPARE(held.back()->storeId, qint64(0));

    QVERIFY(store.save());
    QVERIFY(held.back()->storeId > 0);
    QCOMPARE(file.value(QStringLiteral("SELECT COUNT(DISTINCT uID) FROM User")).toInt(), made);
    QCOMPARE(file.value(QStringLiteral("SELECT COUNT(*) FROM User")).toInt(), made);
}

// A write under way when the store moves to another file ends in the file it was meant for; the
// rest goes to the new one, nothing twice.
void TestEntityStore::aWriteUnderWayEndsInItsFile()
{
    const QString first = freshPath();
    const QString second = freshPath();
    EntityStore store;
    store.setFilePath(first);
    const int made = int(EntityStore::WriteSize) + 100;
    const std::vector<std::shared_ptr<User>> held = makeUsers(store, made);
    // The writer makes the file when it starts the first transaction.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(first), testsupport::EventTimeoutMs);
    store.setFilePath(second);
    // The writer's end, as the store hears it: its job leaves what is pending.
    QTRY_COMPARE_WITH_TIMEOUT(store.pendingCount(), made - int(EntityStore::WriteSize), testsupport::EventTimeoutMs);
    QVERIFY(store.save());
    QCOMPARE(store.pendingCount(), 0);
    StoreFile one(first);
    StoreFile two(second);
    QCOMPARE(one.value(QStringLiteral("SELECT COUNT(*) FROM User")).toInt(), int(EntityStore::WriteSize));
    QCOMPARE(two.value(QStringLiteral("SELECT COUNT(*) FROM User")).toInt(), made - int(EntityStore::WriteSize));
    QCOMPARE(two.value(QStringLiteral("SELECT MIN(uID) FROM User")).toInt(), int(EntityStore::WriteSize) + 1);
}

// A large answer parsed aside joins the store while the event loop turns: every record ends in the
// file once, what this thread makes after it is not overtaken by it, and a sign-out meanwhile
// drops what has not joined yet.
void TestEntityStore::aLargeAnswerJoinsInOrder()
{
    const QString path = freshPath();
    EntityStore store;
    store.setFilePath(path);
    const auto madeAside = [&store](int first, int count) {
        EntityStore::Made made;
        std::thread worker([&] {
            for (int i = first; i < first + count; ++i) {
                auto user = store.create<User>();
                user->uID = i;
                user->uFullName = QStringLiteral("aside %1").arg(i);
            }
            made = EntityStore::takeMadeOnThisThread();
        });
        worker.join();
        return made;
    };
    // Several times what may wait pending while the writer catches up, so the answer joins over
    // many turns and many writes.
    constexpr int Answer = 12000;
    EntityStore::Made made = madeAside(1, Answer);
    QCOMPARE(store.pendingCount(), 0); // made aside: in no store until adopted
    int ticks = 0;
    QTimer tick;
    connect(&tick, &QTimer::timeout, this, [&ticks] { ++ticks; });
    tick.start(0);
    store.adopt(std::move(made));
    QCOMPARE(store.pendingCount(), Answer);
    auto later = store.create<User>();
    later->uID = 7;
    later->uFullName = QStringLiteral("made later");
    QCOMPARE(store.pendingCount(), Answer + 1);
    // Each wait is for the next write, not for the whole answer.
    QVERIFY(testsupport::waitForSteps([&store] { return store.pendingCount() < int(EntityStore::BatchSize); },
                                      [&store] { return store.pendingCount(); }));
    QVERIFY(ticks > 1);
    QVERIFY(store.save());
    {
        StoreFile file(path);
        QCOMPARE(file.value(QStringLiteral("SELECT COUNT(*) FROM User")).toInt(), Answer);
        QCOMPARE(file.value(QStringLiteral("SELECT uFullName FROM User WHERE uID = 7")).toString(),
                 QStringLiteral("made later"));
        QCOMPARE(file.value(QStringLiteral("SELECT uFullName FROM User WHERE uID = %1").arg(Answer)).toString(),
                 QStringLiteral("aside %1").arg(Answer));
    }

    store.adopt(madeAside(Answer + 1, 20000));
    QTRY_VERIFY(ticks > 2);
    store.forgetAll();
    QCOMPARE(store.pendingCount(), 0);
    // The writer removes the file once its job under way ended; a save then has nothing to write.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(path), testsupport::EventTimeoutMs);
    QVERIFY(store.save());
    QVERIFY(!QFileInfo::exists(path));
}

// At sign-out the member's records go: what was written, what was being written and what waited;
// the next member's records start a new file.
void TestEntityStore::forgettingLeavesNothingOfTheMember()
{
    const QString path = freshPath();
    EntityStore store;
    store.setFilePath(path);
    const int made = int(EntityStore::WriteSize) + 100;
    const std::vector<std::shared_ptr<User>> held = makeUsers(store, made);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(path), testsupport::EventTimeoutMs);
    store.forgetAll();
    QCOMPARE(store.pendingCount(), 0);
    // The writer removes the file once its job under way ended; a save then has nothing to write.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(path), testsupport::EventTimeoutMs);
    QVERIFY(store.save()); // nothing of the first member is left to write
    QVERIFY(!QFileInfo::exists(path));

    auto next = store.create<User>();
    next->uID = 9001;
    QVERIFY(store.save());
    StoreFile file(path);
    QCOMPARE(file.value(QStringLiteral("SELECT COUNT(*) FROM User")).toInt(), 1);
    QCOMPARE(file.value(QStringLiteral("SELECT uID FROM User")).toInt(), 9001);
}

// Sign-out while another program holds the file and a write of the member's records waits for it:
// the store drops them at once, the write under way ends unheard, and once the file is free it
// holds only what the next member made.
void TestEntityStore::forgettingAHeldFile()
{
    const QString path = freshPath();
    EntityStore store;
    store.setFilePath(path);
    store.create<User>()->uID = 1;
    QVERIFY(store.save());

    auto other = std::make_unique<StoreFile>(path);
    QCOMPARE(other->rows(QStringLiteral("BEGIN EXCLUSIVE")), QList<QStringList>());
    const std::vector<std::shared_ptr<User>> held = makeUsers(store, int(EntityStore::BatchSize));
    QCoreApplication::processEvents(); // the turn that hands the batch to the writer
    store.forgetAll();
    QCOMPARE(store.pendingCount(), 0);
    QVERIFY(!store.hasChanges());
    auto next = store.create<User>();
    next->uID = 9001;

    QCOMPARE(other->rows(QStringLiteral("COMMIT")), QList<QStringList>());
    other.reset();
    // The write that waited for the file ends (written or given up), then the writer removes the
    // file: only then is the writer free for the next member's save.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(path), testsupport::EventTimeoutMs);
    QVERIFY(store.save());
    QVERIFY(next->storeId > 0);
    for (const std::shared_ptr<User> &user : held)
        QCOMPARE(user->storeId, qint64(0));
    StoreFile file(path);
    QCOMPARE(file.rows(QStringLiteral("SELECT uID FROM User")), QList<QStringList>{{QStringLiteral("9001")}});
}

// At the end of the process another program holds the file: what could not be written is kept
// beside it, private to the member, and the next run's first write puts it in the file; a sign-out
// meanwhile removes it with the rest.
void TestEntityStore::whatTheEndCannotWriteIsKept_data()
{
    QTest::addColumn<bool>("signsOut");
    QTest::addRow("next run writes it") << false;
    QTest::addRow("signed out before") << true;
}

void TestEntityStore::whatTheEndCannotWriteIsKept()
{
    QFETCH(bool, signsOut);
    const QString path = freshPath();
    const auto keptFiles = [&path] {
        return QFileInfo(path).dir().entryList({QStringLiteral("Quorvia3.sqlite.unsaved-*")}, QDir::Files);
    };
    {
        EntityStore earlier;
        earlier.setFilePath(path);
        earlier.create<User>()->uID = 1;
        QVERIFY(earlier.save());
        auto other = std::make_unique<StoreFile>(path);
        QCOMPARE(other->rows(QStringLiteral("BEGIN EXCLUSIVE")), QList<QStringList>());
        for (int id = 2; id <= 4; ++id)
            earlier.create<User>()->uID = id;
        QVERIFY(earlier.saveBeforeEnd());
        QCOMPARE(earlier.pendingCount(), 0);
        QCOMPARE(keptFiles().size(), 1);
        const QFile::Permissions permissions =
            QFileInfo(QFileInfo(path).dir().filePath(keptFiles().constFirst())).permissions();
        QCOMPARE(permissions & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QCOMPARE(other->rows(QStringLiteral("COMMIT")), QList<QStringList>());
    }

    EntityStore next;
    next.setFilePath(path);
    if (signsOut) {
        next.forgetAll();
        QTRY_VERIFY(keptFiles().isEmpty());
    }
    next.create<User>()->uID = 9;
    QVERIFY(next.save());
    QVERIFY(keptFiles().isEmpty());
    StoreFile file(path);
    const QList<QStringList> expected =
        signsOut ? QList<QStringList>{{"9"}} : QList<QStringList>{{"1"}, {"2"}, {"3"}, {"4"}, {"9"}};
    QCOMPARE(file.rows(QStringLiteral("SELECT uID FROM User ORDER BY uID")), expected);
}

// Another connection holds the file (a second client, a database browser): the store's writes
// wait on their own thread, keep the entities and try again later; the file is never set aside.
void TestEntityStore::heldFileIsTriedAgainNotSetAside_data()
{
    QTest::addColumn<QString>("lock");
    QTest::addColumn<bool>("storeOpenedBefore");
    // Held before the store ever read the file: its tables cannot even be checked.
    QTest::addRow("read and write lock, file not yet read") << QStringLiteral("BEGIN EXCLUSIVE") << false;
    QTest::addRow("read and write lock, file in use") << QStringLiteral("BEGIN EXCLUSIVE") << true;
    QTest::addRow("write lock, file in use") << QStringLiteral("BEGIN IMMEDIATE") << true;
}

void TestEntityStore::heldFileIsTriedAgainNotSetAside()
{
    QFETCH(QString, lock);
    QFETCH(bool, storeOpenedBefore);

    const QString path = freshPath();
    {
        EntityStore earlier; // the file as an earlier run left it
        earlier.setFilePath(path);
        earlier.create<User>()->uID = 1;
        QVERIFY(earlier.save());
    }
    EntityStore store;
    store.setFilePath(path);
    if (storeOpenedBefore) {
        store.create<User>()->uID = 2;
        QVERIFY(store.save());
    }
    const int before = storeOpenedBefore ? 2 : 1;

    auto other = std::make_unique<StoreFile>(path);
    QCOMPARE(other->rows(lock), QList<QStringList>());
    std::vector<std::shared_ptr<User>> held;
    for (int i = 0; i < int(EntityStore::BatchSize); ++i) {
        auto user = store.create<User>();
        user->uID = 100 + i;
        held.push_back(user);
    }
    QTRY_VERIFY_WITH_TIMEOUT(store.isWaitingToRetry(), testsupport::EventTimeoutMs);
    QCOMPARE(store.pendingCount(), int(EntityStore::BatchSize));
    QCOMPARE(held.front()->storeId, qint64(0));
    QVERIFY(QFileInfo(path).dir().entryList({QStringLiteral("Quorvia3.sqlite.unusable-*")}, QDir::Files).isEmpty());

    QCOMPARE(other->rows(QStringLiteral("COMMIT")), QList<QStringList>());
    other.reset();
    QTRY_COMPARE_WITH_TIMEOUT(store.pendingCount(), 0, testsupport::EventTimeoutMs);
    QVERIFY(!store.isWaitingToRetry());
    QVERIFY(held.front()->storeId > 0);
    QVERIFY(QFileInfo(path).dir().entryList({QStringLiteral("Quorvia3.sqlite.unusable-*")}, QDir::Files).isEmpty());
    StoreFile file(path);
    QCOMPARE(file.value(QStringLiteral("SELECT COUNT(*) FROM User")).toInt(), before + int(EntityStore::BatchSize));
}

namespace {

// Files of this process cannot grow past `bytes` while it lives: the disk is full for them.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a failed write instead of the signal
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { lift(); }
    void lift()
    {
        if (!m_set)
            return;
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
        m_set = false;
    }
    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};

}

// A full disk: writes fail on the store's thread and are tried again later; what waits in memory
// stays bounded however much comes; once there is room again the file catches up, and nothing
// is set aside.
void TestEntityStore::fullDiskKeepsEntitiesBoundedAndCatchesUp()
{
    const QString path = freshPath();
    EntityStore store;
    store.setFilePath(path);
    store.create<Feed>()->fID = 1;
    QVERIFY(store.save());
    const qint64 size = QFileInfo(path).size();

    FileSizeLimit full{rlim_t(size)};
    QVERIFY(full.isSet());
    const int made = int(EntityStore::MaxPending) * 2;
    std::vector<std::shared_ptr<Comment>> kept;
    for (int i = 0; i < made; ++i) {
        auto comment = store.create<Comment>(); // no id: every one is a row of its own
        comment->cContent = QStringLiteral("comment %1 ").arg(i).repeated(8);
        if (i == 0 || i == made - 1)
            kept.push_back(comment);
        if (i % int(EntityStore::BatchSize) == 0)
            QCoreApplication::processEvents();
    }
    QTRY_VERIFY_WITH_TIMEOUT(store.isWaitingToRetry(), testsupport::EventTimeoutMs);
    QVERIFY(store.pendingCount() <= int(EntityStore::MaxPending));
    QCOMPARE(QFileInfo(path).size(), size);
    QCOMPARE(*kept.back()->cContent, QStringLiteral("comment %1 ").arg(made - 1).repeated(8)); // the screens' own

    full.lift();
    QTRY_COMPARE_WITH_TIMEOUT(store.pendingCount(), 0, testsupport::EventTimeoutMs);
    QVERIFY(kept.back()->storeId > 0); // the newest are the ones kept
    QVERIFY(QFileInfo(path).dir().entryList({QStringLiteral("Quorvia3.sqlite.unusable-*")}, QDir::Files).isEmpty());
    StoreFile file(path);
    QCOMPARE(file.value(QStringLiteral("SELECT COUNT(*) FROM Feed")).toInt(), 1);
    const int comments = file.value(QStringLiteral("SELECT COUNT(*) FROM Comment")).toInt();
    QVERIFY2(comments > 0 && comments <= int(EntityStore::MaxPending), qPrintable(QString::number(comments)));
    QCOMPARE(file.value(QStringLiteral("SELECT cContent FROM Comment ORDER BY id DESC LIMIT 1")).toString(),
             QStringLiteral("comment %1 ").arg(made - 1).repeated(8));
}

void TestEntityStore::aSlowFileKeepsWhatWaitsBounded_data()
{
    QTest::addColumn<bool>("sameRecords");
    // A feed refreshed over and over: the same records again and again.
    QTest::addRow("refreshes of the same records") << true;
    // Records of their own, heavy in text (a flood of long messages).
    QTest::addRow("new records, heavy in text") << false;
}

// A write that takes longer than the entities take to come (another program holds the file for a
// while, as a slow disk would): what waits meanwhile keeps one entity per record and stays within
// its bytes, and once the file is free it catches up, the newest kept.
void TestEntityStore::aSlowFileKeepsWhatWaitsBounded()
{
    QFETCH(bool, sameRecords);
    const QString path = freshPath();
    EntityStore store;
    store.setFilePath(path);
    store.create<Feed>()->fID = 1;
    QVERIFY(store.save());

    auto other = std::make_unique<StoreFile>(path);
    QCOMPARE(other->rows(QStringLiteral("BEGIN EXCLUSIVE")), QList<QStringList>());
    // One text shared by every comment: the entities weigh it each, the test makes it once.
    const QString heavy = QStringLiteral("x").repeated(256 * 1024);
    const int made =
        sameRecords ? int(EntityStore::WriteSize) * 3 : int(EntityStore::MaxPendingBytes / heavy.size()) * 2;
    std::shared_ptr<Entity> newest;
    int mostWaiting = 0;
    qint64 mostBytes = 0;
    for (int i = 0; i < made; ++i) {
        if (sameRecords) {
            auto feed = store.create<Feed>();
            feed->fID = 100 + i % 50;
            feed->fStatus = QStringLiteral("refresh %1").arg(i);
            feed->setShareInfoForFeed(store.create<ShareInfo>()); // named by its item, not yet written
            feed->shareInfoForFeed->sTitle = QStringLiteral("shared %1").arg(i);
            newest = feed;
        } else {
            auto comment = store.create<Comment>(); // no id: every one is a record of its own
            comment->cContent = heavy;
            newest = comment;
        }
        if (i % 100 == 99) {
            QCoreApplication::processEvents(); // the turns a session has between answers
            mostWaiting = std::max(mostWaiting, store.pendingCount());
            mostBytes = std::max(mostBytes, store.pendingBytes());
        }
    }
    // The writer's job and what waits behind it.
    if (sameRecords)
        QVERIFY2(mostWaiting <= 2 * int(EntityStore::WriteSize) + int(EntityStore::BatchSize),
                 qPrintable(QStringLiteral("%1 entities waited for a file behind them").arg(mostWaiting)));
    else
        QVERIFY2(mostBytes <= EntityStore::MaxPendingBytes + EntityStore::BatchBytes,
                 qPrintable(QStringLiteral("%1 bytes waited for a file behind them").arg(mostBytes)));

    QCOMPARE(other->rows(QStringLiteral("COMMIT")), QList<QStringList>());
    other.reset();
    QTRY_COMPARE_WITH_TIMEOUT(store.pendingCount(), 0, testsupport::EventTimeoutMs);
    QVERIFY(newest->storeId > 0);
    StoreFile file(path);
    if (sameRecords) {
        QCOMPARE(file.value(QStringLiteral("SELECT COUNT(*) FROM Feed")).toInt(), 51);
        QCOMPARE(file.value(QStringLiteral("SELECT COUNT(*) FROM ShareInfo")).toInt(), 50);
        QCOMPARE(file.value(QStringLiteral("SELECT s.sTitle FROM ShareInfo s JOIN Feed f ON s.feedForShareInfo = f.id "
                                           "WHERE f.fID = %1")
                                .arg(100 + (made - 1) % 50))
                     .toString(),
                 QStringLiteral("shared %1").arg(made - 1));
        QCOMPARE(
            file.value(QStringLiteral("SELECT fStatus FROM Feed WHERE fID = %1").arg(100 + (made - 1) % 50)).toString(),
            QStringLiteral("refresh %1").arg(made - 1));
    } else {
        const int comments = file.value(QStringLiteral("SELECT COUNT(*) FROM Comment")).toInt();
        QVERIFY2(comments > 0 && comments < made, qPrintable(QString::number(comments)));
    }
}

void TestEntityStore::saveWithoutChangesTouchesNothing()
{
    EntityStore store;
    const QString path = freshPath();
    store.setFilePath(path);
    QVERIFY(store.save());
    QVERIFY(!QFile::exists(path)); // not even created

    store.create<Category>()->cName = QStringLiteral("Music");
    QVERIFY(store.save());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    const QDateTime modified = QFileInfo(path).lastModified();
    file.close();

    QVERIFY(!store.hasChanges());
    QVERIFY(store.save());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(QFileInfo(path).lastModified(), modified);
}

void TestEntityStore::saveWritesRowsAndRelationships()
{
    // Saving never talks to the site (nor anything else): the configured site sees nothing.
    auto site = testsupport::startSite(false);

    EntityStore store;
    const QString path = freshPath();
    store.setFilePath(path);
    auto user = store.create<User>();
    user->uID = 5;
    user->uFullName = QString(QLatin1String(""));
    const QString hostile = QStringLiteral("O'Brien\"); DROP TABLE User; --");
    user->uName = hostile;
    user->uIsFriend = false;
    auto module = store.create<Module>();
    module->mName = QStringLiteral("Photos");
    user->addModuleForUserObject(module);
    auto feed = store.create<Feed>();
    auto photo = store.create<Photo>();
    feed->addPhotoForFeedObject(photo);
    auto share = store.create<ShareInfo>();
    feed->setShareInfoForFeed(share);
    auto page = store.create<Page>(); // no owner

    QVERIFY(store.save());
    QVERIFY(!store.hasChanges());
    QCOMPARE(store.pendingCount(), 0);
    QCOMPARE(site->requests().size(), 0);

    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QCOMPARE(QFile::permissions(path) & others, QFileDevice::Permissions());
    StoreFile file(path);
    QCOMPARE(file.value(QStringLiteral("PRAGMA user_version")).toInt(), EntityStore::schemaVersion());
    // The name is bound, never spliced into the statement; "" is not unset; unset is NULL.
    QCOMPARE(file.rows(QStringLiteral("SELECT uID, uName, uFullName, uEmail, uIsFriend, uIsActive FROM User")),
             (QList<QStringList>{{QStringLiteral("5"), hostile, QString(), QStringLiteral("<null>"),
                                  QStringLiteral("0"), QStringLiteral("<null>")}}));

    QCOMPARE(file.value(QStringLiteral("SELECT userForModule FROM Module")).toLongLong(), user->storeId);
    QCOMPARE(file.value(QStringLiteral("SELECT feedForPhoto FROM Photo")).toLongLong(), feed->storeId);
    QCOMPARE(file.value(QStringLiteral("SELECT feedForShareInfo FROM ShareInfo")).toLongLong(), feed->storeId);
    QVERIFY(file.value(QStringLiteral("SELECT userForPage FROM Page")).isNull());
    QVERIFY(page->storeId > 0);
}

void TestEntityStore::laterSavesAppend()
{
    const QString path = freshPath();
    {
        EntityStore store;
        store.setFilePath(path);
        store.create<Comment>()->cContent = QStringLiteral("first");
        QVERIFY(store.save());
    }
    // A file left readable by others (an older build, a copy) is made private again.
    QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EntityStore store; // a new process, the same file
    store.setFilePath(path);
    auto user = store.create<User>();
    store.create<Comment>()->cContent = QStringLiteral("second");
    QVERIFY(store.save());
    auto module = store.create<Module>();
    user->addModuleForUserObject(module); // owner saved earlier
    QVERIFY(store.save());

    QCOMPARE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    StoreFile file(path);
    QCOMPARE(file.rows(QStringLiteral("SELECT cContent FROM Comment ORDER BY id")),
             (QList<QStringList>{{QStringLiteral("first")}, {QStringLiteral("second")}}));
    QCOMPARE(file.value(QStringLiteral("SELECT userForModule FROM Module")).toLongLong(), user->storeId);
}

void TestEntityStore::olderOrBrokenFiles_data()
{
    QTest::addColumn<QStringList>("setup"); // statements run on the file first
    QTest::addColumn<QByteArray>("rawContent"); // or bytes written as the file
    QTest::addColumn<bool>("setAside");
    QTest::addColumn<qint64>("garbageFrom"); // then every byte from here on overwritten, or none

    QTest::addRow("older schema, columns map")
        << QStringList{QStringLiteral("CREATE TABLE User (id INTEGER PRIMARY KEY, uID INTEGER, uName TEXT)"),
                       QStringLiteral("INSERT INTO User (uID, uName) VALUES (1, 'old')")}
        << QByteArray() << false << qint64(-1);
    QTest::addRow("older schema with an extra optional column")
        << QStringList{QStringLiteral(
                           "CREATE TABLE User (id INTEGER PRIMARY KEY, uID INTEGER, uName TEXT, uNickname TEXT)"),
                       QStringLiteral("INSERT INTO User (uID, uName) VALUES (1, 'old')"),
                       QStringLiteral("PRAGMA user_version = 0")}
        << QByteArray() << false << qint64(-1);
    QTest::addRow("column of another kind")
        << QStringList{QStringLiteral("CREATE TABLE User (id INTEGER PRIMARY KEY, uID TEXT, uName TEXT)"),
                       QStringLiteral("INSERT INTO User (uID, uName) VALUES ('x', 'old')")}
        << QByteArray() << true << qint64(-1);
    QTest::addRow("no row id") << QStringList{QStringLiteral("CREATE TABLE User (uID INTEGER, uName TEXT)"),
                                              QStringLiteral("INSERT INTO User (uID, uName) VALUES (1, 'old')")}
                               << QByteArray() << true << qint64(-1);
    QTest::addRow("extra column that needs a value")
        << QStringList{QStringLiteral("CREATE TABLE User (id INTEGER PRIMARY KEY, uID INTEGER, secret TEXT NOT NULL)"),
                       QStringLiteral("INSERT INTO User (uID, secret) VALUES (1, 'old')")}
        << QByteArray() << true << qint64(-1);
    QTest::addRow("not a database") << QStringList() << QByteArray("this is not an SQLite file\n").repeated(200) << true
                                    << qint64(-1);
    // Pages past the first (the schema) overwritten: the tables read as corrupt, not the schema.
    QStringList manyRows{QStringLiteral("CREATE TABLE User (id INTEGER PRIMARY KEY, uID INTEGER, uName TEXT)")};
    for (int i = 0; i < 200; ++i)
        manyRows << QStringLiteral("INSERT INTO User (uID, uName) VALUES (%1, '%2')").arg(i).arg(QString(40, u'x'));
    QTest::addRow("corrupt pages") << manyRows << QByteArray() << true << qint64(4096);
}

void TestEntityStore::olderOrBrokenFiles()
{
    QFETCH(QStringList, setup);
    QFETCH(QByteArray, rawContent);
    QFETCH(bool, setAside);
    QFETCH(qint64, garbageFrom);

    const QString path = freshPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!rawContent.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(rawContent);
    } else {
        StoreFile(path).exec(setup);
    }
    if (garbageFrom >= 0) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.size() > garbageFrom);
        QVERIFY(file.seek(garbageFrom));
        file.write(QByteArray(file.size() - garbageFrom, '\x5a'));
    }
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray originalBytes = original.readAll();
    original.close();

    EntityStore store;
    store.setFilePath(path);
    auto user = store.create<User>();
    user->uID = 2;
    user->uFullName = QStringLiteral("New Member");
    QVERIFY(store.save());
    QVERIFY(!store.hasChanges());

    const QStringList asides =
        QFileInfo(path).dir().entryList({QStringLiteral("Quorvia3.sqlite.unusable-*")}, QDir::Files);
    StoreFile file(path);
    QCOMPARE(file.value(QStringLiteral("PRAGMA user_version")).toInt(), EntityStore::schemaVersion());
    if (setAside) {
        QCOMPARE(asides.size(), 1);
        QFile kept(QFileInfo(path).dir().filePath(asides.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), originalBytes); // set aside, not destroyed
        QCOMPARE(file.rows(QStringLiteral("SELECT uID, uFullName FROM User")),
                 (QList<QStringList>{{QStringLiteral("2"), QStringLiteral("New Member")}}));
    } else {
        QVERIFY(asides.isEmpty());
        QCOMPARE(file.rows(QStringLiteral("SELECT uID, uName, uFullName FROM User ORDER BY id")),
                 (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("old"), QStringLiteral("<null>")},
                                     {QStringLiteral("2"), QStringLiteral("<null>"), QStringLiteral("New Member")}}));
        // The other tables were added too.
        QCOMPARE(file.value(QStringLiteral("SELECT COUNT(*) FROM Feed")).toInt(), 0);
    }
}

void TestEntityStore::unopenableFileKeepsWorkingInMemory()
{
    // A store path under a plain file: nothing can be opened, set aside or made there.
    const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();

    EntityStore store;
    store.setFilePath(blocker + QStringLiteral("/Quorvia3.sqlite"));
    auto feed = store.create<Feed>();
    feed->fTitle = QStringLiteral("kept");
    QVERIFY(!store.save());
    QVERIFY(store.hasChanges());
    QCOMPARE(store.pendingCount(), 1);
    QCOMPARE(*feed->fTitle, QStringLiteral("kept"));
    QCOMPARE(feed->storeId, qint64(0));

    // Work goes on: more entities, another failed save, then a usable path saves them all.
    store.create<Feed>();
    QVERIFY(!store.save());
    // A long session on that file keeps one pending entity per record, the last made.
    for (int i = 0; i < int(EntityStore::BatchSize) * 2; ++i) {
        auto member = store.create<User>();
        member->uID = 1 + i % 3;
        member->uName = QString::number(i);
    }
    QTRY_COMPARE_WITH_TIMEOUT(store.pendingCount(), 2 + 3, testsupport::EventTimeoutMs);
    QCOMPARE(*feed->fTitle, QStringLiteral("kept"));
    const QString usable = freshPath();
    store.setFilePath(usable);
    QVERIFY(store.save());
    StoreFile saved(usable);
    QCOMPARE(saved.value(QStringLiteral("SELECT COUNT(*) FROM Feed")).toInt(), 2);
    QCOMPARE(saved.rows(QStringLiteral("SELECT uID, uName FROM User ORDER BY uID")),
             (QList<QStringList>{{QStringLiteral("1"), QStringLiteral("999")},
                                 {QStringLiteral("2"), QStringLiteral("997")},
                                 {QStringLiteral("3"), QStringLiteral("998")}}));
}

void TestEntityStore::defaultFileInDocuments()
{
    EntityStore store;
    QCOMPARE(store.filePath(), QDir(AppPaths::documentsDir()).filePath(QStringLiteral("Quorvia3.sqlite")));
    QCOMPARE(EntityStore::shared().filePath(), store.filePath());
}

QUORVIA_TEST_GUILESS_MAIN(TestEntityStore)
#include "tst_entitystore.moc"
