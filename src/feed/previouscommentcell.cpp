/*
 * Builds the older-comments row once per cell. The constructor lays out a grey plain-text label,
 * an arrow placed from the label's width, and an activity indicator that layoutSubviews recentres
 * on every layout pass.
 */
#include "feed/previouscommentcell.h"

#include "core/global.h"
#include "feed/feedtopbar.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/imageview.h"

#include <QLabel>

PreviousCommentCell::PreviousCommentCell(int labelWidth, Qt::Alignment labelAlignment)
    : TableViewCell(ReuseIdentifier)
{
    setSelectionStyle(SelectionStyle::None);
    FeedTopBar::setBackgroundColor(
        contentView(), Global::defaultGlobal().getUIColorObjectFromHexString(QStringLiteral("f0f0f0"), 1.0));
    m_label = new QLabel(contentView());
    m_label->setTextFormat(Qt::PlainText);
    m_label->setGeometry(80, 7, labelWidth, 20);
    m_label->setFont(FeedTopBar::systemFont(11));
    m_label->setAlignment(labelAlignment);
    m_label->setStyleSheet(QStringLiteral("color: #828282;"));
    m_label->setProperty("tag", LabelTag);
    m_indicator = new ActivityIndicator(ActivityIndicator::Style::Gray, contentView());
    m_arrow = new ImageView(contentView());
    // The arrow's x follows the label: with labelWidth 200 the label covers x 80 to 279 and the
    // arrow starts at 80 + 200 + 5 = 285.
    m_arrow->setGeometry(m_label->x() + m_label->width() + 5, 11, 10, 12);
    m_arrow->setContentMode(ImageView::ContentMode::AspectFit);
    m_arrow->setTag(ArrowTag);
    m_arrow->setImage(QStringLiteral("arrowright.png"));
}

void PreviousCommentCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    // The indicator is never given a frame of its own; it is recentred on each layout, so it stays
    // in the middle whatever height the row is given.
    m_indicator->centerAt(QPoint(width() / 2, height() / 2));
}
