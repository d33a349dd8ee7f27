// EventManager against the fixture site: what each request sends (the wall's multipart parts, the
// new event's form fields), what each answer hands the delegate, which delegate it reaches, and
// every kind of failure.

#include "../feed/feedtests.h"
#include "events/eventmanager.h"
#include "fixture-site/area_events.h"
#include "fixture-site/fixturesite.h"
#include "support/failuretable.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

namespace {

const QString Token = QStringLiteral("event-token+&=#9");
using namespace fixture::events;

// Implements every EventManagerDelegate callback: each one keeps the payload it was handed and
// records one call, so a test can first compare the call list (such as "wall:6" or
// "eventsError:…") and then inspect the kept value.
class Recorder : public QObject, public EventManagerDelegate, public testsupport::DelegateRecorder
{
public:
    // Each optional stays empty until its callback runs, and also holds nullopt when the answer
    // carried no list; groups is a plain list because the members callback is not given an
    // optional.
    std::optional<EventList> events;
    std::optional<EventObject> event;
    std::optional<QJsonValue> callback;
    std::optional<FeedList> feeds;
    RSVPList groups;
    std::optional<CategoryList> categories;

    // The total is recorded beside the page's count, so one expected string such as "events:10,N"
    // checks both the rows delivered and the total reported.
    void getListEventResules(const std::optional<EventList> &list, qint32 total) override
    {
        events = list;
        record("events", {list ? QString::number(list->size()) : QStringLiteral("none"), total});
    }
    void getListEventError(const QString &error) override { recordFailure("eventsError", error); }
    // Only whether a callback value came is recorded, not its content; that flag tells an event
    // with a wall ("…,true") from one without ("…,false").
    void getDetailEventResules(const std::optional<EventObject> &one, const std::optional<QJsonValue> &cb) override
    {
        event = one;
        callback = cb;
        record("event", {one ? one->eEventID : -1, cb.has_value()});
    }
    void getDetailEventError(const QString &error) override { recordFailure("eventError", error); }
    void getFeedForEventSuccessfully(const std::optional<FeedList> &list) override
    {
        feeds = list;
        record("wall", {list ? QString::number(list->size()) : QStringLiteral("none")});
    }
    void getFeedForEventError(const QString &error) override { recordFailure("wallError", error); }
    // Records the number of RSVP groups, so "members:3" means three groups whatever each holds.
    void getMemberInEvenrResults(const RSVPList &list) override
    {
        groups = list;
        record("members", {int(list.size())});
    }
    void getMemberInEventError(const QString &error) override { recordFailure("membersError", error); }
    void getCategoryResults(const std::optional<CategoryList> &list) override
    {
        categories = list;
        record("categories", {list ? QString::number(list->size()) : QStringLiteral("none")});
    }
    void getCategoryError(const QString &error) override { recordFailure("categoriesError", error); }
    // A missing notice is recorded as "none", so a null notice and an absent one give the same
    // call, as the rsvp rows expect.
    void updateRSVPResults(const std::optional<QString> &notice) override
    {
        record("rsvp", {notice.value_or(QStringLiteral("none"))});
    }
    void updateRSVPError(const QString &error) override { recordFailure("rsvpError", error); }
    void createEventSuccess(bool created) override { record("created", {created}); }
    void createEventError(const QString &error) override { recordFailure("createError", error); }
};

// Indented JSON holds line breaks and spaces, so comparing the sent callback part with these bytes
// shows the text went unchanged rather than being parsed and written again.
QByteArray callbackOf(int eventId)
{
    return QJsonDocument(QJsonObject{{"callback_module", "event"}, {"callback_item_id", QString::number(eventId)}})
        .toJson(QJsonDocument::Indented);
}

// The texts hold &, = and #, which must reach the site unchanged; countryISO is left unset, which
// newEventFields expects to keep country_iso out of the request.
NewEvent sampleEvent()
{
    NewEvent event;
    event.name = QStringLiteral("Picnic & games");
    event.content = QStringLiteral("Bring a blanket = comfort");
    event.category = QStringLiteral("4");
    event.startTime = QStringLiteral("03/05/2026/15/7");
    event.endTime = QStringLiteral("03/05/2026/18/7");
    event.location = QStringLiteral("Park #2");
    event.address = QStringLiteral("1 Main St");
    event.city = QStringLiteral("Lisbon");
    event.postalCode = QStringLiteral("1000-001");
    event.eventPrivacy = 3;
    event.sharePrivacy = 1;
    return event;
}

// Pairs the API method a request uses with a call that sends it, so one row name picks both what
// to make the manager do and which requests to look up on the site.
struct Operation
{
    QString method;
    std::function<void(EventManager &)> start;
};

const QHash<QString, Operation> &operations()
{
    // Built once on first use; its keys are the row names of getParameters and failureTable, e.g.
    // "events" sends getEventsV2 with view "my", category 2, page 3.
    static const QHash<QString, Operation> table{
        {"events",
         {"accountapi.getEventsV2", [](EventManager &m) { m.getListEnventWithType(QStringLiteral("my"), 2, 3); }}},
        {"event", {"accountapi.getEventV2", [](EventManager &m) { m.getDetailEventWithEventID(WallEventId); }}},
        {"wall",
         {"accountapi.getFeed",
          [](EventManager &m) { m.getFeedForEventWithFeedCallBack(callbackOf(WallEventId), 1); }}},
        {"members", {"accountapi.getEventMemberV2", [](EventManager &m) { m.getMemberInEventWithID(WallEventId); }}},
        {"categories", {"accountapi.getEventCategories", [](EventManager &m) { m.getCategoriesInEvent(); }}},
        {"rsvp", {"accountapi.updateRSVP", [](EventManager &m) { m.updateRSVPInEventWithID(MaybeEventId, 2); }}},
        {"create", {"accountapi.postEvent", [](EventManager &m) { m.creatNewEvent(sampleEvent()); }}},
    };
    return table;
}

} // namespace

