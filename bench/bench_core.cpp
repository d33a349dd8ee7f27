// Figures for the core: the save at termination after a session that made 10,000 entities of mixed
// kinds in answers of 150 (the event loop turning after each, as the store's batches need), the
// write of 10,000 entities in one save (no event loop in between), and building 10,000 API
// addresses. Targets: the save at termination within 100 ms, one address within 2 µs.

#include "core/apihandler.h"
#include "core/config.h"
#include "core/entities.h"
#include "core/entitystore.h"
#include "platform/paths.h"
#include "platform/propertylist.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int Entities = 10000;
constexpr int Addresses = 10000;
constexpr int SaveRuns = 7;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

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
void fillStore(EntityStore &store, bool turnsOfTheLoop)
{
    int made = 0;
    int sinceTurn = 0;
    for (int i = 0; made < Entities; ++i) {
        if (turnsOfTheLoop && made - sinceTurn >= 150) {
            QCoreApplication::processEvents();
            sinceTurn = made;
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
            made += 3;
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
            made += 3;
            break;
        }
        default: {
            static const char *const others[] = {"Comment", "Notification", "Message"};
            fillAttributes(*store.create(QLatin1String(others[i % 5 - 2])), i);
            ++made;
            break;
        }
        }
    }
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

    for (const bool session : {true, false}) {
        std::vector<double> saves;
        int saved = 0;
        for (int run = 0; run < SaveRuns; ++run) {
            EntityStore store;
            store.setFilePath(dir.filePath(QStringLiteral("run-%1-%2/Quorvia3.sqlite").arg(session).arg(run)));
            // The entities stay alive, as the screens hold them until the process ends.
            fillStore(store, session);
            saved = store.pendingCount();

            QElapsedTimer timer;
            timer.start();
            const bool ok = store.save();
            saves.push_back(timer.nsecsElapsed() / 1e6);
            if (!ok)
                std::printf("save failed in run %d\n", run);
        }
        const double saveMedian = median(saves);
        double saveTotal = 0;
        for (double ms : saves)
            saveTotal += ms;
        if (session) {
            std::printf("save at termination after a session of %d entities (%d left pending): median %.1f ms, "
                        "%.1f ms for %d runs (target <= 100 ms) %s\n",
                        Entities, saved, saveMedian, saveTotal, SaveRuns,
                        saveMedian <= 100 ? "ok" : "SLOWER THAN TARGET");
        } else {
            std::printf("one save of %d entities made without a turn of the event loop: median %.1f ms, %.1f ms for "
                        "%d runs (%.1f us per entity)\n",
                        saved, saveMedian, saveTotal, SaveRuns, saveMedian * 1000 / std::max(saved, 1));
        }
    }

    std::vector<double> perAddress;
    perAddress.reserve(Addresses);
    qsizetype length = 0;
    QElapsedTimer total;
    total.start();
    for (int i = 0; i < Addresses; ++i) {
        QElapsedTimer timer;
        timer.start();
        const QString address =
            ApiHandler::urlWithParams({{QStringLiteral("method"), QStringLiteral("accountapi.getFeed")},
                                       {QStringLiteral("page"), QString::number(i % 50 + 1)},
                                       {QStringLiteral("token"), QStringLiteral("a1b2c3d4e5f6+/=token")}});
        perAddress.push_back(timer.nsecsElapsed() / 1e3);
        length += address.size();
    }
    const double totalMs = total.nsecsElapsed() / 1e6;
    const double addressMedian = median(perAddress);
    std::printf("API address: median %.2f us each, %d in %.1f ms (target <= 2 us) %s\n", addressMedian, Addresses,
                totalMs, addressMedian <= 2 ? "ok" : "SLOWER THAN TARGET");
    return length > 0 ? 0 : 1;
}
