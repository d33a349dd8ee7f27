#include "core/entitystore.h"

#include "core/logging.h"
#include "platform/paths.h"
#include "platform/slicedadoption.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPointer>
#include <QSaveFile>
#include <QSemaphore>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace {

const QString StoreFileName = QStringLiteral("Quorvia3.sqlite");
constexpr int SchemaVersion = 1;

// SQLite's primary result codes that say the file itself is broken (sqlite3.h); every other
// failure (busy, locked, I/O, full, read-only, cannot open) passes and the file is tried again.
constexpr int SqliteCorrupt = 11;
constexpr int SqliteNotADatabase = 26;

// How long a statement waits for another connection's lock before the write is given up and
// tried again later: the writer thread waits, never the window.
constexpr int BusyTimeoutMs = 1000;
// The longest a save waits for the writer's work under way: past one busy wait and a write.
constexpr int SaveWaitMs = 2500;

// The wait before the next try after a failed write doubles from the first to the last.
constexpr int FirstRetryMs = 1000;
constexpr int LastRetryMs = 60000;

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
    // The key attributes' places in `attributes`.
    std::vector<int> keyIndexes;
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
                                 false,                                                                                \
                                 {}});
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

    for (auto &entry : schema) {
        for (const QString &attribute : std::as_const(entry.keyAttributes)) {
            for (int i = 0; i < int(entry.attributes.size()); ++i) {
                if (attribute == QLatin1String(entry.attributes[size_t(i)].name))
                    entry.keyIndexes.push_back(i);
            }
        }
    }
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

// The values that name a record (its attribute values in the order of the table's attributes,
// its owner's row), or none when it cannot be named (an id unset, 0 or empty, an owner not yet
// stored): such a record is always a row of its own.
QVariantList keyOf(const TableSchema &table, const QVariantList &values, qint64 ownerRow)
{
    QVariantList key;
    for (const int index : table.keyIndexes) {
        const QVariant &value = values.at(index);
        const bool named = value.typeId() == QMetaType::QString ? !value.toString().isEmpty() : value.toLongLong() != 0;
        if (!value.isValid() || !named)
            return {};
        key << value;
    }
    if (table.keyedByOwner) {
        if (ownerRow <= 0)
            return {};
        key << ownerRow;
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

// What an entity's row is made of, taken on the main thread when a write starts: the writer thread
// never touches the entities the screens keep changing.
struct RowValues
{
    int table = -1;
    QVariantList values;
    // The owner's row when it is stored already, else its place in the same write (or neither).
    qint64 ownerRow = 0;
    int ownerIndex = -1;
};

struct WriteJob
{
    QString path;
    std::vector<RowValues> rows;
};

// The row ids of a written job, in the order of its rows; none when it was not written.
using WrittenRows = std::optional<std::vector<qint64>>;

WriteJob takeValues(const std::vector<std::shared_ptr<Entity>> &entities, const QString &path)
{
    WriteJob job{path, {}};
    job.rows.resize(entities.size());
    QHash<const Entity *, int> places;
    places.reserve(qsizetype(entities.size()));
    for (size_t i = 0; i < entities.size(); ++i) {
        job.rows[i].table = tableIndex(entities[i]->entityName());
        job.rows[i].values = entities[i]->values();
        places.insert(entities[i].get(), int(i));
    }
    for (size_t i = 0; i < entities.size(); ++i) {
        RowValues &row = job.rows[i];
        if (row.table < 0 || !schema()[size_t(row.table)].owner)
            continue;
        if (const Entity *owner = schema()[size_t(row.table)].owner(*entities[i])) {
            if (owner->storeId > 0)
                row.ownerRow = owner->storeId;
            else
                row.ownerIndex = places.value(owner, -1);
        }
    }
    return job;
}

// What a failed step means for the file.
enum class Step { Done, Later, Unusable };

Step failureOf(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff; // the primary code of an extended one
    return ok && (code == SqliteCorrupt || code == SqliteNotADatabase) ? Step::Unusable : Step::Later;
}

Step failed(const char *what, const QSqlError &error)
{
    const Step step = failureOf(error);
    qCWarning(lcStore).noquote() << what << (step == Step::Unusable ? "(the file is broken):" : "(tried again later):")
                                 << error.text();
    return step;
}

struct ColumnInfo
{
    QString type;
    bool notNull = false;
    bool hasDefault = false;
    bool primaryKey = false;
};

// Brings every table up to the current columns inside the open transaction. An older file gains
// the columns it lacks; a file whose columns cannot be mapped (a column of another kind, no row
// id, an extra column that demands a value) is reported unusable before anything is changed.
Step prepareSchema(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next())
        return failed("Store file cannot be read", query.lastError());
    const int fileVersion = query.value(0).toInt();
    query.finish();

    QStringList statements;
    QStringList indexes;
    for (const TableSchema &table : schema()) {
        QHash<QString, ColumnInfo> existing;
        if (!query.exec(QStringLiteral("PRAGMA table_info(") + quoted(table.table) + QLatin1Char(')')))
            return failed("Store file cannot be read", query.lastError());
        while (query.next()) {
            ColumnInfo info;
            info.type = query.value(2).toString();
            info.notNull = query.value(3).toInt() != 0;
            info.hasDefault = !query.value(4).isNull();
            info.primaryKey = query.value(5).toInt() != 0;
            existing.insert(query.value(1).toString(), info);
        }
        query.finish();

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
            return Step::Unusable;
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
                return Step::Unusable;
            }
        }
        for (auto it = existing.constBegin(); it != existing.constEnd(); ++it) {
            if (!known.contains(it.key()) && it->notNull && !it->hasDefault) {
                qCWarning(lcStore) << "Store column" << table.table << it.key() << "cannot be filled";
                return Step::Unusable;
            }
        }
    }
    if (fileVersion < SchemaVersion) // a newer file keeps its number
        statements << QStringLiteral("PRAGMA user_version = %1").arg(SchemaVersion);
    if (!statements.isEmpty() && fileVersion != 0 && fileVersion != SchemaVersion)
        qCInfo(lcStore) << "Store file of version" << fileVersion << "migrated";

    // A conversation's messages are found without a scan when they are trimmed.
    indexes << QStringLiteral("CREATE INDEX IF NOT EXISTS \"Message_conversation\" ON \"Message\" (mFrom, mTo)");
    statements << indexes;
    for (const QString &statement : std::as_const(statements)) {
        if (!query.exec(statement))
            return failed("Store schema cannot be updated", query.lastError());
    }
    return Step::Done;
}

