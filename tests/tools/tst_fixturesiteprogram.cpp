// The fixture site as the demo run starts it: a separate program that reports its port.
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "support/testsupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using fixture::FixtureSite;
using fixture::Request;
using fixture::Response;

namespace {

// An area of this test's own: registration from a static must reach every site's demo data.
int installCount = 0;
// Counts each call so registeredAreasInstallDemoData can check that one installDemoData run
// invokes this installer exactly once.
void installProbeArea(FixtureSite &site)
{
    ++installCount;
    // The method exists only on sites that ran the demo installation, so a bare site answers it
    // with 404 and a demo site answers it with an output of "pong".
    site.onApi(QStringLiteral("probe.ping"), [](const Request &) { return Response::output(QStringLiteral("pong")); });
}
// Built at static initialisation under the name "probe", so every FixtureSite created later by the
// test already lists this area among its areas.
const fixture::AreaRegistration probeArea("probe", &installProbeArea);

}

class TestFixtureSiteProgram : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs these slots in the order they are declared here, and each one starts and ends its
    // own programs.
    void registeredAreasInstallDemoData();
    void demoCastIsConsistent();
    void programReportsPortAndConfig();
    void programRefusesBadPort();
    void demoKeepsPostsAcrossRestarts();
    void oneDemoAtATimeOnADataFolder();
    void demoAgesFromItsKeptNow_data();
    void demoAgesFromItsKeptNow();
    void unreadableKeptNowStartsAnew();

private:
    // GETs the address and returns the body; when `status` is given it receives the HTTP status,
    // which stays 0 if no reply arrived within the timeout.
    QByteArray fetch(const QUrl &url, int *status = nullptr);
    // POSTs the fields as a form to the site's api.php and returns the "output" member of the JSON
    // answer.
    QJsonValue call(const QString &site, const QList<QPair<QString, QString>> &fields);
    // The demo site program, on the data folder `data` unless it is empty; its address once it
    // listens, else empty.
    QString startDemo(QProcess &program, const QString &data);
    // Kills the program and waits for it to end, so each test leaves no site running behind it.
    static void stop(QProcess &program);
    // Shared by fetch and call for every request the tests make.
    QNetworkAccessManager m_network;
    // Holds the port files that startDemo names, one per start.
    QTemporaryDir m_portFiles;
    // Numbers the startDemo calls so that each start gets its own port file: port-1, port-2 and so
    // on.
    int m_starts = 0;
};

