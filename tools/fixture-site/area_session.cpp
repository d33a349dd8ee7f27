// The session area of the demo site: sign-in (e-mail and Facebook), the settings page, the chat
// key registration, sign-out, member data with modules, pages and counters, friends and friend
// search, device registration, friend requests and the profile-picture upload; plus a small
// stand-in of the Facebook login dialog and Graph "me" answer.
//
// Site properties that tests and the demo may set on the FixtureSite object:
//   "chatServer"        text "host:port" the sign-in answer names as chat server; unset: this
//                       site itself (which then answers the key registration); "": none.
//   "chatServerSecret"  the chat secret the sign-in answer hands out (what that chat server
//                       expects); unset: session::ChatServerSecret.
//   "refuseProfilePicture"  true: the site turns every new profile picture down.
//
// A member made by the sign-up page (see signUp()) signs in with the e-mail and password given
// there, and the member answer knows them. Every request is the member's whose login token it
// carries (the site's member reader; no token or an unknown one: the demo account), and each area
// answers that member from their point of view.
//
// Members stand with the demo account as demoRelation() says (friend, stranger, asked, with or
// without a cover), friends by the one friendship table the friend lists read too; member RefusingMemberId turns friend
// requests down. "accountapi.getLikes" answers a page's members. A member's "total_friend" and a page's "total_like"
// are the lengths of the lists served for them.
#include "fixture-site/area_session.h"
#include "fixture-site/area_pages.h"
#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QVariant>

#include <iterator>

namespace fixture {

const QString session::LoginToken = QStringLiteral("fixture-login-token-7f3a");
const QString session::FacebookLoginToken = QStringLiteral("fixture-fb-login-token-51c2");
const QString session::ChatServerKey = QStringLiteral("demo-chat-key");
// Characters that break an address built without encoding.
const QString session::ChatServerSecret = QStringLiteral("s3cr&t=+/#x");
const QString session::MessageKey = QStringLiteral("fixture-message-key-90d1");
const QString session::FacebookAppId = QStringLiteral("4242424242");
const QString session::FacebookAccessToken = QStringLiteral("fixture-facebook-access-token-e8b7");
const int session::FacebookMemberId = 3;

QString chatSecretOf(const FixtureSite &site)
{
    const QVariant configured = site.property("chatServerSecret");
    return configured.isValid() ? configured.toString() : session::ChatServerSecret;
}

namespace {

QJsonObject memberRecord(const FixtureSite &site, const DemoMember &member)
{
    return QJsonObject{{QStringLiteral("user_id"), member.id},
                       {QStringLiteral("user_name"), member.userName},
                       {QStringLiteral("full_name"), member.fullName},
                       {QStringLiteral("avatar_url"), absolute(site, member.picture)},
                       {QStringLiteral("user_image_path"), absolute(site, member.picture)},
                       {QStringLiteral("user_image"), absolute(site, member.picture)},
                       {QStringLiteral("isOnline"), member.id % 3 == 0 ? 1 : 0}};
}

QString chatServerOf(const FixtureSite &site)
{
    const QVariant configured = site.property("chatServer");
    if (!configured.isValid())
        return QStringLiteral("127.0.0.1:%1").arg(site.port());
    return configured.toString();
}

Response signInAnswer(const FixtureSite &site, const QString &token, int userId)
{
    QJsonObject answer{{QStringLiteral("phrases"), demoPhrases()},
                       {QStringLiteral("token"), token},
                       {QStringLiteral("user_id"), QString::number(userId)}};
    const QString chatServer = chatServerOf(site);
    if (chatServer.isEmpty()) {
        answer.insert(QStringLiteral("chat_server_key"), QJsonValue::Null);
    } else {
        answer.insert(QStringLiteral("chat_server_key"), session::ChatServerKey);
        answer.insert(QStringLiteral("chat_server_secret"), chatSecretOf(site));
        answer.insert(QStringLiteral("chat_server_url"), chatServer);
    }
    return Response::json(answer);
}

// Signed-up members are numbered after every member of the demo data.
constexpr int FirstSignedUpId = 101;

// Who sent a request, by its login token: a form or API field "token", or the "loginToken" a web
// page's address carries. A request without one (or with one the site never gave) is the demo
// account's, as the demo has always taken it.
int memberOf(const FixtureSite &site, const Request &request)
{
    QString token = request.param(QStringLiteral("token"));
    if (token.isEmpty()) {
        static const QRegularExpression inAddress(QStringLiteral("loginToken=([^&#/]+)"));
        const QRegularExpressionMatch match = inAddress.match(QUrl::fromPercentEncoding(request.rawTarget.toUtf8()));
        if (match.hasMatch())
            token = match.captured(1);
    }
    if (token == session::FacebookLoginToken)
        return session::FacebookMemberId;
    static const QRegularExpression signedUp(QStringLiteral("^fixture-member-token-(\\d+)$"));
    if (const QRegularExpressionMatch match = signedUp.match(token); match.hasMatch()) {
        const int id = match.captured(1).toInt();
        if (DemoStore::of(site).joined(id))
            return id;
    }
    return demoAccount().id;
}

Response checkKey(const FixtureSite &site, const Request &request)
{
    const DemoMember &account = demoAccount();
    const QString email = request.param(QStringLiteral("email"));
    if (email == account.email && request.param(QStringLiteral("password")) == demoPassword())
        return signInAnswer(site, session::LoginToken, account.id);
    const DemoStore &store = DemoStore::of(site);
    if (const DemoMember *member = store.joinedByEmail(email);
        member && store.passwordHashOf(member->id) == session::passwordHash(request.param(QStringLiteral("password"))))
        return signInAnswer(site, session::signedUpToken(member->id), member->id);
    return Response::json(QJsonObject{{QStringLiteral("phrases"), demoPhrases()},
                                      {QStringLiteral("error"), QStringLiteral("Invalid email or password.")}});
}

Response facebookSignIn(const FixtureSite &site, const Request &request)
{
    if (request.param(QStringLiteral("accessToken")) != session::FacebookAccessToken)
        return Response::json(
            QJsonObject{{QStringLiteral("error"), QStringLiteral("Facebook could not confirm you.")}});
    return signInAnswer(site, session::FacebookLoginToken, session::FacebookMemberId);
}

Response settingsPage(const Request &)
{
    return Response::json(QJsonObject{{QStringLiteral("phrases"), demoPhrases()},
                                      {QStringLiteral("display_fb"), QStringLiteral("1")},
                                      {QStringLiteral("app_id"), session::FacebookAppId}});
}

Response chatKeyRegistration(const FixtureSite &site, const Request &request)
{
    if (request.query.queryItemValue(QStringLiteral("secret"), QUrl::FullyDecoded) != chatSecretOf(site) ||
        request.query.queryItemValue(QStringLiteral("user_id")).toInt() <= 0 ||
        request.query.queryItemValue(QStringLiteral("hash")).isEmpty())
        return Response::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("not registered")}}, 403);
    return Response::json(QJsonObject{{QStringLiteral("message"), session::MessageKey}});
}

