// The notification list and the older module list, against the fixture site.
#include "core/apiverdict.h"
#include "core/entitystore.h"
#include "core/modulemanager.h"
#include "core/notificationmanager.h"
#include "fixture-site/fixturesite.h"
#include "platform/secretstore.h"
#include "support/delegaterecorder.h"
#include "support/failuretable.h"
#include "support/largeanswer.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

using fixture::Response;

// The recorder turns the delegate callbacks into recorded calls: "list:<count>" on success and
// "error:<text>" on failure. It also keeps the last list, so individual fields can be checked.
class NotificationRecorder : public QObject, public testsupport::DelegateRecorder, public NotificationManagerDelegate
{
public:
    NotificationList notifications;
    void getAllNotificationsForUserSuccessfullWithNotifications(const NotificationList &list) override
    {
        notifications = list;
        record(QStringLiteral("list"), {int(list.size())});
    }
    void getAllNotificationsForUserError(const QString &error) override
    {
        recordFailure(QStringLiteral("error"), error);
    }
};

// When set, journalMessage appends to this list. failureOrder points it at the recorder's event
// list, so log lines and delegate calls interleave in one shared order.
QStringList *journal = nullptr;

// Only the managers' own lines: the request layer writes to the same category at debug level.
void journalMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug messages and every category other than the core one are dropped. Otherwise
    // request-layer lines would land between the events and spoil the ordering check.
    if (journal && type != QtDebugMsg && QLatin1String(context.category) == QLatin1String("quorvia.core"))
        *journal << QStringLiteral("log:") + message;
}

// The module recorder follows the same pattern, with separate labels for module results, page
// results and their errors. The optional log list lets its calls share a list with journal lines.
class ModuleRecorder : public QObject, public testsupport::DelegateRecorder, public ModuleDelegate
{
public:
    ModuleList modules;
    explicit ModuleRecorder(QStringList *log = nullptr) { setJournal(log); }
    void getModuleInfoFromWebserviceSuccessfullyWith(const ModuleList &list) override
    {
        modules = list;
        record(QStringLiteral("modules"), {int(list.size())});
    }
    void getModuleInfoFromWebserviceError(const QString &error) override
    {
        recordFailure(QStringLiteral("moduleError"), error);
    }
    void getModulePagesInfoSuccessfullyWith(const ModuleList &list) override
    {
        modules = list;
        record(QStringLiteral("pages"), {int(list.size())});
    }
    void getModulePagesInfoError(const QString &error) override { recordFailure(QStringLiteral("pageError"), error); }
};

// An unset optional renders as "<unset>", which keeps it apart from an empty string and from a
// key-name fallback.
QString text(const std::optional<QString> &value)
{
    return value.value_or(QStringLiteral("<unset>"));
}

// An unset integer renders as "<unset>", so expected strings can tell 0 apart from a missing
// value.
QString number(const std::optional<qint32> &value)
{
    return value ? QString::number(*value) : QStringLiteral("<unset>");
}

}

class TestNotificationManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_site = testsupport::startSignedIn(QStringLiteral("member-token")); }

    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void notificationMapping_data()
    {
        // The rows pin down the text and id rules. A null text takes its own key name; for
        // example, message null reads "message". A missing text stays unset. A missing, null or
        // unreadable notification_id reads 0.
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<QString>("expected"); // nID|nText|nDate|nUserID|nItemID|nItemType
        QTest::addRow("full, item target")
            << QByteArray(R"({"notification_id": "31", "message": "m", "time_phrase": "now",
                              "quorvia": {"link": {"request": {"item_id": 9, "type_id": "photo"}}}})")
            << "31|m|now|<unset>|9|photo";
        QTest::addRow("message null, time missing")
            << QByteArray(R"({"message": null})") << "0|message|<unset>|<unset>|0|<unset>";
        // The target rule across these rows depends on type_id. When the request has a type_id
        // key, even a null one, it is an item target: item_id fills nItemID (0 if unreadable) and
        // nUserID stays unset. Without type_id it is a member target: user_id fills nUserID (0
        // when absent or null) and nItemID stays unset. With no usable request at all, nItemID is
        // 0 and nUserID is unset.
        QTest::addRow("member target") << QByteArray(R"({"quorvia": {"link": {"request": {"user_id": 5}}}})")
                                       << "0|<unset>|<unset>|5|<unset>|<unset>";
        QTest::addRow("single other key") << QByteArray(R"({"quorvia": {"link": {"request": {"item_id": 5}}}})")
                                          << "0|<unset>|<unset>|0|<unset>|<unset>";
        QTest::addRow("type_id null") << QByteArray(
                                             R"({"quorvia": {"link": {"request": {"item_id": 9, "type_id": null}}}})")
                                      << "0|<unset>|<unset>|<unset>|9|type_id";
        QTest::addRow("no quorvia") << QByteArray(R"({"notification_id": 4})") << "4|<unset>|<unset>|<unset>|0|<unset>";
        QTest::addRow("quorvia of another kind")
            << QByteArray(R"({"quorvia": [1]})") << "0|<unset>|<unset>|<unset>|0|<unset>";
        QTest::addRow("null ids")
            << QByteArray(R"({"notification_id": null, "quorvia": {"link": {"request": {"user_id": null}}}})")
            << "0|<unset>|<unset>|0|<unset>|<unset>";
        // No member or item is ever made up: an unreadable id reads 0 as well.
        QTest::addRow("unreadable ids")
            << QByteArray(R"({"notification_id": "abc", "quorvia": {"link": {"request": {"item_id": "abc",
                              "type_id": "photo"}}}})")
            << "0|<unset>|<unset>|<unset>|0|photo";
    }

    void notificationMapping()
    {
        QFETCH(QByteArray, element);
        QFETCH(QString, expected);
        // Each element is parsed by the static notificationFrom. The six fields are joined with
        // "|", so a single comparison covers set, unset and zero values together.
        const auto n = NotificationManager::notificationFrom(QJsonDocument::fromJson(element).object());
        const QString actual = QStringList{number(n->nID),     text(n->nText),     text(n->nDate),
                                           number(n->nUserID), number(n->nItemID), text(n->nItemType)}
                                   .join(QLatin1Char('|'));
        QCOMPARE(actual, expected);
    }

    void nullTextsTakeTheirKeyNames()
    {
        // Every text field given as JSON null must take its key's own name instead of staying
        // unset.
        const auto n = NotificationManager::notificationFrom(
            QJsonDocument::fromJson(
                R"({"message": null, "user_image": null, "icon": null, "time_phrase": null, "link": null})")
                .object());
        QCOMPARE(text(n->nText), QStringLiteral("message"));
        QCOMPARE(text(n->nUserImageUrl), QStringLiteral("user_image"));
        QCOMPARE(text(n->nIcon), QStringLiteral("icon"));
        QCOMPARE(text(n->nDate), QStringLiteral("time_phrase"));
        QCOMPARE(text(n->nLink), QStringLiteral("link"));
    }

    void demoListInOrder()
    {
        NotificationRecorder recorder;
        NotificationManager::defaultManager().setNotificationManagerDelegate(&recorder);
        // With no scripted answer, the site's list is expected to hold four notifications. The
        // first and second entries confirm that order is kept.
        NotificationManager::defaultManager().getAllNotificationsForUser();
        QTRY_COMPARE(recorder.calls(), QStringList{QStringLiteral("list:4")});
        QCOMPARE(recorder.notifications.front()->nID, 31);
        QCOMPARE(recorder.notifications.front()->nUserID, 2);
        QCOMPARE(recorder.notifications.at(1)->nItemType, QStringLiteral("photo"));

        const fixture::Request request = m_site->requestsFor(QStringLiteral("accountapi.getNotifications")).constLast();
        QCOMPARE(request.verb, QByteArray("GET"));
        // The request must be a GET carrying only the method and token parameters.
        QCOMPARE(request.params.keys(), (QList<QString>{QStringLiteral("method"), QStringLiteral("token")}));
    }

    // A long session refreshing one list: the store writes as the answers come and keeps one row per
    // notification, with the values of the latest answer; the save at quit adds nothing twice.
    void refreshesKeepOneRowPerNotification()
    {
        QTemporaryDir dir;
        EntityStore &store = EntityStore::shared();
        // The store is then pointed at a temporary database, and the guard points it back on exit.
        QVERIFY(store.save()); // what earlier rows made goes to their file, not to this row's
        const QString previousPath = store.filePath();
        const QString path = dir.filePath(QStringLiteral("Quorvia3.sqlite"));
        store.setFilePath(path);
        const auto restore = qScopeGuard([&] { store.setFilePath(previousPath); });

        // Ids run from 7000 to 7049 and each refresh changes only the message text. Thirty
        // refreshes make 1500 list entries for just 50 distinct notifications.
        constexpr int Items = 50;
        constexpr int Refreshes = 30; // three times a batch of the store
        NotificationRecorder recorder;
        NotificationManager::defaultManager().setNotificationManagerDelegate(&recorder);
        // Each refresh scripts the next answer and then waits for the (refresh + 1)th delegate
        // call. The answers are therefore handled strictly one after another.
        for (int refresh = 0; refresh < Refreshes; ++refresh) {
            QJsonArray items;
            for (int i = 0; i < Items; ++i)
                items.append(QJsonObject{{"notification_id", 7000 + i},
                                         {"message", QStringLiteral("refresh %1 item %2").arg(refresh).arg(i)}});
            m_site->scriptNext(QStringLiteral("accountapi.getNotifications"),
                               Response::json(QJsonObject{{"output", items}}));
            NotificationManager::defaultManager().getAllNotificationsForUser();
            QVERIFY(recorder.waitFor(refresh + 1, testsupport::EventTimeoutMs));
        }
        // Written during the session, not only at quit: the store holds less than a batch.
        QTRY_VERIFY_WITH_TIMEOUT(store.pendingCount() < int(EntityStore::BatchSize), testsupport::EventTimeoutMs);
        QVERIFY(QFileInfo::exists(path));

        QVERIFY(store.save());
        // A separate SQLite connection reads the rows ordered by nID. The ids must run 7000 to
        // 7049 with no gaps, each carrying the text of refresh 29, and the final count of 50 rules
        // out duplicate rows.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("refresh-reader"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        {
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("SELECT nID, nText FROM Notification ORDER BY nID")));
            int rows = 0;
            while (query.next()) {
                QCOMPARE(query.value(0).toInt(), 7000 + rows);
                QCOMPARE(query.value(1).toString(), QStringLiteral("refresh %1 item %2").arg(Refreshes - 1).arg(rows));
                ++rows;
            }
            QCOMPARE(rows, Items);
        }
        // The connection is closed and the handle dropped before removeDatabase, so Qt does not
        // report the connection as still in use.
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("refresh-reader"));
    }

    // An answer of 100,000 notifications lands whole and in order, parsed while the event loop keeps
    // turning; its entities join the store.
    void hugeAnswerLandsWhileTheLoopTurns()
    {
        constexpr int Items = 100000;
        QJsonArray items;
        // Element i uses i as its id, in its message and as its member target. The last element
        // must therefore read 100000 in all three fields.
        for (int i = 1; i <= Items; ++i)
            items.append(
                QJsonObject{{"notification_id", i},
                            {"message", QStringLiteral("notification %1").arg(i)},
                            {"quorvia", QJsonObject{{"link", QJsonObject{{"request", QJsonObject{{"user_id", i}}}}}}}});
        m_site->scriptNext(QStringLiteral("accountapi.getNotifications"),
                           Response::json(QJsonObject{{"output", items}}));
        items = {};

        QTemporaryDir dir;
        EntityStore &store = EntityStore::shared();
        QVERIFY(store.save()); // what earlier rows made goes to their file, not to this row's
        const QString previousPath = store.filePath();
        store.setFilePath(dir.filePath(QStringLiteral("Quorvia3.sqlite")));
        const auto restore = qScopeGuard([&] { store.setFilePath(previousPath); });

        // landAnswer runs the notifications operation to its end. The result must be present and
        // not failed. turnsWhileParsed > 0 shows that the event loop turned during parsing.
        const auto landed = testsupport::landAnswer(NotificationManager::notificationsOperation());
        QVERIFY(!landed.failed);
        QVERIFY(landed.result);
        const NotificationList &list = *landed.result;
        QCOMPARE(int(list.size()), Items);
        QCOMPARE(list.front()->nID, 1);
        QCOMPARE(list.front()->nText, QStringLiteral("notification 1"));
        QCOMPARE(list.back()->nID, Items);
        QCOMPARE(list.back()->nUserID, Items);
        QCOMPARE(list.back()->nText, QStringLiteral("notification %1").arg(Items));
        QVERIFY(landed.turnsWhileParsed > 0);

        // The answer's entities are written as the loop turns, thousands a transaction: the save
        // comes once the writer caught up (less than a batch waits), a write at a time.
        QVERIFY(testsupport::waitForSteps([&store] { return store.pendingCount() < int(EntityStore::BatchSize); },
                                          [&store] { return store.pendingCount(); }));
        // The explicit save must leave nothing pending. A positive storeId on the last entity
        // shows it was adopted by the store and written.
        QVERIFY(store.save());
        QCOMPARE(store.pendingCount(), 0);
        QVERIFY(list.back()->storeId > 0); // adopted by the store and written
    }

    // A list without usable elements is an empty list; an answer without a list is a failed load.
    void unusableOutputIsAnEmptyList_data()
    {
        // An object, or a missing output key, fails with Api::NoListText. An empty array, or one
        // with no objects, succeeds with count 0, so non-object elements are skipped rather than
        // failing the load.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("call");
        QTest::addRow("object") << QByteArray(R"({"output": {}})") << "error:" + Api::NoListText;
        QTest::addRow("empty array") << QByteArray(R"({"output": []})") << "list:0";
        QTest::addRow("missing") << QByteArray(R"({"api": {}})") << "error:" + Api::NoListText;
        QTest::addRow("only non-objects") << QByteArray(R"({"output": [1, "a", null]})") << "list:0";
    }

    void unusableOutputIsAnEmptyList()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, call);
        m_site->scriptNext(QStringLiteral("accountapi.getNotifications"),
                           Response::json(QJsonDocument::fromJson(answer)));
        NotificationRecorder recorder;
        NotificationManager::defaultManager().setNotificationManagerDelegate(&recorder);
        NotificationManager::defaultManager().getAllNotificationsForUser();
        QTRY_COMPARE(recorder.calls(), QStringList{call});
    }

    void failureCreatesNothing()
    {
        // The pending count is taken before the call. The request is issued while an Offline
        // object is alive. The single error must leave the count unchanged, showing that a failed
        // load creates no entities.
        const int before = EntityStore::shared().pendingCount();
        NotificationRecorder recorder;
        NotificationManager::defaultManager().setNotificationManagerDelegate(&recorder);
        {
            testsupport::Offline offline;
            NotificationManager::defaultManager().getAllNotificationsForUser();
        }
        QTRY_COMPARE(recorder.calls().size(), 1);
        QVERIFY(recorder.calls().constFirst().startsWith(QStringLiteral("error:")));
        QCOMPARE(EntityStore::shared().pendingCount(), before);
    }

    // Each list meets every failure of the table; any JSON answer is a list, maybe empty.
    void failureTable_data()
    {
        using testsupport::Outcome;
        testsupport::addFailureRows(
            {{QStringLiteral("notifications")}, {QStringLiteral("modules")}, {QStringLiteral("pages")}});
    }

    void failureTable()
    {
        // Notifications use their own recorder and method. Both module operations hit getUserInfo
        // and differ only in the call made and the failure label expected. The member token is
        // passed as the secret for every row.
        QFETCH(QString, operation);
        const QStringList secrets{QStringLiteral("member-token")};
        if (operation == QLatin1StringView("notifications")) {
            NotificationRecorder recorder;
            NotificationManager &manager = NotificationManager::defaultManager();
            manager.setNotificationManagerDelegate(&recorder);
            testsupport::runFailureRow(
                *m_site, QStringLiteral("accountapi.getNotifications"), recorder,
                [&] { manager.getAllNotificationsForUser(); }, secrets, QStringLiteral("error"));
            return;
        }
        ModuleRecorder recorder;
        ModuleManager &manager = ModuleManager::defaultManager();
        manager.setDelegate(&recorder);
        const bool pages = operation == QLatin1StringView("pages");
        testsupport::runFailureRow(
            *m_site, QStringLiteral("accountapi.getUserInfo"), recorder,
            [&] { pages ? manager.modulePagesInfoFromWebServiceWith(1) : manager.moduleInfoFromWebServiceWith(1); },
            secrets, pages ? QStringLiteral("pageError") : QStringLiteral("moduleError"));
    }

    void moduleEntries()
    {
        // The scripted answer comes from session_modules.json. The first entry's link must be kept
        // exactly as sent and its module name left unset. User id 6 must be sent as user_id,
        // together with login=true.
        m_site->scriptNext(
            QStringLiteral("accountapi.getUserInfo"),
            Response::json(QJsonDocument::fromJson(testsupport::readData(QStringLiteral("session_modules.json")))));
        QStringList events;
        ModuleRecorder recorder(&events);
        ModuleManager::defaultManager().setDelegate(&recorder);
        ModuleManager::defaultManager().moduleInfoFromWebServiceWith(6);
        QTRY_COMPARE(events, QStringList{QStringLiteral("modules:2")});
        QCOMPARE(recorder.modules[0]->mName, QStringLiteral("blog"));
        QCOMPARE(recorder.modules[0]->mLink, QStringLiteral("http://x/index.php?do=/blog/browse")); // as sent
        QCOMPARE(recorder.modules[0]->mImage, QStringLiteral("i.png"));
        QVERIFY(!recorder.modules[0]->mModuleName.has_value());
        QCOMPARE(recorder.modules[1]->mName, QStringLiteral("module"));
        QCOMPARE(recorder.modules[1]->mLink, QStringLiteral("link"));
        QCOMPARE(recorder.modules[1]->mImage, QStringLiteral("icon"));
        const fixture::Request request = m_site->requestsFor(QStringLiteral("accountapi.getUserInfo")).constLast();
        QCOMPARE(request.param(QStringLiteral("user_id")), QStringLiteral("6"));
        QCOMPARE(request.param(QStringLiteral("login")), QStringLiteral("true"));
    }

    void pageEntriesAndEmptyAnswers()
    {
        QStringList events;
        ModuleRecorder recorder(&events);
        ModuleManager &manager = ModuleManager::defaultManager();
        manager.setDelegate(&recorder);
        // The sidebar list holds a title-only object, a number and an object whose icon is null.
        // The number is skipped, which gives 2 pages. A missing or null field reads as its key
        // name: the first page's image becomes "icon_image" and the second page's name becomes
        // "title".
        m_site->scriptNext(QStringLiteral("accountapi.getUserInfo"),
                           Response::json(QJsonDocument::fromJson(
                               R"({"output": {"sidebar_item": [{"title": "P"}, 7, {"icon_image": null}]}})")));
        manager.modulePagesInfoFromWebServiceWith(1);
        QTRY_COMPARE(events, QStringList{QStringLiteral("pages:2")});
        QCOMPARE(recorder.modules[0]->mPageName, QStringLiteral("P"));
        QCOMPARE(recorder.modules[0]->mPageImage, QStringLiteral("icon_image"));
        QCOMPARE(recorder.modules[1]->mPageName, QStringLiteral("title"));
        // An empty output object for the module request succeeds as "modules:0", unlike the
        // notifications request, where an object output fails.
        m_site->scriptNext(QStringLiteral("accountapi.getUserInfo"),
                           Response::json(QJsonObject{{QStringLiteral("output"), QJsonObject{}}}));
        manager.moduleInfoFromWebServiceWith(1);
        QTRY_COMPARE(events.size(), 2);
        QCOMPARE(events.at(1), QStringLiteral("modules:0"));
    }

    // The module request reports before it logs, the page request logs first.
    void failureOrder_data()
    {
        QTest::addColumn<bool>("pages");
        QTest::addColumn<QString>("first");
        QTest::addRow("modules") << false << "moduleError:";
        QTest::addRow("pages") << true << "log:";
    }

    void failureOrder()
    {
        QFETCH(bool, pages);
        QFETCH(QString, first);
        QStringList events;
        ModuleRecorder recorder(&events);
        ModuleManager::defaultManager().setDelegate(&recorder);
        // The handler is installed before the call and removed only after both events have
        // arrived. The log line and the delegate failure therefore land in one list, and its first
        // entry shows which came first.
        journal = &events;
        const QtMessageHandler previous = qInstallMessageHandler(&journalMessage);
        {
            testsupport::Offline offline;
            if (pages)
                ModuleManager::defaultManager().modulePagesInfoFromWebServiceWith(1);
            else
                ModuleManager::defaultManager().moduleInfoFromWebServiceWith(1);
        }
        QTRY_COMPARE(events.size(), 2);
        qInstallMessageHandler(previous);
        journal = nullptr;
        QVERIFY2(events.constFirst().startsWith(first), qPrintable(events.join(QLatin1Char('\n'))));
    }

private:
    // The site is started signed in as member-token, the same value that failureTable passes as a
    // secret.
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_GUILESS_MAIN(TestNotificationManager)
#include "tst_notificationmanager.moc"
