// Figures for the core, each beside a plain-Qt baseline doing the same work in this process (the
// shared harness): the save at termination after a session that made 10,000 entities of mixed
// kinds in answers of 150 (the event loop turning after each, as the store's batches need), the
// write of 10,000 entities in one save (no event loop in between), both against plain Qt SQL
// writing the same rows into a new file in one transaction, and building 10,000 API addresses
// against QUrl and QUrlQuery building the same ones. Budgets are ratios of medians: the save at
// termination within 2x plain Qt's, an address within 1.5x.

#include "core/apihandler.h"
#include "core/config.h"
#include "core/entities.h"
#include "core/entitystore.h"
#include "harness.h"
#include "platform/paths.h"
#include "platform/propertylist.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int Entities = 10000;
constexpr int Addresses = 10000;
constexpr int SaveRounds = 7;
// The store's own work over plain Qt's (its schema, the lookup of each keyed row, owners): at most
// this much more.
constexpr double SaveBudgetRatio = 2.0;
constexpr double AddressBudgetRatio = 1.5;

// One entity made, and the one it belongs to (an index into the same list, or -1).
struct Made
{
    std::shared_ptr<Entity> entity;
    int owner = -1;
};

// Parsers set nearly every attribute, so every attribute is set here: the heaviest rows.
void fillAttributes(Entity &entity, int i)
{
    for (const AttributeDescription &attribute : entity.attributes()) {
        const QString key = QLatin1String(attribute.name);
        switch (attribute.kind) {
        case AttributeKind::Text:
            entity.setValueForKey(key, QStringLiteral("%1 of item %2").arg(key).arg(i));
            break;
        case AttributeKind::Integer:
            entity.setValueForKey(key, i);
            break;
        case AttributeKind::Flag:
            entity.setValueForKey(key, i % 2 == 0);
            break;
        }
    }
}

// A mix like a long session's: feed items with a photo and a shared item,
// members with a module and a page, comments, notifications and messages.
std::vector<Made> fillStore(EntityStore &store, bool turnsOfTheLoop)
{
    std::vector<Made> made;
    made.reserve(Entities);
    int sinceTurn = 0;
    for (int i = 0; int(made.size()) < Entities; ++i) {
        if (turnsOfTheLoop && int(made.size()) - sinceTurn >= 150) {
            QCoreApplication::processEvents();
            sinceTurn = int(made.size());
        }
        switch (i % 5) {
        case 0: {
            auto feed = store.create<Feed>();
            auto photo = store.create<Photo>();
            auto share = store.create<ShareInfo>();
            for (Entity *entity : {static_cast<Entity *>(feed.get()), static_cast<Entity *>(photo.get()),
                                   static_cast<Entity *>(share.get())})
                fillAttributes(*entity, i);
            feed->addPhotoForFeedObject(photo);
            feed->setShareInfoForFeed(share);
            const int owner = int(made.size());
            made.push_back({feed});
            made.push_back({photo, owner});
            made.push_back({share, owner});
            break;
        }
        case 1: {
            auto user = store.create<User>();
            auto module = store.create<Module>();
            auto page = store.create<Page>();
            for (Entity *entity : {static_cast<Entity *>(user.get()), static_cast<Entity *>(module.get()),
                                   static_cast<Entity *>(page.get())})
                fillAttributes(*entity, i);
            user->addModuleForUserObject(module);
            user->addPageForUserObject(page);
            const int owner = int(made.size());
            made.push_back({user});
            made.push_back({module, owner});
            made.push_back({page, owner});
            break;
        }
        default: {
            static const char *const others[] = {"Comment", "Notification", "Message"};
            auto other = store.create(QLatin1String(others[i % 5 - 2]));
            fillAttributes(*other, i);
            made.push_back({other});
            break;
        }
        }
    }
    return made;
}