// What a member's profile tells of them: each member their own town, age and dates; a member who
// signed up has told the site nothing but when they joined.
QJsonObject profileInfo(const FixtureSite &site, int memberId)
{
    if (const QDateTime joined = DemoStore::of(site).joinedAt(memberId); joined.isValid())
        return QJsonObject{
            {QStringLiteral("Member Since"), QLocale(QLocale::English).toString(joined, QStringLiteral("MMMM yyyy"))},
            {QStringLiteral("Last Login"), QStringLiteral("Today")},
            {QStringLiteral("Membership"), QStringLiteral("Registered User")}};
    const char *const towns[] = {"Lisbon", "Bologna", "Osaka", "Chennai", "Porto", "Freiburg",
                                 "Lagos",  "Bergen",  "Izmir", "Lyon",    "Sofia", "Cork"};
    const char *const genders[] = {"Female", "Male"};
    const char *const months[] = {"January", "March", "May", "June", "September", "November"};
    const char *const logins[] = {"Today", "Yesterday", "2 days ago", "Last week"};
    const int n = memberId - 1;
    return QJsonObject{
        {QStringLiteral("Location"), QString::fromLatin1(towns[n % std::size(towns)])},
        {QStringLiteral("Age"), QString::number(23 + (memberId * 7) % 41)},
        // Marco, Tomás, Samuel, Yusuf, Nikolai, Omar and Jonas are men.
        {QStringLiteral("Gender"), QString::fromLatin1(genders[QList<int>{2, 5, 7, 9, 11, 15, 17}.contains(memberId)])},
        {QStringLiteral("Last Login"), QString::fromLatin1(logins[n % std::size(logins)])},
        {QStringLiteral("Member Since"),
         QStringLiteral("%1 %2").arg(QString::fromLatin1(months[n % std::size(months)])).arg(2011 + n % 12)},
        {QStringLiteral("Membership"), QStringLiteral("Registered User")}};
}

