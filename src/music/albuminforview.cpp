/*
 * Builds the album header's fixed widgets at fixed coordinates and places the description and the
 * two strips below it from the description's wrapped height. setText and resizeEvent both run
 * layoutSubviews. It measures the text again only when textWidth differs from m_measuredWidth and
 * then resizes the header to headerHeight. That resize calls resizeEvent again, but the second
 * pass finds the same width and a matching height, so it stops.
 */
#include "music/albuminforview.h"

#include "feed/feedimages.h"
#include "music/allsongscell.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/textmeasure.h"
#include "shell/customtextfield.h"
#include "shell/popupcell.h"
#include "shell/shellstyle.h"

#include <QLabel>
#include <QtMath>

namespace {

// The three action buttons share y 5 and a 96 by 27 size and are placed 102 points apart, at x 5,
// 107 and 209.
Button *actionButton(QWidget *parent, int x)
{
    auto *button = new Button(parent);
    button->setGeometry(x, 5, 96, 27);
    button->setTitleColor(ShellStyle::color(QStringLiteral("2980B9")));
    button->setFont(ShellStyle::boldSystemFont(12));
    return button;
}

} // namespace

AlbumInforView *AlbumInforView::customView()
{
    return new AlbumInforView;
}

AlbumInforView::AlbumInforView(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    ShellStyle::setBackgroundColor(this, Qt::white);
    const QColor dark = ShellStyle::color(QStringLiteral("232323"));
    const QColor grey = ShellStyle::color(QStringLiteral("828282"));

    m_albumImageView = new ImageView(this);
    m_albumImageView->setGeometry(10, 10, 60, 60);
    m_albumImageView->setContentMode(ImageView::ContentMode::AspectFill);
    m_albumImageView->setImage(QStringLiteral("photo-placeholder.png"));
    m_labelNameAlbum = ShellStyle::plainLabel(this, ShellStyle::boldSystemFont(15), Qt::black, QRect(80, 7, 230, 20));
    m_labelPostedBy = ShellStyle::plainLabel(this, ShellStyle::systemFont(12), dark, QRect(80, 27, 230, 17));
    m_labelTimeStamp = ShellStyle::plainLabel(this, ShellStyle::systemFont(11), grey, QRect(80, 44, 230, 15));
    m_labelPlay = ShellStyle::plainLabel(this, ShellStyle::systemFont(11), grey, QRect(80, 59, 80, 15));
    m_labelTrack = ShellStyle::plainLabel(this, ShellStyle::systemFont(11), grey, QRect(165, 59, 80, 15));

    // Measured and drawn by one layout, so the height kept for the description is the height it
    // wraps to.
    m_labelText = new WrappingLabel(this);
    m_labelText->setFont(TextMeasure::systemFont(13));
    ShellStyle::setLabelColors(m_labelText, Qt::black);

    m_viewTotal = new QWidget(this);
    m_labelTotalLike = FeedImages::captionedCount(m_viewTotal, QStringLiteral("photo_like"), QPoint(10, 5));
    m_labelTotalComment = FeedImages::captionedCount(m_viewTotal, QStringLiteral("photo_comment"), QPoint(75, 5));
    m_labelTotalShare = FeedImages::captionedCount(m_viewTotal, QStringLiteral("arrowright"), QPoint(140, 5));

    m_viewAction = new QWidget(this);
    m_viewAction->setAutoFillBackground(true);
    ShellStyle::setBackgroundColor(m_viewAction, ShellStyle::color(QStringLiteral("efeff4")));
    m_likeButton = actionButton(m_viewAction, 5);
    m_commentButton = actionButton(m_viewAction, 107);
    m_shareButton = actionButton(m_viewAction, 209);

    // m_textHeight is still 0 here, so the header starts 320 wide and 160 tall before any text is
    // set.
    resize(Width, headerHeight());
    layoutSubviews();
}

void AlbumInforView::setText(const QString &text)
{
    m_text = text;
    m_labelText->setText(text);
    // Resetting to -1 forces a new measurement even when the width is unchanged, because the text
    // is new.
    m_measuredWidth = -1;
    layoutSubviews();
}

int AlbumInforView::textWidth() const
{
    // qMax keeps the width at 0 or more when the header is narrower than the two insets.
    return qMax(0, width() - 2 * CustomLabel::TextInset);
}

int AlbumInforView::headerHeight() const
{
    // The fractional measured height is truncated to whole points.
    return int(m_textHeight) + FixedHeight;
}

void AlbumInforView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

void AlbumInforView::layoutSubviews()
{
    // The description is measured where it is drawn, inside its label's insets at the header's
    // width of the moment (the table's, less its scroll bar while one shows); a new width measures
    // it again and the header takes the height that follows.
    if (textWidth() != m_measuredWidth) {
        m_measuredWidth = textWidth();
        // Example: in a 310-wide header the text is measured at 300; if it wraps to 34, the counts
        // strip starts at y 124 (80 + 34 + 10) and the header becomes 194 tall.
        m_textHeight = m_labelText->heightForWidth(m_measuredWidth);
    }
    const int h = int(m_textHeight);
    // The label sits inside the 5-point insets kept around the description.
    m_labelText->setGeometry(CustomLabel::TextInset, TextTop + CustomLabel::TextInset, m_measuredWidth, h);
    m_viewTotal->setGeometry(0, TextTop + h + 2 * CustomLabel::TextInset, width(), TotalHeight);
    // geometry().bottom() is the strip's last row, so + 1 puts the action strip directly below it.
    m_viewAction->setGeometry(0, m_viewTotal->geometry().bottom() + 1, width(), ActionHeight);
    // Resizing only when the height differs is what ends the loop through resizeEvent.
    if (height() != headerHeight())
        resize(width(), headerHeight());
}
