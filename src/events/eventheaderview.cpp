#include "events/eventheaderview.h"

#include "core/phrases.h"
#include "feed/feedimages.h"
#include "platform/html.h"
#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "shell/shellstyle.h"

#include <QLabel>

namespace {

constexpr int DetailTop = EventHeaderView::PictureHeight + 40;
constexpr int DetailRowHeight = 22;
constexpr int CaptionWidth = 80;

}

EventHeaderView::EventHeaderView(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    ShellStyle::setBackgroundColor(this, Qt::white);

    m_eventImageView = new ImageView(this);
    m_eventImageView->setGeometry(0, 0, Width, PictureHeight);
    m_eventImageView->setContentMode(ImageView::ContentMode::AspectFill);
    m_eventImageView->setImage(QStringLiteral("no-image.png"));

    m_labelTitle = ShellStyle::plainLabel(this, ShellStyle::boldSystemFont(15), Qt::black,
                                          QRect(10, PictureHeight + 8, Width - 20, 24));

    m_viewDetail = new QWidget(this);
    m_viewDetail->setObjectName(QStringLiteral("viewDetail"));
    m_viewDetail->setGeometry(10, DetailTop, Width - 20, 4 * DetailRowHeight + 10);
    m_viewDetail->setAttribute(Qt::WA_StyledBackground);
    m_viewDetail->setStyleSheet(
        QStringLiteral("#viewDetail { background-color: #dddddd; border: 1px solid #d3d3d3; }"));
    m_timePhrase = captionRow(0, &m_labelTime);
    m_categoryPhrase = captionRow(1, &m_labelCategory);
    m_locationPhrase = captionRow(2, &m_labelLocation);
    m_createdByPhrase = captionRow(3, &m_labelCreatedBy);

    m_buttonUpdateRSVP = new Button(this);
    m_buttonUpdateRSVP->setGeometry(10, m_viewDetail->geometry().bottom() + 11, Width - 20, 34);
    m_buttonUpdateRSVP->setBackgroundImage(QStringLiteral("blue_button_bg.png"));
    m_buttonUpdateRSVP->setTitleColor(Qt::white);
    m_buttonUpdateRSVP->setFont(ShellStyle::boldSystemFont(14));
    // Nothing can be answered before the event is known.
    m_buttonUpdateRSVP->setEnabled(false);
    resize(Width, m_buttonUpdateRSVP->geometry().bottom() + 11);
}

QLabel *EventHeaderView::captionRow(int row, QLabel **value)
{
    const int y = 5 + row * DetailRowHeight;
    const QColor grey = ShellStyle::color(QStringLiteral("828282"));
    QLabel *caption = ShellStyle::plainLabel(m_viewDetail, ShellStyle::systemFont(12), grey,
                                             QRect(8, y, CaptionWidth, DetailRowHeight));
    *value =
        ShellStyle::plainLabel(m_viewDetail, ShellStyle::systemFont(12), ShellStyle::color(QStringLiteral("232323")),
                               QRect(8 + CaptionWidth, y, m_viewDetail->width() - CaptionWidth - 16, DetailRowHeight));
    m_values.append(*value);
    return caption;
}

void EventHeaderView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutToWidth();
}

// The table gives its header its own width; everything but the fixed heights follows it.
void EventHeaderView::layoutToWidth()
{
    const int w = width();
    m_eventImageView->setGeometry(0, 0, w, PictureHeight);
    m_labelTitle->setGeometry(10, PictureHeight + 8, w - 20, 24);
    m_viewDetail->setGeometry(10, DetailTop, w - 20, m_viewDetail->height());
    for (QLabel *value : std::as_const(m_values))
        value->resize(m_viewDetail->width() - CaptionWidth - 16, value->height());
    m_buttonUpdateRSVP->setGeometry(10, m_buttonUpdateRSVP->y(), w - 20, m_buttonUpdateRSVP->height());
}

QString EventHeaderView::rsvpTitle(qint32 rsvpID)
{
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
    m_labelCategory->setText(Html::plainText(event.eCategory.value_or(QString())));
    m_labelLocation->setText(Html::typedText(event.eLocation));
    m_labelCreatedBy->setText(Html::plainText(event.eNameUser));
    FeedImages::load(m_eventImageView, event.eImagePath, QStringLiteral("no-image.png"), FeedImages::Appearance::Plain);
    showRsvp(event.rsvpID);
    m_buttonUpdateRSVP->setEnabled(event.eEventID != 0);
}