QString TestFixtureSiteProgram::startDemo(QProcess &program, const QString &data)
{
    // A new file for each start means that a port written by an earlier run, possibly one that was
    // killed, can never be read as this run's port.
    const QString portFile = m_portFiles.filePath(QStringLiteral("port-%1").arg(++m_starts));
    QStringList arguments{QStringLiteral("--demo"), QStringLiteral("--port-file"), portFile};
    if (!data.isEmpty())
        arguments << QStringLiteral("--data-dir") << data;
    program.start(QStringLiteral(FIXTURE_SITE_PROGRAM), arguments);
    if (!program.waitForStarted(testsupport::EventTimeoutMs))
        return QString();
    // Waits until the file has content, not just until it exists, so a file that is created but
    // not yet written does not yield an empty port.
    if (!QTest::qWaitFor([&] { return QFileInfo(portFile).size() > 0; }, testsupport::EventTimeoutMs))
        return QString();
    QFile file(portFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QStringLiteral("http://127.0.0.1:%1/").arg(file.readAll().trimmed().toInt());
}

void TestFixtureSiteProgram::stop(QProcess &program)
{
    // kill ends the program at once, without a clean shutdown, so anything the program keeps must
    // already be written by the time it is stopped this way.
    program.kill();
    program.waitForFinished();
}

QByteArray TestFixtureSiteProgram::fetch(const QUrl &url, int *status)
{
    QNetworkReply *reply = m_network.get(QNetworkRequest(url));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    finished.wait(testsupport::EventTimeoutMs);
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // deleteLater waits for the event loop, so the reply is still valid for the readAll below.
    reply->deleteLater();
    return reply->readAll();
}

void TestFixtureSiteProgram::registeredAreasInstallDemoData()
{
    FixtureSite bare;
    QVERIFY(bare.listen());
    int status = 0;
    // This site never installed the demo data, so even the registered probe area must not answer
    // yet.
    fetch(QUrl(bare.url() + QStringLiteral("api.php?method=probe.ping")), &status);
    QCOMPARE(status, 404); // nothing installed without the demo data

    FixtureSite demo;
    QVERIFY(demo.areas().contains(QStringLiteral("probe")));
    const int before = installCount;
    // Installation must run the registered installer exactly once per call.
    demo.installDemoData();
    QCOMPARE(installCount, before + 1);
    QVERIFY(demo.listen());
    const QByteArray body = fetch(QUrl(demo.url() + QStringLiteral("api.php?method=probe.ping")), &status);
    QCOMPARE(status, 200);
    QCOMPARE(QJsonDocument::fromJson(body).object().value("output").toString(), QStringLiteral("pong"));
}

void TestFixtureSiteProgram::demoCastIsConsistent()
{
    const auto &members = fixture::demoMembers();
    QVERIFY(members.size() >= 10);
    QCOMPARE(fixture::demoAccount().email, QStringLiteral("demo@quorvia.test"));
    QSet<int> ids;
    QSet<QString> emails;
    for (const fixture::DemoMember &member : members) {
        ids.insert(member.id);
        emails.insert(member.email);
        // The address is compared, not the value: looking a member up by id must return the very
        // entry in the list.
        QCOMPARE(fixture::demoMember(member.id), &member);
    }
    // Areas look members up by id and sign-in by e-mail: both must be unique.
    QCOMPARE(ids.size(), members.size());
    QCOMPARE(emails.size(), members.size());
    // An id that matches no member yields null rather than a member.
    QCOMPARE(fixture::demoMember(-1), nullptr);

    FixtureSite site;
    QVERIFY(site.listen());
    int status = 0;
    QImage picture;
    // Member pictures are served by a site that never installed the demo data, so the demo data
    // can link to them from any site.
    QVERIFY(picture.loadFromData(fetch(QUrl(fixture::absolute(site, members.last().picture)), &status)));
    QCOMPARE(status, 200);
    // A root-relative path is joined to the site address without doubling the slash:
    // "/pictures/a.png" becomes url() + "pictures/a.png".
    QCOMPARE(fixture::absolute(site, QStringLiteral("/pictures/a.png")), site.url() + QStringLiteral("pictures/a.png"));
}

void TestFixtureSiteProgram::programReportsPortAndConfig()
{
    QTemporaryDir dir;
    // The port file sits in a folder that the test creates. The "resources" config folder is never
    // created here, yet the program is expected to write config.plist into it.
    const QString portFile = dir.filePath(QStringLiteral("state/port"));
    QDir().mkpath(dir.filePath(QStringLiteral("state")));
    QProcess program;
    program.start(QStringLiteral(FIXTURE_SITE_PROGRAM),
                  {QStringLiteral("--demo"), QStringLiteral("--port-file"), portFile, QStringLiteral("--config-dir"),
                   dir.filePath(QStringLiteral("resources"))});
    QVERIFY(program.waitForStarted(testsupport::EventTimeoutMs));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(portFile), testsupport::EventTimeoutMs);

    QFile file(portFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    bool ok = false;
    const int port = file.readAll().trimmed().toInt(&ok);
    // A port of 0 or text that is not a number fails here, since toInt then sets ok false or
    // returns 0.
    QVERIFY(ok && port > 0);
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(port);

    // The program's first line on standard output must announce the same address that the port
    // file gives.
    QTRY_VERIFY(program.canReadLine());
    QCOMPARE(QString::fromUtf8(program.readLine().trimmed()), QStringLiteral("fixture site listening on ") + url);

    QFile config(dir.filePath(QStringLiteral("resources/config.plist")));
    QVERIFY(config.open(QIODevice::ReadOnly));
    // The config must carry the full site address as a plist string.
    QVERIFY(config.readAll().contains(QByteArray("<string>" + url.toUtf8() + "</string>")));

    int status = 0;
    QImage picture;
    QVERIFY(picture.loadFromData(fetch(QUrl(url + QStringLiteral("pictures/member-1.png")), &status)));
    QCOMPARE(status, 200);

    program.kill();
    program.waitForFinished();
}

void TestFixtureSiteProgram::programRefusesBadPort()
{
    QProcess program;
    // 99999 is above 65535, the highest TCP port, so the program must exit with an error before it
    // listens.
    program.start(QStringLiteral(FIXTURE_SITE_PROGRAM), {QStringLiteral("--port"), QStringLiteral("99999")});
    QVERIFY(program.waitForFinished(testsupport::EventTimeoutMs));
    QVERIFY(program.exitCode() != 0);
    QVERIFY(program.readAllStandardError().contains("bad port"));
}

QJsonValue TestFixtureSiteProgram::call(const QString &site, const QList<QPair<QString, QString>> &fields)
{
    QUrlQuery form;
    for (const auto &[key, value] : fields)
        form.addQueryItem(key, QString::fromUtf8(QUrl::toPercentEncoding(value)));
    QNetworkRequest request(QUrl(site + QStringLiteral("api.php")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    QNetworkReply *reply = m_network.post(request, form.query(QUrl::FullyEncoded).toUtf8());
    QSignalSpy finished(reply, &QNetworkReply::finished);
    finished.wait(testsupport::EventTimeoutMs);
    reply->deleteLater();
    // A reply that is not a JSON object yields an undefined value, which the callers read as an
    // empty array, object or string.
    return QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1StringView("output"));
}

// What the member posts on the demo site is there after a restart with the same data folder, as
// it was sent; a demo without a data folder starts from the demo data alone.
void TestFixtureSiteProgram::demoKeepsPostsAcrossRestarts()
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    // `keep` chooses between the shared data folder and no folder at all.
    const auto start = [&](QProcess &program, bool keep) { return startDemo(program, keep ? data : QString()); };
    const QString status = QStringLiteral("Fresh bread at the market & a long walk home");
    const QString token = QStringLiteral("member-login-token");
    const auto newestStatus = [&](const QString &site) {
        const QJsonArray feed =
            call(site, {{"method", "accountapi.getFeed"}, {"page", "1"}, {"token", token}}).toArray();
        // The feed lists the newest item first.
        return feed.first().toObject().value(QLatin1StringView("feed_status")).toString();
    };
    const auto newestEvent = [&](const QString &site) {
        const QJsonArray events =
            call(site, {{"method", "accountapi.getEventsV2"}, {"view", "my"}, {"page", "1"}}).toArray();
        return events.first().toObject();
    };
    const auto threadWith = [&](const QString &site, int member) {
        const QJsonValue inbox = call(site, {{"method", "accountapi.getEmail"}, {"page", "1"}});
        for (const QJsonValue &mail : inbox.toObject().value(QLatin1StringView("emails")).toArray()) {
            // Mail threads are matched by the other member's user_id.
            if (mail.toObject().value(QLatin1StringView("user_id")).toInt() == member)
                return mail.toObject();
        }
        return QJsonObject();
    };

    {
        QProcess first;
        const QString site = start(first, true);
        QVERIFY(!site.isEmpty());
        // Posting a status requires the member token, which the test also checks is never written
        // to disk.
        call(site, {{"method", "accountapi.updateStatus"}, {"status_info", status}, {"token", token}});
        const QJsonObject made = call(site,
                                      {{"method", "accountapi.postEvent"},
                                       {"title", "Sourdough workshop"},
                                       {"content", "Bring a jar."},
                                       {"category", "5"},
                                       {"start_time", "12/15/2026/16/58"},
                                       {"end_time", "12/15/2026/18/0"},
                                       {"location", "Harbour Bakery"},
                                       {"token", token}})
                                     .toObject();
        QVERIFY(made.value(QLatin1StringView("event_id")).toInt() > 0);
        // Opens a thread with member 6, which threadWith(site, 6) looks up after the restart.
        call(site, {{"method", "accountapi.sendEmail"}, {"to", "6"}, {"message", "See you at the workshop?"}});
        // Kept in the site's own form, as its answers give every text.
        QCOMPARE(newestStatus(site), fixture::storedForm(status));
        // Stopped with a kill, so the post must already be on disk when this happens.
        stop(first);
    }

    QProcess second;
    const QString site = start(second, true);
    QVERIFY(!site.isEmpty());
    QCOMPARE(newestStatus(site), fixture::storedForm(status));
    // The event as entered: its date and time, no likes, the member who made it attending.
    const QJsonObject event = newestEvent(site);
    QCOMPARE(event.value(QLatin1StringView("title")).toString(), QStringLiteral("Sourdough workshop"));
    QCOMPARE(event.value(QLatin1StringView("start_time_phrase")).toString(), QStringLiteral("December 15, 2026"));
    QCOMPARE(event.value(QLatin1StringView("time_phrase")).toString(), QStringLiteral("4:58 pm"));
    // Category "5" as sent is expected to come back as "Meetups".
    QCOMPARE(event.value(QLatin1StringView("categories")).toString(), QStringLiteral("Meetups"));
    QCOMPARE(event.value(QLatin1StringView("location")).toString(), QStringLiteral("Harbour Bakery"));
    QCOMPARE(event.value(QLatin1StringView("total_like")).toInt(-1), 0);
    // The member who made the event is expected to be attending it, which shows as an rsvp_id of
    // 1.
    QCOMPARE(event.value(QLatin1StringView("rsvp_id")).toInt(), 1);
    QCOMPARE(threadWith(site, 6).value(QLatin1StringView("text")).toString(),
             QStringLiteral("See you at the workshop?"));
    stop(second);

    // Kept without the member's login token.
    QFile kept(QDir(data).filePath(QStringLiteral("posts.jsonl")));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QVERIFY(!kept.readAll().contains(token.toUtf8()));

    QProcess fresh;
    const QString plain = start(fresh, false);
    QVERIFY(!plain.isEmpty());
    // A run without a data folder must not see the post kept by the runs above.
    QVERIFY(newestStatus(plain) != status);
    QVERIFY(threadWith(plain, 6).isEmpty());
    stop(fresh);
}

// Two demo sites on one data folder would each miss what the other kept: the second ends at once,
// saying why, and the first keeps serving. A folder whose demo was killed is free again.
void TestFixtureSiteProgram::oneDemoAtATimeOnADataFolder()
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    // Both programs share one data folder but write separate port files, so the test can tell
    // which of them listened.
    const auto arguments = [&](const QString &portFile) {
        return QStringList{QStringLiteral("--demo"), QStringLiteral("--data-dir"), data, QStringLiteral("--port-file"),
                           dir.filePath(portFile)};
    };
    // A missing port file counts as not served. Otherwise the test fetches a demo picture from the
    // port that the file names.
    const auto served = [&](const QString &portFile) {
        QFile file(dir.filePath(portFile));
        if (!file.open(QIODevice::ReadOnly))
            return false;
        int status = 0;
        fetch(QUrl(QStringLiteral("http://127.0.0.1:%1/pictures/a.png").arg(file.readAll().trimmed().toInt())),
              &status);
        return status == 200;
    };

    QProcess first;
    first.start(QStringLiteral(FIXTURE_SITE_PROGRAM), arguments(QStringLiteral("port-1")));
    QVERIFY(first.waitForStarted(testsupport::EventTimeoutMs));
    // The first program holds the folder from the moment it has written its port.
    QTRY_VERIFY(QFileInfo(dir.filePath(QStringLiteral("port-1"))).size() > 0);

    QProcess second;
    second.start(QStringLiteral(FIXTURE_SITE_PROGRAM), arguments(QStringLiteral("port-2")));
    QVERIFY(second.waitForFinished(testsupport::EventTimeoutMs));
    // The refused start is expected to exit with code 3.
    QCOMPARE(second.exitCode(), 3);
    const QByteArray said = second.readAllStandardError();
    // The message must name the folder by its absolute path.
    QVERIFY2(said.contains("another demo site") && said.contains(QDir(data).absolutePath().toUtf8()), said.constData());
    // The refused program must end before it writes its port file.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("port-2"))));
    QVERIFY(served(QStringLiteral("port-1")));

    // After a kill the folder must be usable again, so whatever claims it must not stay in place
    // after an abrupt end.
    first.kill();
    first.waitForFinished();
    QProcess third;
    third.start(QStringLiteral(FIXTURE_SITE_PROGRAM), arguments(QStringLiteral("port-3")));
    QVERIFY(third.waitForStarted(testsupport::EventTimeoutMs));
    QTRY_VERIFY(QFileInfo(dir.filePath(QStringLiteral("port-3"))).size() > 0);
    QVERIFY(served(QStringLiteral("port-3")));
    third.kill();
    third.waitForFinished();
}

