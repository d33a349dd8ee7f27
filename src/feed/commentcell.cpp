/*
 * Lays out and paints one comment row: a 36-pixel picture at the left, the bold name, the wrapped
 * comment text, and under it a strip with the date and a like icon. The static textHeight and
 * rowHeight measure a comment without a cell, in the label's own font at TextWidth, so the table
 * can size rows before it builds any. layoutSubviews sizes the comment label with that same
 * measure, so the label and its row agree. setComment fills the labels and lays out at once, and
 * paintEvent draws a white rounded card that stops CardGap short of the row's bottom.
 */
#include "feed/commentcell.h"

#include "feed/feedimages.h"
#include "feed/feedtopbar.h"
#include "platform/html.h"
#include "platform/ui/imageview.h"
#include "platform/ui/textmeasure.h"
#include "shell/textlabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

namespace {

// Left edge of the name, the text and the date strip: the picture's x of 10 plus its width of 36,
// plus 8 pixels.
constexpr int TextX = 54;
constexpr int TextY = 27;
constexpr int CardGap = 6; // the table's background shows between two comments

// Shared by the label and by textHeight; if only one of them changes, rows clip text or leave
// gaps.
QFont commentFont()
{
    return FeedTopBar::systemFont(12);
}

QFont dateFont()
{
    return FeedTopBar::systemFont(9);
}

}

CommentCell::CommentCell(QWidget *parent)
    : TableViewCell(ReuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);

    m_userImageView = new ImageView(contentView());
    m_userImageView->setGeometry(10, 10, 36, 36);
    m_userImageView->setContentMode(ImageView::ContentMode::AspectFill);
    m_userImageView->setCornerRadius(3);

    m_userNameLabel = new TextLabel(contentView());
    m_userNameLabel->setFont(FeedTopBar::systemFont(12, true));
    m_userNameLabel->setTextColor(QColor(0x3b, 0x59, 0x98));

    m_commentLabel = new TextLabel(contentView());
    m_commentLabel->setFont(commentFont());
    m_commentLabel->setWrap(TextLabel::Wrap::Anywhere);
    m_commentLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_commentLabel->setTextColor(QColor(0x33, 0x33, 0x33));

    m_dateAndLikeView = new QWidget(contentView());
    m_dateLabel = new TextLabel(m_dateAndLikeView);
    m_dateLabel->setFont(dateFont());
    m_dateLabel->setTextColor(QColor(0x90, 0x90, 0x90));
    m_likeView = new QWidget(m_dateAndLikeView);
    auto *likeIcon = new ImageView(m_likeView);
    likeIcon->setImage(QStringLiteral("photo_like"));
    likeIcon->setContentMode(ImageView::ContentMode::AspectFit);
    likeIcon->setGeometry(0, 3, 10, 10);
}

qreal CommentCell::textHeight(const QString &text)
{
    // Rounded up so a fractional height never clips the last line: 43.2 becomes 44.
    return qCeil(TextMeasure::height(text, commentFont(), TextWidth));
}

qreal CommentCell::rowHeight(const QString &text)
{
    // A text of height 44 gives a row of 44 + 69 = 113.
    return textHeight(text) + RowChrome;
}

void CommentCell::setComment(const QString &userName, const QString &content, const QString &date,
                             const QString &userImage)
{
    // The name shows as plain text, and the content goes through typedText, the same conversion
    // heightForRow measures.
    m_userNameLabel->setText(Html::plainText(userName));
    m_commentLabel->setText(Html::typedText(content));
    m_dateLabel->setText(date);
    FeedImages::load(m_userImageView, userImage, QStringLiteral("no-image.png"), FeedImages::Appearance::Plain);
    // Laid out at once so the label heights follow the new text before the next paint.
    layoutSubviews();
}

void CommentCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // The name takes the cell's width less TextX and a 10-pixel right margin, while the comment
    // label keeps the fixed TextWidth that rowHeight measured with.
    m_userNameLabel->setGeometry(TextX, 8, width() - TextX - 10, 16);
    // The text keeps its origin and takes the size it needs at the measuring width.
    m_commentLabel->setGeometry(TextX, TextY, TextWidth, qCeil(textHeight(m_commentLabel->text())));

    const QFontMetricsF dateMetrics(dateFont());
    // Capped at 150 so the like view stays inside the 200-wide strip: at most x 155 plus its width
    // of 14, which is 169.
    const qreal dateWidth = qMin<qreal>(150, dateMetrics.horizontalAdvance(m_dateLabel->text()));
    const int dateHeight = qCeil(dateMetrics.height()) + 4;
    m_dateLabel->setGeometry(0, 0, qCeil(dateWidth) + 1, dateHeight);
    m_likeView->setGeometry(qCeil(dateWidth) + 5, 0, 14, dateHeight);
    // QRect::bottom() is top + height - 1, hence the + 1; the strip then sits 2 pixels below the
    // text. A label at y 27 with height 44 has bottom 70, so the strip starts at y 73.
    m_dateAndLikeView->setGeometry(TextX, m_commentLabel->geometry().bottom() + 1 + 2, 200, dateHeight);
}

void CommentCell::paintEvent(QPaintEvent *)
{
    // A white card per comment on the screen's grey background.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The card leaves out the bottom CardGap pixels, and the cell's transparent background shows
    // there.
    painter.drawRoundedRect(QRectF(0, 0, width(), height() - CardGap), 3, 3);
}
