#include "core/entitystore.h"

#include "core/logging.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

const QString StoreFileName = QStringLiteral("Quorvia3.sqlite");
constexpr int SchemaVersion = 1;

// One table per entity: "id" plus one column per attribute, plus the owner column of the
// relationships in use (a row id in the owner's table).
struct TableSchema
{
    QString table;
    std::vector<AttributeDescription> attributes;
    QString ownerColumn;
    QString ownerTable;
    std::function<const Entity *(const Entity &)> owner;
    std::function<std::shared_ptr<Entity>()> make;
    // What names one record of the site: an entity stored under the same key is updated, not added
    // again. The owner column joins the key where the record is named only within its owner.
    QStringList keyAttributes;
    bool keyedByOwner = false;
};

template<class T, class Owner> std::function<const Entity *(const Entity &)> ownerOf(Owner *T::*member)
{
    return [member](const Entity &entity) -> const Entity * { return static_cast<const T &>(entity).*member; };
}

std::vector<TableSchema> makeSchema()
{
    std::vector<TableSchema> schema;
#define QUORVIA_SCHEMA_TABLE(Type)                                                                                     \
    schema.push_back(TableSchema{QStringLiteral(#Type),                                                                \
                                 Type().attributes(),                                                                  \
                                 {},                                                                                   \
                                 {},                                                                                   \
                                 {},                                                                                   \
                                 [] { return std::static_pointer_cast<Entity>(std::make_shared<Type>()); },            \
                                 {},                                                                                   \
                                 false});
    QUORVIA_FOR_EACH_ENTITY(QUORVIA_SCHEMA_TABLE)
#undef QUORVIA_SCHEMA_TABLE
    const auto setOwner = [&schema](const QString &table, const QString &column, const QString &ownerTable,
                                    std::function<const Entity *(const Entity &)> owner) {
        for (auto &entry : schema) {
            if (entry.table == table) {
                entry.ownerColumn = column;
                entry.ownerTable = ownerTable;
                entry.owner = std::move(owner);
            }
        }
    };
    setOwner(QStringLiteral("Module"), QStringLiteral("userForModule"), QStringLiteral("User"),
             ownerOf(&Module::userForModule));
    setOwner(QStringLiteral("Page"), QStringLiteral("userForPage"), QStringLiteral("User"),
             ownerOf(&Page::userForPage));
    setOwner(QStringLiteral("Photo"), QStringLiteral("feedForPhoto"), QStringLiteral("Feed"),
             ownerOf(&Photo::feedForPhoto));
    setOwner(QStringLiteral("ShareInfo"), QStringLiteral("feedForShareInfo"), QStringLiteral("Feed"),
             ownerOf(&ShareInfo::feedForShareInfo));

    const auto setKey = [&schema](const QString &table, const QStringList &attributes, bool byOwner) {
        for (auto &entry : schema) {
            if (entry.table == table) {
                entry.keyAttributes = attributes;
                entry.keyedByOwner = byOwner;
            }
        }
    };
    for (const auto &[table, id] :
         {std::pair{"User", "uID"}, std::pair{"Feed", "fID"}, std::pair{"Page", "pID"}, std::pair{"Photo", "pID"},
          std::pair{"Album", "alID"}, std::pair{"Category", "cID"}, std::pair{"Mail", "mThreadID"},
          std::pair{"MailDetail", "mdID"}, std::pair{"Message", "mID"}, std::pair{"Notification", "nID"},
          std::pair{"FriendRequest", "fRequestID"}, std::pair{"BlogFeed", "bID"}})
        setKey(QLatin1String(table), {QLatin1String(id)}, false);
    // A member's module is named by its name; a feed item has one shared item. Comments carry no
    // id, so each is a row of its own.
    setKey(QStringLiteral("Module"), {QStringLiteral("mName")}, true);
    setKey(QStringLiteral("ShareInfo"), {}, true);
    return schema;
}

// Owners (User, Feed) come first in the list, so a save inserts them before what points at them.
const std::vector<TableSchema> &schema()
{
    static const std::vector<TableSchema> tables = makeSchema();
    return tables;
}

int tableIndex(const char *entityName)
{
    static const QHash<QString, int> indexes = [] {
        QHash<QString, int> result;
        for (int i = 0; i < int(schema().size()); ++i)
            result.insert(schema()[size_t(i)].table, i);
        return result;
    }();
    return indexes.value(QLatin1String(entityName), -1);
}

QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + identifier + QLatin1Char('"');
}

