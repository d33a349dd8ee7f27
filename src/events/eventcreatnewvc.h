#pragma once

#include "events/eventmanager.h"
#include "shell/optionformviewcontroller.h"

#include <QDateTime>
#include <QString>

#include <optional>

class Button;
class CustomTextField;
class CustomTextView;
class QDateTimeEdit;
class QLabel;

// The form that creates an event: name, description, start and end, place (location, address,
// city, postal code, country), category and the two privacy levels from the option chooser. DONE
// checks the name and the location, sends the event once and closes the form when the site took
// it; a refusal keeps everything entered and says so.
//
// The times are picked in date-and-time fields that show the day and the 24-hour time; what is
// sent is what they show. The end stays empty until the member opens it, which offers three hours
// after the start; an end never chosen is sent as three hours after the start.
class EventCreatNewVC : public OptionFormViewController, public EventManagerDelegate
{
    Q_OBJECT
public:
    static inline const QString RetryText = QStringLiteral("Please try again.");
    static inline const QString CreatedText = QStringLiteral("Your event was created.");
    // What the bar calls the form.
    static inline const QString BarTitle = QStringLiteral("New Event");

    explicit EventCreatNewVC(QWidget *parent = nullptr);

    // Actions.
    void creatNewEvent() { doneButtonPressed(); }
    void chooseCategoryAction() { pushToOptionViewWithType(ChooseOptionVC::EventCategory); }
    void countryAction() { pushToOptionViewWithType(ChooseOptionVC::Country); }
    void eventPrivacyAction() { pushToOptionViewWithType(ChooseOptionVC::ListtingPrivacy); }
    void sharePrivacyAction() { pushToOptionViewWithType(ChooseOptionVC::CommentPrivacy); }
    // The form's state.
    qint32 categoryID() const { return m_categoryID; }
    std::optional<QString> countryID() const { return m_countryID; }
    qint32 eventPrivacyID() const { return m_eventPrivacyID; }
    qint32 sharePrivacyID() const { return m_sharePrivacyID; }
    QDateTime startTime() const;
    // The end as it will be sent: the one chosen, or three hours after the start.
    QDateTime endTime() const;
    bool isEndChosen() const { return m_endChosen; }
    // What DONE would send now.
    NewEvent eventToSend() const;

    // Views, for tests and pictures.
    CustomTextField *tfNameEvent() const { return m_tfNameEvent; }
    CustomTextView *tvDescription() const { return m_tvDescription; }
    QDateTimeEdit *tfStartTime() const { return m_tfStartTime; }
    QDateTimeEdit *tfEndTime() const { return m_tfEndTime; }
    CustomTextField *tfLocation() const { return m_tfLocation; }
    CustomTextField *tfAddress() const { return m_tfAddress; }
    CustomTextField *tfCity() const { return m_tfCity; }
    CustomTextField *tfZipCode() const { return m_tfZipCode; }
    Button *buttonSelectCategory() const { return m_buttonSelectCategory; }
    Button *buttonSelectCountry() const { return m_buttonSelectCountry; }
    Button *buttonEventPrivacy() const { return m_buttonEventPrivacy; }
    Button *buttonSharePrivacy() const { return m_buttonSharePrivacy; }

    // EventManagerDelegate
    void createEventSuccess(bool created) override;
    void createEventError(const QString &error) override;

protected:
    void viewDidLoad() override;
    std::optional<QString> firstFailingCheck() const override;
    void send() override;

private:
    void buildForm(QWidget *form);
    QDateTimeEdit *timeField(QWidget *form, const QRect &frame);
    // The end the member has not set: three hours after the start.
    void followStart();

    qint32 m_categoryID = 0;
    std::optional<QString> m_countryID;
    qint32 m_eventPrivacyID = 0;
    qint32 m_sharePrivacyID = 0;
    bool m_endChosen = false;
    bool m_followingStart = false; // the end is being set to follow the start

    CustomTextField *m_tfNameEvent = nullptr;
    CustomTextView *m_tvDescription = nullptr;
    QDateTimeEdit *m_tfStartTime = nullptr;
    QDateTimeEdit *m_tfEndTime = nullptr;
    CustomTextField *m_tfLocation = nullptr;
    CustomTextField *m_tfAddress = nullptr;
    CustomTextField *m_tfCity = nullptr;
    CustomTextField *m_tfZipCode = nullptr;
    Button *m_buttonSelectCategory = nullptr;
    Button *m_buttonSelectCountry = nullptr;
    Button *m_buttonEventPrivacy = nullptr;
    Button *m_buttonSharePrivacy = nullptr;
};
