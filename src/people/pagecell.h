#pragma once

#include "core/entities.h"
#include "platform/ui/tableview.h"

#include <QList>
#include <QString>

#include <memory>

class ImageView;
class QLabel;

// A page of the page list with what its row shows, worked out once per answer so scrolling only
// hands texts over: the title decoded (ending in an ellipsis when it is longer than its line), the
// category as the site sent it.
struct PageRow
{
    std::shared_ptr<Page> page;
    QString title; // as shown, perhaps shortened
    QString fullTitle;
    QString category;

    static QList<std::shared_ptr<PageRow>> prepare(const QList<std::shared_ptr<Page>> &pages);
};

// A row of the page list: the page's picture, its title and category, and an arrow.
class PageCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("Cell");
    static constexpr int RowHeight = 86;
    // The width of the title and category lines: from the picture to 8 points short of the arrow.
    static constexpr int TextWidth = 169;
    static QFont titleFont();

    explicit PageCell(QWidget *parent = nullptr);

    ImageView *pageImageView() const { return m_pageImageView; }
    QLabel *pageNameLabel() const { return m_pageNameLabel; }
    QLabel *pageTitleLabel() const { return m_pageTitleLabel; }
    ImageView *arrowImageView() const { return m_arrowImageView; }

    void showRow(const PageRow &row);

protected:
    void layoutSubviews() override;

private:
    ImageView *m_pageImageView;
    QLabel *m_pageNameLabel;
    QLabel *m_pageTitleLabel;
    ImageView *m_arrowImageView;
    QString m_title;
    QString m_fullTitle;
};