namespace {

// A demo item of a module as one answer of the site holds it, and the key that words its age.
struct AgedSeed
{
    // Names the data row.
    const char *name;
    // The form fields of the call that returns the item.
    QList<QPair<QString, QString>> read;
    const char *list; // where the answer lists it ("" for the output itself)
    const char *idKey; // how it is found in a list ("" for an answer of one item)
    // Compared as text against the item's idKey value. It is left empty for answers that hold one
    // item.
    QString id;
    // The member holding the item's age phrase, such as "2 hours ago".
    const char *phraseKey;
};

const QList<AgedSeed> &agedSeeds()
{
    // Built once and reused, so the row index stored by the _data function still points at the
    // same seed in the test.
    static const QList<AgedSeed> seeds{
        {"feed item",
         {{"method", "accountapi.getFeed"}, {"page", "1"}, {"token", "t"}},
         "",
         "feed_id",
         "9007",
         "time_phrase"},
        {"feed comment",
         {{"method", "accountapi.getFeedComments"}, {"type", "blog"}, {"item_id", "50007"}},
         "",
         "comment_id",
         "1",
         "time_phrase"},
        {"blog entry", {{"method", "accountapi.getBlog"}, {"blogId", "500"}}, "", "", {}, "time_stamp"},
        {"video", {{"method", "accountapi.getVideoById"}, {"videoId", "800"}}, "", "", {}, "time_stamp"},
        {"listing", {{"method", "accountapi.getListing"}, {"listingId", "700"}}, "", "", {}, "time_stamp"},
        {"song", {{"method", "accountapi.getSong"}, {"songId", "400"}}, "", "", {}, "time_stamp"},
        {"notification", {{"method", "accountapi.getNotifications"}}, "", "notification_id", "30", "time_phrase"},
        {"mail", {{"method", "accountapi.getEmail"}, {"page", "1"}}, "emails", "user_id", "2", "time_phrase"},
        {"friend request", {{"method", "accountapi.getPendingFriendRequest"}}, "", "request_id", "81", "time_phrase"},
    };
    return seeds;
}

}