// Writes the rows table by table, owners first, inside the caller's transaction: a row whose
// record is already stored updates that row, any other is added. Of several rows of the same
// record, the last one made is written and all of them take its row id.
Step writeRows(QSqlDatabase &db, const std::vector<RowValues> &rows, std::vector<qint64> &ids)
{
    ids.assign(rows.size(), 0);
    std::vector<std::vector<size_t>> byTable(schema().size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].table >= 0)
            byTable[size_t(rows[i].table)].push_back(i);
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
        if (!insert.prepare(QStringLiteral("INSERT INTO ") + quoted(table.table) + QStringLiteral(" (") +
                            columns.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + placeholders +
                            QLatin1Char(')')))
            return failed("Store statements cannot be prepared", insert.lastError());
        if (!key.isEmpty()) {
            if (!find.prepare(QStringLiteral("SELECT id FROM ") + quoted(table.table) + QStringLiteral(" WHERE ") +
                              key.join(QStringLiteral(" = ? AND ")) + QStringLiteral(" = ? ORDER BY id LIMIT 1")))
                return failed("Store statements cannot be prepared", find.lastError());
            if (!update.prepare(QStringLiteral("UPDATE ") + quoted(table.table) + QStringLiteral(" SET ") +
                                columns.join(QStringLiteral(" = ?, ")) + QStringLiteral(" = ? WHERE id = ?")))
                return failed("Store statements cannot be prepared", update.lastError());
        }

        // The last row of each record; the earlier ones follow it.
        const std::vector<size_t> &members = byTable[t];
        std::vector<QVariantList> keys(members.size());
        std::vector<qint64> owners(members.size(), 0);
        QHash<QString, size_t> last;
        for (size_t m = 0; m < members.size(); ++m) {
            const RowValues &row = rows[members[m]];
            owners[m] = row.ownerRow > 0 ? row.ownerRow : row.ownerIndex >= 0 ? ids[size_t(row.ownerIndex)] : 0;
            keys[m] = keyOf(table, row.values, owners[m]);
            if (!keys[m].isEmpty())
                last.insert(keyText(keys[m]), m);
        }
        std::vector<std::pair<size_t, size_t>> followers;
        for (size_t m = 0; m < members.size(); ++m) {
            if (!keys[m].isEmpty()) {
                const size_t latest = last.value(keyText(keys[m]));
                if (latest != m) {
                    followers.emplace_back(m, latest);
                    continue;
                }
            }
            qint64 row = 0;
            if (!keys[m].isEmpty()) {
                for (int k = 0; k < keys[m].size(); ++k)
                    find.bindValue(k, keys[m][k]);
                if (!find.exec())
                    return failed("Store row cannot be looked up", find.lastError());
                if (find.next())
                    row = find.value(0).toLongLong();
                find.finish();
            }
            QSqlQuery &write = row > 0 ? update : insert;
            int column = 0;
            for (const QVariant &value : rows[members[m]].values)
                write.bindValue(column++, value);
            if (table.owner)
                write.bindValue(column++, owners[m] > 0 ? QVariant(owners[m]) : QVariant());
            if (row > 0)
                write.bindValue(column, row);
            if (!write.exec())
                return failed("Store row cannot be written", write.lastError());
            ids[members[m]] = row > 0 ? row : insert.lastInsertId().toLongLong();
        }
        for (const auto &[follower, latest] : followers)
            ids[members[follower]] = ids[members[latest]];
    }
    return Step::Done;
}

// The ceilings of the file (SessionBounds): one conversation's messages, and the pages the rows use.
constexpr qint64 ConversationRows = SessionBounds::of(SessionBounds::Held::StoredConversation).count;
constexpr qint64 ConversationBytes = SessionBounds::of(SessionBounds::Held::StoredConversation).bytes;
constexpr qint64 FileBytes = SessionBounds::of(SessionBounds::Held::StoreFile).bytes;

