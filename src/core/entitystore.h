#pragma once

#include "core/entities.h"

#include <QString>

#include <memory>
#include <vector>

// The one main-thread object-store context. Managers create entities here; nothing fetches or
// deletes them. `save()` writes the entities inserted since the last save to the store file
// ("Quorvia3.sqlite" in the documents folder). Failures to open or save are logged and the
// store goes on in memory; nothing here touches the network.
class EntityStore
{
public:
    static EntityStore &shared();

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

    // Creates an entity by its name ("User", "Feed", ...); null for an unknown name.
    std::shared_ptr<Entity> create(const QString &entityName);

    bool hasChanges() const;
    // Entities inserted since the last successful save.
    int pendingCount() const;

    // The store file; empty means the default path in the documents folder.
    void setFilePath(const QString &path);
    QString filePath() const;

    // Writes the pending entities and their relationships in one transaction, through a
    // connection of its own; with nothing pending it touches nothing. The file is private to the
    // owner (mode 0600). An older file gains the columns it lacks; a file that cannot be used (not a
    // database, columns that cannot be mapped) is set aside as "<file>.unusable-<time>" and a fresh
    // one made. Returns false (and logs, without data) when nothing can be written; the entities
    // then stay pending in memory and a later save tries again.
    bool save();

    // The current schema version written to the file.
    static int schemaVersion();

private:
    void insert(const std::shared_ptr<Entity> &entity);
    struct Private;
    std::unique_ptr<Private> d;
};
