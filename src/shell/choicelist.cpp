/*
 * ChoiceList acts as its own data source and delegate. setChoices, setRowHeight and setSelectedRow
 * each store one value and reload, and cellForRow reads these values back, drawing the checkmark
 * only on the row equal to m_selectedRow. A tap goes through didSelectRow to choose(), which moves
 * the checkmark and emits chosen; Escape calls choose() on the row already checked. setVisible
 * notes which widget had the keyboard when the list opens and gives it back when the list closes.
 */
#include "shell/choicelist.h"

#include "platform/ui/keyactions.h"
#include "platform/ui/plainlabel.h"
#include "platform/ui/textmeasure.h"

#include <QApplication>
#include <QLabel>

namespace {

class ChoiceCell : public TableViewCell
{
public:
    ChoiceCell()
        : TableViewCell(QStringLiteral("Cell"))
    {
        // The checkmark alone shows the choice, so a tapped row gets no highlight.
        setSelectionStyle(SelectionStyle::None);
        label = new PlainLabel(contentView());
        label->setFont(TextMeasure::systemFont(11));
        label->setTextFormat(Qt::PlainText);
        // The checkmark is a plain text glyph, shown or hidden per row by cellForRow.
        check = new QLabel(QStringLiteral("\u2713"), contentView());
        check->setTextFormat(Qt::PlainText);
        check->setFont(TextMeasure::systemFont(16, true));
        check->setStyleSheet(QStringLiteral("color: #0084c9;"));
        check->setAlignment(Qt::AlignCenter);
    }

    QLabel *label;
    QLabel *check;

protected:
    void layoutSubviews() override
    {
        TableViewCell::layoutSubviews();
        // Centred in rows of any height.
        label->setGeometry(5, 0, qMax(100, width() - 50), height());
        // The 30 by 30 checkmark sits 40 from the right edge; in a 40-high row its top is (40 -
        // 30) / 2 = 5.
        check->setGeometry(width() - 40, (height() - 30) / 2, 30, 30);
    }
};

}

ChoiceList::ChoiceList(QWidget *parent)
    : TableView(parent)
{
    setDataSource(this);
    setDelegate(this);
    // Escape on the screen closes an open list first, keeping the choice it shows: the screen
    // hides the list on `chosen` as on a tap.
    KeyActions::escapeCloses(this, [this] { choose(m_selectedRow); });
}

void ChoiceList::setChoices(const QStringList &choices)
{
    m_choices = choices;
    reloadData();
}

void ChoiceList::setRowHeight(int height)
{
    m_rowHeight = height;
    reloadData();
}

void ChoiceList::setSelectedRow(int row)
{
    m_selectedRow = row;
    reloadData();
}

void ChoiceList::choose(int row)
{
    // A row such as -1 or m_choices.size() returns without moving the checkmark or emitting, so
    // Escape on an empty list does nothing.
    if (row < 0 || row >= m_choices.size())
        return;
    setSelectedRow(row);
    emit chosen(row);
}

void ChoiceList::setVisible(bool visible)
{
    // Both tests read isHidden() before the base call changes it, so only a real change of state
    // counts as opening or closing.
    const bool opens = visible && isHidden();
    const bool closes = !visible && !isHidden();
    QWidget *focus = QApplication::focusWidget();
    // Before the list hides: a hidden focus would pass on as by Tab, to whatever comes next.
    if (closes && (focus == this || isAncestorOf(focus)) && m_focusBefore && m_focusBefore->isVisible() &&
        m_focusBefore->isEnabled())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    TableView::setVisible(visible);
    // A list shown inside a parent that is itself hidden does not take the keyboard.
    if (!opens || !isVisible())
        return;
    // A focus widget in another window is not remembered, so closing never pulls the keyboard
    // across windows.
    m_focusBefore = focus && focus->window() == window() ? focus : nullptr;
    setFocus(Qt::OtherFocusReason);
    // m_selectedRow starts at 0 and can point past a shorter list, so it is checked before it
    // becomes the current row.
    if (m_selectedRow >= 0 && m_selectedRow < m_choices.size())
        setCurrentRow({0, m_selectedRow});
}

int ChoiceList::numberOfRows(TableView *, int)
{
    return int(m_choices.size());
}

TableViewCell *ChoiceList::cellForRow(TableView *table, const IndexPath &path)
{
    auto *cell = static_cast<ChoiceCell *>(table->dequeueReusableCell(QStringLiteral("Cell")));
    if (!cell)
        cell = new ChoiceCell;
    // QStringList::value gives an empty string for a row outside the list.
    cell->label->setText(m_choices.value(path.row));
    cell->check->setVisible(path.row == m_selectedRow);
    return cell;
}

qreal ChoiceList::heightForRow(TableView *, const IndexPath &)
{
    return m_rowHeight;
}

void ChoiceList::didSelectRow(TableView *, const IndexPath &path)
{
    choose(path.row);
}

QString ChoiceList::textForRow(TableView *, const IndexPath &path)
{
    return m_choices.value(path.row);
}
