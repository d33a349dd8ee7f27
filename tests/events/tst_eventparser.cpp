// The event parsers: the list and one-event mappings, the wall's items, the member groups, the
// RSVP notice and what counts as the site refusing an RSVP or a new event.

#include "core/apiverdict.h"
#include "core/entitystore.h"
#include "events/eventparser.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using Source = EventParser::Source;

namespace {

// Parses a JSON literal into its top-level array or object, so rows can be written as raw strings;
// text that does not parse yields an empty object, because a null document is neither an array nor
// an object.
QJsonValue json(const char *text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
    if (document.isArray())
        return document.array();
    return document.object();
}

// Builds one wall record of type "photo" with feed id 1, item id 2, 4 likes and 5 comments, so
// wallPhotos can check which field feeds which Photo member.
QJsonObject wallPhoto(const QJsonArray &images)
{
    return QJsonObject{{"feed_id", 1},         {"item_id", 2},       {"quorvia", QJsonObject{{"type_id", "photo"}}},
                       {"feed_total_like", 4}, {"total_comment", 5}, {"feed_image", images}};
}

} // namespace

// Each private slot is a Qt Test case; a slot ending in _data supplies rows, and the slot of the
// same name reads them with QFETCH, once per row.
class TestEventParser : public QObject
{
    Q_OBJECT

private slots:
    // The two answers name some fields differently and default others apart.
    void listAndDetailMappings()
    {
        // Numbers are sent as strings ("42", "3") and both description fields are present, so the
        // test shows which one each source reads and that numeric strings become numbers.
        const QJsonObject record{{"event_id", "42"},
                                 {"user_id", 7},
                                 {"title", "Quiz &amp; pizza"},
                                 {"description_parsed", "parsed"},
                                 {"description", "written"},
                                 {"city", "Porto"},
                                 {"total_like", "3"}};
        const EventObject listed = EventParser::parseEvent(record, Source::List);
        const EventObject detail = EventParser::parseEvent(record, Source::Detail);
        QCOMPARE(listed.eEventID, 42);
        QCOMPARE(listed.eUserID, 7);
        // The list mapping keeps the entity as sent; the test expects "&amp;" to stay in eTitle.
        QCOMPARE(listed.eTitle, QStringLiteral("Quiz &amp; pizza")); // decoded only where shown
        QCOMPARE(listed.eTotalLike, 3);
        // List takes "description_parsed" and Detail takes "description" from the same record:
        // "parsed" against "written".
        QCOMPARE(listed.eDescription, QStringLiteral("parsed"));
        QCOMPARE(detail.eDescription, QStringLiteral("written"));
        QCOMPARE(listed.eCity, QStringLiteral("Porto"));
        // Only the list mapping reads "city"; the detail result leaves it empty even though the
        // record has one.
        QCOMPARE(detail.eCity, QString());
        // Without "rsvp_id" a listed event is "invited", a detail "no answer known".
        QCOMPARE(listed.rsvpID, int(EventObject::Invited));
        QCOMPARE(detail.rsvpID, int(EventObject::NoAnswer));
        // A null "rsvp_id" counts as absent, but an explicit 0 stays 0, so NoAnswer is kept apart
        // from a real answer of 0.
        QCOMPARE(EventParser::parseEvent(QJsonObject{{"rsvp_id", QJsonValue::Null}}, Source::Detail).rsvpID,
                 int(EventObject::NoAnswer));
        QCOMPARE(EventParser::parseEvent(QJsonObject{{"rsvp_id", 0}}, Source::Detail).rsvpID, 0);
        // The dates the site leaves out read "--:--"; a missing category stays absent.
        QCOMPARE(listed.eStartDate, EventObject::NoTime);
        QCOMPARE(listed.eEndDate, EventObject::NoTime);
        QCOMPARE(listed.eTimePhrase, EventObject::NoTime);
        QCOMPARE(detail.eEventDate, EventObject::NoTime);
        QCOMPARE(listed.eCategory, std::nullopt);
        // A present "categories" string fills eCategory; without it the value stays std::nullopt,
        // not an empty string.
        QCOMPARE(EventParser::parseEvent(QJsonObject{{"categories", "Music"}}, Source::List).eCategory,
                 QStringLiteral("Music"));
        // Ids of the wrong kind read as 0, never as another event.
        QCOMPARE(EventParser::parseEvent(QJsonObject{{"event_id", QJsonObject()}}, Source::List).eEventID, 0);
    }

