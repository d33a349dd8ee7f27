#pragma once

#include "core/entities.h"
#include "platform/ui/measuredrow.h"
#include "platform/ui/tableview.h"

#include <QList>
#include <QString>

#include <memory>

class ImageView;
struct PageRow;
class QLabel;

// A row of the page list: the page's picture, its title and category, and an arrow.
class PageCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("Cell");
    static constexpr int RowHeight = 86;
    // The width of the title and category lines at the phone's width: from the picture to 8
    // points short of the arrow. A wider row gives them the room up to the arrow.
    static constexpr int TextWidth = 169;
    static constexpr int TitleLines = 2;
    static QFont titleFont();

    explicit PageCell(QWidget *parent = nullptr);

    ImageView *pageImageView() const { return m_pageImageView; }
    QLabel *pageNameLabel() const { return m_pageNameLabel; }
    QLabel *pageTitleLabel() const { return m_pageTitleLabel; }
    ImageView *arrowImageView() const { return m_arrowImageView; }

    void showRow(const std::shared_ptr<const PageRow> &row);

protected:
    void layoutSubviews() override;

private:
    ImageView *m_pageImageView;
    QLabel *m_pageNameLabel;
    QLabel *m_pageTitleLabel;
    ImageView *m_arrowImageView;
    std::shared_ptr<const PageRow> m_row;
};

// A page of the page list with what its row shows, worked out once per row (and once more per row
// width) so scrolling only hands texts over: the title decoded, on up to two lines, the second
// ending in an ellipsis when it is longer; the category as the site sent it. The work is done when
// the table first measures the row (`measured()`), which it does a slice of rows per turn of the
// event loop, so a list of any length joins the table without holding the window.
struct PageRow : MeasuredRow<PageRow>
{
    std::shared_ptr<Page> page;

    // The title as shown at `width`, and the lines it takes.
    struct ShownTitle
    {
        int width = -1;
        QString text;
        int lines = 0;
    };
    const ShownTitle &titleAt(int width) const;
    const QString &fullTitle() const;
    const QString &category() const;
    // Works out what the row shows at the phone's width, once.
    void measure() const { titleAt(PageCell::TextWidth); }

    static QList<std::shared_ptr<PageRow>> prepare(const QList<std::shared_ptr<Page>> &pages);

private:
    void decode() const;
    mutable bool m_decoded = false;
    mutable QString m_fullTitle;
    mutable QString m_category;
    mutable ShownTitle m_shown;
};
