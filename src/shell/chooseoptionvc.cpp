/*
 * A chooser's rows come by one of two paths. The privacy kinds are built at once from
 * privacyLevelNames. Every other kind is asked of the ChooseOptionSource installed for it in one
 * static table, and that source answers through showRows, showCategories or listFailed. m_failed
 * switches the table to a single failure row, and a tap on that row clears it and calls loadRows
 * again. After each load the opener's remembered index path is checked and made current. A tap
 * emits optionChosen and removes the chooser from its navigation controller. viewDidLoad reads the
 * kind, so setTypeOption must come before the view loads.
 */
#include "shell/chooseoptionvc.h"

#include "core/phrases.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/pagedlist.h"
#include "shell/shellstyle.h"

#include <QHash>
#include <QLabel>

namespace {

QHash<int, ChooseOptionSource *> &optionSources()
{
    // One table for every chooser, keyed by kind. It holds the sources' pointers but does not
    // delete them.
    static QHash<int, ChooseOptionSource *> installed;
    return installed;
}

const QString OptionCellIdentifier = QStringLiteral("CellOption");

}

ChooseOptionVC::ChooseOptionVC(QWidget *parent)
    : ForumBaseViewController(parent)
{
}

void ChooseOptionVC::setSource(int kind, ChooseOptionSource *source)
{
    if (source)
        optionSources().insert(kind, source);
    else
        optionSources().remove(kind);
}

QStringList ChooseOptionVC::privacyLevelNames()
{
    // The English words stand in for a phrase the site did not send: a row without text could
    // not be told apart, and its index is the value sent.
    const std::pair<const char *, const char *> levels[PrivacyLevelCount] = {
        {"privacy.everyone", "Everyone"},
        {"privacy.friends", "Friends"},
        {"privacy.friends_of_friends", "Friends of Friends"},
        {"privacy.only_me", "Only Me"},
    };
    QStringList names;
    // The position in this array is the level index: 0 is everyone and 3 is only me.
    for (const auto &[key, fallback] : levels) {
        const QString name = Phrases::decodedPhrase(QString::fromLatin1(key));
        // An empty phrase falls back to the English word.
        names.append(name.isEmpty() ? QString::fromLatin1(fallback) : name);
    }
    return names;
}

QString ChooseOptionVC::kindName(int kind)
{
    // The names of the form fields the choosers fill.
    switch (kind) {
    case MarketplaceCategory:
    case EventCategory:
        return QStringLiteral("Category");
    case Currency:
        return QStringLiteral("Currency");
    case Country:
        return QStringLiteral("Location");
    case ListtingPrivacy:
        return QStringLiteral("Privacy");
    case CommentPrivacy:
        return QStringLiteral("Comment privacy");
    default:
        // An unknown kind gets an empty name, so viewDidLoad leaves the back title as it was.
        return {};
    }
}

void ChooseOptionVC::viewDidLoad()
{
    ForumBaseViewController::viewDidLoad();
    addButton()->hide();
    if (const QString name = kindName(m_typeOption); !name.isEmpty())
        setBackTitle(name);

    // QRect::bottom() is top + height - 1: a bar at y 0 that is 64 high ends at 63, so the table
    // starts at 64.
    const int barBottom = navigationbarBackground()->geometry().bottom() + 1;
    m_optionTableView = new TableView(this, TableView::Style::Grouped);
    m_optionTableView->setGeometry(0, barBottom, width(), height() - barBottom);
    m_optionTableView->setBackgroundColor(ShellStyle::color(QStringLiteral("dddddd")));
    m_optionTableView->setDataSource(this);
    m_optionTableView->setDelegate(this);
    m_optionTableView->show();

    loadRows();
}

void ChooseOptionVC::viewDidAppear(bool animated)
{
    ForumBaseViewController::viewDidAppear(animated);
    // The list takes the keys at once: the arrows move through its rows from the first press.
    m_optionTableView->setFocus(Qt::OtherFocusReason);
}

void ChooseOptionVC::loadRows()
{
    switch (m_typeOption) {
    case ListtingPrivacy:
    case CommentPrivacy: {
        QList<Row> rows;
        const QStringList names = privacyLevelNames();
        for (int level = 0; level < names.size(); ++level)
            rows.append({names.at(level), QString::number(level)});
        // Built at once, before the first layout: marked but not scrolled.
        m_rows = rows;
        m_optionTableView->reloadData();
        markRememberedRow(false);
        break;
    }
    default:
        // If no source is installed for the kind, nothing is asked and the list stays empty, with
        // no failure row.
        if (ChooseOptionSource *source = optionSources().value(m_typeOption))
            source->requestRows(this);
        break;
    }
}

