/*
 * Builds the new-event form inside the option form and turns its fields into a NewEvent. buildForm
 * lays the widgets out from top to bottom with a running y, sets the end field to follow the start
 * until the member changes it, and binds four choice buttons to the option chooser, whose picks
 * land in the id members. Once DONE passes firstFailingCheck, send marks the form busy, makes this
 * form the EventManager delegate and sends the event. createEventSuccess then reports the creation
 * through added, and a refusal reports RetryText through sendFailed.
 */
#include "events/eventcreatnewvc.h"

#include "core/phrases.h"
#include "events/eventdates.h"
#include "events/logging.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/customtextfield.h"
#include "shell/customtextview.h"
#include "shell/qvactivityindicatorviewcontroller.h"
#include "shell/shellstyle.h"

#include <QDateTimeEdit>
#include <QLabel>

namespace {

// This is the form's least height; buildForm makes it taller when the rows run past it.
constexpr int FormHeight = 700;
constexpr int FieldHeight = 36;
constexpr int CaptionHeight = 20;
constexpr int Margin = 10;

}

EventCreatNewVC::EventCreatNewVC(QWidget *parent)
    : OptionFormViewController(parent)
{
}

void EventCreatNewVC::viewDidLoad()
{
    OptionFormViewController::viewDidLoad();
    setBackTitle(BarTitle);

    installForm(FormHeight, Qt::ScrollBarAsNeeded, [this](QWidget *form) { buildForm(form); });
}

QDateTimeEdit *EventCreatNewVC::timeField(QWidget *form, const QRect &frame)
{
    auto *field = new QDateTimeEdit(form);
    field->setGeometry(frame);
    field->setFrame(false);
    field->setCalendarPopup(true);
    field->setTimeSpec(Qt::LocalTime);
    field->setDisplayFormat(EventDates::DisplayFormat);
    field->setFont(ShellStyle::systemFont(13));
    field->setAutoFillBackground(true);
    field->setStyleSheet(QStringLiteral("QDateTimeEdit { background: white; padding-left: 8px; }"));
    return field;
}

void EventCreatNewVC::buildForm(QWidget *form)
{
    // Worked widths: a form 400 wide gives fullWidth 380 and halfWidth (380 - 10) / 2 = 185, so
    // two half fields with one margin between them fill a row.
    const int fullWidth = form->width() - 2 * Margin;
    const int halfWidth = (fullWidth - Margin) / 2;
    int y = Margin;
    // captionRow and full both place at y and then move it down, so the order of calls is the
    // order on screen. A caption takes 22 pixels and a field takes its height plus 8.
    const auto captionRow = [&](const QString &text) {
        QLabel *label = caption(form, text, QRect(Margin, y, fullWidth, CaptionHeight));
        y += CaptionHeight + 2;
        return label;
    };
    const auto full = [&](int height = FieldHeight) {
        const QRect frame(Margin, y, fullWidth, height);
        y += height + 8;
        return frame;
    };
    const auto phrase = [](const char *key) { return Phrases::phrase(QString::fromLatin1(key)); };

    captionRow(phrase("event.what_are_you_planning"))->setObjectName(QStringLiteral("labelNameEvent"));
    m_tfNameEvent = textField(form, QString(), full());
    m_tvDescription = new CustomTextView(form);
    m_tvDescription->setFont(ShellStyle::systemFont(13));
    m_tvDescription->setPlaceholder(QStringLiteral("Description"));
    m_tvDescription->setGeometry(full(FieldHeight * 2));

    captionRow(QStringLiteral("Start"));
    m_tfStartTime = timeField(form, full());
    captionRow(QStringLiteral("End"));
    m_tfEndTime = timeField(form, full());

    captionRow(phrase("event.location_venue"))->setObjectName(QStringLiteral("labelLocation"));
    m_tfLocation = textField(form, QString(), full());
    captionRow(phrase("event.address"))->setObjectName(QStringLiteral("labelAddress"));
    m_tfAddress = textField(form, phrase("event.address"), full());
    // City and postal code share one row, so y moves down by hand after both rather than through
    // full.
    m_tfCity = textField(form, phrase("event.city"), QRect(Margin, y, halfWidth, FieldHeight));
    m_tfZipCode =
        textField(form, phrase("event.zip_postal_code"), QRect(Margin * 2 + halfWidth, y, halfWidth, FieldHeight));
    y += FieldHeight + 8;
    captionRow(phrase("event.country"))->setObjectName(QStringLiteral("labelCountry"));
    m_buttonSelectCountry = choiceButton(form, QStringLiteral("Choose a country"), full());
    captionRow(QStringLiteral("Category"));
    m_buttonSelectCategory = choiceButton(form, QStringLiteral("Choose a category"), full());

    const QString everyone = Phrases::phrase(QStringLiteral("privacy.everyone"));
    // Each privacy row puts its caption on the left half and its button on the right, with the
    // button first labelled by the everyone phrase.
    caption(form, phrase("event.event_privacy"), QRect(Margin, y, halfWidth, FieldHeight))
        ->setObjectName(QStringLiteral("labelEventPrivacy"));
    m_buttonEventPrivacy = choiceButton(form, everyone, QRect(Margin * 2 + halfWidth, y, halfWidth, FieldHeight));
    y += FieldHeight + 8;
    caption(form, phrase("event.share_privacy"), QRect(Margin, y, halfWidth, FieldHeight))
        ->setObjectName(QStringLiteral("labelSharePrivacy"));
    m_buttonSharePrivacy = choiceButton(form, everyone, QRect(Margin * 2 + halfWidth, y, halfWidth, FieldHeight));
    y += FieldHeight + 8;
    // The form is at least FormHeight tall and grows to the last row plus a margin, so the scroll
    // area can reach every field.
    form->resize(form->width(), qMax(FormHeight, y + Margin));

    // The start offers now, and nothing earlier; the end shows what will be sent: three hours after
    // the start, following it, until the member sets an end of their own.
    const QDateTime now = EventDates::toMinute(QDateTime::currentDateTime());
    m_tfStartTime->setMinimumDateTime(now);
    m_tfStartTime->setDateTime(now);
    m_tfEndTime->setMinimumDateTime(now);
    // The end is set only after the start has its value, because followStart reads the start.
    followStart();
    // A start change moves the end only while the member has not set an end.
    connect(m_tfStartTime, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_endChosen)
            followStart();
    });
    // An end change counts as the member's own only when followStart did not cause it. setDateTime
    // emits dateTimeChanged right away, and m_followingStart tells the two cases apart.
    connect(m_tfEndTime, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_followingStart)
            m_endChosen = true;
    });

    // Each button is bound to one chooser kind. The picked id is stored as an int, except the
    // country, which is kept as a string.
    bindChoice(ChooseOptionVC::EventCategory, m_buttonSelectCategory,
               [this](const QVariant &id) { m_categoryID = id.toInt(); });
    bindChoice(ChooseOptionVC::Country, m_buttonSelectCountry,
               [this](const QVariant &id) { m_countryID = id.toString(); });
    bindChoice(ChooseOptionVC::ListtingPrivacy, m_buttonEventPrivacy,
               [this](const QVariant &id) { m_eventPrivacyID = id.toInt(); });
    bindChoice(ChooseOptionVC::CommentPrivacy, m_buttonSharePrivacy,
               [this](const QVariant &id) { m_sharePrivacyID = id.toInt(); });
    connect(m_buttonSelectCategory, &Button::clicked, this, &EventCreatNewVC::chooseCategoryAction);
    connect(m_buttonSelectCountry, &Button::clicked, this, &EventCreatNewVC::countryAction);
    connect(m_buttonEventPrivacy, &Button::clicked, this, &EventCreatNewVC::eventPrivacyAction);
    connect(m_buttonSharePrivacy, &Button::clicked, this, &EventCreatNewVC::sharePrivacyAction);
}

