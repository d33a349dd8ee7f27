/*
 * Builds the event lists on the generic module list. The declaration supplies the tab titles, a
 * fetch that asks EventManager for one page of the shown tab's view, category and page, the cell
 * kind and row height, a row identity made from the event id, and the route a row opens.
 * EventListBase ties each cell's like and comment presses to likeEvent and openEvent by event id.
 * A like marks its row pending, goes through LikeController and, when the site takes it, flips the
 * liked flag and count on that row and on every shown copy. The home list adds a bar button to the
 * event form, and the category list adds a back button.
 */
#include "events/evenlistviewcontroller.h"

#include "core/phrases.h"
#include "events/eventmanager.h"
#include "events/logging.h"
#include "feed/likecontroller.h"
#include "shell/optionformviewcontroller.h"
#include "shell/routeopener.h"

QString EventListBase::viewOfTab(int tab)
{
    static const QString views[] = {QStringLiteral("all"), QStringLiteral("my"), QStringLiteral("friend")};
    // A tab outside 0 to 2 is clamped, so tab 5 asks for "friend" and tab -1 asks for "all".
    return views[qBound(0, tab, 2)];
}

EventListBase::Declaration EventListBase::declaration()
{
    Declaration declaration;
    declaration.chrome.tabTitles = {Phrases::decodedPhrase(QStringLiteral("event.all_events")),
                                    Phrases::decodedPhrase(QStringLiteral("event.my_events")),
                                    Phrases::decodedPhrase(QStringLiteral("event.friends_events"))};
    declaration.chrome.emptyText = NoEventText;
    declaration.chrome.sectionHeaderHeight = 10;
    declaration.fetch = [](const Request &request, QObject *asker, const Reply &reply) {
        answerWith(
            EventManager::eventPageOperation(viewOfTab(request.tab), request.category, request.page), asker, reply,
            [](const EventParser::EventPage &page) {
                // A page whose events field is absent gives nullopt rows rather than an empty
                // list, and it keeps the total either way.
                return RowsPage{page.events ? std::optional(EventRow::prepare(*page.events)) : std::nullopt,
                                page.total};
            },
            [reply](const Api::Error &error) {
                qCInfo(lcEvents).noquote() << "events failed:" << error.description;
                reply.failed(error.description);
            });
    };
    declaration.cellIdentifier = EventListCell::ReuseIdentifier;
    declaration.makeCell = [] { return new EventListCell; };
    declaration.fillCell = [](TableViewCell *cell, const EventRow &row) {
        static_cast<EventListCell *>(cell)->showRow(row);
    };
    declaration.rowHeight = [](const EventRow &) { return qreal(EventListCell::RowHeight); };
    declaration.identity = [](const std::shared_ptr<EventRow> &row) {
        // The identity is built from the letter 'E', the event id and the row itself.
        return idIdentity('E', row->event.eEventID, row);
    };
    declaration.route = [](const EventRow &row) -> std::optional<Route> {
        // An event the site gave no id cannot be opened: it would show another one.
        if (row.event.eEventID == 0)
            return std::nullopt;
        return Routes::item(EventManager::ItemType, row.event.eEventID, QString());
    };
    return declaration;
}

EventListBase::EventListBase(Declaration declaration, QWidget *parent)
    : ModuleList<EventRow>(std::move(declaration), parent)
{
}

TableViewCell *EventListBase::cellForRow(TableView *table, const IndexPath &path)
{
    auto *cell = static_cast<EventListCell *>(ModuleList<EventRow>::cellForRow(table, path));
    // Qt::UniqueConnection stops a reused cell from being connected again each time it is handed
    // out, so one press calls the slot once.
    connect(cell, &EventListCell::likePressed, this, &EventListBase::likeEvent, Qt::UniqueConnection);
    connect(cell, &EventListCell::commentPressed, this, &EventListBase::openEvent, Qt::UniqueConnection);
    return cell;
}