// The two members of each conversation a job wrote messages of, each pair once.
QList<std::pair<QString, QString>> conversationsOf(const std::vector<RowValues> &rows)
{
    static const int table = tableIndex(Message::staticEntityName());
    static const auto place = [](const char *name) {
        const std::vector<AttributeDescription> &attributes = schema()[size_t(table)].attributes;
        for (size_t i = 0; i < attributes.size(); ++i) {
            if (qstrcmp(attributes[i].name, name) == 0)
                return int(i);
        }
        return -1;
    };
    static const int from = place("mFrom");
    static const int to = place("mTo");
    QSet<QString> seen;
    QList<std::pair<QString, QString>> pairs;
    for (const RowValues &row : rows) {
        if (row.table != table)
            continue;
        QString a = row.values.value(from).toString();
        QString b = row.values.value(to).toString();
        // A row without both members (a typing mark) is in no conversation.
        if (a.isEmpty() || b.isEmpty())
            continue;
        if (b < a)
            std::swap(a, b);
        if (!seen.contains(a + QChar(0x1f) + b)) {
            seen.insert(a + QChar(0x1f) + b);
            pairs.append({a, b});
        }
    }
    return pairs;
}

// Inside the job's transaction: each conversation it wrote to keeps its newest messages within
// the stored conversation's ceilings, the older ones leave the file.
Step trimConversations(QSqlDatabase &db, const std::vector<RowValues> &rows)
{
    const QList<std::pair<QString, QString>> pairs = conversationsOf(rows);
    if (pairs.isEmpty())
        return Step::Done;
    QSqlQuery trim(db);
    if (!trim.prepare(QStringLiteral(
            "DELETE FROM \"Message\" WHERE id IN (SELECT id FROM (SELECT id, "
            "ROW_NUMBER() OVER (ORDER BY id DESC) AS n, "
            "SUM(2 * (LENGTH(COALESCE(mText, '')) + LENGTH(COALESCE(mImageUrl, '')))) OVER (ORDER BY id DESC) AS bytes "
            "FROM \"Message\" WHERE (mFrom = :from1 AND mTo = :to1) OR (mFrom = :from2 AND mTo = :to2)) "
            "WHERE n > :rows OR bytes > :bytes)")))
        return failed("Store statements cannot be prepared", trim.lastError());
    for (const auto &[a, b] : pairs) {
        trim.bindValue(QStringLiteral(":from1"), a);
        trim.bindValue(QStringLiteral(":to1"), b);
        trim.bindValue(QStringLiteral(":from2"), b);
        trim.bindValue(QStringLiteral(":to2"), a);
        trim.bindValue(QStringLiteral(":rows"), ConversationRows);
        trim.bindValue(QStringLiteral(":bytes"), ConversationBytes);
        if (!trim.exec())
            return failed("Store conversation cannot be trimmed", trim.lastError());
    }
    return Step::Done;
}

// The bytes of the pages the file's rows use (free pages left out), or -1 when unknown.
qint64 usedBytes(QSqlDatabase &db)
{
    QSqlQuery query(db);
    qint64 values[3] = {-1, -1, -1};
    const char *const pragmas[] = {"PRAGMA page_count", "PRAGMA freelist_count", "PRAGMA page_size"};
    for (int i = 0; i < 3; ++i) {
        if (!query.exec(QLatin1String(pragmas[i])) || !query.next())
            return -1;
        values[i] = query.value(0).toLongLong();
        query.finish();
    }
    return (values[0] - values[1]) * values[2];
}

// After a committed job: a file past its ceiling loses the oldest rows of every table, the same
// share of each, until its rows use three quarters of it, and then gives the space back. On the
// writer thread; nothing reads the rows back, so whatever went is asked of the site again.
void boundFile(QSqlDatabase &db, const QString &path)
{
    qint64 used = usedBytes(db);
    if (used <= FileBytes)
        return;
    const qint64 target = FileBytes / 4 * 3;
    QSqlQuery query(db);
    for (int round = 0; round < 8 && used > target; ++round) {
        const double share = std::max(0.125, double(used - target) / double(used));
        if (!query.exec(QStringLiteral("BEGIN IMMEDIATE")))
            return;
        bool done = true;
        for (const TableSchema &table : schema()) {
            const QString name = quoted(table.table);
            done = query.exec(QStringLiteral("DELETE FROM %1 WHERE id IN (SELECT id FROM %1 ORDER BY id LIMIT "
                                             "(SELECT CAST(COUNT(*) * %2 AS INTEGER) + 1 FROM %1))")
                                  .arg(name)
                                  .arg(share, 0, 'f', 6));
            if (!done)
                break;
        }
        if (!done || !query.exec(QStringLiteral("COMMIT"))) {
            qCWarning(lcStore).noquote() << "Store file cannot be trimmed:" << query.lastError().text();
            query.exec(QStringLiteral("ROLLBACK"));
            return;
        }
        used = usedBytes(db);
    }
    if (!query.exec(QStringLiteral("VACUUM")))
        qCWarning(lcStore).noquote() << "Store file keeps its free pages:" << query.lastError().text();
    qCInfo(lcStore) << "Store file trimmed to" << QFileInfo(path).size() << "bytes";
}

constexpr QFileDevice::Permissions OwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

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

// What could not be written to the store file before the end is kept beside it, in files of its
// own ("<file>.unsaved-<time>"), until a later write folds them in.
const QString UnsavedSuffix = QStringLiteral(".unsaved-");
constexpr quint32 UnsavedMagic = 0x51565553; // "QVUS"
constexpr qint32 UnsavedVersion = 1;