// The demo's items age from one "now" that the data folder keeps from the first start: a restart
// words them as before, and a folder whose "now" is three days old shows them three days older,
// in every module, as what the member posted there has aged too.
void TestFixtureSiteProgram::demoAgesFromItsKeptNow_data()
{
    QTest::addColumn<int>("seed");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("older");
    // Each older phrase is the fresh one plus three days: a video goes from "1 day ago" to "4 days
    // ago" and a song from "6 days ago" to "9 days ago", while items only hours old read "3 days
    // ago".
    const QHash<QString, QPair<QString, QString>> ages{
        {"feed item", {"2 hours ago", "3 days ago"}},      {"feed comment", {"1 hour ago", "3 days ago"}},
        {"blog entry", {"2 hours ago", "3 days ago"}},     {"video", {"1 day ago", "4 days ago"}},
        {"listing", {"4 days ago", "7 days ago"}},         {"song", {"6 days ago", "9 days ago"}},
        {"notification", {"1 hour ago", "3 days ago"}},    {"mail", {"1 hour ago", "3 days ago"}},
        {"friend request", {"2 hours ago", "3 days ago"}},
    };
    for (qsizetype i = 0; i < agedSeeds().size(); ++i) {
        const QString name = QString::fromLatin1(agedSeeds().at(i).name);
        // The row carries the seed's index, and its expected phrases are looked up by the seed's
        // name. A name missing from `ages` would give empty phrases.
        QTest::addRow("%s", agedSeeds().at(i).name) << int(i) << ages.value(name).first << ages.value(name).second;
    }
}

