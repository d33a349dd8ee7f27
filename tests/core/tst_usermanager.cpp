// Member data against the fixture site: the member answer's mapping, friend lists, the three
// changing requests, and which delegate hears which answer.
#include "core/config.h"
#include "core/entitystore.h"
#include "core/sessionstate.h"
#include "core/usermanager.h"
#include "fixture-site/fixturesite.h"
#include "platform/secretstore.h"
#include "support/delegaterecorder.h"
#include "support/failuretable.h"
#include "support/largeanswer.h"
#include "support/testsupport.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

namespace {

using fixture::Response;

// Keeps the members, the latest friend list and the raw upload answer. Each delegate call is also
// recorded by name, and list calls add the list size. A ten-member list shows up in calls() as
// "friends:10".
class Recorder : public QObject, public testsupport::DelegateRecorder, public UserDelegate
{
public:
    // Each member delivered, in order of arrival; compared by pointer with the manager's entity.
    std::vector<std::shared_ptr<User>> users;
    // Replaced by every friend or search answer, so it holds only the latest list.
    UserList friends;
    // The raw answer text the upload handed over, compared with the scripted body.
    QString uploadBody;

    void getUserInfoFromWebserviceSuccessfullyWith(const std::shared_ptr<User> &user) override
    {
        users.push_back(user);
        record(QStringLiteral("user"));
    }
    void getUserInfoFromWebserviceError(const QString &error) override
    {
        recordFailure(QStringLiteral("userError"), error);
    }
    void getFriendsSuccessfullyWith(const UserList &list) override
    {
        friends = list;
        record(QStringLiteral("friends"), {int(list.size())});
    }
    void getFriendsError(const QString &error) override { recordFailure(QStringLiteral("friendsError"), error); }
    void searchFriendsSuccessfullyWithFriends(const UserList &list) override
    {
        friends = list;
        record(QStringLiteral("search"), {int(list.size())});
    }
    void searchFriendsError(const QString &error) override { recordFailure(QStringLiteral("searchError"), error); }
    void registerForNotificationSuccessfully() override { record(QStringLiteral("registered")); }
    void registerForNotificationError(const QString &error) override
    {
        recordFailure(QStringLiteral("registerError"), error);
    }
    void addFriendSuccessfully() override { record(QStringLiteral("added")); }
    void addFriendError(const QString &error) override { recordFailure(QStringLiteral("addError"), error); }
    void uploadProfileSuccessfullyWithProfileUrl(const QString &body) override
    {
        uploadBody = body;
        record(QStringLiteral("uploaded"));
    }
    void uploadProfileError(const QString &error) override { recordFailure(QStringLiteral("uploadError"), error); }
};

// Where the client parsed each large answer to `method` ("aside" or "on the main thread"), as its
// core log says, while this lives.
class ParsedWhere
{
public:
    // Enables debug output for the quorvia.core category and installs listen. The previous handler
    // is kept so other messages still reach it.
    explicit ParsedWhere(const QString &method)
    {
        s_method = method;
        s_seen.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("quorvia.core.debug=true"));
        s_forwarded = qInstallMessageHandler(&listen);
    }
    // Puts back the handler that was active before and clears the filter rules set in the
    // constructor.
    ~ParsedWhere()
    {
        qInstallMessageHandler(s_forwarded);
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList seen() const { return s_seen; }

private:
    // A debug line such as "accountapi.getUserInfo of 5120 bytes parsed aside" is consumed.
    // "aside" is recorded only when the method matches s_method. Every other message is forwarded,
    // except other debug lines from quorvia.core, which are dropped.
    static void listen(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        static const QRegularExpression line(
            QStringLiteral("^(\\S+) of \\d+ bytes parsed (aside|on the main thread)$"));
        const QRegularExpressionMatch match = line.match(message);
        if (type == QtDebugMsg && match.hasMatch()) {
            if (match.captured(1) == s_method)
                s_seen << match.captured(2);
            return;
        }
        if (type != QtDebugMsg || qstrcmp(context.category, "quorvia.core") != 0)
            s_forwarded(type, context, message);
    }
    // The message handler is a plain function pointer with no context, so its state lives in
    // static members. Only one ParsedWhere can be active at a time.
    static inline QString s_method;
    static inline QStringList s_seen;
    static inline QtMessageHandler s_forwarded = nullptr;
};

// Reads an attribute through the entity's key lookup, so an unset attribute comes back as an
// invalid QVariant.
QVariant attribute(const Entity &entity, const char *name)
{
    return entity.valueForKey(QLatin1String(name));
}

}

class TestUserManager : public QObject
{
    Q_OBJECT

private slots:
    // Signs in with "member-token", which the request checks later expect in the token parameter.
    void initTestCase() { m_site = testsupport::startSignedIn(QStringLiteral("member-token")); }

    void init()
    {
        QVERIFY(testsupport::quietSite(*m_site));
        // friendLists sets this flag for its mail-mode row. It chooses which picture field fills
        // uImage, so each test starts with it off.
        SessionState::shared().isMailModuleExisted = false;
    }

