/*
 * Builds the event screen's header from fixed child widgets and lays them out again from the
 * current width whenever the header is resized or filled. Each detail row is a caption and value
 * pair kept in m_rows in the order captionRow was called, and that is the order they stack in the
 * grey box. fill sets every text first and only then calls layoutToWidth, because wrapped heights
 * depend on the texts. The header then sets its own height so that it ends 11 pixels under the
 * RSVP button.
 */
#include "events/eventheaderview.h"

#include "core/phrases.h"
#include "feed/feedimages.h"
#include "platform/html.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "shell/shellstyle.h"

#include <QLabel>

namespace {

// The detail box starts 40 under the picture, at 190, unless a wrapped title pushes it lower.
constexpr int DetailTop = EventHeaderView::PictureHeight + 40;
constexpr int DetailRowHeight = 22;
constexpr int CaptionWidth = 80;

}

EventHeaderView::EventHeaderView(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    ShellStyle::setBackgroundColor(this, Qt::white);
    // Only the width is meant here; layoutToWidth, at the end of the constructor, sets the height
    // from what the rows need.
    resize(Width, height());

    m_eventImageView = new ImageView(this);
    m_eventImageView->setGeometry(0, 0, Width, PictureHeight);
    m_eventImageView->setContentMode(ImageView::ContentMode::AspectFill);
    // The placeholder stays until fill loads the event's own picture.
    m_eventImageView->setImage(QStringLiteral("no-image.png"));

    // The title and the place wrap: the event screen is where they show whole.
    m_labelTitle = ShellStyle::plainLabel(this, ShellStyle::boldSystemFont(15), Qt::black,
                                          QRect(10, PictureHeight + 8, Width - 20, 24));
    m_labelTitle->setWordWrap(true);
    m_labelTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_viewDetail = new QWidget(this);
    m_viewDetail->setObjectName(QStringLiteral("viewDetail"));
    // A first size for four single-line rows: 4 × 22 + 10 = 98, the same height layoutToWidth
    // reaches as 5 + 88 + 5.
    m_viewDetail->setGeometry(10, DetailTop, Width - 20, 4 * DetailRowHeight + 10);
    m_viewDetail->setAttribute(Qt::WA_StyledBackground);
    m_viewDetail->setStyleSheet(
        QStringLiteral("#viewDetail { background-color: #dddddd; border: 1px solid #d3d3d3; }"));
    // Rows stack in this call order: time, category, place, creator. Only the place wraps, and
    // that is set after its row exists.
    m_timePhrase = captionRow(&m_labelTime);
    m_categoryPhrase = captionRow(&m_labelCategory);
    m_locationPhrase = captionRow(&m_labelLocation);
    m_labelLocation->setWordWrap(true);
    m_createdByPhrase = captionRow(&m_labelCreatedBy);

    m_buttonUpdateRSVP = new Button(this);
    m_buttonUpdateRSVP->setGeometry(10, m_viewDetail->geometry().bottom() + 11, Width - 20, 34);
    m_buttonUpdateRSVP->setBackgroundImage(QStringLiteral("blue_button_bg.png"));
    m_buttonUpdateRSVP->setTitleColor(Qt::white);
    m_buttonUpdateRSVP->setFont(ShellStyle::boldSystemFont(14));
    // Nothing can be answered before the event is known.
    m_buttonUpdateRSVP->setEnabled(false);
    layoutToWidth();
}

// Makes one caption and value pair in the box, both at y 0; layoutToWidth gives them their real y.
// The value label is written through value, and the caption is returned so the caller can keep it
// and set its phrase later.
QLabel *EventHeaderView::captionRow(QLabel **value)
{
    const QColor grey = ShellStyle::color(QStringLiteral("828282"));
    QLabel *caption = ShellStyle::plainLabel(m_viewDetail, ShellStyle::systemFont(12), grey,
                                             QRect(8, 0, CaptionWidth, DetailRowHeight));
    caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    *value =
        ShellStyle::plainLabel(m_viewDetail, ShellStyle::systemFont(12), ShellStyle::color(QStringLiteral("232323")),
                               QRect(8 + CaptionWidth, 0, m_viewDetail->width() - CaptionWidth - 16, DetailRowHeight));
    (*value)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_rows.append(std::pair(caption, *value));
    return caption;
}

void EventHeaderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The height this layout sets brings one more resize, and that layout finds the height
    // unchanged and stops.
    layoutToWidth();
}

