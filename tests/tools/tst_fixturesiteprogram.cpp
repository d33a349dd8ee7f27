// The fixture site as the demo run starts it: a separate program that reports its port.
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "support/testsupport.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using fixture::FixtureSite;
using fixture::Request;
using fixture::Response;

namespace {

// An area of this test's own: registration from a static must reach every site's demo data.
int installCount = 0;
void installProbeArea(FixtureSite &site)
{
    ++installCount;
    site.onApi(QStringLiteral("probe.ping"), [](const Request &) { return Response::output(QStringLiteral("pong")); });
}
const fixture::AreaRegistration probeArea("probe", &installProbeArea);

}

class TestFixtureSiteProgram : public QObject
{
    Q_OBJECT

private slots:
    void registeredAreasInstallDemoData();
    void demoCastIsConsistent();
    void programReportsPortAndConfig();
    void programRefusesBadPort();

private:
    QByteArray fetch(const QUrl &url, int *status = nullptr);
    QNetworkAccessManager m_network;
};

QByteArray TestFixtureSiteProgram::fetch(const QUrl &url, int *status)
{
    QNetworkReply *reply = m_network.get(QNetworkRequest(url));
    QSignalSpy finished(reply, &QNetworkReply::finished);
    finished.wait(testsupport::EventTimeoutMs);
    if (status)
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return reply->readAll();
}

void TestFixtureSiteProgram::registeredAreasInstallDemoData()
{
    FixtureSite bare;
    QVERIFY(bare.listen());
    int status = 0;
    fetch(QUrl(bare.url() + QStringLiteral("api.php?method=probe.ping")), &status);
    QCOMPARE(status, 404); // nothing installed without the demo data

    FixtureSite demo;
    QVERIFY(demo.areas().contains(QStringLiteral("probe")));
    const int before = installCount;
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
        QCOMPARE(fixture::demoMember(member.id), &member);
    }
    // Areas look members up by id and sign-in by e-mail: both must be unique.
    QCOMPARE(ids.size(), members.size());
    QCOMPARE(emails.size(), members.size());
    QCOMPARE(fixture::demoMember(-1), nullptr);

    FixtureSite site;
    QVERIFY(site.listen());
    int status = 0;
    QImage picture;
    QVERIFY(picture.loadFromData(fetch(QUrl(fixture::absolute(site, members.last().picture)), &status)));
    QCOMPARE(status, 200);
    QCOMPARE(fixture::absolute(site, QStringLiteral("/pictures/a.png")), site.url() + QStringLiteral("pictures/a.png"));
}

void TestFixtureSiteProgram::programReportsPortAndConfig()
{
    QTemporaryDir dir;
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
    QVERIFY(ok && port > 0);
    const QString url = QStringLiteral("http://127.0.0.1:%1/").arg(port);

    QTRY_VERIFY(program.canReadLine());
    QCOMPARE(QString::fromUtf8(program.readLine().trimmed()), QStringLiteral("fixture site listening on ") + url);

    QFile config(dir.filePath(QStringLiteral("resources/config.plist")));
    QVERIFY(config.open(QIODevice::ReadOnly));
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
    program.start(QStringLiteral(FIXTURE_SITE_PROGRAM), {QStringLiteral("--port"), QStringLiteral("99999")});
    QVERIFY(program.waitForFinished(testsupport::EventTimeoutMs));
    QVERIFY(program.exitCode() != 0);
    QVERIFY(program.readAllStandardError().contains("bad port"));
}

QTEST_GUILESS_MAIN(TestFixtureSiteProgram)
#include "tst_fixturesiteprogram.moc"
