#pragma once

#include "core/entities.h"

#include <QString>

#include <memory>
#include <vector>

// The one main-thread object-store context. Managers create entities here; nothing fetches or
// deletes them. The store writes the entities made since its last save to the store file
// ("Quorvia3.sqlite" in the documents folder) in batches as they come, once `BatchSize` are pending
// and the event loop turns (a batch is written a slice per turn, so no turn holds the window long),
// and `save()` writes the rest. A record stored under its id (a member's
// uID, a feed item's fID, ...) is updated rather than added again, so a long session keeps one row
// per record and holds no more than a batch of entities of its own; the screens' entities are
// theirs to keep. Failures to open or save are logged and the store goes on in memory; nothing here
// touches the network.
class EntityStore
{
public:
    static EntityStore &shared();

    // Pending entities that start a save from the event loop, and the most one such save writes
    // (over several turns).
    static constexpr size_t BatchSize = 500;

    EntityStore();
    ~EntityStore();
    EntityStore(const EntityStore &) = delete;
    EntityStore &operator=(const EntityStore &) = delete;

    template<class T> std::shared_ptr<T> create()
    {
        auto entity = std::make_shared<T>();
        insert(entity);
        return entity;
    }

    // Entities made on a worker thread (a large answer parsed aside) wait there, outside any store,
    // until the main thread adopts them; the store itself is touched on the main thread only.
    using Made = std::vector<std::shared_ptr<Entity>>;
    static Made takeMadeOnThisThread();
    void adopt(Made made);

    // Creates an entity by its name ("User", "Feed", ...); null for an unknown name.
    std::shared_ptr<Entity> create(const QString &entityName);

    bool hasChanges() const;
    // Entities inserted since the last successful save; of several of one record that a failed
    // save kept, only the last made.
    int pendingCount() const;

    // The store file; empty means the default path in the documents folder.
    void setFilePath(const QString &path);
    QString filePath() const;

    // Writes every pending entity and its relationships in one transaction, through a
    // connection of its own; with nothing pending it touches nothing. The file is private to the
    // owner (mode 0600). An older file gains the columns it lacks; a file that cannot be used (not a
    // database, columns that cannot be mapped) is set aside as "<file>.unusable-<time>" and a fresh
    // one made. Returns false (and logs, without data) when nothing can be written; the entities
    // then stay pending in memory and a later save tries again.
    // An entity whose record is already in the file (the same id; for a module, the same name and
    // member; for a shared item, the same feed item) updates that row.
    bool save();

    // The current schema version written to the file.
    static int schemaVersion();

private:
    void insert(const std::shared_ptr<Entity> &entity);
    struct Private;
    std::unique_ptr<Private> d;
};
