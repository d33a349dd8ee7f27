// The demo account's pending friend requests, and their approval and refusal. A request the site
// does not know (already answered, or never made) is refused with HTTP 404.
#include "fixture-site/area_session.h"
#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"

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

// An answered request leaves the list and the member's answer; a confirmed one makes a friend.
Response answered(FixtureSite &site, const std::shared_ptr<QList<PendingRequest>> &pending, const Request &request,
                  bool confirmed)
{
    const QString id = request.param(QStringLiteral("request_id"));
    for (qsizetype i = 0; i < pending->size(); ++i) {
        if (pending->at(i).id == id) {
            const int member = pending->takeAt(i).member;
            QList<int> askers;
            for (const PendingRequest &left : std::as_const(*pending))
                askers.append(left.member);
            demoSetFriendAskers(site, askers);
            // An answered request is no longer one to see.
            site.setProperty(session::UnseenFriendRequestsProperty,
                             qMin(site.property(session::UnseenFriendRequestsProperty).toInt(), int(pending->size())));
            if (confirmed)
                demoBefriend(site, demoAccount().id, member);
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
    const DemoStore &store = DemoStore::of(site);
    const QList<int> askers = demoFriendAskers();
    for (qsizetype i = 0; i < askers.size() && i < qsizetype(std::size(ids)); ++i)
        requests.append({QString::fromLatin1(ids[i]), askers.at(i), store.demoMoment(minutesAgo[i])});
    auto pending = std::make_shared<QList<PendingRequest>>(requests);
    demoSetFriendAskers(site, askers.mid(0, requests.size()));

    // Unseen until the member has looked at the list; the member's data counts them.
    site.setProperty(session::UnseenFriendRequestsProperty, pending->size());
    site.onApi(QStringLiteral("accountapi.getPendingFriendRequest"), [&site, pending](const Request &) {
        const bool unseen = site.property(session::UnseenFriendRequestsProperty).toInt() > 0;
        site.setProperty(session::UnseenFriendRequestsProperty, 0);
        QJsonArray output;
        for (const PendingRequest &request : std::as_const(*pending)) {
            const DemoMember *member = demoMember(request.member);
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