void EventCreatNewVC::followStart()
{
    // The flag is raised around setDateTime so that the change signal it fires is not taken as the
    // member's choice. The end becomes the start plus EventDates::DefaultLength seconds.
    m_followingStart = true;
    m_tfEndTime->setDateTime(startTime().addSecs(EventDates::DefaultLength));
    m_followingStart = false;
}

QDateTime EventCreatNewVC::startTime() const
{
    return EventDates::toMinute(m_tfStartTime->dateTime());
}

QDateTime EventCreatNewVC::endTime() const
{
    // The field shows it, chosen or following the start.
    return EventDates::toMinute(m_tfEndTime->dateTime());
}

std::optional<QString> EventCreatNewVC::firstFailingCheck() const
{
    // Only the name and the location are required. The name is checked first, so when both are
    // empty the name's message is shown.
    if (m_tfNameEvent->text().isEmpty())
        return Phrases::phrase(QStringLiteral("event.provide_a_name_for_this_event"));
    if (m_tfLocation->text().isEmpty())
        return Phrases::phrase(QStringLiteral("event.provide_a_location_for_this_event"));
    return std::nullopt;
}

NewEvent EventCreatNewVC::eventToSend() const
{
    NewEvent event;
    event.name = m_tfNameEvent->text();
    event.content = m_tvDescription->text();
    // When no category was chosen, the text "0" is sent.
    event.category = QString::number(m_categoryID);
    event.startTime = EventDates::sentText(startTime());
    event.endTime = EventDates::sentText(endTime());
    event.location = m_tfLocation->text();
    event.address = m_tfAddress->text();
    event.city = m_tfCity->text();
    event.postalCode = m_tfZipCode->text();
    // m_countryID stays nullopt until a country is chosen.
    event.countryISO = m_countryID;
    event.eventPrivacy = m_eventPrivacyID;
    event.sharePrivacy = m_sharePrivacyID;
    return event;
}

void EventCreatNewVC::send()
{
    // The form is marked busy before the request, and it becomes the manager's delegate so the
    // answer comes back to createEventSuccess or createEventError.
    setBusy(true);
    EventManager &manager = EventManager::defaultManager();
    manager.setEventManagerDelegate(this);
    manager.creatNewEvent(eventToSend());
}

void EventCreatNewVC::createEventSuccess(bool created)
{
    // An answer saying the site did not create the event is handled as an error with an empty
    // message.
    if (!created) {
        createEventError(QString());
        return;
    }
    added(CreatedText);
}

void EventCreatNewVC::createEventError(const QString &error)
{
    qCInfo(lcEvents).noquote() << "A new event was not created:" << error;
    // The site's error text goes only to the log; the member is shown RetryText.
    sendFailed(QString(), RetryText);
}
