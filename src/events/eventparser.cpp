/*
 * Turns the events' JSON answers into the event models: one reader, parseEvent, fills an
 * EventObject from a list page or the one-event answer depending on Source, and the page and
 * detail readers wrap it. Member groups go through parseGroup and parseMember, with defaultHeading
 * filling a heading the site sent as null. Wall items are handed to FeedParser, and notices and
 * member names are passed through Html before they are kept.
 */
#include "events/eventparser.h"

#include "core/apiverdict.h"
#include "core/jsonread.h"
#include "platform/html.h"

#include <QJsonArray>

using namespace Qt::StringLiterals;

namespace {

// A member group's heading when the site sends it as null.
QString defaultHeading(qsizetype group)
{
    // Indexed by the group's position in parseMembers: 0 attending, 1 maybe attending, 2 not
    // attending; any other index is out of range for at().
    static const QStringList headings{QStringLiteral("Attending"), QStringLiteral("Maybe Attending"),
                                      QStringLiteral("Not Attending")};
    return headings.at(group);
}

MemberObject parseMember(const QJsonObject &record)
{
    MemberObject member;
    member.mMemberName = Html::plainText(JsonRead::textOr(record, "full_name"_L1));
    member.mImagePath = Html::decodeEntities(JsonRead::textOr(record, "user_image"_L1));
    return member;
}

// A missing "phrase" key reads as undefined, not null, so only an explicit null takes the default
// heading; a value that is neither null nor text leaves rName absent.
RSVPObject parseGroup(const QJsonObject &group, qsizetype index)
{
    RSVPObject rsvp;
    const QJsonValue phrase = group.value("phrase"_L1);
    if (phrase.isNull())
        rsvp.rName = defaultHeading(index);
    else if (const std::optional<QString> text = JsonRead::toText(phrase))
        rsvp.rName = Html::plainText(*text);

    // Only null leaves the member list absent; any other value, a missing key included, gives a
    // present list holding whatever objects JsonRead::objects yields.
    const QJsonValue value = group.value("value"_L1);
    if (value.isNull())
        return rsvp;
    QList<MemberObject> members;
    for (const QJsonObject &record : JsonRead::objects(value))
        members.append(parseMember(record));
    rsvp.rArrayMember = std::move(members);
    return rsvp;
}

}

EventObject EventParser::parseEvent(const QJsonObject &record, Source source)
{
    const bool list = source == Source::List;
    EventObject event;
    event.eEventID = JsonRead::id(record, "event_id"_L1);
    event.eModuleID = JsonRead::textOr(record, "module_id"_L1);
    event.eUserID = JsonRead::id(record, "user_id"_L1);
    // With no readable "rsvp_id", a list record counts as Invited (0) and a one-event record as
    // NoAnswer (5), so only the detail screen can tell the two apart.
    event.rsvpID =
        JsonRead::integer(record, "rsvp_id"_L1).value_or(list ? EventObject::Invited : EventObject::NoAnswer);
    event.eTitle = JsonRead::textOr(record, "title"_L1);
    event.eLocation = JsonRead::textOr(record, "location"_L1);
    event.eImagePath = JsonRead::textOr(record, "image_path"_L1);
    event.eTotalComment = JsonRead::count(record, "total_comment"_L1);
    event.eTotalLike = JsonRead::count(record, "total_like"_L1);
    event.eNameUser = JsonRead::textOr(record, "full_name"_L1);
    event.eCategory = JsonRead::text(record, "categories"_L1);
    event.eTimePhrase = JsonRead::textOr(record, "time_phrase"_L1, EventObject::NoTime);
    // Kept only when the site sent an array; any other value leaves eMapLocation absent rather
    // than empty.
    const QJsonValue map = record.value("map_location"_L1);
    if (map.isArray())
        event.eMapLocation = map.toArray().toVariantList();
    // Whether the member likes it is the value's truth, never the mere presence of the key.
    event.eIsLiked = JsonRead::truth(record, u"is_liked"_s);
    event.eCanPostComment = JsonRead::truth(record, u"can_post_comment"_s);
    // The two answers name description and dates differently, so each source fills only its own
    // fields and leaves the others empty.
    if (list) {
        event.eCity = JsonRead::textOr(record, "city"_L1);
        event.eAddress = JsonRead::textOr(record, "address"_L1);
        event.eDescription = JsonRead::textOr(record, "description_parsed"_L1);
        event.eStartDate = JsonRead::textOr(record, "start_time_phrase"_L1, EventObject::NoTime);
        event.eEndDate = JsonRead::textOr(record, "end_event_date"_L1, EventObject::NoTime);
    } else {
        event.eDescription = JsonRead::textOr(record, "description"_L1);
        event.eEventDate = JsonRead::textOr(record, "event_date"_L1, EventObject::NoTime);
    }
    return event;
}

EventParser::EventPage EventParser::parsePage(const QJsonValue &answer)
{
    auto page =
        JsonRead::page<EventList>(answer, [](const QJsonObject &record) { return parseEvent(record, Source::List); });
    return {std::move(page.items), page.total};
}

// A non-object "output" leaves both the event and the callback absent.
EventParser::EventDetail EventParser::parseDetail(const QJsonValue &output)
{
    EventDetail detail;
    if (!output.isObject())
        return detail;
    const QJsonObject record = output.toObject();
    detail.event = parseEvent(record, Source::Detail);
    const QJsonValue callback = record.value("feed_callback"_L1);
    if (callback.isObject() || callback.isArray())
        detail.feedCallback = callback;
    return detail;
}

std::optional<FeedList> EventParser::parseWall(const QJsonValue &output)
{
    FeedList feeds = FeedParser::parseItems(output, FeedParser::Source::EventWall);
    // An empty list reads as absent, so callers see no wall the same way whether nothing parsed or
    // nothing was sent.
    if (feeds.isEmpty())
        return std::nullopt;
    return feeds;
}

RSVPList EventParser::parseMembers(const QJsonValue &output)
{
    static const QList<QLatin1StringView> groups{"attending"_L1, "maybe_attending"_L1, "not_attending"_L1};
    // A non-object "output" becomes an empty object here, which yields three empty groups.
    const QJsonObject object = output.toObject();
    RSVPList rsvps;
    for (qsizetype i = 0; i < groups.size(); ++i) {
        const QJsonValue group = object.value(groups.at(i));
        // Always appends, so the result has exactly three entries in this order; a group that is
        // not an object takes a default RSVPObject with no heading and no members.
        rsvps.append(group.isObject() ? parseGroup(group.toObject(), i) : RSVPObject{});
    }
    return rsvps;
}

std::optional<QString> EventParser::parseNotice(const QJsonValue &output)
{
    const std::optional<QString> notice = JsonRead::text(output.toObject(), "notice"_L1);
    if (!notice)
        return std::nullopt;
    return Html::plainText(*notice);
}

std::optional<QString> EventParser::refusal(const QJsonValue &answer)
{
    // A new event answered with "output" null was not made (the site sends no answer to act on);
    // a notice or no "output" at all come with a success.
    if (answer.toObject().value("output"_L1).isNull())
        return QString();
    return std::nullopt;
}
