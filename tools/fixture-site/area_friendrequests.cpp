// The demo account's pending friend requests, and their approval and refusal. A request the site
// does not know (already answered, or never made) is refused with HTTP 404.
#include "fixture-site/area_session.h"
#include "fixture-site/demodata.h"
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
    QString timePhrase;
};

Response answered(const std::shared_ptr<QList<PendingRequest>> &pending, const Request &request, const QString &message)
{
    const QString id = request.param(QStringLiteral("request_id"));
    for (qsizetype i = 0; i < pending->size(); ++i) {
        if (pending->at(i).id == id) {
            pending->removeAt(i);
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
    const char *const times[] = {"2 hours ago", "Yesterday", "3 days ago"};
    const QList<int> askers = demoFriendAskers();
    for (qsizetype i = 0; i < askers.size() && i < qsizetype(std::size(ids)); ++i)
        requests.append({QString::fromLatin1(ids[i]), askers.at(i), QString::fromLatin1(times[i])});
    auto pending = std::make_shared<QList<PendingRequest>>(requests);

    // Unseen until the member has looked at the list; the member's data counts them.
    site.setProperty(session::UnseenFriendRequestsProperty, pending->size());
    site.onApi(QStringLiteral("accountapi.getPendingFriendRequest"), [&site, pending](const Request &) {
        site.setProperty(session::UnseenFriendRequestsProperty, 0);
        QJsonArray output;
        for (const PendingRequest &request : std::as_const(*pending)) {
            const DemoMember *member = demoMember(request.member);
            output.append(QJsonObject{{"request_id", request.id},
                                      {"user_id", QString::number(request.member)},
                                      {"full_name", member ? member->fullName : QString()},
                                      {"user_image_path", member ? absolute(site, member->picture) : QString()},
                                      {"time_phrase", request.timePhrase}});
        }
        return Response::output(output);
    });
    site.onApi(QStringLiteral("accountapi.approveFriendRequest"), [pending](const Request &request) {
        return answered(pending, request, QStringLiteral("You are now friends."));
    });
    site.onApi(QStringLiteral("accountapi.denyFriendRequest"), [pending](const Request &request) {
        return answered(pending, request, QStringLiteral("The request was denied."));
    });
}

AreaRegistration registration("friendrequests", &install);

}

}