// The baseline: plain Qt SQL writes the same rows into a new file, a table per kind with the same
// columns (and an owner column where a row belongs to another), in one transaction. Milliseconds on
// the clock from opening the file to the commit.
double plainSave(const QString &path, const std::vector<Made> &made)
{
    QElapsedTimer timer;
    timer.start();
    std::vector<qint64> ids(made.size(), 0);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        db.setDatabaseName(path);
        if (!db.open() || !db.transaction())
            std::printf("plain save cannot open %s\n", qPrintable(path));
        QHash<QString, QSqlQuery> inserts;
        for (size_t m = 0; m < made.size(); ++m) {
            const Entity &entity = *made[m].entity;
            const QString kind = QString::fromLatin1(entity.entityName());
            auto insert = inserts.find(kind);
            if (insert == inserts.end()) {
                QStringList columns;
                for (const AttributeDescription &attribute : entity.attributes())
                    columns << QString::fromLatin1(attribute.name);
                columns << QStringLiteral("owner");
                QSqlQuery create(db);
                if (!create.exec(QStringLiteral("CREATE TABLE %1 (id INTEGER PRIMARY KEY, %2)")
                                     .arg(kind, columns.join(QStringLiteral(", ")))))
                    std::printf("plain save: %s\n", qPrintable(create.lastError().text()));
                insert = inserts.insert(kind, QSqlQuery(db));
                insert->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                    .arg(kind, columns.join(QStringLiteral(", ")),
                                         QStringLiteral("?, ").repeated(columns.size() - 1) + QLatin1Char('?')));
            }
            int column = 0;
            for (const QVariant &value : entity.values())
                insert->bindValue(column++, value);
            insert->bindValue(column, made[m].owner >= 0 ? QVariant(ids[size_t(made[m].owner)]) : QVariant());
            if (!insert->exec())
                std::printf("plain save: %s\n", qPrintable(insert->lastError().text()));
            ids[m] = insert->lastInsertId().toLongLong();
        }
        inserts.clear();
        if (!db.commit())
            std::printf("plain save cannot commit\n");
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("plain"));
    return double(timer.nsecsElapsed()) / 1e6;
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("quorvia.store.info=false"));
    QTemporaryDir dir;
    AppPaths::setDocumentsDir(dir.path());
    AppPaths::setResourcesDir(dir.path());
    PropertyList::writeFile(dir.filePath(QStringLiteral("config.plist")),
                            QVariantMap{{QStringLiteral("url"), QStringLiteral("http://127.0.0.1:8080/")}});

    int run = 0;
    for (const bool session : {true, false}) {
        // Each round fills a store (not timed), then saves it into a new file; the baseline writes
        // the same rows with plain Qt.
        int saved = 0;
        const bench::Round ours = [&] {
            EntityStore store;
            store.setFilePath(dir.filePath(QStringLiteral("run-%1/Quorvia3.sqlite").arg(++run)));
            // The entities stay alive, as the screens hold them until the process ends.
            const std::vector<Made> made = fillStore(store, session);
            saved = store.pendingCount();
            QElapsedTimer timer;
            timer.start();
            if (!store.save())
                std::printf("save failed in run %d\n", run);
            return std::vector<double>{double(timer.nsecsElapsed()) / 1e6};
        };
        const bench::Round plain = [&] {
            EntityStore store; // only makes the entities: nothing of it is saved
            const std::vector<Made> made = fillStore(store, false);
            return std::vector<double>{plainSave(dir.filePath(QStringLiteral("plain-%1.sqlite").arg(++run)), made)};
        };
        const bench::Comparison save = bench::compare(SaveRounds, ours, plain);
        const QByteArray title = session
            ? QStringLiteral("save at termination after a session of %1 entities (%2 left pending)")
                  .arg(Entities)
                  .arg(saved)
                  .toUtf8()
            : QStringLiteral("one save of %1 entities made without a turn of the event loop").arg(saved).toUtf8();
        // The save at termination is what the member waits for; the one save of everything at
        // once (no batch went before it) is for comparison.
        bench::report(title.constData(), save, "ms", session ? SaveBudgetRatio : 0);
    }

    const ApiParams params{{QStringLiteral("method"), QStringLiteral("accountapi.getFeed")},
                           {QStringLiteral("page"), QStringLiteral("1")},
                           {QStringLiteral("token"), QStringLiteral("a1b2c3d4e5f6+/=token")}};
    qsizetype length = 0;
    const auto addresses = [&](const std::function<QString(int)> &make) {
        std::vector<double> each;
        each.reserve(Addresses);
        for (int i = 0; i < Addresses; ++i) {
            QElapsedTimer timer;
            timer.start();
            length += make(i).size();
            each.push_back(double(timer.nsecsElapsed()) / 1e3);
        }
        return each;
    };
    const bench::Comparison address = bench::compare(
        3,
        [&] {
            return addresses([&](int i) {
                ApiParams page = params;
                page.insert(QStringLiteral("page"), QString::number(i % 50 + 1));
                return ApiHandler::urlWithParams(page);
            });
        },
        [&] {
            // Plain Qt: the same address with its query encoded by QUrlQuery.
            return addresses([&](int i) {
                ApiParams page = params;
                page.insert(QStringLiteral("page"), QString::number(i % 50 + 1));
                QUrlQuery query;
                for (auto it = page.constBegin(); it != page.constEnd(); ++it)
                    query.addQueryItem(it.key(), it.value());
                QUrl url(Config::siteUrl() + QStringLiteral("api.php"));
                url.setQuery(query);
                return url.toString(QUrl::FullyEncoded);
            });
        });
    bench::report("an API address, built 10,000 times", address, "us", AddressBudgetRatio);
    bench::finish("bench_core");
    return length > 0 ? 0 : 1;
}
