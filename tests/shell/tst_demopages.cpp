// The demo site's pages as the client opens them: every page the client can open (the sign-in
// screen's two, the menu's modules and settings, every route's page) and every page those link to
// is a page of the site, never a stand-in and never "not found"; the sign-in screen's forms do what
// they say, and a quiz gives its result.
#include "catalogueroutes.h"
#include "core/auth.h"
#include "core/routes.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "shell/loginviewcontroller.h"
#include "shell/menurouting.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {

struct ServedPage
{
    int status = 0;
    QString html;
};

// Hears how a sign-in ended.
class SignIn : public QObject, public AuthDelegate
{
public:
    bool in = false;
    QString error;
    void loggedIn(Auth *) override { in = true; }
    void failedLoggingIn(const QString &message) override { error = message.isEmpty() ? QStringLiteral("?") : message; }
};

}

class TestDemoPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = testsupport::startSite();
        QVERIFY(m_site);
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void everyPageReachedIsASitePage();
    void thePasswordRequestSaysWhereTheLinkWent_data();
    void thePasswordRequestSaysWhereTheLinkWent();
    void aMemberSignedUpSignsInWithTheClient();
    void aQuizGivesItsResult_data();
    void aQuizGivesItsResult();

private:
    std::unique_ptr<fixture::FixtureSite> m_site;
    QNetworkAccessManager m_network;

    ServedPage wait(QNetworkReply *reply)
    {
        QSignalSpy finished(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            finished.wait(testsupport::EventTimeoutMs);
        reply->deleteLater();
        return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                QString::fromUtf8(reply->readAll())};
    }
    ServedPage get(const QUrl &url) { return wait(m_network.get(QNetworkRequest(url))); }
    // A form sent as the web view sends it.
    ServedPage post(const QUrl &url, const QList<QPair<QString, QString>> &fields)
    {
        QUrlQuery form;
        for (const auto &[key, value] : fields)
            form.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        return wait(m_network.post(request, form.query(QUrl::FullyEncoded).toUtf8()));
    }
    bool onSite(const QUrl &url) const
    {
        const QUrl site(m_site->url());
        return url.scheme() == site.scheme() && url.host() == site.host() && url.port() == site.port();
    }
    // The site's pages the client opens: the sign-in screen's and the menu's (every module of the
    // demo's member answer, and the settings rows).
    QStringList pagesTheMemberOpens();
    // Every route's page of the catalogue, for items and members it makes up.
    QStringList pagesOfTheCatalogue();
};

namespace {

void addPages(QStringList &links, const Route &route)
{
    links << route.fallbackLink << route.values.value(RouteKeys::LinkForWebView).toString();
}

}

QStringList TestDemoPages::pagesTheMemberOpens()
{
    QStringList links{LoginViewController::passwordRequestLink(), LoginViewController::signUpLink()};
    const auto add = [&links](const Route &route) { addPages(links, route); };
    for (int row = 0; row < 3; ++row)
        add(MenuRouting::route(MenuRouting::Row{IndexPath{MenuRouting::Settings, row}}, {}).center);
    const ServedPage member =
        get(QUrl(m_site->url() + QStringLiteral("api.php?method=accountapi.getUserInfo&user_id=") +
                 QString::number(fixture::demoAccount().id)));
    const QJsonObject modules = QJsonDocument::fromJson(member.html.toUtf8())
                                    .object()
                                    .value(QLatin1StringView("output"))[QLatin1StringView("appMod")]
                                    .toObject();
    if (modules.isEmpty())
        return {};
    for (const QJsonValue &module : modules) {
        MenuRouting::Row row{IndexPath{MenuRouting::Modules, 0}};
        row.moduleName = module[QLatin1StringView("module")].toString();
        row.moduleLink = module[QLatin1StringView("link")].toString();
        const MenuRouting::MenuChoice choice = MenuRouting::route(row, {});
        add(choice.center);
        add(choice.right);
    }
    links.removeAll(QString());
    return links;
}

QStringList TestDemoPages::pagesOfTheCatalogue()
{
    QStringList links;
    // The catalogue's stand-in for an address a member chose is no page of the site.
    const QString chosen = m_site->url() + QStringLiteral("x/");
    for (const auto &[name, route] : catalogueroutes::everyRoute(m_site->url())) {
        if (route.values.value(RouteKeys::LinkForWebView) != chosen)
            addPages(links, route);
    }
    links.removeAll(QString());
    return links;
}