    // An answer of 100,000 friends lands whole and in order, parsed while the event loop keeps turning.
    void hugeFriendListLandsWhileTheLoopTurns()
    {
        constexpr int Items = 100000;
        QJsonArray items;
        for (int i = 1; i <= Items; ++i)
            items.append(QJsonObject{{"user_id", i}, {"full_name", QStringLiteral("Friend %1").arg(i)}});
        // Only the next getFriends request gets this answer. Clearing items afterwards drops the
        // test's own copy of the large array.
        m_site->scriptNext(QStringLiteral("accountapi.getFriends"),
                           fixture::Response::json(QJsonObject{{"output", items}}));
        items = {};

        // landAnswer runs the operation for member 2, page 1. turnsWhileParsed above zero shows
        // the event loop kept running while the answer was parsed.
        const auto landed = testsupport::landAnswer(UserManager::friendsOperation(2, 1));
        QVERIFY(!landed.failed);
        QVERIFY(landed.result);
        const UserList &list = *landed.result;
        QCOMPARE(int(list.size()), Items);
        QCOMPARE(list.front()->uID, 1);
        QCOMPARE(list.front()->uFullName, QStringLiteral("Friend 1"));
        QCOMPARE(list.back()->uID, Items);
        QCOMPARE(list.back()->uFullName, QStringLiteral("Friend %1").arg(Items));
        QVERIFY(landed.turnsWhileParsed > 0);
    }

    // A member naming thousands of pages: the answer is read aside while the event loop turns and
    // fills the entity made when it was asked, its modules and pages in order, each knowing its
    // member, as a short answer does.
    void longMemberAnswerIsReadAsideIntoTheAskedEntity()
    {
        constexpr int Pages = 20000;
        QJsonArray pages;
        for (int i = 1; i <= Pages; ++i)
            pages.append(QJsonObject{{"page_id", i}, {"title", QStringLiteral("Page %1").arg(i)}});
        const QJsonObject modules{{"blog", QJsonObject{{"phrase", "Blogs"}, {"module", "blog"}}},
                                  {"video", QJsonObject{{"phrase", "Videos"}, {"module", "video"}}}};
        // quorvia.notify.mail sits outside output but still fills uNumberMails, which is checked
        // below as 3.
        const QJsonObject output{{"user_id", 17}, {"full_name", "Dana"}, {"appMod", modules}, {"sidebar_item", pages}};
        m_site->scriptNext(QStringLiteral("accountapi.getUserInfo"),
                           Response::json(QJsonObject{{"output", output},
                                                      {"quorvia", QJsonObject{{"notify", QJsonObject{{"mail", 3}}}}}}));
        pages = {};

        // Created before the answer lands, so the parse log line for getUserInfo is caught.
        // Exactly one "aside" entry is expected.
        const ParsedWhere where(QStringLiteral("accountapi.getUserInfo"));
        // The entity exists before the request. The operation must fill this same entity and
        // return it, not a new one.
        const std::shared_ptr<User> asked = EntityStore::shared().create<User>();
        const auto landed = testsupport::landAnswer(UserManager::userInfoOperation(17, asked));
        QVERIFY(!landed.failed);
        QVERIFY(landed.result);
        QCOMPARE(*landed.result, asked);
        QCOMPARE(where.seen(), QStringList{QStringLiteral("aside")});
        QVERIFY(landed.turnsWhileParsed > 0);

        QCOMPARE(asked->uID, 17);
        QCOMPARE(asked->uFullName, QStringLiteral("Dana"));
        QCOMPARE(asked->uNumberMails, 3);
        QCOMPARE(int(asked->moduleForUser.size()), 2);
        // Each module and each of the 20,000 pages must point back to the member that asked for
        // it.
        for (const auto &module : asked->moduleForUser)
            QCOMPARE(module->userForModule, asked.get());
        QCOMPARE(int(asked->pageForUser.size()), Pages);
        QCOMPARE(asked->pageForUser.front()->pID, 1);
        QCOMPARE(asked->pageForUser.back()->pID, Pages);
        QCOMPARE(asked->pageForUser.back()->pTitle, QStringLiteral("Page %1").arg(Pages));
        QVERIFY(std::all_of(asked->pageForUser.cbegin(), asked->pageForUser.cend(),
                            [&asked](const auto &page) { return page->userForPage == asked.get(); }));
    }