std::shared_ptr<EventRow> EventListBase::shownRow(qint32 eventID) const
{
    // Only the rows of the tab shown now are searched. The first row with the id wins, and no
    // match gives null.
    for (const std::shared_ptr<EventRow> &row : rows()) {
        if (row->event.eEventID == eventID)
            return row;
    }
    return nullptr;
}

void EventListBase::openEvent(qint32 eventID)
{
    if (eventID != 0)
        RouteOpener::open(this, Routes::item(EventManager::ItemType, eventID, QString()));
}

void EventListBase::likeEvent(qint32 eventID)
{
    // An id of 0, an id not among the shown rows, or a row whose like is still out ends the press
    // with nothing sent.
    const std::shared_ptr<EventRow> row = eventID != 0 ? shownRow(eventID) : nullptr;
    if (!row || row->likePending)
        return;
    // The request asks for the opposite of what the row shows, so a liked row sends an unlike.
    const bool like = !row->event.eIsLiked;
    // The row is marked pending before sending and the table reloads so the cell can show it.
    // Presses on the row return early until an answer clears the mark.
    row->likePending = true;
    tableView()->reloadData();
    // The answer finds its row by identity, whatever tab or page is shown by then.
    LikeController::shared().sendItemLike(
        eventID, EventManager::ItemType, like, this,
        [this, row, like](bool taken) {
            // Success and failure both clear the pending mark, reload and emit likeAnswered. Only
            // an answer the site took changes the liked state.
            row->likePending = false;
            if (taken)
                likeTaken(row, like);
            tableView()->reloadData();
            emit likeAnswered(row->event.eEventID);
        },
        [this, row](const QString &error) {
            qCInfo(lcEvents).noquote() << "like of event" << row->event.eEventID << "failed:" << error;
            row->likePending = false;
            tableView()->reloadData();
            emit likeAnswered(row->event.eEventID);
        },
        {this, LikeController::Telling::Way::Alert});
}

void EventListBase::likeTaken(const std::shared_ptr<EventRow> &row, bool like)
{
    const qint32 eventID = row->event.eEventID;
    const auto apply = [like](EventRow &target) {
        // A copy already in the wanted state is left as it is, so its count never moves twice for
        // one like.
        if (target.event.eIsLiked == like)
            return;
        target.event.eIsLiked = like;
        // The count moves by one and never drops below zero, so unliking a row whose count is 0
        // leaves 0.
        target.event.eTotalLike = qMax(0, target.event.eTotalLike + (like ? 1 : -1));
    };
    apply(*row);
    // The same event shown in the tab on screen now (another tab's copy of it) follows.
    for (const std::shared_ptr<EventRow> &shown : rows()) {
        // Comparing pointers skips the row just changed. Other rows of the same event id in the
        // shown tab get the same change.
        if (shown != row && shown->event.eEventID == eventID)
            apply(*shown);
    }
}

namespace {

// The home list's bar also holds the button that opens the event form.
EventListBase::Declaration homeDeclaration()
{
    EventListBase::Declaration declaration = EventListBase::declaration();
    declaration.chrome.barButtonRoute = [] { return Routes::newEvent(); };
    return declaration;
}

}

EvenListViewController::EvenListViewController(QWidget *parent)
    : EventListBase(homeDeclaration(), parent)
{
    // The home list shows the category button. A category picked there reaches pushToCategoryEvent
    // through categoryChosen.
    setShowsCategoryButton(true);
}

void EvenListViewController::barScreenOpened(ViewController *screen)
{
    OptionFormViewController::reloadWhenAdded(screen, this);
}

void EvenListViewController::pushToCategoryEvent(const std::shared_ptr<Category> &category)
{
    if (!category)
        return;
    // A category without an id or a name opens with id 0 and an empty name.
    RouteOpener::open(this, Routes::eventCategory(category->cID.value_or(0), category->cName.value_or(QString())));
}

EventCategoryItemVC::EventCategoryItemVC(QWidget *parent)
    : EventListBase(declaration(), parent)
{
    setShowsBackButton(true);
}