QString columnType(AttributeKind kind)
{
    return kind == AttributeKind::Text ? QStringLiteral("TEXT") : QStringLiteral("INTEGER");
}

// SQLite's affinity rules, reduced to the two kinds the store writes.
bool declaredTypeFits(const QString &declared, const QString &wanted)
{
    const QString type = declared.toUpper();
    if (wanted == u"INTEGER")
        return type.contains(u"INT");
    return type.contains(u"TEXT") || type.contains(u"CHAR") || type.contains(u"CLOB");
}

QStringList keyColumns(const TableSchema &table)
{
    QStringList columns = table.keyAttributes;
    if (table.keyedByOwner)
        columns << table.ownerColumn;
    return columns;
}

// The values that name the entity's record, or none when it cannot be named (an id unset, 0 or
// empty, an owner not yet stored): such an entity is always a row of its own.
QVariantList keyOf(const TableSchema &table, const Entity &entity)
{
    QVariantList key;
    for (const QString &attribute : table.keyAttributes) {
        const QVariant value = entity.valueForKey(attribute);
        const bool named = value.typeId() == QMetaType::QString ? !value.toString().isEmpty() : value.toLongLong() != 0;
        if (!value.isValid() || !named)
            return {};
        key << value;
    }
    if (table.keyedByOwner) {
        const Entity *owner = table.owner(entity);
        if (!owner || owner->storeId <= 0)
            return {};
        key << owner->storeId;
    }
    return key;
}

QString keyText(const QVariantList &key)
{
    QString text;
    for (const QVariant &value : key)
        text += value.toString() + QChar(0x1f);
    return text;
}

enum class OpenResult { Ready, Unusable, Failed };

struct ColumnInfo
{
    QString type;
    bool notNull = false;
    bool hasDefault = false;
    bool primaryKey = false;
};

QHash<QString, ColumnInfo> tableColumns(QSqlDatabase &db, const QString &table, bool *ok)
{
    QHash<QString, ColumnInfo> columns;
    QSqlQuery query(db);
    *ok = query.exec(QStringLiteral("PRAGMA table_info(") + quoted(table) + QLatin1Char(')'));
    while (*ok && query.next()) {
        ColumnInfo info;
        info.type = query.value(2).toString();
        info.notNull = query.value(3).toInt() != 0;
        info.hasDefault = !query.value(4).isNull();
        info.primaryKey = query.value(5).toInt() != 0;
        columns.insert(query.value(1).toString(), info);
    }
    return columns;
}

