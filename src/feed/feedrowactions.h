#pragma once

#include "core/entities.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

struct Route;

// What a feed row's arrow offers on every list of feed rows (the home feed, the walls): a sheet
// with Delete, where the member may delete the item, and Report; and the delete itself, whose row
// goes at once and comes back in its place, with the failure told, when the site does not take it
// (over the window the member is in, once they left the list).
// An item without an id offers nothing.
class FeedRowActions
{
public:
    struct Rows
    {
        // The screen the sheet and the alerts show over; the rows are put back only while it lives.
        QPointer<QWidget> screen;
        // Takes the item's row out of the list and its table: where it stood, or -1 when not shown.
        std::function<qsizetype(const std::shared_ptr<Feed> &)> takeOut;
        // Puts the item back where it stood and shows it.
        std::function<void(qsizetype position, const std::shared_ptr<Feed> &)> putBack;
        // Whether the item is among the rows.
        std::function<bool(const std::shared_ptr<Feed> &)> shows;
        // Counts the times the rows started over: rows started over show the site's own list.
        std::function<quint64()> rowsStart;
        std::function<void(const Route &)> open;
        // Whether the member may delete the item; the item's own flag when not set.
        std::function<bool(const Feed &)> canDelete;
    };

    explicit FeedRowActions(Rows rows);

    bool canDelete(const Feed &feed) const;
    // The sheet's buttons for the item: none without an id.
    QStringList sheetButtons(const Feed &feed) const;
    void showSheet(const std::shared_ptr<Feed> &feed) const;
    void deleteItem(const std::shared_ptr<Feed> &feed) const;

private:
    std::shared_ptr<const Rows> m_rows;
};