QStringList unsavedFiles(const QString &path)
{
    const QFileInfo info(path);
    QStringList files;
    const QDir dir = info.absoluteDir();
    for (const QString &name :
         dir.entryList({info.fileName() + UnsavedSuffix + QLatin1Char('*')}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

bool keepUnsaved(const WriteJob &job)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"));
    QString target = job.path + UnsavedSuffix + stamp;
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = job.path + UnsavedSuffix + stamp + QLatin1Char('-') + QString::number(n);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcStore) << "Unsaved entities cannot be kept:" << file.errorString();
        return false;
    }
    file.setPermissions(OwnerOnly);
    QDataStream out(&file);
    out << UnsavedMagic << UnsavedVersion << qint64(job.rows.size());
    for (const RowValues &row : job.rows) {
        const QString table = row.table >= 0 ? schema()[size_t(row.table)].table : QString();
        out << table << row.values << row.ownerRow << qint32(row.ownerIndex);
    }
    if (out.status() != QDataStream::Ok || !file.commit()) {
        qCWarning(lcStore) << "Unsaved entities cannot be kept:" << file.errorString();
        return false;
    }
    return true;
}

// The rows kept in `file`, for the store file `path`; none when it cannot be read.
std::optional<WriteJob> readUnsaved(const QString &file, const QString &path)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream stream(&in);
    quint32 magic = 0;
    qint32 version = 0;
    qint64 count = 0;
    stream >> magic >> version >> count;
    if (magic != UnsavedMagic || version != UnsavedVersion || count < 0 || stream.status() != QDataStream::Ok)
        return std::nullopt;
    WriteJob job{path, {}};
    for (qint64 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QString table;
        RowValues row;
        qint32 ownerIndex = -1;
        stream >> table >> row.values >> row.ownerRow >> ownerIndex;
        row.table = tableIndex(table.toLatin1().constData());
        row.ownerIndex = ownerIndex >= 0 && ownerIndex < count ? ownerIndex : -1;
        job.rows.push_back(std::move(row));
    }
    if (stream.status() != QDataStream::Ok)
        return std::nullopt;
    return job;
}

// Removes the store file of `path` and whatever was kept beside it for it.
void removeStoreFiles(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    for (const QString &file : unsavedFiles(path))
        QFile::remove(file);
}

} // namespace

// The writing side, named: the store's private part holds a writer.
namespace EntityStoreWriting {

// Writes jobs through a connection of its own, made and used on one thread (the store's writer
// thread; the caller's where there is no application). The connection stays open from job to job
// while they go to the same file.
class FileWriter
{
public:
    explicit FileWriter(QString connectionName)
        : m_name(std::move(connectionName))
    {
    }
    ~FileWriter() { close(); }
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    WrittenRows write(const WriteJob &job)
    {
        foldUnsaved(job.path);
        std::vector<qint64> ids;
        Step step = attempt(job, ids);
        if (step == Step::Unusable) {
            close();
            step = setAside(job.path) ? attempt(job, ids) : Step::Later;
        }
        if (step != Step::Done)
            return std::nullopt;
        return ids;
    }

    void close()
    {
        if (!m_open)
            return;
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
        m_open = false;
        m_schemaChecked = false;
        m_path.clear();
    }

private:
    // What an earlier run kept beside the file goes in before anything newer, once per file.
    void foldUnsaved(const QString &path)
    {
        if (m_folded == path)
            return;
        for (const QString &file : unsavedFiles(path)) {
            const std::optional<WriteJob> kept = readUnsaved(file, path);
            if (!kept) {
                qCWarning(lcStore) << "Kept entities cannot be read; left out:" << file;
                QFile::remove(file);
                continue;
            }
            std::vector<qint64> ids;
            if (attempt(*kept, ids) != Step::Done)
                return; // tried again with the next write
            QFile::remove(file);
            qCInfo(lcStore) << "Store took" << kept->rows.size() << "entities kept from an earlier run";
        }
        m_folded = path;
    }

    Step open(const QString &path)
    {
        // A file removed meanwhile is made again rather than written where no one reads it.
        if (m_open && m_path == path && QFileInfo::exists(path))
            return Step::Done;
        close();
        const QFileInfo info(path);
        if (!QDir().mkpath(info.absolutePath())) {
            qCWarning(lcStore) << "Store folder cannot be made:" << info.absolutePath();
            return Step::Later;
        }
        if (!info.exists()) {
            // Made empty with owner-only access before SQLite sees it; SQLite gives its journal
            // the same mode.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly, OwnerOnly)) {
                qCWarning(lcStore) << "Store file cannot be made:" << file.errorString();
                return Step::Later;
            }
        } else if (!info.isFile()) {
            qCWarning(lcStore) << "Store path is not a file:" << path;
            return Step::Unusable;
        } else {
            QFile::setPermissions(path, OwnerOnly);
        }
        m_open = true;
        m_path = path;
        Step step = Step::Done;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
            if (!db.isValid()) {
                qCWarning(lcStore) << "Store needs the SQLite driver, which is missing; entities stay in memory";
                step = Step::Later;
            } else {
                db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
                db.setDatabaseName(path);
                if (!db.open())
                    step = failed("Store file cannot be opened", db.lastError());
            }
        }
        if (step != Step::Done)
            close();
        return step;
    }

    Step attempt(const WriteJob &job, std::vector<qint64> &ids)
    {
        Step step = open(job.path);
        if (step != Step::Done)
            return step;
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            QSqlQuery query(db);
            // The write lock first: a file another connection writes is waited for (a while) and
            // then left for later, before anything of it is read.
            if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
                step = failed("Store file cannot be written", query.lastError());
            } else {
                // Checked once a connection: a file changed under it fails a statement, which
                // closes the connection, and the next one checks again.
                if (!m_schemaChecked)
                    step = prepareSchema(db);
                m_schemaChecked = step == Step::Done;
                if (step == Step::Done)
                    step = writeRows(db, job.rows, ids);
                if (step == Step::Done)
                    step = trimConversations(db, job.rows);
                if (step == Step::Done && !query.exec(QStringLiteral("COMMIT")))
                    step = failed("Store save cannot be committed", query.lastError());
                if (step != Step::Done)
                    query.exec(QStringLiteral("ROLLBACK")); // SQLite may have rolled back already
            }
            if (step == Step::Done)
                boundFile(db, job.path);
        }
        if (step != Step::Done)
            close(); // the next try starts from a fresh connection
        return step;
    }

    QString m_name;
    QString m_path;
    QString m_folded;
    bool m_open = false;
    bool m_schemaChecked = false;
};

