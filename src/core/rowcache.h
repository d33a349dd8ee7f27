#pragma once

#include "platform/slicedrelease.h"

#include <QHash>
#include <QList>

#include <memory>
#include <optional>
#include <utility>

// What a list prepared once per object (a row's texts, heights, a sticker sent with it), found by
// the object's address. Each entry holds its object weakly and answers only for that very object:
// an address freed and taken by a new object finds nothing, so the new object never shows or
// sends the old one's data, whether or not the list remembered to clear its cache in time.
template<typename Object, typename Value> class RowCache
{
public:
    RowCache() = default;
    RowCache(const RowCache &) = delete;
    RowCache &operator=(const RowCache &) = delete;
    ~RowCache() { letGoOfValues(); }

    // The value kept for `object`, made with `make(*object)` when none is kept for it. The value
    // lives apart from the table, so the reference stays good while other rows are added (a
    // cell's resize may measure more rows before the caller is done with it); it lasts until this
    // object's entry is removed or the cache cleared.
    template<typename Make> const Value &valueFor(const std::shared_ptr<Object> &object, Make &&make)
    {
        auto it = m_entries.find(object.get());
        if (it == m_entries.end() || it->object.lock() != object)
            it = m_entries.insert(object.get(),
                                  Entry{object, std::make_shared<const Value>(std::forward<Make>(make)(*object))});
        return *it->value;
    }

    // The value kept for `object`, if one is kept for this very object.
    std::optional<Value> find(const std::shared_ptr<Object> &object) const
    {
        const auto it = m_entries.constFind(object.get());
        if (it == m_entries.constEnd() || it->object.lock() != object)
            return std::nullopt;
        return *it->value;
    }

    bool contains(const std::shared_ptr<Object> &object) const { return find(object).has_value(); }

    void insert(const std::shared_ptr<Object> &object, Value value)
    {
        m_entries.insert(object.get(), Entry{object, std::make_shared<const Value>(std::move(value))});
    }

    void remove(const Object *object) { m_entries.remove(object); }
    void clear() { letGoOfValues(); }
    int size() const { return int(m_entries.size()); }

private:
    // The values were made on the window's thread as the rows were measured: a long list's go a
    // slice per turn (`SlicedRelease`), the table of entries at once.
    void letGoOfValues()
    {
        if (m_entries.size() < SlicedRelease::SlicedFrom) {
            m_entries.clear();
            return;
        }
        QList<std::shared_ptr<const Value>> values;
        values.reserve(m_entries.size());
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            values.append(std::move(it->value));
        m_entries.clear();
        SlicedRelease::letGo(std::move(values));
    }

    struct Entry
    {
        std::weak_ptr<Object> object;
        std::shared_ptr<const Value> value;
    };
    QHash<const Object *, Entry> m_entries;
};
