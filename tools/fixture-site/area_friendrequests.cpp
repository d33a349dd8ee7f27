// The friend requests waiting for the demo account and for each member who signed up (the demo
// account's welcome first), and their approval and refusal. A request the site
// does not know (already answered, or never made) is refused with HTTP 404.
#include "fixture-site/area_session.h"
#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>

#include <iterator>
#include <memory>

namespace fixture {

namespace {

struct PendingRequest
{
    QString id;
    int member;
    QDateTime sentAt; // worded as of each answer
};

// The requests waiting for each member who answers them on the site (the demo account and the
// members who signed up), by recipient.
struct Pending
{
    QHash<int, QList<PendingRequest>> byRecipient;
    int nextId = 90;
};

void noteAskers(FixtureSite &site, const Pending &pending, int recipient)
{
    QList<int> askers;
    for (const PendingRequest &left : pending.byRecipient.value(recipient))
        askers.append(left.member);
    demoSetFriendAskers(site, askers, recipient);
}

// An answered request leaves the list and the member's answer; a confirmed one makes a friend.
Response answered(FixtureSite &site, const std::shared_ptr<Pending> &pending, const Request &request, bool confirmed)
{
    const QString id = request.param(QStringLiteral("request_id"));
    const int me = demoAsker(site).id;
    QList<PendingRequest> &mine = pending->byRecipient[me];
    for (qsizetype i = 0; i < mine.size(); ++i) {
        if (mine.at(i).id == id) {
            const int member = mine.takeAt(i).member;
            noteAskers(site, *pending, me);
            // An answered request is no longer one to see.
            if (me == demoAccount().id)
                site.setProperty(session::UnseenFriendRequestsProperty,
                                 qMin(site.property(session::UnseenFriendRequestsProperty).toInt(), int(mine.size())));
            if (confirmed)
                demoBefriend(site, me, member);
            const QString message =
                confirmed ? QStringLiteral("You are now friends.") : QStringLiteral("The request was denied.");
            return Response::output(QJsonObject{{"result", 1}, {"message", message}});
        }
    }
    return Response::json(QJsonObject{{"error", "This friend request no longer exists."}}, 404);
}

void install(FixtureSite &site)
{
    // Members who are not friends of the demo account yet, whose answer says they asked.
    QList<PendingRequest> requests;
    const char *const ids[] = {"81", "82", "83"};
    const int minutesAgo[] = {2 * 60, MinutesPerDay, 3 * MinutesPerDay};
    DemoStore &store = DemoStore::of(site);
    const QList<int> askers = demoFriendAskers();
    for (qsizetype i = 0; i < askers.size() && i < qsizetype(std::size(ids)); ++i)
        requests.append({QString::fromLatin1(ids[i]), askers.at(i), store.demoMoment(minutesAgo[i])});
    auto pending = std::make_shared<Pending>();
    pending->byRecipient.insert(demoAccount().id, requests);
    demoSetFriendAskers(site, askers.mid(0, requests.size()));

    // A newcomer finds the demo account's request waiting; a request to a member who answers on
    // the site waits in their list.
    const auto ask = [&site, pending](int from, int to, const QDateTime &at) {
        QList<PendingRequest> &theirs = pending->byRecipient[to];
        for (const PendingRequest &waiting : std::as_const(theirs)) {
            if (waiting.member == from)
                return;
        }
        theirs.prepend({QString::number(pending->nextId++), from, at});
        noteAskers(site, *pending, to);
        if (to == demoAccount().id)
            site.setProperty(session::UnseenFriendRequestsProperty,
                             site.property(session::UnseenFriendRequestsProperty).toInt() + 1);
    };
    QObject::connect(&store, &DemoStore::memberJoined, &site,
                     [ask](int id, const QDateTime &at) { ask(demoAccount().id, id, at); });
    QObject::connect(&store, &DemoStore::friendAsked, &site, ask);
    // A newcomer's badge counts the requests waiting for them.
    store.setCounter(QStringLiteral("friend"),
                     [pending](int member) { return int(pending->byRecipient.value(member).size()); });

    // Unseen until the member has looked at the list; the member's data counts them.
    site.setProperty(session::UnseenFriendRequestsProperty, int(requests.size()));
    site.onApi(QStringLiteral("accountapi.getPendingFriendRequest"), [&site, pending](const Request &) {
        const int me = demoAsker(site).id;
        const bool unseen = me == demoAccount().id && site.property(session::UnseenFriendRequestsProperty).toInt() > 0;
        if (me == demoAccount().id)
            site.setProperty(session::UnseenFriendRequestsProperty, 0);
        QJsonArray output;
        for (const PendingRequest &request : pending->byRecipient.value(me)) {
            const DemoMember *member = demoMember(request.member, &site);
            output.append(QJsonObject{{"request_id", request.id},
                                      {"user_id", QString::number(request.member)},
                                      {"full_name", member ? member->fullName : QString()},
                                      {"user_image_path", member ? absolute(site, member->picture) : QString()},
                                      {"time_phrase", phraseSince(request.sentAt)}});
        }
        Response response = Response::output(output);
        response.changedNothing = !unseen;
        return response;
    });
    site.onApi(QStringLiteral("accountapi.approveFriendRequest"),
               [&site, pending](const Request &request) { return answered(site, pending, request, true); });
    site.onApi(QStringLiteral("accountapi.denyFriendRequest"),
               [&site, pending](const Request &request) { return answered(site, pending, request, false); });
}

AreaRegistration registration("friendrequests", &install);

}

}
