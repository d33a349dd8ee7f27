/*
 * Maps each event request to an Api::Operation: the accountapi method, its parameters as strings,
 * and a parser that turns the answer into a typed result. The static operation methods only build
 * these. The instance methods hand an operation to Api::send, with the delegate as target, a
 * lambda or member pointer that delivers the parsed result, and an error handler. defaultManager
 * gives one shared instance.
 */
#include "events/eventmanager.h"

#include "events/logging.h"
#include "feed/feedparser.h"

// A function-local static, built on the first call and shared by every caller after.
EventManager &EventManager::defaultManager()
{
    static EventManager manager;
    return manager;
}

EventManager::EventManager(QObject *parent)
    : QObject(parent)
{
}

Api::Operation<EventParser::EventPage> EventManager::eventPageOperation(const QString &view, qint32 categoryID,
                                                                        qint32 page)
{
    // This parser reads answer.value, where the other operations parse answer.output.
    return {QStringLiteral("accountapi.getEventsV2"),
            {{QStringLiteral("view"), view},
             {QStringLiteral("category"), QString::number(categoryID)},
             {QStringLiteral("page"), QString::number(page)}},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) {
                EventParser::EventPage page = EventParser::parsePage(answer.value);
                // A -1 in the log marks a page with no list, keeping it apart from an empty one.
                qCDebug(lcEvents) << "event page:" << (page.events ? page.events->size() : -1) << "events, total"
                                  << page.total;
                return page;
            }};
}

Api::Operation<EventParser::EventDetail> EventManager::eventOperation(qint32 eventID)
{
    return Api::Operation<EventParser::EventDetail>(
               QStringLiteral("accountapi.getEventV2"), {{QStringLiteral("event_id"), QString::number(eventID)}},
               Api::WithoutOutput::Success,
               [](const Api::Answer &answer) { return EventParser::parseDetail(answer.output); })
        .needingItem(QLatin1StringView("event_id"), eventID);
}

Api::Operation<FeedList> EventManager::wallPageOperation(const QByteArray &callback, qint32 page)
{
    // The page goes as its decimal text and the callback's bytes are decoded as UTF-8.
    Api::Operation<FeedList> operation{
        QStringLiteral("accountapi.getFeed"),
        {{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("callback"), QString::fromUtf8(callback)}},
        Api::WithoutOutput::Success,
        [](const Api::Answer &answer) {
            FeedList feeds = FeedParser::parseItems(answer.output, FeedParser::Source::EventWall);
            qCDebug(lcEvents) << "event wall page:" << feeds.size() << "items";
            return feeds;
        }};
    // Sent as a multipart form with its fields in a set order. The order also names method and
    // token, which the parameters here don't carry.
    operation.sentAs(Api::Form::Multipart)
        .inFieldOrder(
            {QStringLiteral("method"), QStringLiteral("page"), QStringLiteral("token"), QStringLiteral("callback")});
    return operation;
}

Api::Operation<std::optional<FeedList>> EventManager::wallOperation(const QByteArray &callback, qint32 page)
{
    // Reuses the page operation's request, so method, form and field order stay the same, with
    // EventParser::parseWall in place of the page parser; its result can be absent.
    return {wallPageOperation(callback, page).request(),
            [](const Api::Answer &answer) { return EventParser::parseWall(answer.output); }};
}

Api::Operation<RSVPList> EventManager::membersOperation(qint32 eventID)
{
    return {QStringLiteral("accountapi.getEventMemberV2"),
            {{QStringLiteral("event_id"), QString::number(eventID)}},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return EventParser::parseMembers(answer.output); }};
}

Api::Operation<std::optional<CategoryList>> EventManager::categoriesOperation()
{
    // The category is always sent as 0.
    return {QStringLiteral("accountapi.getEventCategories"),
            {{QStringLiteral("category"), QStringLiteral("0")}},
            Api::WithoutOutput::Success,
            [](const Api::Answer &answer) { return CategoryParser::parseCategories(answer.output); }};
}

Api::Operation<EventManager::RsvpAnswer> EventManager::rsvpOperation(qint32 eventID, qint32 rsvpID)
{
    return {
        QStringLiteral("accountapi.updateRSVP"),
        {{QStringLiteral("event_id"), QString::number(eventID)}, {QStringLiteral("rsvp_id"), QString::number(rsvpID)}},
        Api::WithoutOutput::Success,
        [](const Api::Answer &answer) { return RsvpAnswer{EventParser::parseNotice(answer.output)}; }};
}

const QStringList &EventManager::newEventFieldOrder()
{
    // Built once. The list holds 14 names. newEventOperation's parameters supply 11 of them, plus
    // country_iso when one was chosen; method and token make up the rest.
    static const QStringList order{
        QStringLiteral("method"),          QStringLiteral("title"),       QStringLiteral("content"),
        QStringLiteral("category"),        QStringLiteral("start_time"),  QStringLiteral("end_time"),
        QStringLiteral("location"),        QStringLiteral("address"),     QStringLiteral("city"),
        QStringLiteral("postal_code"),     QStringLiteral("country_iso"), QStringLiteral("privacy"),
        QStringLiteral("privacy_comment"), QStringLiteral("token"),
    };
    return order;
}

