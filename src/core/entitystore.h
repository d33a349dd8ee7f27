#pragma once

#include "core/entities.h"
#include "platform/sessionbounds.h"

#include <QString>

#include <memory>
#include <vector>

// The one main-thread object-store context. Managers create entities here; nothing fetches or
// deletes them. The store writes the entities made since its last save to the store file
// ("Quorvia3.sqlite" in the documents folder) as they come: once `BatchSize` are pending, or their
// texts hold `BatchBytes`, and the event loop turns, their values are taken and a thread of the
// store's own writes them, through a connection of its own, in transactions of up to `WriteSize`;
// `save()` writes the rest and waits (a bounded time).
// The window never waits for the file. A record stored under its id (a member's uID, a feed item's
// fID, ...) is updated rather than added again, so a long session keeps one row per record; the
// screens' entities are theirs to keep. A file another program holds (busy, locked), a full disk
// or an I/O error leaves the file as it is: the entities stay pending and the write is tried again
// later, less often after each failure, while at most `MaxPending` entities (`MaxPendingBytes` of
// text) wait. Only a file that is not a database, is corrupt or has columns that cannot be mapped
// is set aside. Nothing here touches the network.
class EntityStore
{
public:
    static EntityStore &shared();

    // Pending entities, or bytes of their texts, that start a write from the event loop.
    static constexpr size_t BatchSize = size_t(SessionBounds::of(SessionBounds::Held::StoreBatch).count);
    static constexpr qint64 BatchBytes = SessionBounds::of(SessionBounds::Held::StoreBatch).bytes;
    // The most entities one transaction writes.
    static constexpr size_t WriteSize = 2000;
    // The most entities kept pending while the file cannot be written, or is behind them; the
    // oldest beyond it are left out of the file.
    static constexpr size_t MaxPending = size_t(SessionBounds::of(SessionBounds::Held::StoreKept).count);
    static constexpr qint64 MaxPendingBytes = SessionBounds::of(SessionBounds::Held::StoreKept).bytes;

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
    // Entities inserted since the last successful save (those being written among them); of
    // several of one record that a failed save kept, only the last made.
    int pendingCount() const;
    // The bytes of the texts of the entities not yet handed to the writer.
    qint64 pendingBytes() const;
    // Whether the last write failed and the next waits for its time (the event loop starts no
    // write before it).
    bool isWaitingToRetry() const;

    // The store file; empty means the default path in the documents folder.
    void setFilePath(const QString &path);
    QString filePath() const;

    // Writes every pending entity and its relationships, after the writer's work under way, and
    // waits; with nothing pending it touches nothing. The file is private to the owner (mode 0600).
    // An older file gains the columns it lacks; a file that cannot be used (not a database, corrupt,
    // columns that cannot be mapped) is set aside as "<file>.unusable-<time>" and a fresh one made.
    // Returns false (and logs, without data) when nothing can be written, or when the writer is
    // still busy after a while (another program holds the file); the entities then stay pending in
    // memory and are tried again later.
    // An entity whose record is already in the file (the same id; for a module, the same name and
    // member; for a shared item, the same feed item) updates that row.
    bool save();
    // The save at the end of the process: what cannot be written to the file now is kept beside
    // it ("<file>.unsaved-<time>", private to the owner) and goes into the file with the next
    // write, in this process or the next. False only when even that could not be kept.
    bool saveBeforeEnd();

    // Forgets everything of the member signed in until now, without waiting for the file: the
    // pending entities and the job under way are dropped at once (that job's outcome is never
    // applied), and the writer removes the store file and what was kept beside it once that job
    // ends; the next write starts a new file. The entities themselves stay with whoever holds them.
    void forgetAll();

    // The current schema version written to the file.
    static int schemaVersion();

private:
    void insert(const std::shared_ptr<Entity> &entity);
    struct Private;
    std::unique_ptr<Private> d;
};
