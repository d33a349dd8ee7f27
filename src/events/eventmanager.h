#pragma once

#include "core/apioperation.h"
#include "core/weakdelegate.h"
#include "events/eventparser.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

// Results of the event requests; every method is optional.
class EventManagerDelegate
{
public:
    virtual ~EventManagerDelegate() = default;
    // No list when the answer's "output" was not an array (the total is then 0).
    virtual void getListEventResules(const std::optional<EventList> & /*events*/, qint32 /*total*/) { }
    virtual void getListEventError(const QString & /*error*/) { }
    // No event when "output" was not an object; the callback object only when it is one (or an
    // array).
    virtual void getDetailEventResules(const std::optional<EventObject> & /*event*/,
                                       const std::optional<QJsonValue> & /*feedCallback*/)
    {
    }
    virtual void getDetailEventError(const QString & /*error*/) { }
    // No list when the wall page held no item.
    virtual void getFeedForEventSuccessfully(const std::optional<FeedList> & /*feeds*/) { }
    virtual void getFeedForEventError(const QString & /*error*/) { }
    // Always three groups: attending, maybe attending, not attending.
    virtual void getMemberInEvenrResults(const RSVPList & /*groups*/) { }
    virtual void getMemberInEventError(const QString & /*error*/) { }
    virtual void getCategoryResults(const std::optional<CategoryList> & /*categories*/) { }
    virtual void getCategoryError(const QString & /*error*/) { }
    // The site took the answer; its notice, decoded, when it sent one.
    virtual void updateRSVPResults(const std::optional<QString> & /*notice*/) { }
    virtual void updateRSVPError(const QString & /*error*/) { }
    // Sent only when the site took the event; a refusal arrives as createEventError.
    virtual void createEventSuccess(bool /*created*/) { }
    virtual void createEventError(const QString & /*error*/) { }
};

// What the event form sends, texts as the form made them.
struct NewEvent
{
    QString name;
    QString content;
    QString category;
    QString startTime;
    QString endTime;
    QString location;
    QString address;
    QString city;
    QString postalCode;
    std::optional<QString> countryISO; // left out when none was chosen
    qint32 eventPrivacy = 0;
    qint32 sharePrivacy = 0;
};

// The events' data manager: event pages by view and category, one event with its wall's
// callback, the wall, the members by answer, the categories, the member's RSVP and a new event.
// Each request answers the delegate set when it was sent, and only while that object still
// exists. Likes and comments of events go through the feed's manager with type "event".
class EventManager : public QObject
{
public:
    static inline const QString ItemType = QStringLiteral("event");
    // The text a refusal without a message of its own reads as.
    static inline const QString RefusedText = QStringLiteral("Please try again.");

    static EventManager &defaultManager();
    explicit EventManager(QObject *parent = nullptr);

    void setEventManagerDelegate(EventManagerDelegate *delegate) { m_eventManagerDelegate = delegate; }
    EventManagerDelegate *eventManagerDelegate() const { return m_eventManagerDelegate.get(); }

    // `view` is sent as it is: "all", "my" or "friend"; category 0 means every category.
    void getListEnventWithType(const QString &view, qint32 categoryID, qint32 page);
    void getDetailEventWithEventID(qint32 eventID);
    // `callback` is the JSON text of the event's feed callback, sent unchanged.
    void getFeedForEventWithFeedCallBack(const QByteArray &callback, qint32 page);
    void getMemberInEventWithID(qint32 eventID);
    void getCategoriesInEvent();
    void updateRSVPInEventWithID(qint32 eventID, qint32 rsvpID);
    void creatNewEvent(const NewEvent &event);

    // The operations behind them, for callers that take the answer themselves (Api::call).
    static Api::Operation<EventParser::EventPage> eventPageOperation(const QString &view, qint32 categoryID,
                                                                     qint32 page);
    static Api::Operation<EventParser::EventDetail> eventOperation(qint32 eventID);
    static Api::Operation<std::optional<FeedList>> wallOperation(const QByteArray &callback, qint32 page);
    // The wall's page as its list (an empty one too), for `Api::listed`.
    static Api::Operation<FeedList> wallPageOperation(const QByteArray &callback, qint32 page);
    static Api::Operation<RSVPList> membersOperation(qint32 eventID);
    static Api::Operation<std::optional<CategoryList>> categoriesOperation();
    // The notice that came with the RSVP (absent when none); a refusal fails the request.
    struct RsvpAnswer
    {
        std::optional<QString> notice;
    };
    static Api::Operation<RsvpAnswer> rsvpOperation(qint32 eventID, qint32 rsvpID);
    // The site's refusal, or absent when it took the event.
    static Api::Operation<std::optional<QString>> newEventOperation(const NewEvent &event);
    // Fields of "accountapi.postEvent", in the order the site's own form sends them.
    static const QStringList &newEventFieldOrder();

private:
    WeakDelegate<EventManagerDelegate> m_eventManagerDelegate;
};