// Brings every table up to the current columns inside the open transaction. An older file gains
// the columns it lacks; a file whose columns cannot be mapped (a column of another kind, no row
// id, an extra column that demands a value) is reported unusable before anything is changed.
OpenResult prepareSchema(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        qCWarning(lcStore) << "Store file is not readable:" << query.lastError().text();
        return OpenResult::Unusable;
    }
    const int fileVersion = query.value(0).toInt();
    query.finish();

    QStringList statements;
    QStringList indexes;
    for (const TableSchema &table : schema()) {
        bool ok = false;
        const QHash<QString, ColumnInfo> existing = tableColumns(db, table.table, &ok);
        if (!ok) {
            qCWarning(lcStore) << "Store file is not readable:" << db.lastError().text();
            return OpenResult::Unusable;
        }
        QStringList wanted;
        for (const AttributeDescription &attribute : table.attributes)
            wanted << QLatin1String(attribute.name) + QLatin1Char(' ') + columnType(attribute.kind);
        if (!table.ownerColumn.isEmpty())
            wanted << table.ownerColumn + QStringLiteral(" INTEGER REFERENCES ") + quoted(table.ownerTable) +
                    QStringLiteral("(id)");

        const QStringList key = keyColumns(table);
        if (!key.isEmpty()) {
            // Finds the row of a key without a scan; an index leaves the tables and their columns as
            // they were.
            indexes << QStringLiteral("CREATE INDEX IF NOT EXISTS ") + quoted(table.table + QStringLiteral("_key")) +
                    QStringLiteral(" ON ") + quoted(table.table) + QStringLiteral(" (") +
                    key.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        if (existing.isEmpty()) {
            statements << QStringLiteral("CREATE TABLE ") + quoted(table.table) +
                    QStringLiteral(" (id INTEGER PRIMARY KEY, ") + wanted.join(QStringLiteral(", ")) + QLatin1Char(')');
            continue;
        }
        const auto idColumn = existing.constFind(QStringLiteral("id"));
        if (idColumn == existing.constEnd() || !idColumn->primaryKey ||
            !declaredTypeFits(idColumn->type, QStringLiteral("INTEGER"))) {
            qCWarning(lcStore) << "Store table" << table.table << "has no usable row id";
            return OpenResult::Unusable;
        }
        QSet<QString> known{QStringLiteral("id")};
        for (const QString &definition : std::as_const(wanted)) {
            const QString name = definition.section(QLatin1Char(' '), 0, 0);
            const QString type = definition.section(QLatin1Char(' '), 1, 1);
            known.insert(name);
            const auto column = existing.constFind(name);
            if (column == existing.constEnd()) {
                statements << QStringLiteral("ALTER TABLE ") + quoted(table.table) + QStringLiteral(" ADD COLUMN ") +
                        definition;
            } else if (!declaredTypeFits(column->type, type)) {
                qCWarning(lcStore) << "Store column" << table.table << name << "has another kind:" << column->type;
                return OpenResult::Unusable;
            }
        }
        for (auto it = existing.constBegin(); it != existing.constEnd(); ++it) {
            if (!known.contains(it.key()) && it->notNull && !it->hasDefault) {
                qCWarning(lcStore) << "Store column" << table.table << it.key() << "cannot be filled";
                return OpenResult::Unusable;
            }
        }
    }
    if (fileVersion < SchemaVersion) // a newer file keeps its number
        statements << QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion);
    if (!statements.isEmpty() && fileVersion != 0 && fileVersion != SchemaVersion)
        qCInfo(lcStore) << "Store file of version" << fileVersion << "migrated";

    statements << indexes;
    for (const QString &statement : std::as_const(statements)) {
        if (!query.exec(statement)) {
            qCWarning(lcStore) << "Store schema cannot be updated:" << query.lastError().text();
            return OpenResult::Unusable;
        }
    }
    return OpenResult::Ready;
}

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

OpenResult openFile(QSqlDatabase &db, const QString &path)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        qCWarning(lcStore) << "Store folder cannot be made:" << info.absolutePath();
        return OpenResult::Failed;
    }
    if (!info.exists()) {
        // Made empty with owner-only access before SQLite sees it; SQLite gives its journal the
        // same mode.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly, OwnerOnly)) {
            qCWarning(lcStore) << "Store file cannot be made:" << file.errorString();
            return OpenResult::Failed;
        }
    } else if (!info.isFile()) {
        return OpenResult::Unusable;
    } else {
        QFile::setPermissions(path, OwnerOnly);
    }
    db.setDatabaseName(path);
    if (!db.open()) {
        qCWarning(lcStore) << "Store file cannot be opened:" << db.lastError().text();
        return OpenResult::Unusable;
    }
    if (!db.transaction()) {
        qCWarning(lcStore) << "Store file cannot be written:" << db.lastError().text();
        db.close();
        return OpenResult::Unusable;
    }
    const OpenResult result = prepareSchema(db);
    if (result != OpenResult::Ready) {
        db.rollback();
        db.close();
    }
    return result;
}

