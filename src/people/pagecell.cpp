/*
 * Builds the page list's rows and the cell that shows them. A PageRow decodes its title and
 * category on first use and keeps one elided title for the last width it was asked for. PageCell
 * asks its row for that title at the cell's own text width in layoutSubviews, and sizes the name
 * label from the lines the row reports.
 */
#include "people/pagecell.h"

#include "feed/feedimages.h"
#include "feed/feedtopbar.h"
#include "people/peoplestyle.h"
#include "platform/html.h"
#include "platform/ui/imageview.h"
#include "platform/ui/textmeasure.h"

#include <QFontMetrics>
#include <QLabel>
#include <QtMath>

namespace {

constexpr int PictureSize = 86;
constexpr int TextLeft = PictureSize + 12;

}

QList<std::shared_ptr<PageRow>> PageRow::prepare(const QList<std::shared_ptr<Page>> &pages)
{
    return unmeasured(pages, [](const std::shared_ptr<Page> &page) {
        auto row = std::make_shared<PageRow>();
        row->page = page;
        return row;
    });
}

void PageRow::decode() const
{
    // Both texts are decoded together on the first ask. A row without a page gets two empty
    // strings.
    if (m_decoded)
        return;
    m_decoded = true;
    m_fullTitle = Html::plainText(page ? page->pTitle.value_or(QString()) : QString());
    m_category = Html::plainText(page ? page->pCategory.value_or(QString()) : QString());
}

const QString &PageRow::fullTitle() const
{
    decode();
    return m_fullTitle;
}

const QString &PageRow::category() const
{
    decode();
    return m_category;
}

const PageRow::ShownTitle &PageRow::titleAt(int width) const
{
    // Only one width is cached. Asking at a new width redoes the elision and the line count, and
    // replaces the cached title.
    if (m_shown.width != width) {
        const QFont font = PageCell::titleFont();
        m_shown.width = width;
        m_shown.text = TextMeasure::elidedLines(fullTitle(), font, qMax(0, width), PageCell::TitleLines);
        const qreal height = TextMeasure::height(m_shown.text, font, qMax(1, width));
        // The line count is the measured height divided by one line spacing, rounded, and at least
        // 1. A height of about two spacings gives 2.
        m_shown.lines = qMax(1, qRound(height / QFontMetricsF(font).lineSpacing()));
    }
    return m_shown;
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
    m_pageNameLabel->setWordWrap(true);
    m_pageNameLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_pageTitleLabel = PeopleStyle::plainLabel(content, 12, false, Qt::black);
    m_arrowImageView = new ImageView(content);
    m_arrowImageView->setImage(QStringLiteral("arrowright.png"));
    m_arrowImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PageCell::showRow(const std::shared_ptr<const PageRow> &row)
{
    // The row is stored before layout because layoutSubviews reads it to fill and size the title.
    m_row = row;
    layoutSubviews();
    m_pageTitleLabel->setText(row->category());
    FeedImages::load(m_pageImageView, row->page->pImageUrl.value_or(QString()), PeopleStyle::NoImage,
                     FeedImages::Appearance::Plain);
}

void PageCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // At a 320-wide row the arrow sits at x 275, so the text width is 275 − 8 − 98 = 169. That is
    // the width measure() used, so the cached title is reused.
    m_arrowImageView->setGeometry(width() - 45, (height() - 22) / 2, 12, 22);
    const int textWidth = qMax(0, m_arrowImageView->x() - 8 - TextLeft);
    // A title of two lines pushes the category down; the row holds both.
    const PageRow::ShownTitle *title = m_row ? &m_row->titleAt(textWidth) : nullptr;
    // The label is one rounded-up line spacing tall per title line. With no row yet, it is one
    // line tall.
    const int titleHeight = qCeil(QFontMetricsF(titleFont()).lineSpacing()) * (title ? title->lines : 1);
    m_pageNameLabel->setGeometry(TextLeft, 8, textWidth, titleHeight);
    m_pageNameLabel->setText(title ? title->text : QString());
    // geometry().bottom() is the last row the label covers, so the category starts 1 + 4 points
    // below the title.
    m_pageTitleLabel->setGeometry(TextLeft, m_pageNameLabel->geometry().bottom() + 1 + 4, textWidth, 15);
}