    // Liked is the value's truth: a site that sends 0 or false means "not liked".
    void likedIsTheValuesTruth_data()
    {
        // Numbers, booleans and their string forms are all covered; only 1, true and "1" count as
        // liked.
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("liked");
        QTest::newRow("1") << QJsonValue(1) << true;
        QTest::newRow("true") << QJsonValue(true) << true;
        QTest::newRow("\"1\"") << QJsonValue("1") << true;
        QTest::newRow("0") << QJsonValue(0) << false;
        QTest::newRow("false") << QJsonValue(false) << false;
        QTest::newRow("\"0\"") << QJsonValue("0") << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false;
    }
    void likedIsTheValuesTruth()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, liked);
        QJsonObject record;
        // The "absent" row leaves the key out entirely rather than storing an undefined value, so
        // missing and null are tested apart.
        if (!value.isUndefined())
            record.insert("is_liked", value);
        QCOMPARE(EventParser::parseEvent(record, Source::List).eIsLiked, liked);
    }

    void pages_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        // The -1 marks page.events as std::nullopt, which keeps "no list" apart from a present
        // empty list (0).
        QTest::addColumn<int>("events"); // -1: no list
        QTest::addColumn<int>("total");
        // The total is read from "api.total" even as a string: "12" becomes 12.
        QTest::newRow("two") << json(R"({"output":[{"event_id":1},{"event_id":2}],"api":{"total":"12"}})") << 2 << 12;
        QTest::newRow("empty array keeps the total") << json(R"({"output":[],"api":{"total":3}})") << 0 << 3;
        // Entries that are not objects are dropped. 1 and "x" go, and one event remains; with no
        // "api" the total is 0.
        QTest::newRow("non-objects skipped") << json(R"({"output":[1,"x",{"event_id":1}]})") << 1 << 0;
        // The total is taken only alongside a list: when "output" is an object or null, api.total
        // 3 is ignored and the total is 0.
        QTest::newRow("object") << json(R"({"output":{"event_id":1},"api":{"total":3}})") << -1 << 0;
        QTest::newRow("null") << json(R"({"output":null,"api":{"total":3}})") << -1 << 0;
        QTest::newRow("not an object") << json(R"([1,2])") << -1 << 0;
    }
    void pages()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(int, events);
        QFETCH(int, total);
        const EventParser::EventPage page = EventParser::parsePage(answer);
        // Maps a missing list to -1 so the comparison matches the encoding of the "events" column.
        QCOMPARE(page.events ? int(page.events->size()) : -1, events);
        QCOMPARE(page.total, total);
    }

    void detailAndItsCallback_data()
    {
        QTest::addColumn<QJsonValue>("output");
        QTest::addColumn<bool>("event");
        QTest::addColumn<bool>("callback");
        // The callback is kept when it is an object or an array; a string callback is dropped
        // while the event still parses.
        QTest::newRow("object callback") << json(R"({"event_id":5,"feed_callback":{"a":1}})") << true << true;
        QTest::newRow("array callback") << json(R"({"event_id":5,"feed_callback":[1]})") << true << true;
        QTest::newRow("no callback") << json(R"({"event_id":5})") << true << false;
        QTest::newRow("text callback") << json(R"({"event_id":5,"feed_callback":"x"})") << true << false;
        // When "output" is not an object, neither the event nor a callback is produced.
        QTest::newRow("null output") << QJsonValue(QJsonValue::Null) << false << false;
        QTest::newRow("array output") << json("[1]") << false << false;
    }
    void detailAndItsCallback()
    {
        QFETCH(QJsonValue, output);
        QFETCH(bool, event);
        QFETCH(bool, callback);
        const EventParser::EventDetail detail = EventParser::parseDetail(output);
        QCOMPARE(detail.event.has_value(), event);
        QCOMPARE(detail.feedCallback.has_value(), callback);
    }

    // An empty wall page is no list at all, so the screen can tell "nothing more" apart.
    void emptyWallIsNoList()
    {
        // Each of these inputs yields std::nullopt, not an empty list: an empty array, null, an
        // array of non-objects, and an undefined value.
        QCOMPARE(EventParser::parseWall(QJsonArray()), std::nullopt);
        QCOMPARE(EventParser::parseWall(QJsonValue(QJsonValue::Null)), std::nullopt);
        QCOMPARE(EventParser::parseWall(QJsonArray{1, "x"}), std::nullopt);
        QCOMPARE(EventParser::parseWall(QJsonValue(QJsonValue::Undefined)), std::nullopt);
    }

    void wallPhotos()
    {
        QJsonObject one = wallPhoto(QJsonArray{"https://site.test/a.png"});
        // parseWall returns an optional list, so the result is dereferenced before the first item
        // is taken.
        const std::shared_ptr<Feed> single = EventParser::parseWall(QJsonArray{one})->first();
        QCOMPARE(single->fImage, QStringLiteral("https://site.test/a.png"));
        // A single picture gives one Photo built from the item itself. Item id 2 becomes pID,
        // feed_total_like 4 becomes pNumberLikes, and total_comment 5 becomes pNumberComments.
        QCOMPARE(single->photoForFeed.size(), size_t(1));
        const Photo &photo = *single->photoForFeed.front();
        QCOMPARE(photo.pID, 2);
        QCOMPARE(photo.pNumberLikes, 4);
        QCOMPARE(photo.pNumberComments, 5);
        // Without "feed_is_liked" neither the item nor its picture is liked.
        QCOMPARE(single->fIsLiked, false);
        QCOMPARE(photo.pIsLiked, false);

        QJsonObject three = wallPhoto(QJsonArray{"u1", "u2", "u3"});
        // "photo_info" gives per-picture counts in picture order. A null total_like falls back to
        // 100, and a missing is_liked counts as not liked.
        three.insert("photo_info", json(R"([{"total_like":1,"total_comment":2,"is_liked":1},
                                            {"total_like":null,"is_liked":0},
                                            {"total_like":3}])"));
        // "photos_id" supplies each picture's id: null reads as 0, and "73" reads as 73.
        three.insert("photos_id", json(R"([71, null, "73"])"));
        const std::shared_ptr<Feed> several = EventParser::parseWall(QJsonArray{three})->first();
        // Several picture URLs are joined with ';' into fImage; the photo viewer later splits them
        // on the same character.
        QCOMPARE(several->fImage, QStringLiteral("u1;u2;u3"));
        // The photos follow the pictures' order, so picture i is paired with its own counts.
        QCOMPARE(several->photoForFeed.size(), size_t(3));
        QList<qint32> ids;
        QList<qint32> likes;
        QList<bool> liked;
        for (const std::shared_ptr<Photo> &p : several->photoForFeed) {
            // The value_or defaults are -1 and false, so a field left unset would show up as a
            // mismatch rather than pass.
            ids << p->pID.value_or(-1);
            likes << p->pNumberLikes.value_or(-1);
            liked << p->pIsLiked.value_or(false);
        }
        QCOMPARE(ids, (QList<qint32>{71, 0, 73}));
        // The middle picture's null total_like reads as 100, the same default that wall counts
        // use.
        QCOMPARE(likes, (QList<qint32>{1, 100, 3}));
        QCOMPARE(liked, (QList<bool>{true, false, false}));
    }

    void wallItemFields()
    {
        // Three items: a status with null ids and every permission flag set, a link with two
        // pictures, and an advanced photo with a shared item.
        const QJsonValue output = json(R"([
            {"feed_id":null,"item_id":null,"feed_total_like":null,"total_comment":null,
             "quorvia":{"type_id":"user_status"},"feed_link":null,"can_share_item_on_feed":1,
             "can_delete":"1","enable_like":1,"feed_is_liked":"0","no_share":1},
            {"quorvia":{"type_id":"link"},"feed_title":"T","feed_title_extra":"E","feed_content":"C",
             "feed_image":["p1","p2"],"feed_link":"https:\/\/elsewhere.example\/"},
            {"quorvia":{"type_id":"advancedphoto"},"feed_image":["a","b"],"share_feed":{"feed_title":"x"}}
        ])");
        const FeedList feeds = *EventParser::parseWall(output);
        QCOMPARE(feeds.size(), 3);
        const Feed &status = *feeds.at(0);
        // Null ids are 0, so nothing acts on a made-up item; null counts keep their 100.
        QCOMPARE(status.fID, 0);
        QCOMPARE(status.fItemID, 0);
        // Null like and comment counts fall back to 100, not 0.
        QCOMPARE(status.fNumberLikes, 100);
        QCOMPARE(status.fNumberComments, 100);
        // A null feed_link or status reads as an empty string, not as an absent value.
        QCOMPARE(status.fLink, QString(""));
        QCOMPARE(status.fStatus, QString(""));
        // Nothing may be liked, commented on, shared, posted to or deleted by a made-up id, whatever
        // the site allows.
        QCOMPARE(status.fIsShareEnabled, false);
        QCOMPARE(status.fCanDelete, false);
        QCOMPARE(status.fIsLikeEnabled, false);
        QCOMPARE(status.fIsCommentEnabled, false);
        QCOMPARE(status.fIsLiked, false);
        QCOMPARE(status.fIsPostedEnabled, false);

        const Feed &link = *feeds.at(1);
        QCOMPARE(link.fID, 0); // absent
        // A link's content joins feed_title, feed_title_extra and feed_content with " \n"; here
        // that gives "T \nE \nC".
        QCOMPARE(link.fLinkContent, QStringLiteral("T \nE \nC"));
        // A link shows only its first picture: "p1" of ["p1","p2"].
        QCOMPARE(link.fImage, QStringLiteral("p1"));
        QCOMPARE(link.fIsShareEnabled, false);

        // Only photos and links get pictures on the wall, and no item carries a shared item.
        const Feed &other = *feeds.at(2);
        // An "advancedphoto" item keeps no picture even though feed_image is present, and its
        // "share_feed" is not parsed.
        QCOMPARE(other.fImage, std::nullopt);
        QVERIFY(other.photoForFeed.empty());
        QVERIFY(!other.shareInfoForFeed);
    }

    void memberGroups_data()
    {
        QTest::addColumn<QJsonValue>("output");
        QTest::addColumn<QStringList>("names"); // "-": no heading
        // The -1 marks rArrayMember as absent, apart from a present empty list (0).
        QTest::addColumn<QList<int>>("sizes"); // -1: no member list
        QTest::newRow("only attending") << json(R"({"attending":{"phrase":"Going","value":[{"full_name":"A"}]}})")
                                        << QStringList{"Going", "-", "-"} << QList<int>{1, -1, -1};
        QTest::newRow("null phrase, empty value")
            << json(R"({"attending":{"phrase":null,"value":[]},"maybe_attending":{"phrase":null},
                        "not_attending":{"phrase":null,"value":null}})")
            << QStringList{"Attending", "Maybe Attending", "Not Attending"} << QList<int>{0, 0, -1};
        QTest::newRow("decoded, groups of the wrong kind")
            << json(R"({"attending":{"phrase":"Yes &amp; more","value":[1,{"full_name":"B"}]},
                        "maybe_attending":null,"not_attending":"x"})")
            << QStringList{"Yes & more", "-", "-"} << QList<int>{1, -1, -1};
        // Even when "output" is not an object, three groups come back, all without a heading or a
        // list.
        QTest::newRow("not an object") << json("[1]") << QStringList{"-", "-", "-"} << QList<int>{-1, -1, -1};
    }
    void memberGroups()
    {
        QFETCH(QJsonValue, output);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, sizes);
        const RSVPList groups = EventParser::parseMembers(output);
        // parseMembers always returns three groups, in the order attending, maybe attending, not
        // attending.
        QCOMPARE(groups.size(), 3);
        QStringList gotNames;
        QList<int> gotSizes;
        for (const RSVPObject &group : groups) {
            gotNames << group.rName.value_or(QStringLiteral("-"));
            gotSizes << (group.rArrayMember ? int(group.rArrayMember->size()) : -1);
        }
        QCOMPARE(gotNames, names);
        QCOMPARE(gotSizes, sizes);
    }

    void memberFieldsAreDecoded()
    {
        const RSVPList groups = EventParser::parseMembers(
            json(R"({"attending":{"phrase":"A","value":[{"full_name":"Ana &amp; Rui","user_image":null}]}})"));
        const MemberObject &member = groups.first().rArrayMember->first();
        // Member names are decoded, unlike the event title in the list mapping.
        QCOMPARE(member.mMemberName, QStringLiteral("Ana & Rui"));
        // A null user_image reads as an empty string.
        QCOMPARE(member.mImagePath, QString());
    }

    void notices_data()
    {
        QTest::addColumn<QJsonValue>("output");
        QTest::addColumn<QString>("notice"); // "-": none
        // The notice text is decoded. A null notice, a missing notice, or an output that is not an
        // object all give std::nullopt.
        QTest::newRow("text") << json(R"({"notice":"Saved &amp; sent"})") << "Saved & sent";
        QTest::newRow("null") << json(R"({"notice":null})") << "-";
        QTest::newRow("absent") << json(R"({"rsvp_id":2})") << "-";
        QTest::newRow("not an object") << QJsonValue(true) << "-";
    }
    void notices()
    {
        QFETCH(QJsonValue, output);
        QFETCH(QString, notice);
        QCOMPARE(EventParser::parseNotice(output).value_or(QStringLiteral("-")), notice);
    }

    // A new event is not made when "output" is null (a refusal has failed the request before it
    // is read). A notice comes with a success (a created event must not read as refused and invite
    // a duplicate).
    void refusals_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<QString>("newEvent"); // "ok", or the refusal's text
        // refusal returns std::nullopt on success. A null "output" is a refusal with empty text,
        // which the "ok" default keeps apart from a success.
        QTest::newRow("id") << json(R"({"output":{"event_id":9}})") << "ok";
        QTest::newRow("true") << json(R"({"output":true})") << "ok";
        QTest::newRow("null") << json(R"({"output":null})") << "";
        // A missing "output" counts as success; only an explicit null refuses.
        QTest::newRow("absent") << json(R"({"api":1})") << "ok";
        QTest::newRow("notice") << json(R"({"output":{"notice":"Created &amp; shown"}})") << "ok";
    }
    void refusals()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(QString, newEvent);
        // value_or maps a successful answer to "ok", so each row's expected text is either "ok" or
        // the refusal text.
        QCOMPARE(EventParser::refusal(answer).value_or(QStringLiteral("ok")), newEvent);
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestEventParser)
#include "tst_eventparser.moc"