bool setAside(const QString &path)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString target = path + QStringLiteral(".unusable-") + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = path + QStringLiteral(".unusable-") + stamp + QLatin1Char('-') + QString::number(n);
    if (!QFile::rename(path, target)) {
        qCWarning(lcStore) << "Store file cannot be set aside:" << path;
        return false;
    }
    QFile::rename(path + QStringLiteral("-journal"), target + QStringLiteral("-journal"));
    qCWarning(lcStore) << "Store file could not be used; set aside as" << target << "and started afresh";
    return true;
}

}

struct EntityStore::Private
{
    QString filePath;
    std::vector<std::shared_ptr<Entity>> pending;
    quint64 connectionSerial = 0;
    // Pending entities that start a save from the event loop; raised after a failed save so that a
    // file that cannot be written is not tried again on every entity.
    size_t saveAt = EntityStore::BatchSize;
    // The save started from the event loop; a child of the application, gone with it. It writes
    // a batch a slice per turn; `batchLeft` is what is left of the batch under way.
    QPointer<QTimer> batchTimer;
    static constexpr size_t TurnSlice = 100;
    size_t batchLeft = 0;
    // The connection the slices of a batch share, open from the first slice to the last: opening
    // the file and checking its tables costs more than writing a slice.
    QString sliceConnection;

    bool write(QSqlDatabase &db, const std::vector<std::shared_ptr<Entity>> &entities);
    // With `keepOpen`, writes through the slices' connection (opened when there is none) and
    // leaves it open after a successful write.
    bool saveEntities(EntityStore *store, size_t count, bool keepOpen = false);
    void closeSliceConnection();
    void scheduleBatch(EntityStore *store);
    void dropSuperseded();
};

// Writes the entities table by table, owners first, inside the caller's transaction: an entity
// whose record is already stored updates that row, any other is added. Of several entities of the
// same record, the last one made is written and all of them take its row.
bool EntityStore::Private::write(QSqlDatabase &db, const std::vector<std::shared_ptr<Entity>> &entities)
{
    std::vector<std::vector<Entity *>> byTable(schema().size());
    for (const auto &entity : entities) {
        const int index = tableIndex(entity->entityName());
        if (index >= 0)
            byTable[size_t(index)].push_back(entity.get());
    }
    for (size_t t = 0; t < schema().size(); ++t) {
        if (byTable[t].empty())
            continue;
        const TableSchema &table = schema()[t];
        QStringList columns;
        for (const AttributeDescription &attribute : table.attributes)
            columns << QLatin1String(attribute.name);
        if (!table.ownerColumn.isEmpty())
            columns << table.ownerColumn;
        const QString placeholders = QStringLiteral("?, ").repeated(columns.size() - 1) + QLatin1Char('?');
        const QStringList key = keyColumns(table);
        QSqlQuery insert(db);
        QSqlQuery find(db);
        QSqlQuery update(db);
        insert.setForwardOnly(true);
        find.setForwardOnly(true);
        bool prepared = insert.prepare(QStringLiteral("INSERT INTO ") + quoted(table.table) + QStringLiteral(" (") +
                                       columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                                       placeholders + QLatin1Char(')'));
        if (prepared && !key.isEmpty()) {
            prepared =
                find.prepare(QStringLiteral("SELECT id FROM ") + quoted(table.table) + QStringLiteral(" WHERE ") +
                             key.join(QStringLiteral(" = ? AND ")) + QStringLiteral(" = ? ORDER BY id LIMIT 1")) &&
                update.prepare(QStringLiteral("UPDATE ") + quoted(table.table) + QStringLiteral(" SET ") +
                               columns.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ? WHERE id = ?"));
        }
        if (!prepared) {
            qCWarning(lcStore) << "Store statements cannot be prepared:" << db.lastError().text();
            return false;
        }

        // The last entity of each record; the earlier ones follow it.
        std::vector<QVariantList> keys(byTable[t].size());
        QHash<QString, size_t> last;
        for (size_t i = 0; i < byTable[t].size(); ++i) {
            keys[i] = keyOf(table, *byTable[t][i]);
            if (!keys[i].isEmpty())
                last.insert(keyText(keys[i]), i);
        }
        std::vector<std::pair<Entity *, size_t>> followers;
        for (size_t i = 0; i < byTable[t].size(); ++i) {
            Entity *entity = byTable[t][i];
            if (!keys[i].isEmpty()) {
                const size_t latest = last.value(keyText(keys[i]));
                if (latest != i) {
                    followers.emplace_back(entity, latest);
                    continue;
                }
            }
            QVariantList values = entity->values();
            if (table.owner) {
                const Entity *owner = table.owner(*entity);
                values << (owner && owner->storeId > 0 ? QVariant(owner->storeId) : QVariant());
            }
            qint64 row = 0;
            if (!keys[i].isEmpty()) {
                for (int k = 0; k < keys[i].size(); ++k)
                    find.bindValue(k, keys[i][k]);
                if (!find.exec()) {
                    qCWarning(lcStore) << "Store row cannot be looked up:" << find.lastError().text();
                    return false;
                }
                if (find.next())
                    row = find.value(0).toLongLong();
                find.finish();
            }
            QSqlQuery &write = row > 0 ? update : insert;
            int column = 0;
            for (const QVariant &value : std::as_const(values))
                write.bindValue(column++, value);
            if (row > 0)
                write.bindValue(column, row);
            if (!write.exec()) {
                qCWarning(lcStore) << "Store row cannot be written:" << write.lastError().text();
                return false;
            }
            entity->storeId = row > 0 ? row : insert.lastInsertId().toLongLong();
        }
        for (const auto &[entity, latest] : followers)
            entity->storeId = byTable[t][latest]->storeId;
    }
    return true;
}

// Keeps, of several pending entities of one record, only the last made: what a save would write.
void EntityStore::Private::dropSuperseded()
{
    QSet<QString> seen;
    std::vector<std::shared_ptr<Entity>> kept;
    kept.reserve(pending.size());
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        const int index = tableIndex((*it)->entityName());
        const QVariantList key = index >= 0 ? keyOf(schema()[size_t(index)], **it) : QVariantList();
        if (!key.isEmpty()) {
            const QString text = QLatin1String((*it)->entityName()) + QChar(0x1e) + keyText(key);
            if (seen.contains(text))
                continue;
            seen.insert(text);
        }
        kept.push_back(*it);
    }
    std::reverse(kept.begin(), kept.end());
    pending.swap(kept);
}