    void fullMemberAnswer()
    {
        QByteArray answer = testsupport::readData(QStringLiteral("session_userinfo_full.json"));
        // The data file writes links as "SITE/", which are replaced with the fixture site's
        // address. Picture and module links are then expected under m_site->url().
        answer.replace("SITE/", m_site->url().toUtf8());
        m_site->scriptNext(QStringLiteral("accountapi.getUserInfo"), Response::json(QJsonDocument::fromJson(answer)));
        Recorder recorder;
        UserManager &manager = UserManager::defaultManager();
        manager.setDelegate(&recorder);
        manager.userInfoFromWebserviceWith(17);
        QTRY_COMPARE(recorder.calls(), QStringList{QStringLiteral("user")});

        const fixture::Request request = m_site->requestsFor(QStringLiteral("accountapi.getUserInfo")).constLast();
        QCOMPARE(request.verb, QByteArray("GET"));
        QCOMPARE(request.param(QStringLiteral("user_id")), QStringLiteral("17"));
        QCOMPARE(request.param(QStringLiteral("login")), QStringLiteral("true"));
        QCOMPARE(request.param(QStringLiteral("token")), QStringLiteral("member-token"));

        const User &user = *recorder.users.front();
        // The member handed to the delegate is the manager's own entity, not a copy.
        QCOMPARE(recorder.users.front(), manager.user());
        const QString site = m_site->url();
        QCOMPARE(user.uID, 17);
        QCOMPARE(user.uName, QStringLiteral("dana"));
        QCOMPARE(user.uIsFriend, true);
        QCOMPARE(user.uIsFriendRequested, false);
        QCOMPARE(user.uNumberMutualFriends, 23);
        QCOMPARE(user.uImage, site + QStringLiteral("pictures/d75.png"));
        // uImage100 and uImage150 both come from the 120-pixel picture.
        QCOMPARE(user.uImage100, site + QStringLiteral("pictures/d120.png"));
        QCOMPARE(user.uImage150, site + QStringLiteral("pictures/d120.png"));
        QCOMPARE(user.uImage200, site + QStringLiteral("pictures/d200.png"));
        // "cover_photo_exists" is not a flag: "0" still means a cover.
        QCOMPARE(user.uCoverImageUrl, site + QStringLiteral("pictures/cover.png"));
        QCOMPARE(user.uLocation, QStringLiteral("Lisbon"));
        QCOMPARE(user.uBirthday, QString()); // a number, not a text
        QCOMPARE(user.uGender, QStringLiteral("Female"));
        QCOMPARE(user.uLastLogin, QString());
        QVERIFY(!user.uMemberSince.has_value());
        QCOMPARE(user.uMembership, QStringLiteral("Registered"));
        QCOMPARE(user.uNumberNotifications, 3);
        // The mail count of 1000 comes from the answer's notify data; the friend count stays 0.
        QCOMPARE(user.uNumberMails, 1000);
        QCOMPARE(user.uNumberFriends, 0);

        QStringList modules;
        for (const auto &module : user.moduleForUser) {
            // Each module becomes name|module|link|image|icon, with "-" for an unset value. The
            // list is sorted so the check does not depend on module order.
            modules << QStringList{module->mName.value_or(QStringLiteral("-")),
                                   module->mModuleName.value_or(QStringLiteral("-")),
                                   module->mLink.value_or(QStringLiteral("-")),
                                   module->mImage.value_or(QStringLiteral("-")),
                                   module->mLocalIconName.value_or(QStringLiteral("-"))}
                           .join(QLatin1Char('|'));
        }
        modules.sort();
        QCOMPARE(modules,
                 (QStringList{
                     QStringLiteral("Blogs|blog|%1index.php?do=mobile/blog/|%1i/blog.png|blog").arg(site),
                     QStringLiteral("Music|music|%1mobile/music|icon|icon").arg(site),
                     QStringLiteral("No link|nolink|-|-|-"),
                     QStringLiteral("phrase|module|quiz|-|-"),
                 }));
        QCOMPARE(user.pageForUser.size(), size_t(2));
        QCOMPARE(user.pageForUser[0]->pID, 4);
        QCOMPARE(user.pageForUser[0]->pTitle, QStringLiteral("Harbour Bakery"));
        QCOMPARE(user.pageForUser[0]->pCategory, QString());
        // A page without data still becomes an entry, with id 0 and empty title, but its category
        // stays unset rather than empty.
        QCOMPARE(user.pageForUser[1]->pID, 0);
        QCOMPARE(user.pageForUser[1]->pTitle, QString());
        QVERIFY(!user.pageForUser[1]->pCategory.has_value());
    }