// A badge counter of `member`: the demo account's kept in its site property, anyone else's counted
// by the area that keeps it (none: nothing new).
int counted(const FixtureSite &site, const char *name, int member, const char *property)
{
    if (member == demoAccount().id)
        return site.property(property).toInt();
    return DemoStore::of(site).counter(QString::fromLatin1(name), member).value_or(0);
}

// The member answer, from the asking member's point of view: their own answer gets modules, pages and
// counters (the demo account's, a signed-up member's and the Facebook member's alike).
Response userInfo(const FixtureSite &site, const Request &request)
{
    const int id = request.param(QStringLiteral("user_id")).toInt();
    const DemoMember *member = demoMember(id, &site);
    if (!member)
        return Response::json(QJsonObject{{QStringLiteral("output"), QJsonObject{}}});
    const QString picture = absolute(site, member->picture);
    const int viewer = demoAsker(site).id;
    const DemoRelation relation = demoRelation(member->id, &site, viewer);
    QJsonObject output{
        {QStringLiteral("user_id"), QString::number(member->id)},
        {QStringLiteral("user_name"), member->userName},
        {QStringLiteral("full_name"), member->fullName},
        {QStringLiteral("email"), member->email},
        {QStringLiteral("is_friend"), relation.isFriend},
        {QStringLiteral("is_friend_request"), relation.isFriendRequested ? QJsonValue(1) : QJsonValue::Null},
        // The count of the friend list the site serves for this member.
        {QStringLiteral("total_friend"), int(demoFriendsOf(member->id, &site).size())},
        {QStringLiteral("photo_75px_square"), picture},
        {QStringLiteral("photo_120px_square"), picture},
        {QStringLiteral("photo_200px_square"), picture},
        // A member without a cover is told by a null "cover_photo_exists".
        {QStringLiteral("cover_photo_exists"), relation.hasCover ? QJsonValue(QStringLiteral("1")) : QJsonValue::Null},
        {QStringLiteral("cover_photo"),
         relation.hasCover ? QJsonValue(QJsonObject{
                                 {QStringLiteral("1024"), site.pictureUrl(QStringLiteral("cover-%1").arg(member->id))}})
                           : QJsonValue(false)},
        {QStringLiteral("info"), profileInfo(site, member->id)},
    };
    QJsonObject answer;
    // A member's own answer, asked for by themselves.
    const bool newcomer = DemoStore::of(site).joined(member->id) != nullptr;
    if (member->id == viewer) {
        const QString base = site.url();
        QJsonObject modules;
        const char *const entries[][4] = {
            // module, phrase, link (relative to the site), icon name. The news feed and the inbox
            // have fixed menu rows and the friend list sits on the member's profile, so the menu
            // offers the modules the client opens natively, and one (quizzes) it shows as a page.
            {"photo", "Photos", "index.php?do=/photo/browse/", "photo"},
            {"event", "Events", "index.php?do=/event/", "event"},
            {"video", "Videos", "index.php?do=/video/", "video"},
            {"music", "Music", "index.php?do=/music/", "music"},
            {"blog", "Blogs", "index.php?do=/blog/browse/", "blog"},
            {"forum", "Forum", "index.php?do=/forum/", "forum"},
            {"marketplace", "Marketplace", "index.php?do=/marketplace/", "marketplace"},
            {"pages", "Pages", "index.php?do=/pages/", "pages"},
            {"quiz", "Quizzes", "index.php?do=/quiz/", "quiz"},
        };
        int order = 0;
        for (const auto &entry : entries) {
            modules.insert(QString::number(++order),
                           QJsonObject{{QStringLiteral("module"), QString::fromLatin1(entry[0])},
                                       {QStringLiteral("phrase"), QString::fromLatin1(entry[1])},
                                       {QStringLiteral("link"), QString(base + QString::fromLatin1(entry[2]))},
                                       {QStringLiteral("icon"),
                                        site.pictureUrl(QStringLiteral("icon-") + QLatin1String(entry[3]))},
                                       {QStringLiteral("mobile_icon"), QString::fromLatin1(entry[3])}});
        }
        output.insert(QStringLiteral("appMod"), modules);
        // A newcomer runs no page yet.
        output.insert(
            QStringLiteral("sidebar_item"),
            newcomer
                ? QJsonArray()
                : QJsonArray{QJsonObject{{QStringLiteral("page_id"), 1},
                                         {QStringLiteral("title"), QStringLiteral("Harbour Bakery")},
                                         {QStringLiteral("category_name"), QStringLiteral("Food &amp; Drink")},
                                         {QStringLiteral("icon_image"), site.pictureUrl(QStringLiteral("page-1"))}},
                             QJsonObject{{QStringLiteral("page_id"), 2},
                                         {QStringLiteral("title"), QStringLiteral("Trail Runners")},
                                         {QStringLiteral("category_name"), QStringLiteral("Sports")},
                                         {QStringLiteral("icon_image"), site.pictureUrl(QStringLiteral("page-2"))}}});
        answer.insert(
            QStringLiteral("quorvia"),
            QJsonObject{
                {QStringLiteral("notify"),
                 QJsonObject{{QStringLiteral("notification"),
                              counted(site, "notification", member->id, session::UnseenNotificationsProperty)},
                             {QStringLiteral("mail"), counted(site, "mail", member->id, session::UnreadMailProperty)},
                             {QStringLiteral("friend"),
                              counted(site, "friend", member->id, session::UnseenFriendRequestsProperty)}}}});
    }
    answer.insert(QStringLiteral("output"), output);
    return Response::json(answer);
}