EntityStore &EntityStore::shared()
{
    static EntityStore store;
    return store;
}

EntityStore::EntityStore()
    : d(std::make_unique<Private>())
{
}

EntityStore::~EntityStore()
{
    delete d->batchTimer.data();
}

void EntityStore::Private::closeSliceConnection()
{
    if (sliceConnection.isEmpty())
        return;
    QSqlDatabase::database(sliceConnection, false).close();
    QSqlDatabase::removeDatabase(sliceConnection);
    sliceConnection.clear();
}

std::shared_ptr<Entity> EntityStore::create(const QString &entityName)
{
    for (const TableSchema &table : schema()) {
        if (table.table == entityName) {
            std::shared_ptr<Entity> entity = table.make();
            insert(entity);
            return entity;
        }
    }
    return nullptr;
}

namespace {
thread_local EntityStore::Made madeOnThisThread;

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}
}

EntityStore::Made EntityStore::takeMadeOnThisThread()
{
    return std::exchange(madeOnThisThread, {});
}

void EntityStore::adopt(Made made)
{
    if (d->pending.empty())
        d->pending = std::move(made);
    else
        d->pending.insert(d->pending.end(), made.begin(), made.end());
    if (d->pending.size() >= d->saveAt)
        d->scheduleBatch(this);
}

void EntityStore::insert(const std::shared_ptr<Entity> &entity)
{
    if (!onMainThread()) {
        madeOnThisThread.push_back(entity);
        return;
    }
    d->pending.push_back(entity);
    if (d->pending.size() >= d->saveAt)
        d->scheduleBatch(this);
}