    // An invalid expected value means the attribute must stay unset. Null and missing differ:
    // full_name null gives "full name" but missing leaves it unset. Age as a number gives empty
    // text. mail null gives 1000 and mail missing gives 0, while a missing notify leaves the count
    // unset.
    void memberNullAndMissingTable_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("expected");
        const QVariant unset;
        QTest::addRow("user_id null") << QByteArray(R"({"output": {"user_id": null}})") << "uID" << QVariant(0);
        QTest::addRow("user_id unreadable") << QByteArray(R"({"output": {"user_id": "abc"}})") << "uID" << QVariant(0);
        QTest::addRow("user_id missing") << QByteArray(R"({"output": {}})") << "uID" << QVariant(0);
        QTest::addRow("user_id as text") << QByteArray(R"({"output": {"user_id": "8"}})") << "uID" << QVariant(8);
        QTest::addRow("output not an object") << QByteArray(R"({"output": [1, 2]})") << "uID" << QVariant(0);
        QTest::addRow("user_name null") << QByteArray(R"({"output": {"user_name": null}})") << "uName"
                                        << QVariant(QStringLiteral("admin"));
        QTest::addRow("full_name null") << QByteArray(R"({"output": {"full_name": null}})") << "uFullName"
                                        << QVariant(QStringLiteral("full name"));
        QTest::addRow("full_name missing") << QByteArray(R"({"output": {}})") << "uFullName" << unset;
        QTest::addRow("email null") << QByteArray(R"({"output": {"email": null}})") << "uEmail"
                                    << QVariant(QStringLiteral("email"));
        QTest::addRow("photo null") << QByteArray(R"({"output": {"photo_75px_square": null}})") << "uImage"
                                    << QVariant(QStringLiteral("image"));
        QTest::addRow("is_friend null") << QByteArray(R"({"output": {"is_friend": null}})") << "uIsFriend"
                                        << QVariant(false);
        QTest::addRow("is_friend missing") << QByteArray(R"({"output": {}})") << "uIsFriend" << QVariant(false);
        QTest::addRow("Age text") << QByteArray(R"({"output": {"info": {"Age": "34"}}})") << "uBirthday"
                                  << QVariant(QStringLiteral("34"));
        QTest::addRow("Age number") << QByteArray(R"({"output": {"info": {"Age": 34}}})") << "uBirthday"
                                    << QVariant(QString());
        QTest::addRow("Location null") << QByteArray(R"({"output": {"info": {"Location": null}}})") << "uLocation"
                                       << QVariant(QString());
        QTest::addRow("info missing") << QByteArray(R"({"output": {}})") << "uLocation" << unset;
        QTest::addRow("info null") << QByteArray(R"({"output": {"info": null}})") << "uGender" << unset;
        QTest::addRow("Member Since missing") << QByteArray(R"({"output": {"info": {}}})") << "uMemberSince" << unset;
        QTest::addRow("cover exists null")
            << QByteArray(R"({"output": {"cover_photo_exists": null, "cover_photo": {"1024": "c"}}})")
            << "uCoverImageUrl" << unset;
        // Without cover_photo_exists the cover is taken from the "1024" entry, "c". With the flag
        // null there is no cover.
        QTest::addRow("cover exists missing") << QByteArray(R"({"output": {"cover_photo": {"1024": "c"}}})")
                                              << "uCoverImageUrl" << QVariant(QStringLiteral("c"));
        QTest::addRow("cover null") << QByteArray(R"({"output": {"cover_photo": null}})") << "uCoverImageUrl" << unset;
        QTest::addRow("mail null") << QByteArray(R"({"output": {}, "quorvia": {"notify": {"mail": null}}})")
                                   << "uNumberMails" << QVariant(1000);
        QTest::addRow("mail missing") << QByteArray(R"({"output": {}, "quorvia": {"notify": {}}})") << "uNumberMails"
                                      << QVariant(0);
        QTest::addRow("notify missing") << QByteArray(R"({"output": {}, "quorvia": {}})") << "uNumberMails" << unset;
        QTest::addRow("quorvia missing") << QByteArray(R"({"output": {}})") << "uNumberNotifications" << unset;
        QTest::addRow("quorvia not an object")
            << QByteArray(R"({"output": {}, "quorvia": "x"})") << "uNumberFriends" << unset;
    }

    void memberNullAndMissingTable()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, key);
        QFETCH(QVariant, expected);
        User user;
        // fillUser is called directly on a fresh User with the whole answer object, not just its
        // output.
        UserManager::fillUser(user, QJsonDocument::fromJson(answer).object());
        const QVariant actual = user.valueForKey(key);
        // Validity must match first. The text form is compared only when a value is expected.
        QCOMPARE(actual.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(actual.toString(), expected.toString());
    }

    void oddlyShapedModulesAndPages()
    {
        User user;
        // appMod as an array instead of an object, and sidebar_item as an object instead of an
        // array, both leave their lists empty.
        UserManager::fillUser(
            user,
            QJsonDocument::fromJson(R"({"output": {"appMod": ["a", {"module": "x"}], "sidebar_item": {"page_id": 1}}})")
                .object());
        QVERIFY(user.moduleForUser.empty());
        QVERIFY(user.pageForUser.empty());
    }

    void moduleLinkRule_data()
    {
        QTest::addColumn<QString>("siteUrl");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("expected");
        const QString site = QStringLiteral("http://site.test/");
        QTest::addRow("browse removed, do= rewritten") << site << "http://site.test/index.php?do=/blog/browse/"
                                                       << "http://site.test/index.php?do=mobile/blog/";
        QTest::addRow("\"do\" anywhere") << site << "http://site.test/video/download"
                                         << "http://site.test/video/download";
        QTest::addRow("path gets the mobile form") << site << "http://site.test/music/"
                                                   << "http://site.test/mobile/music/";
        QTest::addRow("outside link with a slash") << site << "http://other.test/x"
                                                   << "http://other.test/x";
        QTest::addRow("no do, no slash") << site << "quiz"
                                         << "quiz";
        QTest::addRow("only /browse") << site << "/browse"
                                      << "";
        QTest::addRow("site URL holding do") << QStringLiteral("http://domain.test/") << "http://domain.test/music/"
                                             << "http://domain.test/music/";
    }

    void moduleLinkRule()
    {
        QFETCH(QString, siteUrl);
        QFETCH(QString, link);
        QFETCH(QString, expected);
        // The shared site URL is restored before QCOMPARE, because a failed compare returns from
        // the function and would leave the changed URL for later tests.
        const QString previous = Config::siteUrl();
        testsupport::useSiteUrl(siteUrl);
        const QString actual = UserManager::mobileModuleLink(link);
        testsupport::useSiteUrl(previous);
        QCOMPARE(actual, expected);
    }

    // The record has three pictures: A (avatar_url), P (user_image_path) and U (user_image). Chat
    // mode and member search take A, mail mode takes P, and search by text takes U with online
    // left unset ("-").
    void friendLists_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("mailMode");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("expected"); // id|name|full name|picture|online
        const QByteArray record = R"({"user_id": "4", "user_name": "p", "full_name": "Priya", "avatar_url": "A",
                                      "user_image_path": "P", "user_image": "U", "isOnline": "1"})";
        QTest::addRow("friends, chat mode")
            << "friends" << false << QByteArray(R"({"output": [)" + record + "]}") << QStringList{"4|p|Priya|A|1"};
        QTest::addRow("friends, mail mode")
            << "friends" << true << QByteArray(R"({"output": [)" + record + "]}") << QStringList{"4|p|Priya|P|1"};
        QTest::addRow("friends: output an object")
            << "friends" << false << QByteArray(R"({"output": {"a": 1}})") << QStringList{};
        QTest::addRow("friends: no output") << "friends" << false << QByteArray(R"({"x": 1})") << QStringList{};
        // The non-object 3 is skipped, so three entries give two members. Both empty and null
        // fields fall back to id 0, "admin", "full name" and "image", with online 0.
        QTest::addRow("friends: defaults, nulls, non-objects")
            << "friends" << false
            << QByteArray(R"({"output": [{}, 3, {"user_id": null, "full_name": null, "isOnline": 0}]})")
            << QStringList{"0|admin|full name|image|0", "0|admin|full name|image|0"};
        // isOnline true and "Y" both read as 1, and false as 0.
        QTest::addRow("friends: online as JSON true, offline as false")
            << "friends" << false
            << QByteArray(R"({"output": [{"user_id": 5, "isOnline": true}, {"user_id": 6, "isOnline": false},
                                         {"user_id": 7, "isOnline": "Y"}]})")
            << QStringList{"5|admin|full name|image|1", "6|admin|full name|image|0", "7|admin|full name|image|1"};
        QTest::addRow("search by text") << "searchText" << false << QByteArray(R"({"output": [)" + record + "]}")
                                        << QStringList{"4|p|Priya|U|-"};
        QTest::addRow("member search") << "memberSearch" << false
                                       << QByteArray(R"({"output": {"aSearchResults": [)" + record + "]}}")
                                       << QStringList{"4|p|Priya|A|1"};
        // aSearchResults holding a message text instead of an array gives an empty list, not an
        // error.
        QTest::addRow("member search: nothing found")
            << "memberSearch" << false << QByteArray(R"({"output": {"aSearchResults": "No friends found."}})")
            << QStringList{};
    }

    void friendLists()
    {
        QFETCH(QString, operation);
        QFETCH(bool, mailMode);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, expected);
        // Selects which picture field fills uImage for this row.
        SessionState::shared().isMailModuleExisted = mailMode;
        Recorder recorder;
        UserManager &manager = UserManager::defaultManager();
        manager.setDelegate(&recorder);
        QString method;
        if (operation == QLatin1String("friends")) {
            method = QStringLiteral("accountapi.getFriends");
            m_site->scriptNext(method, Response::json(QJsonDocument::fromJson(answer)));
            manager.getAllFriendsWithUserId(1, 2);
        } else if (operation == QLatin1String("searchText")) {
            method = QStringLiteral("accountapi.searchFriend");
            m_site->scriptNext(method, Response::json(QJsonDocument::fromJson(answer)));
            manager.getAllFriendsWithSearchString(QStringLiteral("pri ya&"));
        } else {
            method = QStringLiteral("accountapi.getSearchFriend");
            m_site->scriptNext(method, Response::json(QJsonDocument::fromJson(answer)));
            manager.searchFriendsWithUserId(1, QStringLiteral("pri"));
        }
        // Exactly one delegate call must arrive, and it must not be an error call.
        QTRY_COMPARE(recorder.calls().size(), 1);
        QVERIFY2(!recorder.calls().constFirst().contains(QStringLiteral("Error")),
                 qPrintable(recorder.calls().constFirst()));
        QStringList actual;
        for (const auto &user : recorder.friends) {
            actual << QStringList{attribute(*user, "uID").toString(), user->uName.value_or(QStringLiteral("-")),
                                  user->uFullName.value_or(QStringLiteral("-")),
                                  user->uImage.value_or(QStringLiteral("-")),
                                  user->uIsActive ? QString::number(*user->uIsActive) : QStringLiteral("-")}
                          .join(QLatin1Char('|'));
        }
        QCOMPARE(actual, expected);

        const fixture::Request request = m_site->requestsFor(method).constLast();
        QCOMPARE(request.verb, QByteArray("GET"));
        if (operation == QLatin1String("friends")) {
            QCOMPARE(request.param(QStringLiteral("page")), QStringLiteral("2"));
            QCOMPARE(request.param(QStringLiteral("user_id")), QStringLiteral("1"));
        } else if (operation == QLatin1String("searchText")) {
            // The search text is sent unchanged, including the space and "&". The decoded
            // parameter must match it exactly.
            QCOMPARE(request.param(QStringLiteral("search_for")), QStringLiteral("pri ya&"));
        } else {
            QCOMPARE(request.param(QStringLiteral("find")), QStringLiteral("pri"));
        }
    }

    // Nothing is scripted here, so the site answers with its own data: ten friends for member 1
    // and no match for the unknown name.
    void demoFriendsAndSearch()
    {
        Recorder recorder;
        UserManager &manager = UserManager::defaultManager();
        manager.setDelegate(&recorder);
        manager.getAllFriendsWithUserId(1, 1);
        QTRY_COMPARE(recorder.calls(), QStringList{QStringLiteral("friends:10")});
        manager.searchFriendsWithUserId(1, QStringLiteral("nobody-by-that-name"));
        QTRY_COMPARE(recorder.calls().size(), 2);
        QCOMPARE(recorder.calls().at(1), QStringLiteral("search:0"));
    }

    void deviceRegistrationParts()
    {
        Recorder recorder;
        UserManager &manager = UserManager::defaultManager();
        manager.setDelegate(&recorder);
        // 64 characters, the length of a 32-byte token in hex.
        const QString token(64, QLatin1Char('a'));
        manager.registerForNotificationWith(3, QStringLiteral("demo@quorvia.test"), token);
        QTRY_COMPARE(recorder.calls(), QStringList{QStringLiteral("registered")});
        const fixture::Request request = m_site->requestsFor(QStringLiteral("accountapi.registerAPNS")).constLast();
        QCOMPARE(request.verb, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/api.php"));
        QVERIFY(request.header("Content-Type").startsWith("multipart/form-data"));
        QCOMPARE(request.param(QStringLiteral("userId")), QStringLiteral("3"));
        QCOMPARE(request.param(QStringLiteral("email")), QStringLiteral("demo@quorvia.test"));
        QCOMPARE(request.param(QStringLiteral("token")), QStringLiteral("member-token"));
        // The device token is sent as its own multipart part with no file name and no filename
        // attribute in its headers, after all text fields.
        const fixture::Part *part = request.part(QStringLiteral("token_apns"));
        QVERIFY(part);
        QCOMPARE(part->data, token.toUtf8());
        QVERIFY(part->fileName.isEmpty());
        QVERIFY(!part->headerBlock.contains("filename"));
        // The token part comes after the text fields.
        QCOMPARE(request.parts.constLast().name, QStringLiteral("token_apns"));
    }

    void profilePictureUpload()
    {
        const QByteArray answer = R"({"output": {"user_image": "http://x/p.jpg"}})";
        m_site->scriptNext(QStringLiteral("accountapi.uploadProfilePic"),
                           Response::text(answer, 200, "application/json"));
        Recorder recorder;
        UserManager &manager = UserManager::defaultManager();
        manager.setDelegate(&recorder);
        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        manager.uploadProfileImageWithImage(picture, 1);
        QTRY_COMPARE(recorder.calls(), QStringList{QStringLiteral("uploaded")});
        // The delegate receives the answer body as text, unparsed.
        QCOMPARE(recorder.uploadBody, QString::fromUtf8(answer));
        const fixture::Request request = m_site->requestsFor(QStringLiteral("accountapi.uploadProfilePic")).constLast();
        QCOMPARE(request.param(QStringLiteral("edit_profile")), QStringLiteral("1"));
        const fixture::Part *part = request.part(QStringLiteral("image"));
        QVERIFY(part);
        // The image part uses the file name "myImage.jpeg" and the content type "jpg/png" exactly
        // as sent. Its data must start with the JPEG start marker and decode back to 64×48.
        QCOMPARE(part->fileName, QStringLiteral("myImage.jpeg"));
        QCOMPARE(part->contentType, QStringLiteral("jpg/png"));
        QVERIFY(part->data.startsWith("\xFF\xD8"));
        QCOMPARE(QImage::fromData(part->data).size(), QSize(64, 48));
    }

    void pictureThatCannotBeEncodedIsNotSent()
    {
        m_site->clearRequests();
        Recorder recorder;
        UserManager &manager = UserManager::defaultManager();
        manager.setDelegate(&recorder);
        // A null QImage cannot be encoded, so no request goes out. The error still arrives as one
        // "uploadError:" call.
        manager.uploadProfileImageWithImage(QImage(), 1);
        QVERIFY(recorder.calls().isEmpty()); // answered from the event loop, like a sent request
        QTRY_COMPARE(recorder.calls().size(), 1);
        QVERIFY2(recorder.calls().constFirst().startsWith(QStringLiteral("uploadError:")),
                 qPrintable(recorder.calls().constFirst()));

        // A good picture sent afterwards is the only upload the site saw.
        m_site->scriptNext(QStringLiteral("accountapi.uploadProfilePic"),
                           Response::text(R"({"output": {}})", 200, "application/json"));
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        manager.uploadProfileImageWithImage(picture, 1);
        QTRY_COMPARE(recorder.calls().size(), 2);
        QCOMPARE(recorder.calls().constLast(), QStringLiteral("uploaded"));
        // The site saw a single upload: the good picture. The failed encoding never reached it.
        QCOMPARE(m_site->requestsFor(QStringLiteral("accountapi.uploadProfilePic")).size(), 1);
    }

    void changingRequestFailuresGiveTheFullDescription()
    {
        Recorder recorder;
        UserManager &manager = UserManager::defaultManager();
        manager.setDelegate(&recorder);
        {
            // The add-friend request is made inside the Offline scope, so it fails. The error must
            // name api.php but must not carry the member token.
            testsupport::Offline offline;
            manager.addFriendWithFriendId(9);
        }
        QTRY_COMPARE(recorder.calls().size(), 1);
        QVERIFY2(recorder.calls().constFirst().startsWith(QStringLiteral("addError:")),
                 qPrintable(recorder.calls().constFirst()));
        QVERIFY2(recorder.calls().constFirst().contains(QStringLiteral("api.php")),
                 qPrintable(recorder.calls().constFirst()));
        QVERIFY(!recorder.calls().constFirst().contains(QStringLiteral("member-token")));
        // The same call made after the scope ends succeeds: a POST with user_id 9.
        manager.addFriendWithFriendId(9);
        QTRY_COMPARE(recorder.calls().size(), 2);
        QCOMPARE(recorder.calls().at(1), QStringLiteral("added"));
        const fixture::Request request = m_site->requestsFor(QStringLiteral("accountapi.addFriendRequest")).constLast();
        QCOMPARE(request.verb, QByteArray("POST"));
        QCOMPARE(request.param(QStringLiteral("user_id")), QStringLiteral("9"));
    }

    // Every operation meets every failure of the table; any JSON answer counts for all of them,
    // and the picture upload takes any body at all.
    void failureTable_data()
    {
        using testsupport::Outcome;
        // Each entry becomes failure rows for one operation. Only the picture entry carries the
        // extra true.
        testsupport::addFailureRows({{QStringLiteral("member")},
                                     {QStringLiteral("friends")},
                                     {QStringLiteral("friends by text")},
                                     {QStringLiteral("member search")},
                                     {QStringLiteral("add friend")},
                                     {QStringLiteral("device")},
                                     {QStringLiteral("picture"), true}});
    }

    void failureTable()
    {
        QFETCH(QString, operation);
        struct Case
        {
            QString method;
            QString errorName;
            std::function<void(UserManager &)> start;
        };
        // Maps a row's operation to the request method, the recorder's error call name, and the
        // call that starts it. The token and method from a row are what runFailureRow checks
        // against.
        static const QHash<QString, Case> cases{
            {QStringLiteral("member"),
             {QStringLiteral("accountapi.getUserInfo"), QStringLiteral("userError"),
              [](UserManager &m) { m.userInfoFromWebserviceWith(2); }}},
            {QStringLiteral("friends"),
             {QStringLiteral("accountapi.getFriends"), QStringLiteral("friendsError"),
              [](UserManager &m) { m.getAllFriendsWithUserId(1, 1); }}},
            {QStringLiteral("friends by text"),
             {QStringLiteral("accountapi.searchFriend"), QStringLiteral("friendsError"),
              [](UserManager &m) { m.getAllFriendsWithSearchString(QStringLiteral("an")); }}},
            {QStringLiteral("member search"),
             {QStringLiteral("accountapi.getSearchFriend"), QStringLiteral("searchError"),
              [](UserManager &m) { m.searchFriendsWithUserId(1, QStringLiteral("an")); }}},
            {QStringLiteral("add friend"),
             {QStringLiteral("accountapi.addFriendRequest"), QStringLiteral("addError"),
              [](UserManager &m) { m.addFriendWithFriendId(9); }}},
            {QStringLiteral("device"),
             {QStringLiteral("accountapi.registerAPNS"), QStringLiteral("registerError"),
              [](UserManager &m) { m.registerForNotificationWith(1, std::nullopt, QStringLiteral("device-token")); }}},
            {QStringLiteral("picture"),
             {QStringLiteral("accountapi.uploadProfilePic"), QStringLiteral("uploadError"),
              [](UserManager &m) { m.uploadProfileImageWithImage(QImage(8, 8, QImage::Format_RGB32), 0); }}},
        };
        const Case &test = cases[operation];
        Recorder recorder;
        UserManager &manager = UserManager::defaultManager();
        manager.setDelegate(&recorder);
        testsupport::runFailureRow(
            *m_site, test.method, recorder, [&] { test.start(manager); }, {QStringLiteral("member-token")},
            test.errorName);
    }

    void memberEntityExistsBeforeTheAnswerAndStaysEmptyOnFailure()
    {
        Recorder recorder;
        UserManager &manager = UserManager::defaultManager();
        manager.setDelegate(&recorder);
        m_site->scriptNext(QStringLiteral("accountapi.getUserInfo"), Response::html("<b>error</b>", 500));
        // manager.user() is read right after sending: the entity must already exist before any
        // answer.
        manager.userInfoFromWebserviceWith(2);
        const std::shared_ptr<User> user = manager.user();
        QVERIFY(user);
        QTRY_COMPARE(recorder.calls().size(), 1);
        QVERIFY(recorder.calls().constFirst().startsWith(QStringLiteral("userError:")));
        // After the HTML 500 failure every attribute of that entity is still unset and no module
        // was added.
        for (const AttributeDescription &description : user->attributes())
            QVERIFY2(!user->valueForKey(QLatin1String(description.name)).isValid(), description.name);
        QVERIFY(user->moduleForUser.empty());
    }

    // The menu and the home feed both ask for the member in the same turn: each hears its own
    // answer, filled into the entity made for its own request, even when the answers cross.
    void eachAnswerGoesToItsOwnAskerAndEntity()
    {
        const auto member = [](const char *name) {
            return Response::json(QJsonObject{{QStringLiteral("output"),
                                               QJsonObject{{QStringLiteral("user_id"), 1},
                                                           {QStringLiteral("full_name"), QString::fromLatin1(name)}}}});
        };
        Response slow = member("First");
        // The first getUserInfo request gets the delayed answer, so "Second" can land before
        // "First" and the answers cross.
        slow.delayMs = 300;
        m_site->scriptNext(QStringLiteral("accountapi.getUserInfo"), slow);
        m_site->scriptNext(QStringLiteral("accountapi.getUserInfo"), member("Second"));
        Recorder menu, feed;
        UserManager &manager = UserManager::defaultManager();
        manager.setDelegate(&menu);
        manager.userInfoFromWebserviceWith(1);
        // Read right after each send, the manager's user is the entity made for that request. Each
        // recorder must get its own entity, filled with its own name.
        const std::shared_ptr<User> menuEntity = manager.user();
        manager.setDelegate(&feed);
        manager.userInfoFromWebserviceWith(1);
        const std::shared_ptr<User> feedEntity = manager.user();
        QTRY_COMPARE(menu.calls().size(), 1);
        QTRY_COMPARE(feed.calls().size(), 1);
        QCOMPARE(menu.users.front(), menuEntity);
        QCOMPARE(feed.users.front(), feedEntity);
        QCOMPARE(menuEntity->uFullName, QStringLiteral("First"));
        QCOMPARE(feedEntity->uFullName, QStringLiteral("Second"));
    }

    // A screen that sends first and sets itself right after hears the answer; the screen that
    // was the delegate before hears nothing, and a destroyed one is never called.
    void delegateSetRightAfterSendingIsAnswered()
    {
        Recorder before, profile;
        UserManager &manager = UserManager::defaultManager();
        manager.setDelegate(&before);
        // Ending the turn in which before was set means profile is set in a later turn, right
        // after the request is sent.
        QCoreApplication::processEvents(); // the turn in which it was set ends
        manager.addFriendWithFriendId(4);
        manager.setDelegate(&profile);
        // Profile gets "added" and before gets nothing, so the delegate at answer time is the one
        // set right after sending.
        QTRY_COMPARE(profile.calls(), QStringList{QStringLiteral("added")});
        QVERIFY(before.calls().isEmpty());

        auto *gone = new Recorder;
        manager.setDelegate(gone);
        manager.getAllFriendsWithUserId(1, 1);
        // This delegate is deleted while its request is outstanding. next's own request must then
        // get exactly one answer, and the site must see both requests.
        delete gone;
        Recorder next;
        manager.setDelegate(&next);
        manager.getAllFriendsWithUserId(1, 1);
        QTRY_COMPARE(next.calls().size(), 1);
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.getFriends")).size(), 2);
    }

private:
    // Owned for the whole test case and signed in with "member-token" by initTestCase.
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_GUILESS_MAIN(TestUserManager)
#include "tst_usermanager.moc"
