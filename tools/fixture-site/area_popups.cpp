// The site's mobile pages that the web screens open: an item's page in its mobile form
// ("<site>mobile/blog/7/"; a doubled slash after the site address is served the same, and so is
// "<site>mobile/index.php?do=/pages_comment/7/") and the pages under "index.php?do=/mobile/..."
// that no other area serves. An item of the site shows its title, who put it there and when, its
// text and its pictures; a member's page, the member's own profile and settings show the member.
// The sign-in screen's pages are forms: the password request says where the link went, and the
// sign-up makes a member who can sign in. A module's page lists its items, quizzes can be taken,
// and a path the site has no page for says so with a 404. No page shows the login token the client
// appends, and none holds a script.
#include "fixture-site/area_pages.h"
#include "fixture-site/area_session.h"
#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace fixture {

namespace {

// The page a request names, as items name theirs: "/mobile/blog/7/&loginToken=x" and
// "index.php?do=/mobile/blog/7/" give "blog/7/".
QString pagePath(const Request &request)
{
    // Most requests name their page in the path itself; a path ending in "index.php" names it in
    // the "do" field instead. The query string's "do" is read first, and the posted or kept field
    // is used only when the query has none.
    QString path = request.path;
    // A kept request played back has its "do" among its fields.
    if (path.endsWith(QLatin1StringView("index.php")))
        path = request.query.hasQueryItem(QStringLiteral("do"))
            ? request.query.queryItemValue(QStringLiteral("do"), QUrl::FullyDecoded)
            : request.param(QStringLiteral("do"));
    // The client appends its login token after an "&" in the path, as in
    // "/mobile/blog/7/&loginToken=x". Cutting at the first "&" keeps the token out of every match
    // below, and so out of every page built from the path.
    const qsizetype cut = path.indexOf(QLatin1Char('&'));
    if (cut >= 0)
        path.truncate(cut);
    // Empty parts are skipped, so "//mobile/blog/7/", "/mobile/blog/7/" and "mobile/blog/7" all
    // give the words [mobile, blog, 7]. Only one leading "mobile" is dropped.
    QStringList words = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (!words.isEmpty() && words.first() == QLatin1StringView("mobile"))
        words.removeFirst();
    // The trailing slash makes the result compare equal to the paths items keep ("blog/7/"). No
    // words gives an empty string, not "/", and listingPage takes that empty path as the front
    // page.
    return words.isEmpty() ? QString() : words.join(QLatin1Char('/')) + QLatin1Char('/');
}

// Site text goes through plainText first, then HTML escaping, and only then are newlines turned
// into "<br>". If the order were reversed, the inserted tags would themselves be escaped and show
// as text.
QString escaped(const QString &siteText)
{
    return plainText(siteText).toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// A page of the demo site: a heading and its body (markup made here, the site's texts escaped).
// No page runs a script, and the header says so to the browser too.
Response sitePage(const QString &heading, const QString &body, int status = 200)
{
    // The heading fills both the title and the header (%1), and neither it nor the body is escaped
    // here, so callers pass markup that is already escaped. A single two-argument arg call
    // replaces %1 and %2 in one pass, so a "%2" inside the heading is not filled in again.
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
                       "label{display:block;margin:10px 0 4px;color:#555;font-size:14px}"
                       "input[type=text],input[type=email],input[type=password]{box-sizing:border-box;width:100%;"
                       "padding:8px;border:1px solid #ccc;border-radius:4px;font-size:15px}"
                       "button{margin-top:14px;padding:9px 18px;border:0;border-radius:4px;background:#41a3d7;"
                       "color:#fff;font-size:15px}fieldset{border:0;margin:0 0 12px;padding:0}"
                       "legend{font-weight:bold;margin-bottom:4px}.choice{display:block;margin:4px 0}"
                       ".note{color:#a33}ul.list{list-style:none;margin:0;padding:0}"
                       "ul.list li{padding:8px 0;border-bottom:1px solid #eee}"
                       "ul.list small{display:block;color:#777}"
                       "a{color:#41a3d7}</style></head><body><header>%1</header><main>%2</main></body></html>")
            .arg(heading, body);
    // Response::html is given the status unchanged, so the same frame serves the 404 pages too.
    Response response = Response::html(html.toUtf8(), status);
    // "script-src 'none'" has the browser refuse any script, even one that site text might carry
    // into a page.
    response.extraHeaders.append(qMakePair(QByteArray("Content-Security-Policy"), QByteArray("script-src 'none'")));
    // Only a form sent makes something; a page shown changes nothing the data folder keeps.
    response.changedNothing = true;
    return response;
}

// The line shows who and when. For a member the site does not know, only the time is shown, and
// with no time either the line is empty. The time is escaped here, so callers pass plain text such
// as a phraseSince result.
QString memberLine(const FixtureSite &site, int memberId, const QString &when)
{
    const DemoMember *member = demoMember(memberId, &site);
    if (!member)
        return when.isEmpty() ? QString() : QStringLiteral("<p class=\"by\">%1</p>").arg(when.toHtmlEscaped());
    return QStringLiteral("<p class=\"by\"><img src=\"%1\" alt=\"\"><span><b>%2</b>%3</span></p>")
        .arg(absolute(site, member->picture).toHtmlEscaped(), escaped(member->fullName),
             when.isEmpty() ? QString() : QStringLiteral(" &middot; ") + when.toHtmlEscaped());
}

Response itemPage(const FixtureSite &site, const DemoItem &item)
{
    // An item without a valid time shows no time phrase; the owner's picture and name still show
    // when the owner is known.
    QString body = memberLine(site, item.owner, item.at.isValid() ? phraseSince(item.at) : QString());
    // Text that is only whitespace adds no empty paragraph.
    if (!item.text.trimmed().isEmpty())
        body += QStringLiteral("<p>%1</p>").arg(escaped(item.text));
    for (const QString &picture : item.pictures) {
        // Pictures are kept in the site's own form and made into full addresses only here. A
        // picture that resolves to an empty address is left out.
        const QString address = resolveAddresses(picture, site).toString();
        if (!address.isEmpty())
            body += QStringLiteral("<img src=\"%1\" alt=\"\">").arg(address.toHtmlEscaped());
    }
    // A page shows what was posted on its wall.
    if (item.type == QLatin1StringView("pages")) {
        // Wall posts come as JSON objects and are read by the fields "user_id", "time_phrase" and
        // "feed_status". Each post follows a rule and its own member line.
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
    // The viewer is whoever is asking. "own" decides which rows show: the e-mail only on one's own
    // page, mutual friends only on another member's.
    const int viewer = demoAsker(site).id;
    const bool own = member.id == viewer;
    // The relation is worked out on every page but used only when the page is not the viewer's
    // own.
    const DemoRelation relation = demoRelation(member.id, &site, viewer);
    QString body = QStringLiteral("<img src=\"%1\" alt=\"\" style=\"width:120px;border-radius:60px\">")
                       .arg(absolute(site, member.picture).toHtmlEscaped());
    body += QStringLiteral("<dl><dt>Name</dt><dd>%1</dd><dt>User name</dt><dd>%2</dd>")
                .arg(escaped(member.fullName), member.userName.toHtmlEscaped());
    if (own)
        body += QStringLiteral("<dt>Email</dt><dd>%1</dd>").arg(member.email.toHtmlEscaped());
    body += QStringLiteral("<dt>Friends</dt><dd>%1</dd>").arg(demoFriendsOf(member.id, &site).size());
    if (!own)
        body += QStringLiteral("<dt>Mutual friends</dt><dd>%1</dd>").arg(relation.mutualFriends);
    body += QStringLiteral("</dl>");
    return sitePage(escaped(member.fullName), body);
}

// Labels are the page's own words and are only HTML-escaped. Values are site text and go through
// escaped. The heading is passed on unescaped, so it must already be safe markup.
Response settingsPage(const QString &heading, const QList<QPair<QString, QString>> &rows)
{
    QString body = QStringLiteral("<dl>");
    for (const auto &[label, value] : rows)
        body += QStringLiteral("<dt>%1</dt><dd>%2</dd>").arg(label.toHtmlEscaped(), escaped(value));
    return sitePage(heading, body + QStringLiteral("</dl>"));
}

// The member pages a path names: "user/profile/" (the member's own), "user/profile/user_<id>/",
// "<user name>/", and the member's settings.
std::optional<Response> accountPage(const FixtureSite &site, const QString &path)
{
    // "user/profile/" captures nothing and stands for the asker; "user/profile/user_5/" captures
    // "5". A number the site has no member for matches no profile here and falls through to the
    // checks below.
    static const QRegularExpression profile(QStringLiteral("^user/profile/(?:user_(\\d+)/)?$"));
    // The asking member's own pages are theirs.
    const DemoMember &me = demoAsker(site);
    if (const QRegularExpressionMatch match = profile.match(path); match.hasMatch()) {
        // An empty capture means the asker's own profile; otherwise the id is looked up with the
        // site, so members who joined on it are found too.
        const DemoMember *member = match.captured(1).isEmpty() ? &me : demoMember(match.captured(1).toInt(), &site);
        if (member)
            return memberPage(site, *member);
    }
    // Both settings pages show fixed rows apart from the asker's name, user name and e-mail.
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
    // A bare "<user name>/" path is checked first against the demo members, then the quiet
    // members, then those who joined through the sign-up form. The first member whose name matches
    // wins.
    for (const QList<DemoMember> *list : {&demoMembers(), &demoQuietMembers()}) {
        for (const DemoMember &member : *list) {
            if (path == member.userName + QLatin1Char('/'))
                return memberPage(site, member);
        }
    }
    for (const DemoMember *member : DemoStore::of(site).joinedMembers()) {
        if (path == member->userName + QLatin1Char('/'))
            return memberPage(site, *member);
    }
    return std::nullopt;
}

// A link to another page of the site, by its path under "mobile/".
QString pageLink(const QString &path, const QString &text)
{
    // The link is root-relative, so it stays on whatever host served the page. The path is escaped
    // here but the text is not, so callers pass text that is already escaped.
    return QStringLiteral("<a href=\"/mobile/%1\">%2</a>").arg(path.toHtmlEscaped(), text);
}

QString field(const QString &name, const QString &label, const QString &type, const QString &value = {})
{
    // Only the value is escaped, because it echoes what the member typed. The name, label and type
    // are this file's own literals.
    return QStringLiteral("<label for=\"%1\">%2</label><input type=\"%3\" id=\"%1\" name=\"%1\" value=\"%4\">")
        .arg(name, label, type, value.toHtmlEscaped());
}

// A form sent back to the page's own address ("index.php?do=/mobile/<path>").
QString form(const QString &path, const QString &fields, const QString &button)
{
    // The action "/index.php?do=/mobile/<path>" reaches the "/index.php" route. pagePath turns it
    // back into the same path, so a form that is sent comes back to the handler that drew it,
    // which then tells the two apart with sent().
    return QStringLiteral(
               "<form method=\"post\" action=\"/index.php?do=/mobile/%1\">%2<button type=\"submit\">%3</button>"
               "</form>")
        .arg(path.toHtmlEscaped(), fields, button);
}

bool sent(const Request &request)
{
    // Only a POST counts as sent. A GET that carries fields is shown the blank form.
    return request.verb == "POST";
}

Response passwordRequestPage(const FixtureSite &site, const Request &request, const QString &path)
{
    const QString email = request.param(QStringLiteral("email")).trimmed();
    const QString ask = QStringLiteral("<p>Enter the e-mail address you signed up with, and we will send you a link "
                                       "to choose a new password.</p>");
    if (!sent(request))
        return sitePage(QStringLiteral("Forgot your password?"),
                        ask +
                            form(path,
                                 field(QStringLiteral("email"), QStringLiteral("E-mail"), QStringLiteral("email")),
                                 QStringLiteral("Send me a link")));
    // An address is known when it matches the demo account, a member who signed up here, or any
    // demo member, ignoring case.
    bool known = email.compare(demoAccount().email, Qt::CaseInsensitive) == 0 ||
        session::signedUpMember(site, email).has_value();
    for (const DemoMember &member : demoMembers())
        known = known || member.email.compare(email, Qt::CaseInsensitive) == 0;
    // For an unknown address, the form is shown again, filled with that address, under a note that
    // names it. An empty address is called "an empty address" rather than left blank.
    if (!known)
        return sitePage(
            QStringLiteral("Forgot your password?"),
            QStringLiteral("<p class=\"note\">No member signs in with %1. Check the address and try "
                           "again.</p>")
                    .arg(email.isEmpty() ? QStringLiteral("an empty address") : email.toHtmlEscaped()) +
                form(path, field(QStringLiteral("email"), QStringLiteral("E-mail"), QStringLiteral("email"), email),
                     QStringLiteral("Send me a link")));
    // The answer only says a link went out. changedNothing stays true, as sitePage set it.
    return sitePage(QStringLiteral("Check your e-mail"),
                    QStringLiteral("<p>We sent a link to choose a new password to <b>%1</b>. It works for the next "
                                   "24 hours.</p><p>Nothing there? Look in your spam folder, or %2.</p>")
                        .arg(email.toHtmlEscaped(), pageLink(path, QStringLiteral("ask for another link"))));
}

Response signUpPage(FixtureSite &site, const Request &request, const QString &path)
{
    // The full name is taken as sent. It is simplified only for the welcome line, and
    // session::signUp receives it unchanged.
    const QString fullName = request.param(QStringLiteral("full_name"));
    const QString email = request.param(QStringLiteral("email")).trimmed();
    // The form is filled again with the name and e-mail that were sent, but never with the
    // password. A refusal note is escaped, so the text of session::signUp is shown as plain text.
    const auto formWith = [&](const QString &note) {
        return sitePage(
            QStringLiteral("Sign up"),
            (note.isEmpty() ? QStringLiteral("<p>It takes a minute. You can sign in with the app as soon as "
                                             "you are done.</p>")
                            : QStringLiteral("<p class=\"note\">%1</p>").arg(note.toHtmlEscaped())) +
                form(path,
                     field(QStringLiteral("full_name"), QStringLiteral("Full name"), QStringLiteral("text"), fullName) +
                         field(QStringLiteral("email"), QStringLiteral("E-mail"), QStringLiteral("email"), email) +
                         field(QStringLiteral("password"), QStringLiteral("Password (six characters or more)"),
                               QStringLiteral("password")),
                     QStringLiteral("Sign up")));
    };
    if (!sent(request))
        return formWith({});
    // A sign-up played back from the data folder has the password's hash only.
    QByteArray hash = request.param(QStringLiteral("password_sha256")).toLatin1();
    // A live password overrides any kept hash. Fewer than six characters gives an empty hash,
    // which is passed on to session::signUp instead of hashing the password.
    if (request.hasParam(QStringLiteral("password"))) {
        const QString password = request.param(QStringLiteral("password"));
        hash = password.size() < 6 ? QByteArray() : session::passwordHash(password);
    }
    // session::signUp answers with the reason for a refusal, and an empty string means the member
    // was made.
    const QString refused = session::signUp(site, fullName, email, hash, request.receivedAt);
    if (!refused.isEmpty())
        return formWith(refused);
    Response welcome = sitePage(QStringLiteral("Welcome!"),
                                QStringLiteral("<p>Welcome to the site, <b>%1</b>. Your account is ready.</p>"
                                               "<p>Go back and sign in with <b>%2</b> and the password you chose.</p>")
                                    .arg(fullName.simplified().toHtmlEscaped(), email.toHtmlEscaped()));
    // This is the one page here that records a change: the new member must survive, unlike the
    // pages that are only shown.
    welcome.changedNothing = false;
    return welcome;
}

// The demo's quizzes: each question with its choices, the first the right one on the site's
// side (shown in a turned order).
struct Quiz
{
    // The title and the "about" line are UTF-8 literals, turned into QString where they are shown.
    const char *title;
    const char *about;
    // The owner is a demo member's id; quizPage shows that member's line and name.
    int owner;
    // Each entry pairs a question with its choices, and the first choice is the right one.
    // shownChoice relies on every question having exactly three choices.
    QList<QPair<const char *, QList<const char *>>> questions;
};

// The list is built once, at first use, and its order gives the quiz numbers in paths: entry 0 is
// "quiz/1/".
const QList<Quiz> &quizzes()
{
    static const QList<Quiz> all{
        {"How well do you know the harbour?",
         "Marco put this together after the rowing club's open day.",
         2,
         {{"How many boats does the rowing club keep at the pier?", {"Twelve", "Four", "Thirty"}},
          {"Which day is the fish market closed?", {"Monday", "Saturday", "Wednesday"}},
          {"What colour is the old lighthouse?", {"Red and white", "Green", "Yellow and black"}}}},
        {"Baking basics",
         "Ten minutes, no oven needed.",
         4,
         {{"What makes sourdough rise?", {"Wild yeast", "Baking soda", "Eggs"}},
          {"Which flour has the most protein?", {"Bread flour", "Cake flour", "Rice flour"}},
          {"How long should you rest pie dough?", {"At least half an hour", "Not at all", "Two days"}}}},
        {"Trail running trivia",
         "For everyone who joined the Sunday runs this year.",
         6,
         {{"What should you carry on a long trail run?", {"Water", "An umbrella", "A laptop"}},
          {"Going downhill, you should...", {"Take short, quick steps", "Lean far back", "Close your eyes"}},
          {"How much higher is the ridge trail than the river path?",
           {"About 300 metres", "About 3 metres", "About 3 kilometres"}}}},
    };
    return all;
}

// The order a question shows its choices in: the right one not always first.
int shownChoice(int question, int shown)
{
    // This maps a place on the page (from 0) to an index into the choices. For the first question,
    // places 0, 1 and 2 show choices 1, 2 and 0, so the right answer is the third radio (value 3).
    // For the second question it is the second radio, and for the third question the first. With
    // three choices, each question's mapping is a permutation.
    return (shown + question + 1) % 3;
}

Response quizPage(const FixtureSite &site, const Request &request, const QString &path)
{
    // "quiz/" and anything else that is not "quiz/<n>/" shows the list. "quiz/2/" shows the second
    // quiz.
    static const QRegularExpression one(QStringLiteral("^quiz/(\\d+)/$"));
    const QRegularExpressionMatch match = one.match(path);
    if (!match.hasMatch()) {
        QString list = QStringLiteral("<ul class=\"list\">");
        for (qsizetype i = 0; i < quizzes().size(); ++i) {
            const Quiz &quiz = quizzes().at(i);
            const DemoMember *owner = demoMember(quiz.owner);
            // The first arg call fills %1 and %2; each chained call after it fills the lowest
            // remaining marker, first %3 (the number of questions) and then %4 (the owner).
            list +=
                QStringLiteral("<li>%1<small>%2 &middot; %3 questions, by %4</small></li>")
                    .arg(pageLink(QStringLiteral("quiz/%1/").arg(i + 1), QString::fromUtf8(quiz.title).toHtmlEscaped()),
                         QString::fromUtf8(quiz.about).toHtmlEscaped())
                    .arg(quiz.questions.size())
                    .arg(owner ? owner->fullName.toHtmlEscaped() : QString());
        }
        return sitePage(QStringLiteral("Quizzes"), list + QStringLiteral("</ul>"));
    }
    // The number in the path counts from 1, so "quiz/0/" gives -1 and lands on the 404 page, as
    // does any number beyond the list.
    const int index = match.captured(1).toInt() - 1;
    if (index < 0 || index >= quizzes().size())
        return sitePage(QStringLiteral("Quiz not found"),
                        QStringLiteral("<p>There is no such quiz. %1</p>")
                            .arg(pageLink(QStringLiteral("quiz/"), QStringLiteral("See every quiz"))),
                        404);
    const Quiz &quiz = quizzes().at(index);
    const QString title = QString::fromUtf8(quiz.title).toHtmlEscaped();
    if (sent(request)) {
        int right = 0;
        QString answers;
        for (qsizetype q = 0; q < quiz.questions.size(); ++q) {
            const auto &[question, choices] = quiz.questions.at(q);
            // The page sends the place of the choice as shown; which choice is right stays here.
            const int shown = request.param(QStringLiteral("q%1").arg(q + 1)).toInt();
            // A missing or non-numeric answer reads as 0 and counts as wrong, and so does any
            // value outside 1 to 3. For example, q1=3 on the first quiz gives shownChoice(0, 2) ==
            // 0, which is right.
            const bool correct = shown >= 1 && shown <= int(choices.size()) && shownChoice(int(q), shown - 1) == 0;
            right += correct ? 1 : 0;
            // Every answer line shows the right choice, the first in the list, whether the member
            // picked it or not.
            answers += QStringLiteral("<dt>%1</dt><dd>%2 %3</dd>")
                           .arg(QString::fromUtf8(question).toHtmlEscaped(),
                                correct ? QStringLiteral("Right:") : QStringLiteral("The answer:"),
                                QString::fromUtf8(choices.first()).toHtmlEscaped());
        }
        // The verdict has three cases: all right, none right, or anything in between. For example,
        // 2 of 3 right gives "Not bad at all."
        const QString verdict = right == quiz.questions.size() ? QStringLiteral("Every answer right. Well done!")
            : right == 0                                       ? QStringLiteral("Not one right this time.")
                                                               : QStringLiteral("Not bad at all.");
        return sitePage(title,
                        QStringLiteral("<p><b>You got %1 of %2 right.</b> %3</p><dl>%4</dl><p>%5 &middot; %6</p>")
                            .arg(right)
                            .arg(quiz.questions.size())
                            .arg(verdict, answers, pageLink(path, QStringLiteral("Try again")),
                                 pageLink(QStringLiteral("quiz/"), QStringLiteral("Other quizzes"))));
    }
    QString fields;
    for (qsizetype q = 0; q < quiz.questions.size(); ++q) {
        const auto &[question, choices] = quiz.questions.at(q);
        // Questions are numbered from 1 on the page, matching the "q<n>" names the answers are
        // read back by.
        fields += QStringLiteral("<fieldset><legend>%1. %2</legend>")
                      .arg(q + 1)
                      .arg(QString::fromUtf8(question).toHtmlEscaped());
        for (int shown = 0; shown < int(choices.size()); ++shown) {
            const int choice = shownChoice(int(q), shown);
            // Each radio sends its place on the page (from 1), not the choice's index, so the page
            // carries no sign of which choice is right.
            fields +=
                QStringLiteral("<label class=\"choice\"><input type=\"radio\" name=\"q%1\" value=\"%2\"> %3</label>")
                    .arg(q + 1)
                    .arg(shown + 1)
                    .arg(QString::fromUtf8(choices.at(choice)).toHtmlEscaped());
        }
        fields += QStringLiteral("</fieldset>");
    }
    return sitePage(title,
                    memberLine(site, quiz.owner, QString()) +
                        QStringLiteral("<p>%1</p>").arg(QString::fromUtf8(quiz.about).toHtmlEscaped()) +
                        form(path, fields, QStringLiteral("See my result")));
}

// The report of an item ("accountapi/report/type_<type>/item_<id>/"): why, and the site's thanks.
std::optional<Response> reportPage(const FixtureSite &site, const Request &request, const QString &path)
{
    // The type is any run of characters without a slash, and the id is digits. Paths of any other
    // shape are left to the listing pages.
    static const QRegularExpression report(QStringLiteral("^accountapi/report/type_([^/]+)/item_(\\d+)/$"));
    const QRegularExpressionMatch match = report.match(path);
    if (!match.hasMatch())
        return std::nullopt;
    // The form names what it reports: the item's title and whose it is.
    const std::optional<DemoItem> item = DemoStore::of(site).item(match.captured(1), match.captured(2).toInt());
    const DemoMember *owner = item ? demoMember(item->owner, &site) : nullptr;
    // There are three cases: the item is gone; the item is known with a known owner, so both are
    // named; or the item is known but its owner is not, so only the title is named.
    const QString reported = !item ? QStringLiteral("<p>You are reporting an item that is no longer on the site.</p>")
        : owner                    ? QStringLiteral("<p>You are reporting <b>%1</b> by %2.</p>")
                      .arg(escaped(item->title.simplified()), escaped(owner->fullName))
                : QStringLiteral("<p>You are reporting <b>%1</b>.</p>").arg(escaped(item->title.simplified()));
    static const QStringList reasons{QStringLiteral("Spam or an advert"), QStringLiteral("Rude or hurtful"),
                                     QStringLiteral("Someone else's work"), QStringLiteral("Something else")};
    const int reason = request.param(QStringLiteral("reason")).toInt(); // 1-based; 0: none chosen
    // A form sent with a reason from 1 to 4 gets the thanks. A form sent with no reason, or with
    // one out of range, gets the form again with a note asking for one.
    if (sent(request) && reason >= 1 && reason <= reasons.size())
        return sitePage(QStringLiteral("Thank you"),
                        QStringLiteral("<p>You reported this as <b>%1</b>. Someone who looks after the site will "
                                       "read it and take it down if it breaks the site's rules.</p>")
                            .arg(reasons.at(reason - 1).toHtmlEscaped()));
    QString fields = QStringLiteral("<fieldset><legend>What is wrong with it?</legend>");
    // The radio values are 1-based, to match the check above, where 0 means nothing was chosen.
    for (qsizetype i = 0; i < reasons.size(); ++i)
        fields +=
            QStringLiteral("<label class=\"choice\"><input type=\"radio\" name=\"reason\" value=\"%1\"> %2</label>")
                .arg(i + 1)
                .arg(reasons.at(i).toHtmlEscaped());
    fields += QStringLiteral("</fieldset>");
    return sitePage(QStringLiteral("Report"),
                    reported +
                        (sent(request) ? QStringLiteral("<p class=\"note\">Please choose a reason.</p>") : QString()) +
                        form(path, fields, QStringLiteral("Send report")));
}

QString itemLine(const DemoItem &item)
{
    // The link uses the item's own path, such as "blog/7/", which pageLink puts under "/mobile/".
    // The time shows only when the item has a valid one.
    QString line = pageLink(item.path, escaped(item.title.simplified()));
    if (item.at.isValid())
        line += QStringLiteral("<small>%1</small>").arg(phraseSince(item.at).toHtmlEscaped());
    return QStringLiteral("<li>%1</li>").arg(line);
}

QString memberLink(const DemoMember &member)
{
    // Members are linked by id, which accountPage resolves through "user/profile/user_<id>/".
    return QStringLiteral("<li>%1</li>")
        .arg(pageLink(QStringLiteral("user/profile/user_%1/").arg(member.id), escaped(member.fullName)));
}

// A list of what the site keeps under a heading, newest first, or a line saying there is nothing.
Response listPage(const QString &heading, QStringList lines, const QString &none)
{
    // An empty list shows only the "none" line. The front page passes an empty line here, but its
    // list of sections is never empty.
    if (lines.isEmpty())
        return sitePage(heading, QStringLiteral("<p>%1</p>").arg(none.toHtmlEscaped()));
    return sitePage(heading, QStringLiteral("<ul class=\"list\">%1</ul>").arg(lines.join(QString())));
}

QList<DemoItem> newestFirst(QList<DemoItem> items)
{
    // An item is put ahead of another only when its time is valid and later. Items the comparator
    // does not separate keep the store's order, because the sort is stable.
    std::stable_sort(items.begin(), items.end(),
                     [](const DemoItem &a, const DemoItem &b) { return a.at.isValid() && a.at > b.at; });
    return items;
}

// The sections of the site a module's link names ("photo/browse/", "blog/"), with their heading.
const QList<QPair<QString, QString>> &sections()
{
    // This order is also the order of the front page's links. "quiz" is listed so the front page
    // links to it, but its page is drawn by quizPage.
    static const QList<QPair<QString, QString>> all{
        {QStringLiteral("photo"), QStringLiteral("Photos")},
        {QStringLiteral("event"), QStringLiteral("Events")},
        {QStringLiteral("video"), QStringLiteral("Videos")},
        {QStringLiteral("music"), QStringLiteral("Music")},
        {QStringLiteral("blog"), QStringLiteral("Blogs")},
        {QStringLiteral("forum"), QStringLiteral("Forum")},
        {QStringLiteral("marketplace"), QStringLiteral("Marketplace")},
        {QStringLiteral("pages"), QStringLiteral("Pages")},
        {QStringLiteral("quiz"), QStringLiteral("Quizzes")},
    };
    return all;
}

// The pages that list what the site holds: the front page, a module's page, a member's friends
// and photos, a page's members. nullopt for a path that names none of them.
std::optional<Response> listingPage(const FixtureSite &site, const QString &path)
{
    // The words are only used to tell the front page apart and to match a section by the first
    // word. The regexes below match the whole path.
    const QStringList words = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QList<DemoItem> items = DemoStore::of(site).items();
    // An empty path, "<site>mobile/" with nothing after it, is the front page.
    if (words.isEmpty()) {
        QStringList lines;
        for (const auto &[section, heading] : sections())
            lines << QStringLiteral("<li>%1</li>").arg(pageLink(section + QLatin1Char('/'), heading));
        return listPage(QStringLiteral("Home"), lines, {});
    }
    // "user/profile/user_5/friend/" lists member 5's friends and "user/profile/user_5/photo/"
    // lists member 5's photos. An unknown member gives nullopt, and page() then answers 404.
    static const QRegularExpression memberList(QStringLiteral("^user/profile/user_(\\d+)/(friend|photo)/$"));
    if (const QRegularExpressionMatch match = memberList.match(path); match.hasMatch()) {
        const DemoMember *member = demoMember(match.captured(1).toInt(), &site);
        if (!member)
            return std::nullopt;
        QStringList lines;
        if (match.captured(2) == QLatin1StringView("friend")) {
            for (const DemoMember *friendMember : demoFriendsOf(member->id, &site))
                lines << memberLink(*friendMember);
            return listPage(QStringLiteral("%1's friends").arg(escaped(member->fullName)), lines,
                            QStringLiteral("No friends yet."));
        }
        // A member's photos are the items they own whose path starts with "photo/", newest first,
        // with no limit on how many.
        for (const DemoItem &item : newestFirst(items)) {
            if (item.owner == member->id && item.path.startsWith(QLatin1StringView("photo/")))
                lines << itemLine(item);
        }
        return listPage(QStringLiteral("%1's photos").arg(escaped(member->fullName)), lines,
                        QStringLiteral("No photos yet."));
    }
    // The page must be an item in the store, at "pages/<id>/". Its "like" list shows the members
    // pages::memberIdsOf gives, leaving out ids that name no member.
    static const QRegularExpression pageList(QStringLiteral("^pages/(\\d+)/(like|photo)/$"));
    if (const QRegularExpressionMatch match = pageList.match(path); match.hasMatch()) {
        const std::optional<DemoItem> page =
            DemoStore::of(site).itemAt(QStringLiteral("pages/%1/").arg(match.captured(1)));
        if (!page)
            return std::nullopt;
        QStringList lines;
        if (match.captured(2) == QLatin1StringView("like")) {
            for (const int id : pages::memberIdsOf(page->id, &site)) {
                if (const DemoMember *member = demoMember(id, &site))
                    lines << memberLink(*member);
            }
            return listPage(QStringLiteral("Members of %1").arg(escaped(page->title)), lines,
                            QStringLiteral("Nobody has liked this page yet."));
        }
        // A page's photos are its own pictures. Any picture that resolves to an empty address is
        // skipped.
        for (const QString &picture : page->pictures) {
            const QString address = resolveAddresses(picture, site).toString();
            if (!address.isEmpty())
                lines << QStringLiteral("<li><img src=\"%1\" alt=\"\" style=\"max-width:100%\"></li>")
                             .arg(address.toHtmlEscaped());
        }
        return listPage(QStringLiteral("Photos of %1").arg(escaped(page->title)), lines,
                        QStringLiteral("No photos yet."));
    }
    // Only the first word is compared, so a path like "blog/x/" that names no item also lists the
    // blogs. Quiz paths never reach this point, because page() hands them to quizPage first.
    for (const auto &[section, heading] : sections()) {
        if (words.first() != section || section == QLatin1StringView("quiz"))
            continue;
        QStringList lines;
        for (const DemoItem &item : newestFirst(items)) {
            // At most 40 items are listed, the newest, since the list is already sorted.
            if (item.path.startsWith(section + QLatin1Char('/')) && lines.size() < 40)
                lines << itemLine(item);
        }
        return listPage(heading, lines, QStringLiteral("Nothing here yet."));
    }
    return std::nullopt;
}

// The checks run in a fixed order, and the first one that answers wins. A path the store holds an
// item at is shown as that item, even if it also looks like an account, quiz or listing path.
Response page(FixtureSite &site, const Request &request)
{
    const QString path = pagePath(request);
    if (const std::optional<DemoItem> item = DemoStore::of(site).itemAt(path))
        return itemPage(site, *item);
    if (std::optional<Response> account = accountPage(site, path))
        return *account;
    if (path == QLatin1StringView("user/password/request/"))
        return passwordRequestPage(site, request, path);
    if (path == QLatin1StringView("user/register/"))
        return signUpPage(site, request, path);
    if (path.startsWith(QLatin1StringView("quiz/")))
        return quizPage(site, request, path);
    if (std::optional<Response> report = reportPage(site, request, path))
        return *report;
    if (std::optional<Response> listing = listingPage(site, path))
        return *listing;
    // Whatever no check claims gets the 404 page, with a link to the front page (the empty path).
    return sitePage(QStringLiteral("Page not found"),
                    QStringLiteral("<p>The site has no page at this address.</p><p>%1</p>")
                        .arg(pageLink(QString(), QStringLiteral("Go to the front page"))),
                    404);
}

void install(FixtureSite &site)
{
    // The handlers keep a pointer to the site, so the site must outlive the routes it installs.
    FixtureSite *s = &site;
    const auto mobile = [s](const Request &request) { return page(*s, request); };
    // This route covers the doubled slash after the site address, which pagePath reads the same as
    // the single one.
    site.onPath(QStringLiteral("//mobile/*"), mobile);
    site.onPath(QStringLiteral("/mobile/*"), mobile);
    // Pages under "index.php?do=..." that no area has a handler for.
    site.onPath(QStringLiteral("/index.php"), mobile);
}

// This namespace-scope AreaRegistration ties the name "popups" to install, and its constructor
// runs during static initialisation.
AreaRegistration registration("popups", &install);

}

}