// The batch is written once the event loop turns again, when the parser that made the entities
// has filled them, a slice per turn: a whole batch in one turn would hold the window for a frame
// or more while the member scrolls the rows that made it.
void EntityStore::Private::scheduleBatch(EntityStore *store)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !onMainThread())
        return;
    if (!batchTimer) {
        batchTimer = new QTimer(app);
        batchTimer->setSingleShot(true);
        batchTimer->setInterval(0);
        // The slices' connection goes with the timer: with the application, before the SQL
        // module's own statics, for the process-wide store.
        QObject::connect(batchTimer, &QObject::destroyed, [this] { closeSliceConnection(); });
        QObject::connect(batchTimer, &QTimer::timeout, batchTimer, [this, store] {
            if (batchLeft == 0 && pending.size() >= saveAt)
                batchLeft = BatchSize;
            if (batchLeft == 0)
                return;
            const size_t slice = std::min(TurnSlice, batchLeft);
            batchLeft = saveEntities(store, slice, true) ? batchLeft - slice : 0;
            if (batchLeft > 0 || pending.size() >= saveAt)
                batchTimer->start();
            else
                closeSliceConnection();
        });
    }
    if (!batchTimer->isActive())
        batchTimer->start();
}

bool EntityStore::hasChanges() const
{
    return !d->pending.empty();
}

int EntityStore::pendingCount() const
{
    return int(d->pending.size());
}

void EntityStore::setFilePath(const QString &path)
{
    d->closeSliceConnection();
    d->filePath = path;
}

QString EntityStore::filePath() const
{
    if (!d->filePath.isEmpty())
        return d->filePath;
    return QDir(AppPaths::documentsDir()).filePath(StoreFileName);
}

int EntityStore::schemaVersion()
{
    return SchemaVersion;
}

bool EntityStore::save()
{
    return d->saveEntities(this, d->pending.size());
}

// Writes the first `count` pending entities (in the order they were made, so owners go before
// what they own) in one transaction.
bool EntityStore::Private::saveEntities(EntityStore *store, size_t count, bool keepOpen)
{
    count = std::min(count, pending.size());
    if (count == 0)
        return true;

    const std::vector<std::shared_ptr<Entity>> batch(pending.begin(), pending.begin() + qsizetype(count));
    const QString path = store->filePath();
    bool saved = false;
    QString connectionName;
    {
        QSqlDatabase db;
        bool ready = false;
        if (keepOpen && !sliceConnection.isEmpty()) {
            db = QSqlDatabase::database(sliceConnection, false);
            ready = db.isOpen() && db.databaseName() == path && db.transaction();
            connectionName = sliceConnection;
            if (!ready) {
                db = QSqlDatabase();
                closeSliceConnection();
                connectionName.clear();
            }
        }
        if (!ready) {
            connectionName = QStringLiteral("quorvia-store-%1-%2").arg(quintptr(store), 0, 16).arg(++connectionSerial);
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
            if (!db.isValid()) {
                qCWarning(lcStore) << "Store needs the SQLite driver, which is missing; entities stay in memory";
            } else {
                OpenResult opened = openFile(db, path);
                if (opened == OpenResult::Unusable && setAside(path))
                    opened = openFile(db, path);
                ready = opened == OpenResult::Ready;
            }
        }
        if (ready) {
            saved = write(db, batch) && db.commit();
            if (!saved) {
                qCWarning(lcStore) << "Store save failed:" << db.lastError().text();
                db.rollback();
            }
        }
        if (keepOpen && saved)
            sliceConnection = connectionName;
        else
            db.close();
    }
    if (!(keepOpen && saved)) {
        QSqlDatabase::removeDatabase(connectionName);
        if (connectionName == sliceConnection)
            sliceConnection.clear();
    }

    if (!saved) {
        // Row ids handed out inside the rolled-back transaction mean nothing.
        for (const auto &entity : batch)
            entity->storeId = 0;
        // What stays in memory stays bounded by the records it holds, and the next try waits for
        // as many new entities again.
        dropSuperseded();
        saveAt = std::max(EntityStore::BatchSize, pending.size() * 2);
        qCWarning(lcStore) << "Store not saved;" << pending.size() << "entities stay in memory";
        return false;
    }
    qCInfo(lcStore) << "Store saved" << count << "entities";
    pending.erase(pending.begin(), pending.begin() + qsizetype(count));
    saveAt = EntityStore::BatchSize;
    return true;
}