QString connectionName(const void *store)
{
    static QAtomicInteger<quint64> serial;
    return QStringLiteral("quorvia-store-%1-%2").arg(quintptr(store), 0, 16).arg(++serial);
}

// The store's writer thread, a child of the application: it goes with it, closing its connection
// before the SQL module's own statics go. One job at a time is under way.
class StoreWriter : public QObject
{
public:
    StoreWriter(const void *store, QObject *parent)
        : QObject(parent)
        , m_file(connectionName(store))
    {
        m_thread.setObjectName(QStringLiteral("quorvia-store"));
        m_context.moveToThread(&m_thread);
        m_thread.start();
    }

    ~StoreWriter() override
    {
        // After the job under way: its outcome is taken by whoever listens.
        QMetaObject::invokeMethod(
            &m_context, [this] { m_file.close(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
        if (finished)
            finished();
    }

    // Starts the job after those before it; `finished` is called on this thread once its outcome
    // can be taken. Returns the job's number, which its outcome carries.
    quint64 start(WriteJob job)
    {
        const quint64 serial = ++m_serial;
        QMetaObject::invokeMethod(
            &m_context,
            [this, serial, job = std::move(job)] {
                WrittenRows written = m_file.write(job);
                {
                    QMutexLocker lock(&m_mutex);
                    m_outcome = Outcome{serial, std::move(written)};
                }
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (finished)
                            finished();
                    },
                    Qt::QueuedConnection);
            },
            Qt::QueuedConnection);
        return serial;
    }

    // Removes the file of `path` (and what was kept beside it) after the jobs before, so none of
    // them writes it again.
    void forget(const QString &path)
    {
        QMetaObject::invokeMethod(
            &m_context,
            [this, path] {
                m_file.close();
                removeStoreFiles(path);
            },
            Qt::QueuedConnection);
    }

    // Waits at most `withinMs` until everything handed over so far is done; false when it is not.
    bool waitIdle(int withinMs)
    {
        auto done = std::make_shared<QSemaphore>();
        QMetaObject::invokeMethod(
            &m_context, [done] { done->release(); }, Qt::QueuedConnection);
        return done->tryAcquire(1, withinMs);
    }

    struct Outcome
    {
        quint64 serial = 0;
        WrittenRows rows;
    };
    // The outcome of the job that ended last, once: none while it runs or after it was taken.
    std::optional<Outcome> takeOutcome()
    {
        QMutexLocker lock(&m_mutex);
        return std::exchange(m_outcome, std::nullopt);
    }

    std::function<void()> finished;

private:
    QThread m_thread;
    QObject m_context; // lives on m_thread: what the jobs run in
    FileWriter m_file; // used on m_thread only
    QMutex m_mutex;
    std::optional<Outcome> m_outcome;
    quint64 m_serial = 0; // used on the main thread only
};

} // namespace EntityStoreWriting

using EntityStoreWriting::FileWriter;
using EntityStoreWriting::StoreWriter;

struct EntityStore::Private
{
    EntityStore *store = nullptr;
    QString filePath;
    // Not yet handed to the writer, in the order made.
    std::vector<std::shared_ptr<Entity>> pending;
    // Made aside and not yet joined to `pending` (all made after it): a large answer joins a
    // slice per turn while the writer keeps up, so no turn looks over or takes the values of more
    // than a few thousand entities. Entities made meanwhile on this thread queue behind them.
    std::deque<std::shared_ptr<Entity>> arriving;
    // The job under way on the writer thread, and its number.
    std::vector<std::shared_ptr<Entity>> writing;
    quint64 writingSerial = 0;
    // After a failed write: no write starts from the event loop until `timer` fires again.
    bool waiting = false;
    // After a failed write, until every entity kept meanwhile is written: writes go on below a
    // batch too.
    bool catchingUp = false;
    int failures = 0;
    size_t dropped = 0;
    // What was pending after it was last looked over for superseded entities.
    size_t compactedAt = 0;
    // The text bytes of `pending`'s first `measured` entities. Entities are filled after they are
    // made, so they are weighed on the next turn of the event loop.
    qint64 pendingBytes = 0;
    size_t measured = 0;
    // All three children of the application, gone with it.
    QPointer<QTimer> timer;
    QPointer<QTimer> weighing;
    QPointer<StoreWriter> writer;
    QPointer<SlicedAdoption> joining;