constexpr int FriendsPerPage = 10;

QJsonArray pageOf(const FixtureSite &site, const QList<const DemoMember *> &members, int page)
{
    QJsonArray output;
    for (qsizetype i = qsizetype(page - 1) * FriendsPerPage; i < members.size() && i < page * FriendsPerPage; ++i)
        output.append(memberRecord(site, *members.at(i)));
    return output;
}

// The members who like a page, ten to a page, with the picture under "user_image_path".
Response pageMembers(const FixtureSite &site, const Request &request)
{
    if (request.param(QStringLiteral("type")) != QLatin1StringView("pages"))
        return Response::output(QJsonArray());
    QList<const DemoMember *> members;
    for (int id : pages::memberIdsOf(request.param(QStringLiteral("item_id")).toInt(), &site)) {
        if (const DemoMember *member = demoMember(id))
            members.append(member);
    }
    return Response::output(pageOf(site, members, qMax(1, request.param(QStringLiteral("page")).toInt())));
}

Response friendsPage(const FixtureSite &site, const Request &request)
{
    return Response::output(pageOf(site, demoFriendsOf(request.param(QStringLiteral("user_id")).toInt(), &site),
                                   qMax(1, request.param(QStringLiteral("page")).toInt())));
}

// The friends of `memberId` whose names hold `text`.
QJsonArray friendsMatching(const FixtureSite &site, int memberId, const QString &text)
{
    QJsonArray found;
    for (const DemoMember *member : demoFriendsOf(memberId, &site)) {
        if (!text.isEmpty() && member->fullName.contains(text, Qt::CaseInsensitive))
            found.append(memberRecord(site, *member));
    }
    return found;
}

// The share's search for a wall to share on: the signed-in member's friends, whose walls take it.
Response searchFriend(const FixtureSite &site, const Request &request)
{
    return Response::output(friendsMatching(site, demoAsker(site).id, request.param(QStringLiteral("search_for"))));
}

Response getSearchFriend(const FixtureSite &site, const Request &request)
{
    // The chat's search looks among the member's friends only.
    const QJsonArray found =
        friendsMatching(site, request.param(QStringLiteral("user_id")).toInt(), request.param(QStringLiteral("find")));
    // The site says "nothing found" with a text in place of the list.
    const QJsonValue results = found.isEmpty() ? QJsonValue(QStringLiteral("No friends found.")) : QJsonValue(found);
    return Response::output(QJsonObject{{QStringLiteral("aSearchResults"), results}});
}

Response done(const QString &message)
{
    return Response::output(QJsonObject{{QStringLiteral("result"), 1}, {QStringLiteral("message"), message}});
}

