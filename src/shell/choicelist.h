#pragma once

#include "platform/ui/tableview.h"

#include <QStringList>

// A short list of choices, one row each (40 points high unless told, its text in system font 11),
// with a checkmark on the row chosen. A tap on a row chooses it and emits `chosen`; what follows (hiding
// the list, say) is the screen's. Escape while it shows chooses the row checked, as a tap on it would.
// It takes the keyboard as it opens, on the row checked: Up and Down move along the rows, Return or
// Space chooses one; as it closes the keyboard goes back to where it was (the button that opened it).
class ChoiceList : public TableView, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int RowHeight = 40;

    explicit ChoiceList(QWidget *parent = nullptr);

    void setChoices(const QStringList &choices);
    void setRowHeight(int height);
    int rowHeight() const { return m_rowHeight; }
    QStringList choices() const { return m_choices; }
    int selectedRow() const { return m_selectedRow; }
    // Moves the checkmark without emitting `chosen`.
    void setSelectedRow(int row);
    // Chooses `row` as a tap would; a row outside the list does nothing.
    void choose(int row);
    // Opened or closed by its screen: the keyboard comes in or goes back.
    void setVisible(bool visible) override;

    using TableView::cellForRow;
    using TableView::numberOfRows;
    int numberOfRows(TableView *table, int section) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;
    QString textForRow(TableView *table, const IndexPath &path) override;

signals:
    void chosen(int row);

private:
    QPointer<QWidget> m_focusBefore;
    QStringList m_choices;
    int m_selectedRow = 0;
    int m_rowHeight = RowHeight;
};