    bool onMainThreadWithApp() const;
    StoreWriter *ensureWriter();
    void arrive(EntityStore::Made made);
    void join(size_t count);
    void joinAll();
    void schedule();
    void turn();
    void startJob();
    void jobEnded();
    void apply(std::vector<std::shared_ptr<Entity>> entities, const WrittenRows &written);
    bool writeNow(std::vector<std::shared_ptr<Entity>> entities, const QString &path);
    void keepForLater();
    void dropSuperseded();
    void bound();
    bool due() const;
    static QTimer *ensureTimer(QPointer<QTimer> &held, const std::function<void()> &fired);
    void measure();
    void weighTurn();
    void compact();
    void eraseFront(size_t count);
    void forgetMeasure();
};

namespace {
thread_local EntityStore::Made madeOnThisThread;

bool onMainThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}
}

bool EntityStore::Private::onMainThreadWithApp() const
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

StoreWriter *EntityStore::Private::ensureWriter()
{
    if (!writer && onMainThreadWithApp()) {
        writer = new StoreWriter(store, QCoreApplication::instance());
        writer->finished = [this] { jobEnded(); };
    }
    return writer;
}

// Pending entities past which arriving ones wait: the writer takes them faster than that.
constexpr size_t JoinRoom = 2 * EntityStore::WriteSize;