// A friend request: sent, unless the member turns every request down.
Response addFriendRequest(FixtureSite &site, const Request &request)
{
    const int memberId = request.param(QStringLiteral("user_id")).toInt();
    const int from = demoAsker(site).id;
    if (memberId == RefusingMemberId)
        return Response::output(
            QJsonObject{{QStringLiteral("error"), QStringLiteral("This member does not take friend requests.")}});
    if (demoMember(memberId, &site) && memberId != from) {
        demoAskFriend(site, memberId, from);
        // The demo account and a newcomer answer their requests themselves: it waits in their list.
        DemoStore &store = DemoStore::of(site);
        if (memberId == demoAccount().id || store.joined(memberId))
            emit store.friendAsked(from, memberId,
                                   request.receivedAt.isValid() ? request.receivedAt : QDateTime::currentDateTimeUtc());
    }
    return done(QStringLiteral("Friend request sent."));
}

// The site property "refuseProfilePicture" set makes the site turn new profile pictures down.
Response uploadProfilePicture(FixtureSite &site, const Request &request)
{
    if (site.property("refuseProfilePicture").toBool())
        return Response::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("The picture is too large.")}});
    const Part *image = request.part(QStringLiteral("image"));
    if (!image || image->data.isEmpty())
        return Response::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("No picture received.")}}, 400);
    // The sender's picture is the one sent from now on, wherever the site names it.
    const QByteArray bytes = image->data;
    const QByteArray type = bytes.startsWith("\x89PNG") ? QByteArray("image/png") : QByteArray("image/jpeg");
    const QString name = QStringLiteral("member-%1").arg(demoAsker(site).id);
    site.onPath(QStringLiteral("/pictures/%1.png").arg(name),
                [bytes, type](const Request &) { return Response::text(bytes, 200, type); });
    // The site answers with the new picture's address, as plain text.
    return Response::text(site.pictureUrl(name).toUtf8(), 200, "text/plain; charset=utf-8");
}

// The stand-in of the Facebook login dialog: the member has already allowed the demo app, so
// the dialog returns to the redirect address at once, as the service does then.
Response facebookDialog(const Request &request)
{
    const QString redirect = request.query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
    const QString state = request.query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    QUrl target(redirect);
    if (!target.isValid() || redirect.isEmpty())
        return Response::html("<html><body>Missing redirect address.</body></html>", 400);
    QUrlQuery fragment;
    if (request.query.queryItemValue(QStringLiteral("client_id")) != session::FacebookAppId) {
        fragment.addQueryItem(QStringLiteral("error"), QStringLiteral("invalid_client"));
        fragment.addQueryItem(QStringLiteral("error_description"), QStringLiteral("Unknown application"));
        fragment.addQueryItem(QStringLiteral("state"), QString::fromLatin1(QUrl::toPercentEncoding(state)));
        target.setQuery(fragment);
    } else {
        fragment.addQueryItem(QStringLiteral("access_token"), session::FacebookAccessToken);
        fragment.addQueryItem(QStringLiteral("expires_in"), QStringLiteral("5183999"));
        fragment.addQueryItem(QStringLiteral("state"), QString::fromLatin1(QUrl::toPercentEncoding(state)));
        target.setFragment(fragment.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    Response response = Response::html("<html><body>Redirecting…</body></html>", 302);
    response.extraHeaders.append({"Location", target.toEncoded()});
    return response;
}

Response facebookMe(const Request &request)
{
    if (request.header("Authorization") != "Bearer " + session::FacebookAccessToken.toUtf8())
        return Response::json(
            QJsonObject{{QStringLiteral("error"),
                         QJsonObject{{QStringLiteral("message"), QStringLiteral("Invalid OAuth access token.")},
                                     {QStringLiteral("code"), 190}}}},
            401);
    const DemoMember *member = demoMember(session::FacebookMemberId);
    return Response::json(QJsonObject{{QStringLiteral("id"), QStringLiteral("100200300")},
                                      {QStringLiteral("name"), member->fullName},
                                      {QStringLiteral("email"), member->email},
                                      {QStringLiteral("gender"), QStringLiteral("female")},
                                      {QStringLiteral("birthday"), QStringLiteral("04/12/1990")}});
}

}

std::optional<DemoMember> session::signedUpMember(const FixtureSite &site, int id)
{
    if (const DemoMember *member = DemoStore::of(site).joined(id))
        return *member;
    return std::nullopt;
}

std::optional<DemoMember> session::signedUpMember(const FixtureSite &site, const QString &email)
{
    if (const DemoMember *member = DemoStore::of(site).joinedByEmail(email))
        return *member;
    return std::nullopt;
}

QByteArray session::passwordHash(const QString &password)
{
    return QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).toHex();
}