void ChooseOptionVC::resizeEvent(QResizeEvent *event)
{
    ForumBaseViewController::resizeEvent(event);
    // A resize can arrive before viewDidLoad has built the table.
    if (m_optionTableView) {
        const int barBottom = navigationbarBackground()->geometry().bottom() + 1;
        m_optionTableView->setGeometry(0, barBottom, width(), height() - barBottom);
    }
}

void ChooseOptionVC::showRows(QList<Row> rows)
{
    // Clearing the failure lets rows that come after a retry replace the failure row.
    m_failed = false;
    m_rows = std::move(rows);
    m_optionTableView->reloadData();
    markRememberedRow(true);
}

void ChooseOptionVC::markRememberedRow(bool centred)
{
    // A remembered row the list no longer has is neither marked nor scrolled to.
    if (!m_indexPathSelected || m_indexPathSelected->section != 0 || m_indexPathSelected->row < 0 ||
        m_indexPathSelected->row >= m_rows.size())
        return;
    // Both selecting and making current use the same checked path, so neither can reach past the
    // list.
    m_optionTableView->selectRow(*m_indexPathSelected);
    // The keys start on the row chosen last, not on the top of the list.
    m_optionTableView->setCurrentRow(*m_indexPathSelected);
    if (centred)
        m_optionTableView->scrollToRow(*m_indexPathSelected, TableView::ScrollPosition::Middle, true);
}

void ChooseOptionVC::showCategories(const CategoryList &categories)
{
    QList<Row> rows;
    rows.reserve(categories.size());
    for (const std::shared_ptr<Category> &category : categories) {
        // Null categories are skipped. A missing name gives an empty row text, and a missing id
        // gives 0.
        if (category)
            rows.append({category->cName.value_or(QString()), category->cID.value_or(0)});
    }
    showRows(std::move(rows));
}

void ChooseOptionVC::listFailed()
{
    m_failed = true;
    m_rows.clear();
    m_optionTableView->reloadData();
}

int ChooseOptionVC::numberOfRows(TableView *, int)
{
    // Any section shows exactly one row while failed, whatever m_rows held.
    return m_failed ? 1 : int(m_rows.size());
}

TableViewCell *ChooseOptionVC::cellForRow(TableView *table, const IndexPath &path)
{
    TableViewCell *cell = table->dequeueReusableCell(OptionCellIdentifier);
    if (!cell)
        cell = new TableViewCell(OptionCellIdentifier);
    QLabel *label = cell->textLabel();
    label->setTextFormat(Qt::PlainText);
    label->setFont(ShellStyle::systemFont(14));
    label->setText(m_failed ? PagedList::FailureTextWithTap : m_rows.value(path.row).name);
    // Comparing an empty optional with a path is false, so nothing is checked until the opener
    // remembers a row.
    cell->setAccessory(!m_failed && m_indexPathSelected == path ? TableViewCell::Accessory::Checkmark
                                                                : TableViewCell::Accessory::None);
    return cell;
}

QString ChooseOptionVC::textForRow(TableView *, const IndexPath &path)
{
    // The failure row has no text, so typing a name never lands on it.
    return m_failed ? QString() : m_rows.value(path.row).name;
}

void ChooseOptionVC::didSelectRow(TableView *table, const IndexPath &path)
{
    if (m_failed) {
        // The failure row: ask again.
        table->deselectRow(path, true);
        // The failure row goes before the new request, and a privacy kind refills at once inside
        // loadRows.
        m_failed = false;
        table->reloadData();
        loadRows();
        return;
    }
    if (path.row < 0 || path.row >= m_rows.size())
        return;
    if (m_indexPathSelected != path) {
        if (m_indexPathSelected) {
            // cellForRow can return null for a row off screen; that row then has no accessory to
            // clear.
            if (TableViewCell *previous = table->cellForRow(*m_indexPathSelected))
                previous->setAccessory(TableViewCell::Accessory::None);
        }
        if (TableViewCell *cell = table->cellForRow(path))
            cell->setAccessory(TableViewCell::Accessory::Checkmark);
    }
    const Row &row = m_rows.at(path.row);
    // The id is whatever the row carried: an int for categories, text for the other kinds.
    emit optionChosen(OptionChoice{m_typeOption, row.name, path, row.id});
    // Without a navigation controller the chooser stays where it is after reporting.
    if (NavigationController *navigation = navigationController())
        navigation->removeViewController(this, true);
}