void EntityStore::Private::arrive(EntityStore::Made made)
{
    const auto count = qsizetype(made.size());
    arriving.insert(arriving.end(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
    if (!joining) {
        joining = new SlicedAdoption(QCoreApplication::instance());
        // While the file cannot be written, `bound()` keeps what waits in memory small instead.
        joining->setReady([this] { return waiting || pending.size() < JoinRoom; });
    }
    if (joining->isRunning())
        joining->extend(count);
    else
        joining->start(qsizetype(arriving.size()), [this](qsizetype from, qsizetype to) { join(size_t(to - from)); },
                       {});
}

void EntityStore::Private::join(size_t count)
{
    count = std::min(count, arriving.size());
    const auto end = arriving.begin() + qsizetype(count);
    pending.insert(pending.end(), std::make_move_iterator(arriving.begin()), std::make_move_iterator(end));
    arriving.erase(arriving.begin(), end);
    if (waiting)
        bound();
    schedule();
}

void EntityStore::Private::joinAll()
{
    if (joining)
        joining->stop();
    join(arriving.size());
}

// A single-shot timer of the application's, made the first time it is needed.
QTimer *EntityStore::Private::ensureTimer(QPointer<QTimer> &held, const std::function<void()> &fired)
{
    if (!held) {
        held = new QTimer(QCoreApplication::instance());
        held->setSingleShot(true);
        QObject::connect(held, &QTimer::timeout, held, fired);
    }
    return held;
}

bool EntityStore::Private::due() const
{
    return pending.size() >= EntityStore::BatchSize || (catchingUp && !pending.empty()) ||
        pendingBytes >= EntityStore::BatchBytes;
}

// Weighs the entities added since the last turn.
void EntityStore::Private::measure()
{
    if (measured > pending.size())
        forgetMeasure();
    for (; measured < pending.size(); ++measured)
        pendingBytes += pending[measured]->textBytes();
}

void EntityStore::Private::forgetMeasure()
{
    pendingBytes = 0;
    measured = 0;
}

// The first `count` pending entities leave (to the writer, or left out).
void EntityStore::Private::eraseFront(size_t count)
{
    count = std::min(count, pending.size());
    const size_t weighed = std::min(count, measured);
    for (size_t i = 0; i < weighed; ++i)
        pendingBytes -= pending[i]->textBytes();
    pendingBytes = std::max<qint64>(0, pendingBytes);
    measured -= weighed;
    pending.erase(pending.begin(), pending.begin() + qsizetype(count));
}

// A turn after entities were made: a batch heavy in bytes is written now rather than at the next
// BatchSize, and while the file cannot be written what is kept stays within its bytes. A write
// that takes longer than entities take to come (a slow disk, a flood of messages) is met the same
// way: what waits meanwhile keeps one entity per record and stays within the bounds.
void EntityStore::Private::weighTurn()
{
    measure();
    if (waiting) {
        bound();
        return;
    }
    if (!writing.empty()) {
        compact();
        bound();
    }
    schedule();
}

// Entities that come faster than the file takes them (refreshes of the same records) keep one
// pending entity per record, looked over again each time they have doubled.
void EntityStore::Private::compact()
{
    if (pending.size() > EntityStore::WriteSize && pending.size() >= 2 * compactedAt) {
        dropSuperseded();
        compactedAt = pending.size();
    }
}

// A write starts once the event loop turns again, when the parser that made the entities has
// filled them.
void EntityStore::Private::schedule()
{
    if (!onMainThreadWithApp())
        return;
    if (measured < pending.size() && !ensureTimer(weighing, [this] { weighTurn(); })->isActive())
        weighing->start(0);
    if (waiting || !writing.empty() || !due())
        return;
    if (!ensureTimer(timer, [this] { turn(); })->isActive())
        timer->start(0);
}

void EntityStore::Private::turn()
{
    measure();
    if (!writing.empty())
        return; // the job's end starts the next
    if (waiting) {
        waiting = false;
        catchingUp = !pending.empty();
    }
    if (due())
        startJob();
}

void EntityStore::Private::startJob()
{
    compact();
    StoreWriter *thread = ensureWriter();
    if (!thread)
        return;
    const size_t count = std::min(pending.size(), EntityStore::WriteSize);
    writing.assign(pending.begin(), pending.begin() + qsizetype(count));
    eraseFront(count);
    writingSerial = thread->start(takeValues(writing, store->filePath()));
    if (joining)
        joining->resume();
}

void EntityStore::Private::jobEnded()
{
    if (!writer)
        return;
    const std::optional<StoreWriter::Outcome> outcome = writer->takeOutcome();
    // A job forgotten at sign-out ends unheard: its entities were the member's.
    if (!outcome || outcome->serial != writingSerial || writing.empty())
        return;
    apply(std::exchange(writing, {}), outcome->rows);
    if (!waiting)
        schedule();
}

// Gives the written entities their row ids; entities not written go back before the pending ones.
void EntityStore::Private::apply(std::vector<std::shared_ptr<Entity>> entities, const WrittenRows &written)
{
    if (written) {
        for (size_t i = 0; i < entities.size(); ++i)
            entities[i]->storeId = (*written)[i];
        qCInfo(lcStore) << "Store saved" << entities.size() << "entities";
        if (dropped > 0)
            qCWarning(lcStore) << "Store file caught up;" << dropped << "entities made meanwhile were left out";
        failures = 0;
        dropped = 0;
        if (pending.size() < compactedAt)
            compactedAt = pending.size();
        if (pending.empty())
            catchingUp = false;
        return;
    }
    // Row ids handed out inside the rolled-back transaction mean nothing.
    for (const auto &entity : entities)
        entity->storeId = 0;
    for (const auto &entity : entities)
        pendingBytes += entity->textBytes();
    measured += entities.size();
    pending.insert(pending.begin(), std::make_move_iterator(entities.begin()), std::make_move_iterator(entities.end()));
    keepForLater();
}

// After a failed write: what stays in memory is bounded, and the next try waits, longer after
// each failure, so a file that cannot be written is not tried on every entity.
void EntityStore::Private::keepForLater()
{
    dropSuperseded();
    bound();
    ++failures;
    qCWarning(lcStore) << "Store not saved;" << pending.size() << "entities stay in memory";
    if (!onMainThreadWithApp())
        return;
    waiting = true;
    ensureTimer(timer, [this] { turn(); });
    const int delay = std::min(LastRetryMs, FirstRetryMs << std::min(failures - 1, 6));
    timer->start(delay);
}

namespace {

// The record `entity` is stored as, as a text; empty for an entity that is a row of its own. An
// owner not yet in the file is named by its own record, so a feed item's shared item made again
// with the item is known as the same record before either is written.
QString recordText(const Entity &entity, int depth = 0)
{
    const int index = tableIndex(entity.entityName());
    if (index < 0)
        return {};
    const TableSchema &table = schema()[size_t(index)];
    const Entity *owner = table.owner ? table.owner(entity) : nullptr;
    const QString name = QLatin1String(entity.entityName()) + QChar(0x1e);
    const QVariantList key = keyOf(table, entity.values(), owner ? owner->storeId : 0);
    if (!key.isEmpty())
        return name + keyText(key);
    if (!table.keyedByOwner || !owner || owner->storeId > 0 || depth > 0)
        return {};
    const QVariantList own = keyOf(table, entity.values(), 1);
    const QString ownerText = recordText(*owner, depth + 1);
    return own.isEmpty() || ownerText.isEmpty() ? QString() : name + keyText(own) + QChar(0x1d) + ownerText;
}

}

// Keeps, of several pending entities of one record, only the last made: what a save would write.
void EntityStore::Private::dropSuperseded()
{
    QSet<QString> seen;
    std::vector<std::shared_ptr<Entity>> kept;
    kept.reserve(pending.size());
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        const QString text = recordText(**it);
        if (!text.isEmpty()) {
            if (seen.contains(text))
                continue;
            seen.insert(text);
        }
        kept.push_back(*it);
    }
    std::reverse(kept.begin(), kept.end());
    pending.swap(kept);
    forgetMeasure();
    measure();
}

// While the file cannot be written, or is behind, the oldest entities beyond `MaxPending` or
// `MaxPendingBytes` are left out of the store (the screens keep theirs): a full or slow disk does
// not grow the process without end.
void EntityStore::Private::bound()
{
    size_t excess = 0;
    if (pending.size() > EntityStore::MaxPending)
        excess = pending.size() - (EntityStore::MaxPending - EntityStore::BatchSize);
    // The bytes known so far, of the entities weighed; the rest are weighed on the next turn.
    qint64 bytes = pendingBytes;
    for (size_t i = 0; i < excess && i < measured; ++i)
        bytes -= pending[i]->textBytes();
    if (bytes > EntityStore::MaxPendingBytes) {
        for (; bytes > EntityStore::MaxPendingBytes - EntityStore::BatchBytes && excess < measured; ++excess)
            bytes -= pending[excess]->textBytes();
    }
    if (excess == 0)
        return;
    eraseFront(excess);
    if (dropped == 0)
        qCWarning(lcStore) << (waiting ? "Store file cannot be written; the oldest entities are left out of it"
                                       : "Store file is behind; the oldest entities waiting for it are left out of it");
    dropped += excess;
}

// Writes `entities` now, in one transaction, on this thread through a connection of its own, after
// the job under way (the caller has waited for it): the caller waits for the write in any case,
// and the entities' values are read where they live.
bool EntityStore::Private::writeNow(std::vector<std::shared_ptr<Entity>> entities, const QString &path)
{
    WrittenRows written;
    {
        EntityStoreWriting::FileWriter here(EntityStoreWriting::connectionName(store));
        written = here.write(takeValues(entities, path));
    }
    const bool saved = written.has_value();
    apply(std::move(entities), written);
    return saved;
}

EntityStore &EntityStore::shared()
{
    static EntityStore store;
    return store;
}

EntityStore::EntityStore()
    : d(std::make_unique<Private>())
{
    d->store = this;
}

EntityStore::~EntityStore()
{
    delete d->timer.data();
    delete d->weighing.data();
    delete d->joining.data();
    if (d->writer)
        d->writer->finished = nullptr;
    // Ends the writer thread after the job under way.
    delete d->writer.data();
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

EntityStore::Made EntityStore::takeMadeOnThisThread()
{
    return std::exchange(madeOnThisThread, {});
}

void EntityStore::adopt(Made made)
{
    if (made.empty())
        return;
    if (d->onMainThreadWithApp()) {
        d->arrive(std::move(made));
        return;
    }
    if (d->pending.empty())
        d->pending = std::move(made);
    else
        d->pending.insert(d->pending.end(), made.begin(), made.end());
    if (d->waiting)
        d->bound();
    d->schedule();
}

void EntityStore::insert(const std::shared_ptr<Entity> &entity)
{
    if (!onMainThread()) {
        madeOnThisThread.push_back(entity);
        return;
    }
    if (!d->arriving.empty()) {
        // Behind what was made before it, so no older entity of its record is written after it.
        d->arrive({entity});
        return;
    }
    d->pending.push_back(entity);
    if (d->waiting)
        d->bound();
    d->schedule();
}

bool EntityStore::hasChanges() const
{
    return !d->pending.empty() || !d->writing.empty() || !d->arriving.empty();
}

qint64 EntityStore::pendingBytes() const
{
    qint64 bytes = 0;
    for (const auto &entity : d->pending)
        bytes += entity->textBytes();
    for (const auto &entity : d->arriving)
        bytes += entity->textBytes();
    return bytes;
}

int EntityStore::pendingCount() const
{
    return int(d->pending.size() + d->writing.size() + d->arriving.size());
}

bool EntityStore::isWaitingToRetry() const
{
    return d->waiting;
}

void EntityStore::setFilePath(const QString &path)
{
    // A job under way finishes in the file it was meant for; a new file is tried at once.
    d->filePath = path;
    d->failures = 0;
    if (d->waiting) {
        d->waiting = false;
        if (d->timer)
            d->timer->stop();
    }
    d->schedule();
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
    // What the writer was handed first (the job under way, a forgotten file), so that what it
    // writes (owners among it) has its rows and nothing written now is removed after; a writer
    // that does not get there in time (another program holds the file) leaves everything pending.
    if (d->writer && !d->writer->waitIdle(SaveWaitMs)) {
        qCWarning(lcStore) << "Store writer still busy; entities stay in memory";
        return false;
    }
    d->jobEnded();
    d->joinAll();
    if (d->pending.empty())
        return true;
    std::vector<std::shared_ptr<Entity>> taken = std::exchange(d->pending, {});
    d->forgetMeasure();
    const bool saved = d->writeNow(std::move(taken), filePath());
    if (saved) {
        d->catchingUp = false;
        if (d->waiting) {
            d->waiting = false;
            if (d->timer)
                d->timer->stop();
        }
    }
    return saved;
}

bool EntityStore::saveBeforeEnd()
{
    if (save())
        return true;
    d->joinAll();
    // The job under way may still end in the file: a record kept twice updates its one row.
    std::vector<std::shared_ptr<Entity>> unsaved = d->writing;
    unsaved.insert(unsaved.end(), d->pending.begin(), d->pending.end());
    if (unsaved.empty())
        return true;
    if (!keepUnsaved(takeValues(unsaved, filePath())))
        return false;
    qCInfo(lcStore) << "Store kept" << unsaved.size() << "entities for the next write";
    d->pending.clear();
    d->forgetMeasure();
    return true;
}

void EntityStore::forgetAll()
{
    // The job under way ends unheard, and its entities are no longer in any file.
    for (const std::shared_ptr<Entity> &entity : d->writing)
        entity->storeId = 0;
    d->writing.clear();
    d->writingSerial = 0;
    d->pending.clear();
    d->forgetMeasure();
    if (d->joining)
        d->joining->stop();
    d->arriving.clear();
    d->compactedAt = 0;
    d->dropped = 0;
    d->failures = 0;
    d->catchingUp = false;
    d->waiting = false;
    if (d->timer)
        d->timer->stop();
    // The writer removes the file once the job under way is done, so that job cannot bring it
    // back; the window does not wait for it. Its connection makes a new file on the next write.
    if (StoreWriter *thread = d->ensureWriter())
        thread->forget(filePath());
    else
        removeStoreFiles(filePath());
}
