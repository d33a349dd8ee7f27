// The site's mobile pages that the web screens open: an item's page in its mobile form
// ("<site>mobile/blog/7/"; a doubled slash after the site address is served the same, and so is
// "<site>mobile/index.php?do=/pages_comment/7/") and the pages under "index.php?do=/mobile/..."
// that no other area serves. An item of the site shows its title, who put it there and when, its
// text and its pictures; a member's page, the member's own profile and settings show the member.
// Any other path gets a page that names it. No page shows the login token the client appends.
#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"

#include <QRegularExpression>
#include <QStringList>

namespace fixture {

namespace {

// The page a request names, as items name theirs: "/mobile/blog/7/&loginToken=x" and
// "index.php?do=/mobile/blog/7/" give "blog/7/".
QString pagePath(const Request &request)
{
    QString path = request.path;
    if (path.endsWith(QLatin1StringView("index.php")))
        path = request.query.queryItemValue(QStringLiteral("do"), QUrl::FullyDecoded);
    const qsizetype cut = path.indexOf(QLatin1Char('&'));
    if (cut >= 0)
        path.truncate(cut);
    QStringList words = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!words.isEmpty() && words.first() == QLatin1StringView("mobile"))
        words.removeFirst();
    return words.isEmpty() ? QString() : words.join(QLatin1Char('/')) + QLatin1Char('/');
}

QString escaped(const QString &siteText)
{
    return plainText(siteText).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// A page of the demo site: a heading and its body (markup made here, the site's texts escaped).
Response sitePage(const QString &heading, const QString &body)
{
    const QString html =
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>%1</title>"
                       "<style>body{margin:0;font-family:sans-serif;background:#f2f2f2;color:#333}"
                       "header{background:#41a3d7;color:#fff;padding:14px 16px;font-size:17px;font-weight:bold}"
                       "main{margin:12px;padding:14px;background:#fff;border-radius:6px;line-height:1.5}"
                       ".by{display:flex;align-items:center;gap:8px;color:#777;font-size:13px}"
                       ".by img{width:36px;height:36px;border-radius:18px}"
                       "main>img{display:block;max-width:100%;margin:10px 0;border-radius:4px}"
                       "dt{color:#777;font-size:13px}dd{margin:0 0 10px 0}"
                       "a{color:#41a3d7}</style></head><body><header>%1</header><main>%2</main></body></html>")
            .arg(heading, body);
    return Response::html(html.toUtf8());
}

QString memberLine(const FixtureSite &site, int memberId, const QString &when)
{
    const DemoMember *member = demoMember(memberId);
    if (!member)
        return when.isEmpty() ? QString() : QStringLiteral("<p class=\"by\">%1</p>").arg(when.toHtmlEscaped());
    return QStringLiteral("<p class=\"by\"><img src=\"%1\" alt=\"\"><span><b>%2</b>%3</span></p>")
        .arg(absolute(site, member->picture).toHtmlEscaped(), member->fullName.toHtmlEscaped(),
             when.isEmpty() ? QString() : QStringLiteral(" &middot; ") + when.toHtmlEscaped());
}

Response itemPage(const FixtureSite &site, const DemoItem &item)
{
    QString body = memberLine(site, item.owner, item.at.isValid() ? phraseSince(item.at) : QString());
    if (!item.text.trimmed().isEmpty())
        body += QStringLiteral("<p>%1</p>").arg(escaped(item.text));
    for (const QString &picture : item.pictures) {
        const QString address = resolveAddresses(picture, site).toString();
        if (!address.isEmpty())
            body += QStringLiteral("<img src=\"%1\" alt=\"\">").arg(address.toHtmlEscaped());
    }
    // A page shows what was posted on its wall.
    if (item.type == QLatin1StringView("pages")) {
        for (const QJsonValue &post : DemoStore::of(site).wallPosts(QStringLiteral("pages"), item.id)) {
            body += QStringLiteral("<hr>") +
                memberLine(site, post[QLatin1StringView("user_id")].toInt(),
                           post[QLatin1StringView("time_phrase")].toString());
            body += QStringLiteral("<p>%1</p>").arg(escaped(post[QLatin1StringView("feed_status")].toString()));
        }
    }
    return sitePage(escaped(item.title), body);
}

// A member's page: their picture, name and what the site shows of them; the member's own adds what
// only the member sees.
Response memberPage(const FixtureSite &site, const DemoMember &member)
{
    const bool own = member.id == demoAccount().id;
    const DemoRelation relation = demoRelation(member.id, &site);
    QString body = QStringLiteral("<img src=\"%1\" alt=\"\" style=\"width:120px;border-radius:60px\">")
                       .arg(absolute(site, member.picture).toHtmlEscaped());
    body += QStringLiteral("<dl><dt>Name</dt><dd>%1</dd><dt>User name</dt><dd>%2</dd>")
                .arg(member.fullName.toHtmlEscaped(), member.userName.toHtmlEscaped());
    if (own)
        body += QStringLiteral("<dt>Email</dt><dd>%1</dd>").arg(member.email.toHtmlEscaped());
    body += QStringLiteral("<dt>Friends</dt><dd>%1</dd>").arg(demoFriendsOf(member.id, &site).size());
    if (!own)
        body += QStringLiteral("<dt>Mutual friends</dt><dd>%1</dd>").arg(relation.mutualFriends);
    body += QStringLiteral("</dl>");
    return sitePage(member.fullName.toHtmlEscaped(), body);
}

Response settingsPage(const QString &heading, const QList<QPair<QString, QString>> &rows)
{
    QString body = QStringLiteral("<dl>");
    for (const auto &[label, value] : rows)
        body += QStringLiteral("<dt>%1</dt><dd>%2</dd>").arg(label.toHtmlEscaped(), value.toHtmlEscaped());
    return sitePage(heading, body + QStringLiteral("</dl>"));
}

// The member pages a path names: "user/profile/" (the member's own), "user/profile/user_<id>/",
// "<user name>/", and the member's settings.
std::optional<Response> accountPage(const FixtureSite &site, const QString &path)
{
    static const QRegularExpression profile(QStringLiteral("^user/profile/(?:user_(\\d+)/)?$"));
    const DemoMember &me = demoAccount();
    if (const QRegularExpressionMatch match = profile.match(path); match.hasMatch()) {
        const DemoMember *member = match.captured(1).isEmpty() ? &me : demoMember(match.captured(1).toInt());
        if (member)
            return memberPage(site, *member);
    }
    if (path == QLatin1StringView("user/setting/"))
        return settingsPage(QStringLiteral("Account Settings"),
                            {{QStringLiteral("Full name"), me.fullName},
                             {QStringLiteral("User name"), me.userName},
                             {QStringLiteral("Email"), me.email},
                             {QStringLiteral("Language"), QStringLiteral("English")},
                             {QStringLiteral("Time zone"), QStringLiteral("UTC")}});
    if (path == QLatin1StringView("user/privacy/"))
        return settingsPage(QStringLiteral("Privacy Settings"),
                            {{QStringLiteral("Who can see my profile"), QStringLiteral("Everyone")},
                             {QStringLiteral("Who can send me messages"), QStringLiteral("Friends")},
                             {QStringLiteral("Who can see my friends"), QStringLiteral("Friends of friends")}});
    for (const QList<DemoMember> *list : {&demoMembers(), &demoQuietMembers()}) {
        for (const DemoMember &member : *list) {
            if (path == member.userName + QLatin1Char('/'))
                return memberPage(site, member);
        }
    }
    return std::nullopt;
}

// `more` is the address of the page's "More about" link, relative to the page.
Response namedPage(const QString &path, const QString &more)
{
    QStringList words = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    words.removeAll(QStringLiteral("index.php"));
    const QString title = words.isEmpty() ? QStringLiteral("Home") : words.join(QLatin1Char(' ')).toHtmlEscaped();
    const QString heading = title.left(1).toUpper() + title.mid(1);
    return sitePage(heading,
                    QStringLiteral("<p>This is the mobile page of <b>%1</b> on the demo site.</p>"
                                   "<p><a href=\"%2\">More about %1</a></p>")
                        .arg(title, more.toHtmlEscaped()));
}

Response page(const FixtureSite &site, const Request &request, const QString &more)
{
    const QString path = pagePath(request);
    if (const std::optional<DemoItem> item = DemoStore::of(site).itemAt(path))
        return itemPage(site, *item);
    if (std::optional<Response> account = accountPage(site, path))
        return *account;
    return namedPage(path, more);
}

void install(FixtureSite &site)
{
    const FixtureSite *s = &site;
    const auto mobile = [s](const Request &request) { return page(*s, request, QStringLiteral("more/")); };
    site.onPath(QStringLiteral("//mobile/*"), mobile);
    site.onPath(QStringLiteral("/mobile/*"), mobile);
    // Pages under "index.php?do=..." that no area has a handler for.
    site.onPath(QStringLiteral("/index.php"), [s](const Request &request) {
        QString doPath = request.query.queryItemValue(QStringLiteral("do"), QUrl::FullyDecoded);
        // "more/" would resolve against "/index.php": the link names the "do" path itself.
        const qsizetype cut = doPath.indexOf(QLatin1Char('&'));
        const QString base = cut >= 0 ? doPath.left(cut) : doPath;
        return page(*s, request,
                    QStringLiteral("index.php?do=") + base +
                        (base.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + QStringLiteral("more/"));
    });
}

AreaRegistration registration("popups", &install);

}

}
