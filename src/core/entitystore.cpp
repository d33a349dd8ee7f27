#include "core/entitystore.h"

#include "core/logging.h"
#include "platform/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <functional>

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
};

template<class T, class Owner> std::function<const Entity *(const Entity &)> ownerOf(Owner *T::*member)
{
    return [member](const Entity &entity) -> const Entity * { return static_cast<const T &>(entity).*member; };
}

std::vector<TableSchema> makeSchema()
{
    std::vector<TableSchema> schema;
#define QUORVIA_SCHEMA_TABLE(Type)                                                                                     \
    schema.push_back(TableSchema{QStringLiteral(#Type), Type().attributes(), {}, {}, {}, [] {                          \
                                     return std::static_pointer_cast<Entity>(std::make_shared<Type>());                \
                                 }});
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

    bool write(QSqlDatabase &db);
};

// Inserts the pending entities table by table, owners first, inside the caller's transaction.
bool EntityStore::Private::write(QSqlDatabase &db)
{
    std::vector<std::vector<Entity *>> byTable(schema().size());
    for (const auto &entity : pending) {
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
        QSqlQuery insert(db);
        insert.setForwardOnly(true);
        if (!insert.prepare(QStringLiteral("INSERT INTO ") + quoted(table.table) + QStringLiteral(" (") +
                            columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + placeholders +
                            QLatin1Char(')'))) {
            qCWarning(lcStore) << "Store insert cannot be prepared:" << insert.lastError().text();
            return false;
        }
        for (Entity *entity : byTable[t]) {
            const QVariantList values = entity->values();
            int column = 0;
            for (const QVariant &value : values)
                insert.bindValue(column++, value);
            if (table.owner) {
                const Entity *owner = table.owner(*entity);
                insert.bindValue(column, owner && owner->storeId > 0 ? QVariant(owner->storeId) : QVariant());
            }
            if (!insert.exec()) {
                qCWarning(lcStore) << "Store row cannot be written:" << insert.lastError().text();
                return false;
            }
            entity->storeId = insert.lastInsertId().toLongLong();
        }
    }
    return true;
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

EntityStore::~EntityStore() = default;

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

void EntityStore::insert(const std::shared_ptr<Entity> &entity)
{
    d->pending.push_back(entity);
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
    if (d->pending.empty())
        return true;

    const QString path = filePath();
    const QString connectionName =
        QStringLiteral("quorvia-store-%1-%2").arg(quintptr(this), 0, 16).arg(++d->connectionSerial);
    bool saved = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        if (!db.isValid()) {
            qCWarning(lcStore) << "Store needs the SQLite driver, which is missing; entities stay in memory";
        } else {
            OpenResult opened = openFile(db, path);
            if (opened == OpenResult::Unusable && setAside(path))
                opened = openFile(db, path);
            if (opened == OpenResult::Ready) {
                saved = d->write(db) && db.commit();
                if (!saved) {
                    qCWarning(lcStore) << "Store save failed:" << db.lastError().text();
                    db.rollback();
                }
                db.close();
            }
        }
    }
    QSqlDatabase::removeDatabase(connectionName);

    if (!saved) {
        // Row ids handed out inside the rolled-back transaction mean nothing.
        for (const auto &entity : d->pending)
            entity->storeId = 0;
        qCWarning(lcStore) << "Store not saved;" << d->pending.size() << "entities stay in memory";
        return false;
    }
    qCInfo(lcStore) << "Store saved" << d->pending.size() << "entities";
    d->pending.clear();
    return true;
}
