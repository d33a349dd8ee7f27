/*
 * A side panel that lists categories in one table section, under a title phrase. Optional leading
 * rows fill every section before that one. Until the list arrives, the table is hidden and a
 * spinner turns. showCategories swaps in the new list, or a missing list shows one failure row
 * that retries the load when tapped. Choosing a leading row or a category emits a signal and then
 * shows the side panel's centre panel.
 */
#include "shell/categorypanelviewcontroller.h"

#include "core/phrases.h"
#include "platform/slicedrelease.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/heightanchors.h"
#include "platform/ui/imageview.h"
#include "platform/ui/plainlabel.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/pagedlist.h"
#include "shell/shellstyle.h"

#include <QLabel>

namespace {

const QString CellIdentifier = QStringLiteral("CellIdentifier");
const QString PanelColor = QStringLiteral("232323");
// The table stops short of the panel's right edge.
constexpr int TableMargin = 5;

class CategoryCell : public TableViewCell
{
public:
    // The cell is laid out for the table's viewport width when it is made. The name fills the row
    // less 1 pixel, and the divider line sits 5 pixels above the row's bottom.
    explicit CategoryCell(int width)
        : TableViewCell(CellIdentifier)
    {
        setSelectionStyle(SelectionStyle::None);
        setBackgroundRole(QPalette::Window);
        setBackgroundColor(ShellStyle::color(PanelColor));
        name = new PlainLabel(contentView());
        name->setTextFormat(Qt::PlainText);
        name->setFont(ShellStyle::systemFont(14));
        ShellStyle::setLabelColors(name, Qt::white);
        name->setGeometry(15, 0, width - 30, CategoryPanelViewController::RowHeight - 1);
        auto *line = new ImageView(contentView());
        line->setImage(QStringLiteral("line-sidebar.png"));
        line->setGeometry(0, CategoryPanelViewController::RowHeight - 5, width, 1);
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    QLabel *name = nullptr;
};

}

CategoryPanelViewController::CategoryPanelViewController(const QString &titlePhrase, QWidget *parent)
    : ViewController(parent)
    , m_titlePhrase(titlePhrase)
{
}

CategoryPanelViewController::~CategoryPanelViewController()
{
    // The held categories go to SlicedRelease::letGo, as each replaced list does in
    // showCategories.
    SlicedRelease::letGo(std::move(m_arrayCategory));
}

// Nothing is reloaded here: the rows appear at the table's next reloadData, normally the first
// answer.
void CategoryPanelViewController::setLeadingRows(const QString &titlePhrase, const QStringList &rowPhrases)
{
    m_leadingTitlePhrase = titlePhrase;
    m_leadingRows = rowPhrases;
}

void CategoryPanelViewController::viewDidLoad()
{
    ShellStyle::setBackgroundColor(this, ShellStyle::color(PanelColor));
    m_categoryTableView = new TableView(this);
    // The table starts below the status strip and stops TableMargin short of the right edge.
    m_categoryTableView->setGeometry(0, StatusBarHeight, width() - TableMargin, height() - StatusBarHeight);
    m_categoryTableView->setBackgroundColor(ShellStyle::color(PanelColor));
    m_categoryTableView->setDataSource(this);
    m_categoryTableView->setDelegate(this);
    m_categoryTableView->hide();

    m_activityIndicator = new ActivityIndicator(ActivityIndicator::Style::White, this);
    m_activityIndicator->centerAt(m_categoryTableView->geometry().center());
    m_activityIndicator->startAnimating();
    m_activityIndicator->raise();
    HeightAnchors &anchors = HeightAnchors::of(this);
    // The table stretches with the panel's height, and the spinner stays in the middle.
    anchors.add({m_categoryTableView}, HeightAnchors::Anchor::Stretch);
    anchors.add({m_activityIndicator}, HeightAnchors::Anchor::Middle);

    loadCategories();
}

void CategoryPanelViewController::showCategories(const std::optional<CategoryList> &categories)
{
    // An answer without its list is no empty list: the load failed.
    if (!categories) {
        showFailure();
        return;
    }
    m_failed = false;
    // The previous list is handed to SlicedRelease::letGo as the new one takes its place.
    SlicedRelease::letGo(std::exchange(m_arrayCategory, *categories));
    m_activityIndicator->stopAnimating();
    // An empty list with m_showsEmptyTable false leaves the table hidden, leading rows included,
    // and the spinner is already stopped.
    if (m_arrayCategory.isEmpty() && !m_showsEmptyTable)
        return;
    m_categoryTableView->show();
    m_categoryTableView->reloadData();
}

void CategoryPanelViewController::showFailure()
{
    m_failed = true;
    m_activityIndicator->stopAnimating();
    m_categoryTableView->show();
    m_categoryTableView->reloadData();
}

// Sections run from 0 to categorySection(); each one before it lists the leading rows.
int CategoryPanelViewController::numberOfSections(TableView *)
{
    return categorySection() + 1;
}

int CategoryPanelViewController::numberOfRows(TableView *, int section)
{
    if (section != categorySection())
        return int(m_leadingRows.size());
    // A failure shows one row, the tap-to-retry text.
    return m_failed ? 1 : int(m_arrayCategory.size());
}

TableViewCell *CategoryPanelViewController::cellForRow(TableView *table, const IndexPath &path)
{
    // Cells under CellIdentifier are only ever made as CategoryCell, just below.
    auto *cell = static_cast<CategoryCell *>(table->dequeueReusableCell(CellIdentifier));
    if (!cell)
        cell = new CategoryCell(table->viewport()->width());
    if (path.section != categorySection()) {
        // QStringList::value gives an empty phrase for a row out of range.
        cell->name->setText(Phrases::decodedPhrase(m_leadingRows.value(path.row)));
        return cell;
    }
    if (m_failed) {
        cell->name->setText(PagedList::FailureTextWithTap);
        return cell;
    }
    // A null category, or one without a name, shows an empty row.
    const std::shared_ptr<Category> &category = m_arrayCategory.at(path.row);
    // Parsed as plain text already.
    cell->name->setText(category ? category->cName.value_or(QString()) : QString());
    return cell;
}

qreal CategoryPanelViewController::heightForRow(TableView *, const IndexPath &)
{
    return RowHeight;
}

qreal CategoryPanelViewController::heightForHeader(TableView *, int)
{
    return HeaderHeight;
}

// A new label is made for each call; the category section gets the panel's title phrase, and the
// other sections get the leading title.
QWidget *CategoryPanelViewController::viewForHeader(TableView *table, int section)
{
    auto *title = new QLabel;
    title->setTextFormat(Qt::PlainText);
    title->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(15);
    title->setFont(font);
    title->setAutoFillBackground(true);
    ShellStyle::setLabelColors(title, Qt::white, Qt::black);
    title->setFixedSize(table->viewport()->width(), HeaderHeight);
    title->setText(Phrases::decodedPhrase(section == categorySection() ? m_titlePhrase : m_leadingTitlePhrase));
    return title;
}

QString CategoryPanelViewController::textForRow(TableView *, const IndexPath &path)
{
    if (path.section != categorySection())
        return Phrases::decodedPhrase(m_leadingRows.value(path.row));
    // Unlike cellForRow, the row is checked against the list here, and a failure yields no text.
    if (m_failed || path.row < 0 || path.row >= m_arrayCategory.size() || !m_arrayCategory.at(path.row))
        return {};
    return m_arrayCategory.at(path.row)->cName.value_or(QString());
}

void CategoryPanelViewController::didSelectRow(TableView *, const IndexPath &path)
{
    if (path.section != categorySection()) {
        if (path.row < 0 || path.row >= m_leadingRows.size())
            return;
        emit leadingRowChosen(path.row);
    } else if (m_failed) {
        // The failure row: ask again, the spinner turning meanwhile.
        m_failed = false;
        m_categoryTableView->reloadData();
        m_activityIndicator->startAnimating();
        loadCategories();
        return;
    } else {
        if (path.row < 0 || path.row >= m_arrayCategory.size())
            return;
        emit categoryChosen(m_arrayCategory.at(path.row));
    }
    // Reached after a leading row or a category is chosen; the retry returned above without moving
    // the panel.
    if (SidePanelController *container = sidePanelController())
        container->showCenterPanel(true);
}