// From the pages the client opens, every link and form on the site is followed: each page is a
// page of the site (200, HTML, without the stand-in "This is the mobile page of") and runs no
// script. Only a catalogue route's address the catalogue made up (an item it invented, a stand-in
// path) may be missing.
void TestDemoPages::everyPageReachedIsASitePage()
{
    const QString catalogue = QStringLiteral("the catalogue");
    QList<QPair<QUrl, QString>> queue; // the page, and the page that led to it
    QSet<QString> seen;
    // Addresses elsewhere (a video's player) are no pages of the demo site.
    for (const QString &link : pagesTheMemberOpens()) {
        if (onSite(QUrl(link)))
            queue.append({QUrl(link), QStringLiteral("the menu or the sign-in screen")});
    }
    QVERIFY(queue.size() > 10);
    for (const QString &link : pagesOfTheCatalogue()) {
        if (onSite(QUrl(link)))
            queue.append({QUrl(link), catalogue});
    }
    const qsizetype start = queue.size();
    static const QRegularExpression linkOrForm(QStringLiteral("(?:href|action)=\"([^\"]*)\""));
    static const QRegularExpression script(QStringLiteral("<script|\\bon[a-z]+=|javascript:"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList faults;
    int walked = 0;
    while (!queue.isEmpty()) {
        const auto [url, from] = queue.takeFirst();
        QUrl page = url;
        // The login token the client appends changes no page.
        QUrlQuery query(page);
        query.removeAllQueryItems(QStringLiteral("loginToken"));
        page.setQuery(query);
        // A page the site links to is walked again even if the catalogue named it first.
        const QString key = page.toString() + (from == catalogue ? QStringLiteral(" (catalogue)") : QString());
        if (seen.contains(key))
            continue;
        seen.insert(key);
        ++walked;
        const ServedPage shown = get(url);
        if (from == catalogue && shown.status == 404)
            continue;
        if (shown.status != 200 || !shown.html.contains(QLatin1StringView("<main>")) ||
            shown.html.contains(QLatin1StringView("This is the mobile page of")) || shown.html.contains(script)) {
            faults << QStringLiteral("%1 (from %2): %3 %4")
                          .arg(url.toString(), from)
                          .arg(shown.status)
                          .arg(shown.html.left(300));
            continue;
        }
        for (QRegularExpressionMatchIterator it = linkOrForm.globalMatch(shown.html); it.hasNext();) {
            const QUrl next =
                url.resolved(QUrl(it.next().captured(1).replace(QLatin1StringView("&amp;"), QLatin1StringView("&"))));
            if (onSite(next) && !next.path().startsWith(QLatin1StringView("/pictures/")))
                queue.append({next, url.toString()});
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    // The walk went past the first pages: the module pages list what the site holds.
    QVERIFY(walked > start + 100);
}

void TestDemoPages::thePasswordRequestSaysWhereTheLinkWent_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("told");
    QTest::addRow("the demo account")
        << fixture::demoAccount().email
        << QStringLiteral("We sent a link to choose a new password to <b>%1</b>").arg(fixture::demoAccount().email);
    QTest::addRow("another member, in capitals")
        << QStringLiteral("MARCO.BELLANDI@quorvia.test")
        << QStringLiteral("We sent a link to choose a new password to <b>MARCO.BELLANDI@quorvia.test</b>");
    QTest::addRow("nobody's address") << QStringLiteral("nobody@example.org")
                                      << QStringLiteral("No member signs in with nobody@example.org");
    QTest::addRow("no address") << QString() << QStringLiteral("No member signs in with an empty address");
    // What was typed comes back as text, never as markup.
    QTest::addRow("markup typed") << QStringLiteral("<script>x()</script>@example.org")
                                  << QStringLiteral(
                                         "No member signs in with &lt;script&gt;x()&lt;/script&gt;@example.org");
}

void TestDemoPages::thePasswordRequestSaysWhereTheLinkWent()
{
    QFETCH(QString, email);
    QFETCH(QString, told);
    const QUrl page(LoginViewController::passwordRequestLink());
    const ServedPage form = get(page);
    QCOMPARE(form.status, 200);
    QVERIFY(form.html.contains(QLatin1StringView("name=\"email\"")));
    const ServedPage sent = post(page, {{QStringLiteral("email"), email}});
    QCOMPARE(sent.status, 200);
    QVERIFY2(sent.html.contains(told), qPrintable(sent.html));
    QVERIFY(!sent.html.contains(QLatin1StringView("<script")));
}

// The sign-up page makes a member who signs in with the client at once, with the password chosen
// and no other; an address already taken or a short password makes nobody.
void TestDemoPages::aMemberSignedUpSignsInWithTheClient()
{
    const QUrl page(LoginViewController::signUpLink());
    const ServedPage form = get(page);
    QCOMPARE(form.status, 200);
    for (const char *field : {"full_name", "email", "password"})
        QVERIFY2(form.html.contains(QStringLiteral("name=\"%1\"").arg(QLatin1String(field))), field);

    const auto signIn = [this](const QString &email, const QString &password) {
        SignIn heard;
        Auth auth;
        auth.setDelegate(&heard);
        auth.loginWith(email, password);
        const bool answered =
            QTest::qWaitFor([&heard] { return heard.in || !heard.error.isEmpty(); }, testsupport::EventTimeoutMs);
        return answered && heard.in;
    };
    const QString email = QStringLiteral("ada.brook@example.org");
    QVERIFY(!signIn(email, QStringLiteral("kettle42")));

    const ServedPage shortPassword = post(page,
                                          {{QStringLiteral("full_name"), QStringLiteral("Ada Brook")},
                                           {QStringLiteral("email"), email},
                                           {QStringLiteral("password"), QStringLiteral("k42")}});
    QVERIFY2(shortPassword.html.contains(QLatin1StringView("class=\"note\"")), qPrintable(shortPassword.html));
    QVERIFY(!signIn(email, QStringLiteral("k42")));
    const ServedPage taken = post(page,
                                  {{QStringLiteral("full_name"), QStringLiteral("Someone Else")},
                                   {QStringLiteral("email"), fixture::demoAccount().email},
                                   {QStringLiteral("password"), QStringLiteral("kettle42")}});
    QVERIFY2(taken.html.contains(QLatin1StringView("already signs in with")), qPrintable(taken.html));

    const ServedPage welcome = post(page,
                                    {{QStringLiteral("full_name"), QStringLiteral("Ada Brook")},
                                     {QStringLiteral("email"), email},
                                     {QStringLiteral("password"), QStringLiteral("kettle42")}});
    QCOMPARE(welcome.status, 200);
    QVERIFY2(welcome.html.contains(QLatin1StringView("Ada Brook")) && welcome.html.contains(email),
             qPrintable(welcome.html));
    QVERIFY(!signIn(email, QStringLiteral("kettle43")));
    QVERIFY(signIn(email, QStringLiteral("kettle42")));
    // The member answer knows the new member by the id the sign-in gave.
    const ServedPage member =
        get(QUrl(m_site->url() + QStringLiteral("api.php?method=accountapi.getUserInfo&user_id=101")));
    QCOMPARE(QJsonDocument::fromJson(member.html.toUtf8())
                 .object()
                 .value(QLatin1StringView("output"))[QLatin1StringView("full_name")]
                 .toString(),
             QStringLiteral("Ada Brook"));
    // The same address again makes nobody new.
    const ServedPage again = post(page,
                                  {{QStringLiteral("full_name"), QStringLiteral("Ada B")},
                                   {QStringLiteral("email"), email.toUpper()},
                                   {QStringLiteral("password"), QStringLiteral("other-one")}});
    QVERIFY(again.html.contains(QLatin1StringView("already signs in with")));
    QVERIFY(signIn(email, QStringLiteral("kettle42")));
}

void TestDemoPages::aQuizGivesItsResult_data()
{
    QTest::addColumn<int>("rightAnswers");
    QTest::addRow("every answer right") << 3;
    QTest::addRow("one right") << 1;
    QTest::addRow("none given") << 0;
}

// A quiz is a form of questions; sent, it says how many answers were right and what the answers are.
void TestDemoPages::aQuizGivesItsResult()
{
    QFETCH(int, rightAnswers);
    const QUrl quizzes(m_site->url() + QStringLiteral("index.php?do=/mobile/quiz/"));
    const ServedPage list = get(quizzes);
    static const QRegularExpression quizLink(QStringLiteral("href=\"([^\"]*quiz/\\d+/)\""));
    const QRegularExpressionMatch first = quizLink.match(list.html);
    QVERIFY2(first.hasMatch(), qPrintable(list.html));
    const QUrl quiz = quizzes.resolved(QUrl(first.captured(1)));
    const ServedPage form = get(quiz);
    static const QRegularExpression choice(QStringLiteral("name=\"(q\\d+)\" value=\"(\\d+)\""));
    QMap<QString, QStringList> choices;
    for (QRegularExpressionMatchIterator it = choice.globalMatch(form.html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        choices[match.captured(1)] << match.captured(2);
    }
    QCOMPARE(choices.size(), 3);
    // Which choice is right is for the site to know: try each set of answers until the count fits.
    QList<QPair<QString, QString>> answers;
    const QStringList questions = choices.keys();
    for (qsizetype q = 0; q < questions.size(); ++q) {
        if (rightAnswers == 0)
            break;
        QString right;
        for (const QString &value : choices.value(questions.at(q))) {
            const ServedPage tried = post(quiz, {{questions.at(q), value}});
            if (tried.html.contains(QLatin1StringView("You got 1 of 3 right")))
                right = value;
        }
        QVERIFY2(!right.isEmpty(), qPrintable(questions.at(q)));
        if (q < rightAnswers)
            answers.append({questions.at(q), right});
        else
            answers.append({questions.at(q),
                            choices.value(questions.at(q)).first() == right ? choices.value(questions.at(q)).last()
                                                                            : choices.value(questions.at(q)).first()});
    }
    const ServedPage result = post(quiz, answers);
    QCOMPARE(result.status, 200);
    QVERIFY2(result.html.contains(QStringLiteral("You got %1 of 3 right").arg(rightAnswers)), qPrintable(result.html));
    // Every question is named with its answer.
    QCOMPARE(result.html.count(QLatin1StringView("<dt>")), 3);
}

QTEST_MAIN(TestDemoPages)
#include "tst_demopages.moc"