Api::Operation<std::optional<QString>> EventManager::newEventOperation(const NewEvent &event)
{
    ApiParams params{
        {QStringLiteral("title"), event.name},
        {QStringLiteral("content"), event.content},
        {QStringLiteral("category"), event.category},
        {QStringLiteral("start_time"), event.startTime},
        {QStringLiteral("end_time"), event.endTime},
        {QStringLiteral("location"), event.location},
        {QStringLiteral("address"), event.address},
        {QStringLiteral("city"), event.city},
        {QStringLiteral("postal_code"), event.postalCode},
        {QStringLiteral("privacy"), QString::number(event.eventPrivacy)},
        {QStringLiteral("privacy_comment"), QString::number(event.sharePrivacy)},
    };
    // An unset country leaves country_iso out of the request entirely rather than sending an empty
    // value.
    if (event.countryISO)
        params.insert(QStringLiteral("country_iso"), *event.countryISO);
    Api::Operation<std::optional<QString>> operation{
        QStringLiteral("accountapi.postEvent"), params, Api::WithoutOutput::Success,
        [](const Api::Answer &answer) { return EventParser::refusal(answer.value); }};
    operation.sentAs(Api::Form::Post).inFieldOrder(newEventFieldOrder());
    return operation;
}

void EventManager::getListEnventWithType(const QString &view, qint32 categoryID, qint32 page)
{
    // The page's list and total are split into the delegate's two arguments; failures reach
    // getListEventError with the error's full description.
    Api::send<EventManagerDelegate, EventParser::EventPage>(
        eventPageOperation(view, categoryID, page), this, Api::target(m_eventManagerDelegate),
        [](EventManagerDelegate &target, const EventParser::EventPage &answer) {
            target.getListEventResules(answer.events, answer.total);
        },
        Api::fullDescription(&EventManagerDelegate::getListEventError));
}

void EventManager::getDetailEventWithEventID(qint32 eventID)
{
    // The detail is split into the event and its feed callback, either of which may be absent.
    Api::send<EventManagerDelegate, EventParser::EventDetail>(
        eventOperation(eventID), this, Api::target(m_eventManagerDelegate),
        [](EventManagerDelegate &target, const EventParser::EventDetail &detail) {
            target.getDetailEventResules(detail.event, detail.feedCallback);
        },
        Api::fullDescription(&EventManagerDelegate::getDetailEventError));
}

void EventManager::getFeedForEventWithFeedCallBack(const QByteArray &callback, qint32 page)
{
    // Unlike the other reads, a failure is logged under lcEvents before the delegate hears the
    // error's description.
    Api::send<EventManagerDelegate, std::optional<FeedList>>(
        wallOperation(callback, page), this, Api::target(m_eventManagerDelegate),
        &EventManagerDelegate::getFeedForEventSuccessfully, [](EventManagerDelegate &target, const Api::Error &error) {
            qCInfo(lcEvents).noquote() << "event wall:" << error.description;
            target.getFeedForEventError(error.description);
        });
}

void EventManager::getMemberInEventWithID(qint32 eventID)
{
    Api::send<EventManagerDelegate, RSVPList>(membersOperation(eventID), this, Api::target(m_eventManagerDelegate),
                                              &EventManagerDelegate::getMemberInEvenrResults,
                                              Api::fullDescription(&EventManagerDelegate::getMemberInEventError));
}

void EventManager::getCategoriesInEvent()
{
    Api::send<EventManagerDelegate, std::optional<CategoryList>>(
        categoriesOperation(), this, Api::target(m_eventManagerDelegate), &EventManagerDelegate::getCategoryResults,
        Api::fullDescription(&EventManagerDelegate::getCategoryError));
}

void EventManager::updateRSVPInEventWithID(qint32 eventID, qint32 rsvpID)
{
    // The notice is unwrapped for the delegate. Failures go through Api::description, where the
    // reads use Api::fullDescription.
    Api::send<EventManagerDelegate, RsvpAnswer>(
        rsvpOperation(eventID, rsvpID), this, Api::target(m_eventManagerDelegate),
        [](EventManagerDelegate &target, const RsvpAnswer &answer) { target.updateRSVPResults(answer.notice); },
        Api::description(&EventManagerDelegate::updateRSVPError));
}

void EventManager::creatNewEvent(const NewEvent &event)
{
    Api::send<EventManagerDelegate, std::optional<QString>>(
        newEventOperation(event), this, Api::target(m_eventManagerDelegate),
        [](EventManagerDelegate &target, const std::optional<QString> &refusal) {
            // A request that succeeds can still carry a refusal. Absent means the site took the
            // event, and the delegate gets createEventSuccess(true); otherwise it gets
            // createEventError.
            if (!refusal) {
                target.createEventSuccess(true);
                return;
            }
            qCInfo(lcEvents).noquote() << "The site refused a new event:" << *refusal;
            // An empty refusal reads as RefusedText, so a site answer of "" reaches the delegate
            // as "Please try again."
            const QString words = refusal->isEmpty() ? RefusedText : *refusal;
            // Heard as the failure it is, with the site's words.
            const Api::Error refused{words, words, true};
            const Api::FailureHeard heard(refused);
            target.createEventError(words);
        },
        Api::description(&EventManagerDelegate::createEventError));
}
