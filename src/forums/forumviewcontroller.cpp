/*
 * Builds the forum home as a ModuleList declaration with three tabs. Tab 0 loads every forum at
 * once through forumsOperation. Tabs 1 and 2 page the member's threads or the new posts through
 * threadsOperation, wrapped in Api::listed. Rows route to a thread or to a sub-forum. Section
 * headers put a forum's name above its sub-forums and draw thin gaps between sibling sub-forums.
 */
#include "forums/forumviewcontroller.h"

#include "core/phrases.h"
#include "core/routes.h"
#include "forums/forummanager.h"
#include "forums/logging.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

#include <QLabel>

QString ForumViewController::kindOfTab(int tab)
{
    // Any tab other than 1 maps to "new". fetch never calls this for tab 0, so in practice tab 2
    // gets "new".
    return tab == 1 ? QStringLiteral("my") : QStringLiteral("new");
}

ForumViewController::Declaration ForumViewController::declaration()
{
    Declaration declaration;
    declaration.chrome.tabTitles = {Phrases::phrase(QStringLiteral("forum.forums")),
                                    Phrases::phrase(QStringLiteral("forum.my_threads")),
                                    Phrases::phrase(QStringLiteral("forum.new_posts"))};
    declaration.chrome.emptyText = NoThreadsText;
    // The chat-friend list is this list's right panel.
    declaration.chrome.showsSearchButton = true;
    declaration.fetch = [](const Request &request, QObject *asker, const Reply &reply) {
        // Every failure is logged and passed to the list as the error's description.
        const auto failed = [reply](const Api::Error &error) {
            qCInfo(lcForums).noquote() << "forum list failed:" << error.description;
            reply.failed(error.description);
        };
        if (request.tab == 0) {
            // The forums come whole: their number is the total, so the end asks for nothing more.
            answerWith(
                ForumManager::forumsOperation(), asker, reply,
                [](const ForumList &forums) {
                    const auto rows = ForumListRow::forums(forums);
                    // The total equals the row count, for example 12 rows with total 12, so the
                    // list knows it already holds everything.
                    return RowsPage{rows, rows.size()};
                },
                failed);
            return;
        }
        answerWith(
            Api::listed(ForumManager::threadsOperation(kindOfTab(request.tab), request.page), ForumParser::ListKey),
            asker, reply,
            [](const std::optional<ForumParser::ThreadPage> &page) {
                return page ? RowsPage{ForumListRow::threads(page->threads), page->total} : RowsPage{};
            },
            failed);
    };
    declaration.cellIdentifier = ForumCell::ReuseIdentifier;
    declaration.makeCell = [] { return new ForumCell; };
    // fillCell does nothing because cellForRow builds and fills the cell itself through
    // ForumCells::cellFor.
    declaration.fillCell = [](TableViewCell *, const ForumListRow &) {};
    declaration.rowHeight = [](const ForumListRow &row) { return row.rowHeight(); };
    // A thread row wins over a forum row. An id of 0 opens nothing, so the tap is ignored.
    declaration.route = [](const ForumListRow &row) -> std::optional<Route> {
        if (row.thread && row.thread->thread.tThreadID != 0)
            return Routes::forumThread(row.thread->thread.tThreadID, row.thread->thread.tTitle);
        if (row.forum && row.forum->forum.fForumID != 0)
            return Routes::subForum(row.forum->forum.fForumID, row.forum->forum.fName);
        return std::nullopt;
    };
    // A thread opened from a thread tab tells its replies; forum rows have no thread id.
    declaration.itemId = [](const ForumListRow &row) { return row.threadId(); };
    declaration.identity = &ForumListRow::identity;
    declaration.takeCounts = [](ForumListRow &row, const ItemCounts &counts) { row.takeCounts(counts); };
    return declaration;
}

ForumViewController::ForumViewController(QWidget *parent)
    : ModuleList<ForumListRow>(declaration(), parent)
{
}

TableViewCell *ForumViewController::cellForRow(TableView *table, const IndexPath &path)
{
    const std::shared_ptr<ForumListRow> row = rowAt(path.section);
    // A section with no row still gets a cell, built from an empty ForumListRow.
    return ForumCells::cellFor(table, row ? row->measured() : ForumListRow(), this);
}

qreal ForumViewController::heightForHeader(TableView *, int section)
{
    const std::shared_ptr<ForumListRow> row = rowAt(section);
    if (row && !row->header.isEmpty())
        return ForumHeaderHeight;
    // The sub-forums of one forum follow each other; anything else stands a little apart.
    const std::shared_ptr<ForumListRow> previous = rowAt(section - 1);
    // For example, two sub-forum rows with fParentID 5 sit 1 pixel apart. A parent of 0 never
    // counts as the same forum, so top-level forums get 8. Header rows take ForumHeaderHeight (24)
    // above.
    const bool sameForum = row && previous && row->forum && previous->forum && row->forum->forum.fParentID != 0 &&
        row->forum->forum.fParentID == previous->forum->forum.fParentID;
    return sameForum ? 1 : 8;
}

QWidget *ForumViewController::viewForHeader(TableView *table, int section)
{
    auto *header = new QWidget;
    // The view takes its height from heightForHeader so that it matches the space the table
    // reserves.
    header->resize(table->width(), int(heightForHeader(table, section)));
    const std::shared_ptr<ForumListRow> row = rowAt(section);
    if (row && !row->header.isEmpty()) {
        // The forum's name stays on top of its sub-forums as they scroll under it.
        ShellStyle::setBackgroundColor(header, ShellStyle::color(QStringLiteral("dddddd")));
        QLabel *name = ShellStyle::plainLabel(header, ShellStyle::boldSystemFont(13), QColor(0x55, 0x55, 0x55),
                                              QRect(10, 0, table->width() - 20, ForumHeaderHeight));
        name->setText(row->header);
    }
    return header;
}

void ForumViewController::showThreadByObject(const ForumObject &forum)
{
    // A forum whose latest thread id is 0 has no thread to open, so nothing happens.
    if (forum.fThreadID != 0)
        RouteOpener::open(this, Routes::forumThread(forum.fThreadID, forum.fThreadTitle));
}
