// The server settings: the answer's reading, and the request against the fixture site.
#include "core/settingmanager.h"
#include "fixture-site/area_session.h"
#include "fixture-site/fixturesite.h"
#include "platform/secretstore.h"
#include "support/delegaterecorder.h"
#include "support/failuretable.h"
#include "support/testsupport.h"

#include <QJsonDocument>
#include <QtTest>

namespace {

// Keeps every settings dictionary and error text, and also reports each call to the
// DelegateRecorder base under the names "settings" and "settingsError". The failure table rows are
// handed this recorder.
class Recorder : public QObject, public testsupport::DelegateRecorder, public SettingManagerDelegate
{
public:
    QList<QVariantMap> dicts;
    QStringList errors;
    void getSettingDictSuccessfullyWithDict(const QVariantMap &settings) override
    {
        dicts << settings;
        record(QStringLiteral("settings"));
    }
    void getSettingDictError(const QString &error) override
    {
        errors << error;
        recordFailure(QStringLiteral("settingsError"), error);
    }
};

// Implements neither method: it must be left alone.
class Silent : public QObject, public SettingManagerDelegate
{
};

}

class TestSettingManager : public QObject
{
    Q_OBJECT

private slots:
    // One fixture site is started for the whole test case and kept in m_site.
    void initTestCase() { m_site = testsupport::startSite(); }
    // Before each test the site must report itself quiet, so a request from an earlier test cannot
    // be counted by this one.
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // Text values are read as numbers after leading blanks and a sign: "  +01" gives 1, so true,
    // and " -000" gives 0, so false. "0x1" reads as zero, while words such as "Yes" or "true" give
    // true. Numbers are true when nonzero. Null, missing, empty text and an object all give false.
    void displayFacebookReading_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("expected");
        QTest::addRow("missing") << QByteArray("{}") << false;
        QTest::addRow("null") << QByteArray(R"({"display_fb": null})") << false;
        QTest::addRow("text 1") << QByteArray(R"({"display_fb": "1"})") << true;
        QTest::addRow("text 0") << QByteArray(R"({"display_fb": "0"})") << false;
        QTest::addRow("text true") << QByteArray(R"({"display_fb": "true"})") << true;
        QTest::addRow("text false") << QByteArray(R"({"display_fb": "false"})") << false;
        QTest::addRow("blanks, sign, zeros") << QByteArray(R"({"display_fb": "  +01"})") << true;
        QTest::addRow("only zeros") << QByteArray(R"({"display_fb": " -000"})") << false;
        QTest::addRow("Yes") << QByteArray(R"({"display_fb": "Yes"})") << true;
        QTest::addRow("no") << QByteArray(R"({"display_fb": "no"})") << false;
        QTest::addRow("empty text") << QByteArray(R"({"display_fb": ""})") << false;
        QTest::addRow("0x1 reads as zero") << QByteArray(R"({"display_fb": "0x1"})") << false;
        QTest::addRow("number 2") << QByteArray(R"({"display_fb": 2})") << true;
        QTest::addRow("number 0") << QByteArray(R"({"display_fb": 0})") << false;
        QTest::addRow("JSON true") << QByteArray(R"({"display_fb": true})") << true;
        QTest::addRow("an object") << QByteArray(R"({"display_fb": {"a": 1}})") << false;
    }

    void displayFacebookReading()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, expected);
        const QVariantMap settings = SettingManager::settingsFromAnswer(QJsonDocument::fromJson(answer).object());
        // The key is always present and always a Bool, even when the answer lacks it or holds
        // null.
        QCOMPARE(settings.value(QStringLiteral("display_fb")).typeId(), QMetaType::Bool);
        QCOMPARE(settings.value(QStringLiteral("display_fb")).toBool(), expected);
    }

    // The expected key lists are in QVariantMap's sorted order. display_fb is always there. app_id
    // appears only as text, never when null. phrases appears only when it is an object. Unrelated
    // keys such as "other" are dropped.
    void keysOfTheDictionary_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("keys");
        QTest::addRow("display_fb null only") << QByteArray(R"({"display_fb": null})") << QStringList{"display_fb"};
        QTest::addRow("app_id null") << QByteArray(R"({"app_id": null})") << QStringList{"display_fb"};
        QTest::addRow("app_id text") << QByteArray(R"({"app_id": "123"})") << QStringList{"app_id", "display_fb"};
        QTest::addRow("phrases null are left out") << QByteArray(R"({"phrases": null})") << QStringList{"display_fb"};
        QTest::addRow("phrases of another kind") << QByteArray(R"({"phrases": "x"})") << QStringList{"display_fb"};
        QTest::addRow("phrases") << QByteArray(R"({"phrases": {"a.b": "c"}, "other": 1})")
                                 << QStringList{"display_fb", "phrases"};
    }

    void keysOfTheDictionary()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, keys);
        QCOMPARE(SettingManager::settingsFromAnswer(QJsonDocument::fromJson(answer).object()).keys(), keys);
    }

    void requestCarriesNoTokenEvenWhenSignedIn()
    {
        // A token is stored to prove the settings request leaves it out even for a signed-in
        // member.
        SecretStore::shared().setValue(SecretStore::Token, QStringLiteral("signed-in-token"));
        m_site->clearRequests();
        Recorder recorder;
        SettingManager &manager = SettingManager::defaultManager();
        // The splash sends first and sets itself right after.
        manager.getSettingDictFromServer();
        // The delegate is set only after the request is sent, yet it still receives the answer.
        manager.setSettingManagerDelegate(&recorder);
        QTRY_COMPARE(recorder.dicts.size(), 1);
        const QVariantMap settings = recorder.dicts.constFirst();
        QCOMPARE(settings.value(QStringLiteral("display_fb")), QVariant(true));
        QCOMPARE(settings.value(QStringLiteral("app_id")), QVariant(fixture::session::FacebookAppId));
        QVERIFY(settings.value(QStringLiteral("phrases")).toMap().contains(QStringLiteral("feed.like")));

        // The last request to the settings path is a GET whose raw target is exactly the index.php
        // form, with an empty body. There is no place for the stored token.
        const fixture::Request request = m_site->requestsFor(QStringLiteral("/accountapi/setting/")).constLast();
        QCOMPARE(request.verb, QByteArray("GET"));
        QCOMPARE(request.rawTarget, QStringLiteral("/index.php?do=/accountapi/setting/"));
        QVERIFY(request.body.isEmpty());
        // The token is removed because SecretStore is shared with the other tests.
        SecretStore::shared().remove(SecretStore::Token);
    }

    void failureGivesTheFullDescription()
    {
        // Only the next settings request is answered with an HTML 503. The recorder must then get
        // one error and no dictionary.
        m_site->scriptNext(QStringLiteral("/accountapi/setting/"), fixture::Response::html("<p>down</p>", 503));
        Recorder recorder;
        SettingManager::defaultManager().setSettingManagerDelegate(&recorder);
        SettingManager::defaultManager().getSettingDictFromServer();
        QTRY_COMPARE(recorder.errors.size(), 1);
        QVERIFY(recorder.dicts.isEmpty());
        // The longer text names the address; the short one would not.
        QVERIFY2(recorder.errors.constFirst().contains(QStringLiteral("127.0.0.1")),
                 qPrintable(recorder.errors.constFirst()));
    }

    // The settings page is not an "api.php" operation: any JSON answer without an error is its
    // dictionary.
    void failureTable_data() { testsupport::addFailureRows({{QStringLiteral("settings")}}); }

    // A token is stored for this row. The same text is handed to runFailureRow along with the
    // settings path and the call that sends the request.
    void failureTable()
    {
        SecretStore::shared().setValue(SecretStore::Token, QStringLiteral("settings-token"));
        Recorder recorder;
        SettingManager &manager = SettingManager::defaultManager();
        manager.setSettingManagerDelegate(&recorder);
        testsupport::runFailureRow(*m_site, QStringLiteral("/accountapi/setting/"), recorder,
                                   [&] { manager.getSettingDictFromServer(); }, {QStringLiteral("settings-token")});
        SecretStore::shared().remove(SecretStore::Token);
    }

    // Silent replaces earlier as delegate before the first request, so the first answer must reach
    // neither of them.
    void aDelegateWithoutTheMethodGetsNothing()
    {
        Silent silent;
        Recorder earlier;
        SettingManager &manager = SettingManager::defaultManager();
        m_site->clearRequests();
        manager.setSettingManagerDelegate(&earlier);
        manager.setSettingManagerDelegate(&silent);
        manager.getSettingDictFromServer();
        // The earlier delegate asks again after that; it must hear only its own answer.
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("/accountapi/setting/")).size(), 1);
        manager.setSettingManagerDelegate(&earlier);
        manager.getSettingDictFromServer();
        QTRY_COMPARE(earlier.dicts.size(), 1);
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("/accountapi/setting/")).size(), 2);
        // After both requests have reached the site, earlier still holds one dictionary: only the
        // answer to its own request.
        QCOMPARE(earlier.dicts.size(), 1);
    }

private:
    // Owned for the whole test case; created in initTestCase.
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_GUILESS_MAIN(TestSettingManager)
#include "tst_settingmanager.moc"
