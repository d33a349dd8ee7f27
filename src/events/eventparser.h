#pragma once

#include "events/eventmodels.h"

#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// Reads the events' answers. A value of the wrong kind reads as absent and takes the field's
// default, elements that are not objects are skipped, and nothing here fails a whole answer.
namespace EventParser {

// Which answer a record comes from: they name the description and the dates differently, and
// only the one-event answer tells "no answer known" (EventObject::NoAnswer) from "invited".
enum class Source { List, Detail };

EventObject parseEvent(const QJsonObject &record, Source source);

// A page of "accountapi.getEventsV2": the events (absent when "output" is not an array) and the
// total under "api"/"total" (0 when missing, unreadable, or when there is no list).
struct EventPage
{
    static constexpr bool IsListPage = true; // a list's page: read aside when large
    std::optional<EventList> events;
    qint32 total = 0;
};
EventPage parsePage(const QJsonValue &answer);

// "accountapi.getEventV2": the event, absent when "output" is not an object, and its wall's
// callback object as sent (absent unless it is an object or an array).
struct EventDetail
{
    std::optional<EventObject> event;
    std::optional<QJsonValue> feedCallback;
};
EventDetail parseDetail(const QJsonValue &output);

// The wall: one Feed per object element; absent when "output" is missing, not an array or empty.
std::optional<FeedList> parseWall(const QJsonValue &output);

// The three groups, always in the order attending, maybe attending, not attending.
RSVPList parseMembers(const QJsonValue &output);

// The RSVP answer's notice, decoded; absent when "output" is not an object or the notice is null
// or missing.
std::optional<QString> parseNotice(const QJsonValue &output);

// Whether a new event was not made though the site did not refuse it (a refusal has failed the
// request before): an answer with "output" null gives an empty text; absent when the site took it.
// Its notice comes with a success.
std::optional<QString> refusal(const QJsonValue &answer);

}