QString session::signedUpToken(int id)
{
    return QStringLiteral("fixture-member-token-%1").arg(id);
}

QString session::signUp(FixtureSite &site, const QString &fullName, const QString &email,
                        const QByteArray &passwordHash, const QDateTime &at)
{
    static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (fullName.trimmed().isEmpty())
        return QStringLiteral("Please tell us your name.");
    if (!address.match(email.trimmed()).hasMatch())
        return QStringLiteral("Please give an e-mail address we can write to.");
    if (passwordHash.isEmpty())
        return QStringLiteral("Please choose a password of at least six characters.");
    bool taken = signedUpMember(site, email.trimmed()).has_value();
    for (const QList<DemoMember> *list : {&demoMembers(), &demoQuietMembers()}) {
        for (const DemoMember &member : *list)
            taken = taken || member.email.compare(email.trimmed(), Qt::CaseInsensitive) == 0;
    }
    if (taken)
        return QStringLiteral("A member already signs in with %1.").arg(email.trimmed());
    DemoStore &store = DemoStore::of(site);
    const int id = FirstSignedUpId + store.joinedCount();
    // The name as typed is kept in the site's form, as every member's words are.
    store.addMember({id, storedForm(fullName.simplified()), email.trimmed().section(QLatin1Char('@'), 0, 0),
                     email.trimmed(), QStringLiteral("pictures/member-%1.png").arg(id)},
                    passwordHash, at.isValid() ? at : QDateTime::currentDateTimeUtc());
    return {};
}

namespace {

void install(FixtureSite &site)
{
    FixtureSite *s = &site;
    site.setMemberReader([s](const Request &r) { return memberOf(*s, r); });
    site.onPage(QStringLiteral("/accountapi/checkkey/"), [s](const Request &r) { return checkKey(*s, r); });
    site.onPage(QStringLiteral("/accountapi/setting/"), &settingsPage);
    site.onPath(QStringLiteral("/accountapi/facebook"), [s](const Request &r) { return facebookSignIn(*s, r); });
    site.onPath(QStringLiteral("/") + session::ChatServerKey + QStringLiteral("/register/"),
                [s](const Request &r) { return chatKeyRegistration(*s, r); });
    site.onApi(QStringLiteral("accountapi.logOut"),
               [](const Request &) { return done(QStringLiteral("Logged out.")); });
    site.onApi(QStringLiteral("accountapi.getUserInfo"), [s](const Request &r) { return userInfo(*s, r); });
    site.onApi(QStringLiteral("accountapi.getFriends"), [s](const Request &r) { return friendsPage(*s, r); });
    site.onApi(QStringLiteral("accountapi.getLikes"), [s](const Request &r) { return pageMembers(*s, r); });
    site.onApi(QStringLiteral("accountapi.searchFriend"), [s](const Request &r) { return searchFriend(*s, r); });
    site.onApi(QStringLiteral("accountapi.getSearchFriend"), [s](const Request &r) { return getSearchFriend(*s, r); });
    site.onApi(QStringLiteral("accountapi.addFriendRequest"),
               [&site](const Request &r) { return addFriendRequest(site, r); });
    site.onApi(QStringLiteral("accountapi.registerAPNS"),
               [](const Request &) { return done(QStringLiteral("Device registered.")); });
    site.onApi(QStringLiteral("accountapi.uploadProfilePic"),
               [s](const Request &r) { return uploadProfilePicture(*s, r); });
    site.onPath(QStringLiteral("/facebook/dialog/oauth"), &facebookDialog);
    site.onPath(QStringLiteral("/facebook/dialog/feed"),
                [](const Request &) { return Response::html("<html><body><p>Shared.</p></body></html>"); });
    site.onPath(QStringLiteral("/facebook/graph/me"), &facebookMe);
    site.onPath(QStringLiteral("/facebook/login_success.html"),
                [](const Request &) { return Response::html("<html><body>Success</body></html>"); });
}

AreaRegistration registration("session", &install);

}

}
