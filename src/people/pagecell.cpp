#include "people/pagecell.h"

#include "feed/feedimages.h"
#include "feed/feedtopbar.h"
#include "people/peoplestyle.h"
#include "platform/html.h"
#include "platform/ui/imageview.h"

#include <QFontMetrics>
#include <QLabel>

namespace {

constexpr int PictureSize = 86;
constexpr int TextLeft = PictureSize + 12;

}

QList<std::shared_ptr<PageRow>> PageRow::prepare(const QList<std::shared_ptr<Page>> &pages)
{
    QList<std::shared_ptr<PageRow>> rows;
    rows.reserve(pages.size());
    for (const std::shared_ptr<Page> &page : pages) {
        auto row = std::make_shared<PageRow>();
        row->page = page;
        row->fullTitle = Html::plainText(page->pTitle.value_or(QString()));
        row->title =
            QFontMetrics(PageCell::titleFont()).elidedText(row->fullTitle, Qt::ElideRight, PageCell::TextWidth);
        row->category = Html::plainText(page->pCategory.value_or(QString()));
        rows.append(row);
    }
    return rows;
}

QFont PageCell::titleFont()
{
    return FeedTopBar::systemFont(14, true);
}

PageCell::PageCell(QWidget *parent)
    : TableViewCell(ReuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::white);
    QWidget *content = contentView();
    m_pageImageView = new ImageView(content);
    m_pageImageView->setGeometry(0, 0, PictureSize, PictureSize);
    m_pageImageView->setImage(PeopleStyle::NoImage);
    m_pageImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pageNameLabel = PeopleStyle::plainLabel(content, 14, true, Qt::black);
    m_pageNameLabel->setFont(titleFont());
    m_pageNameLabel->setText(QStringLiteral("Summertime"));
    m_pageTitleLabel = PeopleStyle::plainLabel(content, 12, false, Qt::black);
    m_pageTitleLabel->setText(QStringLiteral("Title"));
    m_arrowImageView = new ImageView(content);
    m_arrowImageView->setImage(QStringLiteral("arrowright.png"));
    m_arrowImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PageCell::showRow(const PageRow &row)
{
    m_title = row.title;
    m_fullTitle = row.fullTitle;
    m_pageNameLabel->setText(row.title);
    layoutSubviews();
    m_pageTitleLabel->setText(row.category);
    FeedImages::load(m_pageImageView, row.page->pImageUrl.value_or(QString()), PeopleStyle::NoImage,
                     FeedImages::Appearance::Plain);
}

void PageCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    m_arrowImageView->setGeometry(width() - 45, (height() - 22) / 2, 12, 22);
    const int textWidth = qMin(TextWidth, m_arrowImageView->x() - 8 - TextLeft);
    m_pageNameLabel->setGeometry(TextLeft, 10, textWidth, 17);
    m_pageTitleLabel->setGeometry(TextLeft, 10 + 17 + 5, textWidth, 15);
    // A row narrower than the phone's cuts the title at the room it has.
    m_pageNameLabel->setText(
        textWidth == TextWidth ? m_title
                               : QFontMetrics(titleFont()).elidedText(m_fullTitle, Qt::ElideRight, qMax(0, textWidth)));
}