// The table gives its header its own width; the heights follow the texts at that width, and the
// header takes the height they add up to (the table moves its rows with it).
void EventHeaderView::layoutToWidth()
{
    const int w = width();
    m_eventImageView->setGeometry(0, 0, w, PictureHeight);
    // Each line of text as tall as the rows' text is: a wrapped line takes its own height.
    const auto heightOf = [](QLabel *label, int lineHeight) {
        if (!label->wordWrap() || label->text().isEmpty())
            return lineHeight;
        const int lines = label->heightForWidth(label->width());
        const int extra = label->fontMetrics().height();
        return qMax(lineHeight, lines + (lineHeight - extra));
    };
    // The width goes first because heightOf measures at the label's current width.
    m_labelTitle->resize(w - 20, m_labelTitle->height());
    m_labelTitle->setGeometry(10, PictureHeight + 8, w - 20, heightOf(m_labelTitle, 24));
    // bottom() is the last pixel row, hence the + 1. A 24-high title ends at 181 and the box stays
    // at 190; a 42-high title ends at 199 and pushes the box to 208.
    const int detailTop = qMax(DetailTop, m_labelTitle->geometry().bottom() + 1 + 8);
    m_viewDetail->resize(w - 20, m_viewDetail->height());
    int y = 5;
    for (const auto &[caption, value] : std::as_const(m_rows)) {
        // A caption follows its value: a hidden value hides its caption too, and the row adds no
        // height, so the rows under it move up.
        const bool shown = !value->isHidden();
        caption->setVisible(shown);
        if (!shown)
            continue;
        // The value's width is set before it is measured, so it follows the box width set just
        // above.
        value->resize(m_viewDetail->width() - CaptionWidth - 16, value->height());
        const int rowHeight = heightOf(value, DetailRowHeight);
        caption->setGeometry(8, y + 3, CaptionWidth, DetailRowHeight);
        // The row's text starts 3 below the row's top and the value is 3 shorter, so together they
        // still fill rowHeight.
        value->setGeometry(8 + CaptionWidth, y + 3, value->width(), rowHeight - 3);
        y += rowHeight;
    }
    // 5 above the first row and 5 under the last: four single-line rows give 98, and three give
    // 76.
    m_viewDetail->setGeometry(10, detailTop, w - 20, y + 5);
    m_buttonUpdateRSVP->setGeometry(10, m_viewDetail->geometry().bottom() + 11, w - 20, m_buttonUpdateRSVP->height());
    // The header ends 11 under the button; resizing only on a change keeps an equal height from
    // being set again.
    const int height = m_buttonUpdateRSVP->geometry().bottom() + 11;
    if (height != this->height())
        resize(w, height);
}

QString EventHeaderView::rsvpTitle(qint32 rsvpID)
{
    // Any value but these four gets the prompt to answer.
    switch (rsvpID) {
    case EventObject::Invited:
        return QStringLiteral("Invited");
    case EventObject::Attending:
        return Phrases::phrase(QStringLiteral("event.attending"));
    case EventObject::MaybeAttending:
        return Phrases::phrase(QStringLiteral("event.maybe_attending"));
    case EventObject::NotAttending:
        return Phrases::phrase(QStringLiteral("event.not_attending"));
    default:
        return QStringLiteral("Submit your RSVP");
    }
}

void EventHeaderView::showRsvp(qint32 rsvpID)
{
    m_buttonUpdateRSVP->setTitle(rsvpTitle(rsvpID));
}

void EventHeaderView::fill(const EventObject &event)
{
    m_timePhrase->setText(Phrases::phrase(QStringLiteral("event.time")));
    m_categoryPhrase->setText(Phrases::phrase(QStringLiteral("event.categories")));
    m_locationPhrase->setText(Phrases::phrase(QStringLiteral("event.location")));
    m_createdByPhrase->setText(Phrases::phrase(QStringLiteral("event.created_by")));

    m_labelTitle->setText(Html::typedText(event.eTitle));
    m_labelTime->setText(Html::plainText(event.eEventDate));
    const QString category = Html::plainText(event.eCategory.value_or(QString())).trimmed();
    m_labelCategory->setText(category);
    // An event filed under no category shows no empty "Categories" row: the rows under it move up.
    m_labelCategory->setHidden(category.isEmpty());
    m_labelLocation->setText(Html::typedText(event.eLocation));
    m_labelCreatedBy->setText(Html::plainText(event.eNameUser));
    // Laid out only after every text is set and the category row hidden or shown, since the
    // heights follow them.
    layoutToWidth();
    FeedImages::load(m_eventImageView, event.eImagePath, QStringLiteral("no-image.png"), FeedImages::Appearance::Plain);
    showRsvp(event.rsvpID);
    // fill knows only the event's ID; the controller's getDetailEventResults also disables the
    // button while an answer is in flight.
    m_buttonUpdateRSVP->setEnabled(event.eEventID != 0);
}