class TestEventManager : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    // One manager serves every test; each test points it at its own recorder before sending
    // anything.
    EventManager m_manager;

    // The delegate is set before the call starts, since an answer goes to the delegate of the
    // moment the request was sent; the wait ends once one call is recorded or the timeout passes.
    void run(Recorder &recorder, const std::function<void(EventManager &)> &start)
    {
        m_manager.setEventManagerDelegate(&recorder);
        start(m_manager);
        QTRY_COMPARE_WITH_TIMEOUT(recorder.calls().size(), 1, testsupport::EventTimeoutMs);
    }

private slots:
    // Every request is expected to carry this token, in the GET query or as a multipart field.
    void initTestCase() { m_site = testsupport::startSignedIn(Token); }
    // The site is stopped first, then a short wait lets events still queued from it run before the
    // test case ends.
    void cleanupTestCase()
    {
        m_site.reset();
        QTest::qWait(100);
    }
    // Each test starts only from a quiet site, so requests or answers left from the previous test
    // are not counted in the next.
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // Each row is the whole query a read is expected to send; "wall" and "create" have no row here
    // because they go as POST.
    void getParameters_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<feedtests::Params>("params");
        QTest::newRow("events") << "events"
                                << feedtests::Params{{"method", "accountapi.getEventsV2"},
                                                     {"view", "my"},
                                                     {"category", "2"},
                                                     {"page", "3"},
                                                     {"token", Token}};
        QTest::newRow("event") << "event"
                               << feedtests::Params{{"method", "accountapi.getEventV2"},
                                                    {"event_id", QString::number(WallEventId)},
                                                    {"token", Token}};
        QTest::newRow("members") << "members"
                                 << feedtests::Params{{"method", "accountapi.getEventMemberV2"},
                                                      {"event_id", QString::number(WallEventId)},
                                                      {"token", Token}};
        // getCategoriesInEvent takes no argument, yet the request is expected to carry category 0.
        QTest::newRow("categories") << "categories"
                                    << feedtests::Params{{"method", "accountapi.getEventCategories"},
                                                         {"category", "0"},
                                                         {"token", Token}};
        QTest::newRow("rsvp") << "rsvp"
                              << feedtests::Params{{"method", "accountapi.updateRSVP"},
                                                   {"event_id", QString::number(MaybeEventId)},
                                                   {"rsvp_id", "2"},
                                                   {"token", Token}};
    }
    // The whole parameter map is compared, so an extra or missing parameter fails the row, not
    // only a wrong value.
    void getParameters()
    {
        QFETCH(QString, operation);
        QFETCH(feedtests::Params, params);
        Recorder recorder;
        run(recorder, operations().value(operation).start);
        const QList<fixture::Request> sent = m_site->requestsFor(params.value("method"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().verb, QByteArray("GET"));
        QCOMPARE(sent.first().params, params);
    }

    // The wall goes as four plain multipart fields, the callback text exactly as given.
    void wallRequestParts()
    {
        const QByteArray callback = callbackOf(WallEventId);
        Recorder recorder;
        run(recorder, [&](EventManager &m) { m.getFeedForEventWithFeedCallBack(callback, 2); });
        const QList<fixture::Request> sent = m_site->requestsFor("accountapi.getFeed");
        QCOMPARE(sent.size(), 1);
        const fixture::Request &request = sent.first();
        QCOMPARE(request.verb, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/api.php"));
        // Multipart bodies carry their boundary in the header, so only the prefix is checked.
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data; boundary="));
        QStringList names;
        for (const fixture::Part &part : request.parts) {
            names << part.name;
            // No file name and no content type make each part a plain form field rather than an
            // upload.
            QCOMPARE(part.fileName, QString());
            QCOMPARE(part.contentType, QString());
        }
        // Names are compared as a list, so the order of the parts counts as well as their set.
        QCOMPARE(names, (QStringList{"method", "page", "token", "callback"}));
        QCOMPARE(request.part("method")->data, QByteArray("accountapi.getFeed"));
        QCOMPARE(request.part("page")->data, QByteArray("2"));
        QCOMPARE(request.part("token")->data, Token.toUtf8());
        QCOMPARE(request.part("callback")->data, callback);
        // Page 2 of the fixture wall holds two items, hence "wall:2".
        QCOMPARE(recorder.calls(), QStringList{"wall:2"});
    }

    void wallPages()
    {
        Recorder first;
        run(first, operations().value("wall").start);
        // The first page holds six items, of which the first five are checked one by one below.
        QCOMPARE(first.calls(), QStringList{"wall:6"});
        const FeedList &items = *first.feeds;
        QCOMPARE(items.at(0)->photoForFeed.size(), size_t(1));
        QCOMPARE(items.at(1)->photoForFeed.size(), size_t(3));
        // A link on the site's own pages comes back as a full address under the site's URL, while
        // a link elsewhere stays exactly as sent.
        QVERIFY(items.at(2)->fLink->startsWith(m_site->url()));
        QCOMPARE(items.at(3)->fLink, QStringLiteral("https://elsewhere.example/article?id=3"));
        QCOMPARE(items.at(4)->fItemID, 0);

        // Past the last page the wall is empty: no list.
        Recorder past;
        // A page past the last is answered without a list, which reaches the delegate as nullopt
        // ("wall:none") rather than an empty list.
        run(past,
            [](EventManager &m) { m.getFeedForEventWithFeedCallBack(callbackOf(WallEventId), WallPageCount + 1); });
        QCOMPARE(past.calls(), QStringList{"wall:none"});
    }

    void eventsAndOneEvent()
    {
        Recorder page;
        run(page, [](EventManager &m) { m.getListEnventWithType(QStringLiteral("all"), 0, 1); });
        // A page of ten events with the site's full count as total; the first is the event that
        // has a wall.
        QCOMPARE(page.calls(), (QStringList{QStringLiteral("events:10,%1").arg(EventCount)}));
        QCOMPARE(page.events->first().eEventID, WallEventId);
        // Image paths arrive as full addresses under the site's URL.
        QVERIFY(page.events->first().eImagePath.startsWith(m_site->url()));

        Recorder detail;
        run(detail, [](EventManager &m) { m.getDetailEventWithEventID(WallEventId); });
        QCOMPARE(detail.calls(), (QStringList{QStringLiteral("event:%1,true").arg(WallEventId)}));
        // An event the member has not answered carries the NoAnswer RSVP value.
        QCOMPARE(detail.event->rsvpID, int(EventObject::NoAnswer));
        QVERIFY(detail.callback->isObject());

        Recorder noWall;
        run(noWall, [](EventManager &m) { m.getDetailEventWithEventID(NoWallEventId); });
        QCOMPARE(noWall.calls(), (QStringList{QStringLiteral("event:%1,false").arg(NoWallEventId)}));

        Recorder unknown;
        // 9999 is an id the fixture has no event for.
        run(unknown, [](EventManager &m) { m.getDetailEventWithEventID(9999); });
        // An answer without the event asked for is a failure, not a blank event.
        QCOMPARE(unknown.calls().size(), 1);
        QVERIFY2(unknown.calls().first().startsWith(u"eventError:"), qPrintable(unknown.calls().first()));
    }

    void members()
    {
        Recorder recorder;
        // Of the three groups, the first has two members, the second comes without a name and the
        // third without a member list; those missing fields stay nullopt rather than taking
        // defaults.
        run(recorder, [](EventManager &m) { m.getMemberInEventWithID(InvitedEventId); });
        QCOMPARE(recorder.calls(), QStringList{"members:3"});
        QCOMPARE(recorder.groups.at(0).rArrayMember->size(), 2);
        QCOMPARE(recorder.groups.at(1).rName, std::nullopt);
        QCOMPARE(recorder.groups.at(2).rArrayMember, std::nullopt);
    }

    void rsvpAnswers_data()
    {
        QTest::addColumn<int>("eventId");
        QTest::addColumn<QString>("call");
        // The site's notice reaches the delegate as text, & included; a null and a missing notice
        // both read "none", and a closed event goes to the error callback with the site's own
        // message.
        QTest::newRow("notice") << WallEventId << "rsvp:Your RSVP & note were saved.";
        QTest::newRow("null notice") << InvitedEventId << "rsvp:none";
        QTest::newRow("no notice") << MaybeEventId << "rsvp:none";
        QTest::newRow("refused") << NoWallEventId << "rsvpError:This event is closed.";
    }
    void rsvpAnswers()
    {
        QFETCH(int, eventId);
        QFETCH(QString, call);
        Recorder recorder;
        // Every row sends RSVP answer 1; only the event id decides which answer the fixture gives.
        run(recorder, [eventId](EventManager &m) { m.updateRSVPInEventWithID(eventId, 1); });
        QCOMPARE(recorder.calls(), QStringList{call});
    }

    // The form's texts go unchanged, one field each; a country never chosen is left out.
    void newEventFields()
    {
        Recorder recorder;
        run(recorder, operations().value("create").start);
        QCOMPARE(recorder.calls(), QStringList{"created:true"});
        const fixture::Request request = m_site->requestsFor("accountapi.postEvent").first();
        QCOMPARE(request.verb, QByteArray("POST"));
        // The NewEvent fields map to form names: name to title, eventPrivacy to privacy,
        // sharePrivacy to privacy_comment; the times go as the form wrote them.
        QCOMPARE(request.params,
                 (feedtests::Params{{"method", "accountapi.postEvent"},
                                    {"title", "Picnic & games"},
                                    {"content", "Bring a blanket = comfort"},
                                    {"category", "4"},
                                    {"start_time", "03/05/2026/15/7"},
                                    {"end_time", "03/05/2026/18/7"},
                                    {"location", "Park #2"},
                                    {"address", "1 Main St"},
                                    {"city", "Lisbon"},
                                    {"postal_code", "1000-001"},
                                    {"privacy", "3"},
                                    {"privacy_comment", "1"},
                                    {"token", Token}}));
        // Clearing makes first() below the request with a country, not the one sent before.
        m_site->clearRequests();
        NewEvent withCountry = sampleEvent();
        withCountry.countryISO = QStringLiteral("PT");
        Recorder second;
        run(second, [&](EventManager &m) { m.creatNewEvent(withCountry); });
        QCOMPARE(m_site->requestsFor("accountapi.postEvent").first().param("country_iso"), QStringLiteral("PT"));
    }

    // A new event is made whatever else its answer carries: a notice beside it, or no "output".
    void newEventSuccesses_data()
    {
        QTest::addColumn<fixture::Response>("answer");
        // Each of these answers must still reach createEventSuccess with true, including a bare
        // text and one with no "output" at all.
        QTest::addRow("a notice") << fixture::Response::output(QJsonObject{{"notice", "Event successfully added."}});
        QTest::addRow("a notice beside the id")
            << fixture::Response::output(QJsonObject{{"event_id", 12}, {"notice", "Added."}});
        QTest::addRow("a notice in a text") << fixture::Response::output("Event successfully added.");
        QTest::addRow("no output") << fixture::Response::json(QJsonObject{{"api", QJsonObject{}}});
    }
    void newEventSuccesses()
    {
        QFETCH(fixture::Response, answer);
        m_site->scriptNext("accountapi.postEvent", answer);
        Recorder recorder;
        run(recorder, operations().value("create").start);
        QCOMPARE(recorder.calls(), QStringList{"created:true"});
    }

    // A refusal and an "output" null are failures the form can tell the member about.
    void newEventRefusals_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("call");
        // A refusal passes on the site's own text, while a null "output" gives the manager's own
        // RefusedText.
        QTest::newRow("refused") << RefusedTitle << "createError:" + RefusalText;
        QTest::newRow("output null") << NullTitle << "createError:" + EventManager::RefusedText;
    }
    void newEventRefusals()
    {
        QFETCH(QString, title);
        QFETCH(QString, call);
        NewEvent event = sampleEvent();
        event.name = title;
        Recorder recorder;
        run(recorder, [&](EventManager &m) { m.creatNewEvent(event); });
        QCOMPARE(recorder.calls(), QStringList{call});
    }

    // The answer goes to the delegate of the moment the request was sent, and to nobody once that
    // delegate is gone.
    void answersReachTheDelegateThatAsked()
    {
        Recorder asker;
        Recorder later;
        // The delegate changes between the two requests, so each answer is expected at the
        // recorder that was set when its request went out, whatever order the answers come in.
        m_manager.setEventManagerDelegate(&asker);
        m_manager.getDetailEventWithEventID(InvitedEventId);
        m_manager.setEventManagerDelegate(&later);
        m_manager.getCategoriesInEvent();
        QTRY_COMPARE(asker.calls(), (QStringList{QStringLiteral("event:%1,true").arg(InvitedEventId)}));
        QTRY_COMPARE(later.calls(), QStringList{"categories:6"});
        // The third category is the one the fixture names "Arts & Crafts".
        QCOMPARE(later.categories->at(2)->cName, QStringLiteral("Arts & Crafts"));

        // Made on the heap so it can be deleted while its request is still out; the 200 ms delay
        // keeps the answer behind the delete.
        auto *gone = new Recorder;
        m_site->scriptNext("accountapi.getEventCategories", [] {
            fixture::Response response = fixture::Response::output(QJsonArray());
            response.delayMs = 200;
            return response;
        }());
        m_manager.setEventManagerDelegate(gone);
        m_manager.getCategoriesInEvent();
        delete gone;
        QTRY_COMPARE(m_site->requestsFor("accountapi.getEventCategories").size(), 2);
        QTRY_VERIFY(testsupport::clientIdle()); // the answer arrives and finds nobody
        // Once its recorder is deleted, the manager reports no delegate at all.
        QCOMPARE(m_manager.eventManagerDelegate(), nullptr);
    }

    void failureTable_data()
    {
        using testsupport::Outcome;
        // One name per operation; each gets the failure rows that failureTable runs.
        testsupport::addFailureRows({{QStringLiteral("events")},
                                     {QStringLiteral("event")},
                                     {QStringLiteral("wall")},
                                     {QStringLiteral("members")},
                                     {QStringLiteral("categories")},
                                     {QStringLiteral("rsvp")},
                                     {QStringLiteral("create")}});
    }
    void failureTable()
    {
        QFETCH(QString, operation);
        const Operation &op = operations().value(operation);
        Recorder recorder;
        m_manager.setEventManagerDelegate(&recorder);
        // The expected failure call is the row name plus "Error", e.g. "create" gives
        // "createError", matching the names the Recorder records failures under.
        testsupport::runFailureRow(
            *m_site, op.method, recorder, [&] { op.start(m_manager); }, {Token}, operation + QStringLiteral("Error"));
    }
};

// A main without widgets: only the manager and the site are exercised.
QUORVIA_TEST_GUILESS_MAIN(TestEventManager)
#include "tst_eventmanager.moc"