void TestFixtureSiteProgram::demoAgesFromItsKeptNow()
{
    QFETCH(int, seed);
    QFETCH(QString, fresh);
    QFETCH(QString, older);
    const AgedSeed &aged = agedSeeds().at(seed);
    const auto phraseOn = [&](const QString &site) {
        QJsonValue answer = call(site, aged.read);
        // A non-empty list key means the items sit under that member rather than in the output
        // itself, as with "emails".
        if (*aged.list)
            answer = answer.toObject().value(QLatin1StringView(aged.list));
        if (!*aged.idKey)
            return answer.toObject().value(QLatin1StringView(aged.phraseKey)).toString();
        for (const QJsonValue &item : answer.toArray()) {
            const QJsonObject json = item.toObject();
            // Read through QVariant so a numeric id such as 9007 and a string id both compare as
            // text.
            if (json.value(QLatin1StringView(aged.idKey)).toVariant().toString() == aged.id)
                return json.value(QLatin1StringView(aged.phraseKey)).toString();
        }
        // The text stands in for the phrase, so a missing item fails the comparison with a
        // readable value.
        return QStringLiteral("(not listed)");
    };
    // The seed's phrase on a demo started on `folder`, which then ends.
    const auto phraseServedOn = [&](const QString &folder) {
        QProcess program;
        const QString site = startDemo(program, folder);
        // Same here, for a site that never reported a port.
        const QString phrase = site.isEmpty() ? QStringLiteral("(not started)") : phraseOn(site);
        stop(program);
        return phrase;
    };
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("data"));
    const auto keptNow = [&] {
        QFile file(QDir(data).filePath(QStringLiteral("demo-now.txt")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // A folder whose demo began three days ago.
    const QString oldData = dir.filePath(QStringLiteral("old"));
    QVERIFY(QDir().mkpath(oldData));
    QFile old(QDir(oldData).filePath(QStringLiteral("demo-now.txt")));
    QVERIFY(old.open(QIODevice::WriteOnly));
    // Written in the format the program keeps, with the time set three days before now.
    old.write(QDateTime::currentDateTimeUtc().addDays(-3).toString(Qt::ISODateWithMs).toLatin1() + '\n');
    old.close();
    // The old folder is tested first and separately, so its three days cannot leak into the fresh
    // folder.
    QCOMPARE(phraseServedOn(oldData), older);

    // A fresh folder keeps the first start's "now", and a restart reads it back and leaves it.
    QCOMPARE(phraseServedOn(data), fresh);
    // The first start on an empty folder must have written its own "now".
    const QByteArray firstNow = keptNow();
    QVERIFY(QDateTime::fromString(QString::fromLatin1(firstNow.trimmed()), Qt::ISODateWithMs).isValid());
    QCOMPARE(phraseServedOn(data), fresh);
    // A restart must read the kept "now" and not rewrite it.
    QCOMPARE(keptNow(), firstNow);
}

// A kept "now" that says no moment is written anew, and the demo starts all the same.
void TestFixtureSiteProgram::unreadableKeptNowStartsAnew()
{
    QTemporaryDir dir;
    QFile kept(dir.filePath(QStringLiteral("demo-now.txt")));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    // The file exists but holds no readable moment.
    kept.write("yesterday-ish\n");
    kept.close();
    QProcess program;
    // The temporary folder itself is the data folder, so the program finds the file written above.
    const QString site = startDemo(program, dir.path());
    QVERIFY(!site.isEmpty());
    // Blog 500 reads "2 hours ago", as on a fresh folder, so ages count from a new "now" and not
    // from anything taken from the bad file.
    QCOMPARE(call(site, {{"method", "accountapi.getBlog"}, {"blogId", "500"}})
                 .toObject()
                 .value(QLatin1StringView("time_stamp"))
                 .toString(),
             QStringLiteral("2 hours ago"));
    stop(program);
    // Read after stop, once the program has ended, and expected to name the file it could not
    // read.
    QVERIFY(program.readAllStandardError().contains("demo-now.txt"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    // The file now holds a valid moment in the same ISO form.
    const QDateTime written = QDateTime::fromString(QString::fromLatin1(kept.readAll().trimmed()), Qt::ISODateWithMs);
    QVERIFY(written.isValid());
}

// Runs the test with a non-GUI application, whose event loop serves the network waits.
QTEST_GUILESS_MAIN(TestFixtureSiteProgram)
#include "tst_fixturesiteprogram.moc"
