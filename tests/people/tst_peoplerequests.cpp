// The profile screens' own requests against the fixture site: the friend request and the avatar
// upload tell a refusal from a success, a page's members are read leniently, and every operation
// meets the shared failure table.
#include "core/apioperation.h"
#include "core/usermanager.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "people/peoplerequests.h"
#include "platform/secretstore.h"
#include "support/delegaterecorder.h"
#include "support/failuretable.h"
#include "support/testimages.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace {

// Stored in the secret store before the site starts; each test then checks that the request it
// caused carried this value as its "token" parameter, and the failure table is handed it as the
// one expected token.
const QString Token = QStringLiteral("people-token");

// Passed as the context argument of every Api::call, and also keeps the record, recordFailure,
// waitFor and calls that each test reads back as "name" or "name:detail" strings.
class Recorder : public QObject, public testsupport::DelegateRecorder
{
};

// Sends `operation` and records what came back: a refusal counts as a failure.
void sendRefusable(const Api::Operation<PeopleRequests::Outcome> &operation, Recorder &recorder, const QString &name)
{
    // The success callback ignores the outcome and records only the name, so a refusal can surface
    // solely through the failure callback; for the refused member this yields "addedError:"
    // followed by the site's message.
    Api::call<PeopleRequests::Outcome>(
        operation, &recorder, [&recorder, name](const PeopleRequests::Outcome &) { recorder.record(name); },
        [&recorder, name](const Api::Error &error) {
            recorder.recordFailure(name + QStringLiteral("Error"), error.description);
        });
}

// The avatar upload as the profile screen sends it: the picture encoded aside first. A taken
// upload is heard with the picture address the answer named ("-" for none).
void sendAvatar(const QImage &picture, Recorder &recorder)
{
    // The call is not made directly: preparePictures receives the bare upload operation and the
    // encoded picture, and only its continuation, handed the ready operation, sends it.
    Api::preparePictures<PeopleRequests::Outcome>(
        PeopleRequests::uploadProfilePictureOperation(),
        UserManager::profilePicture(Api::PictureUpload::ProfileScreenPicture, picture), &recorder, {},
        [&recorder](const Api::Operation<PeopleRequests::Outcome> &ready) {
            Api::call<PeopleRequests::Outcome>(
                ready, &recorder,
                [&recorder](const PeopleRequests::Outcome &outcome) {
                    // An answer with no usable address still counts as a success, showing up as
                    // "uploaded:-" rather than as a failure.
                    recorder.record(QStringLiteral("uploaded"), {outcome.pictureLink.value_or(QStringLiteral("-"))});
                },
                [&recorder](const Api::Error &error) {
                    recorder.recordFailure(QStringLiteral("uploadedError"), error.description);
                });
        });
}

// Only the size of the parsed list is recorded, so these tests check paging and not member
// contents.
void sendMembers(qint32 pageId, qint32 page, Recorder &recorder)
{
    Api::call<UserList>(
        PeopleRequests::pageMembersOperation(pageId, page), &recorder,
        [&recorder](const UserList &members) { recorder.record(QStringLiteral("members"), {int(members.size())}); },
        [&recorder](const Api::Error &error) {
            recorder.recordFailure(QStringLiteral("membersError"), error.description);
        });
}

}

class TestPeopleRequests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        SecretStore::shared().setValue(SecretStore::Token, Token);
        m_site = testsupport::startSite();
        QVERIFY(m_site);
    }

    // Runs before every test function and every data row, so a row only starts once quietSite
    // reports success on the shared site.
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void friendRequest_data()
    {
        QTest::addColumn<int>("memberId");
        QTest::addColumn<QString>("heard");
        // Member 3 is accepted by the fixture; the refusing member's message arrives as the
        // failure description.
        QTest::addRow("sent") << 3 << "added";
        QTest::addRow("refused") << fixture::RefusingMemberId
                                 << "addedError:This member does not take friend requests.";
    }

    void friendRequest()
    {
        QFETCH(int, memberId);
        QFETCH(QString, heard);
        Recorder recorder;
        sendRefusable(PeopleRequests::addFriendOperation(memberId), recorder, QStringLiteral("added"));
        QVERIFY(recorder.waitFor(1));
        QCOMPARE(recorder.calls(), QStringList{heard});
        // constLast takes the most recent addFriendRequest in the site's log, which is the one
        // this row sent.
        const fixture::Request request = m_site->requestsFor(QStringLiteral("accountapi.addFriendRequest")).constLast();
        QCOMPARE(request.verb, QByteArray("POST"));
        QCOMPARE(request.param(QStringLiteral("user_id")), QString::number(memberId));
        QCOMPARE(request.param(QStringLiteral("token")), Token);
    }

    // The site answers a new picture with its address as plain text; a refusal is a failure
    // whatever its content type says.
    void avatarUpload_data()
    {
        using fixture::Response;
        QTest::addColumn<bool>("refused");
        QTest::addColumn<std::optional<Response>>("answer"); // none: the site's own
        QTest::addColumn<QString>("heard"); // "site:" stands for the site's address
        const std::optional<Response> own;
        // With no scripted answer the site replies itself, naming a path under its own address;
        // the "site:" prefix is swapped for m_site->url() before comparing.
        QTest::addRow("taken") << false << own << "uploaded:site:pictures/member-1.png";
        QTest::addRow("refused") << true << own << "uploadedError:The picture is too large.";
        // The trailing line end is dropped and the text/html content type does not stop the body
        // being read as the address.
        QTest::addRow("address as a page, with a line end")
            << false << std::optional(Response::text("http://pictures.test/p/new.jpg\n", 200, "text/html"))
            << "uploaded:http://pictures.test/p/new.jpg";
        QTest::addRow("nothing said") << false << std::optional(Response::text("", 200)) << "uploaded:-";
        // A body that is not an address is treated like an empty one.
        QTest::addRow("not an address") << false << std::optional(Response::text("javascript:alert(1)", 200))
                                        << "uploaded:-";
        // A JSON error body is a refusal even with status 200 and a page content type.
        QTest::addRow("refusal sent as a page")
            << false << std::optional(Response::text(R"({"error": "Too large."})", 200, "text/html"))
            << "uploadedError:Too large.";
        QTest::addRow("refusal inside output")
            << false << std::optional(Response::output(QJsonObject{{"error", "No picture received."}}))
            << "uploadedError:No picture received.";
    }

    void avatarUpload()
    {
        QFETCH(bool, refused);
        QFETCH(std::optional<fixture::Response>, answer);
        QFETCH(QString, heard);
        // The refusal switch lives on the site object and outlasts this row, hence the reset to
        // false at the end.
        m_site->setProperty("refuseProfilePicture", refused);
        // Only rows with an answer script one; the others leave the site's default reply in place.
        if (answer)
            m_site->scriptNext(QStringLiteral("accountapi.uploadProfilePic"), *answer);
        Recorder recorder;
        sendAvatar(testsupport::pattern(64, 48, 1), recorder);
        QVERIFY(recorder.waitFor(1));
        heard.replace(QStringLiteral("site:"), m_site->url());
        QCOMPARE(recorder.calls(), QStringList{heard});
        const fixture::Request request = m_site->requestsFor(QStringLiteral("accountapi.uploadProfilePic")).constLast();
        QCOMPARE(request.param(QStringLiteral("edit_profile")), QStringLiteral("1"));
        const fixture::Part *image = request.part(QStringLiteral("image"));
        QVERIFY(image);
        // The part's file name and content type are the same fixed strings whatever the picture;
        // the data must open with the JPEG start-of-image bytes FF D8, showing the picture was
        // re-encoded as JPEG.
        QCOMPARE(image->fileName, QStringLiteral("myImage.jpeg"));
        QCOMPARE(image->contentType, QStringLiteral("jpg/png"));
        QVERIFY(image->data.startsWith("\xff\xd8"));
        m_site->setProperty("refuseProfilePicture", false);
    }

    void pageMembersPaged()
    {
        Recorder recorder;
        // Both pages are sent before waiting; the comparison expects the page 1 answer to be
        // recorded first.
        sendMembers(4, 1, recorder);
        sendMembers(4, 2, recorder);
        QVERIFY(recorder.waitFor(2));
        // In the fixture data, page 4 yields 10 members on page 1 and 1 on page 2.
        QCOMPARE(recorder.calls(), (QStringList{"members:10", "members:1"}));
        // constFirst reads the page 1 request, whose item and type parameters are the same for
        // both pages.
        const fixture::Request request = m_site->requestsFor(QStringLiteral("accountapi.getLikes")).constFirst();
        QCOMPARE(request.param(QStringLiteral("item_id")), QStringLiteral("4"));
        QCOMPARE(request.param(QStringLiteral("type")), QStringLiteral("pages"));
    }

    // Only a missing key takes the default; a value of the wrong kind reads as absent; elements
    // that are not objects are skipped.
    void pageMemberParser_data()
    {
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("picture");
        // The id arrives as the string "12" and still reads as the number 12.
        QTest::addRow("full") << QByteArray(R"([{"user_id": "12", "full_name": "Lena", "user_image_path": "p.png"}])")
                              << 1 << 12 << "Lena"
                              << "p.png";
        // An empty object still produces one member, with id 0 and the defaults "full name" and
        // "image".
        QTest::addRow("missing keys") << QByteArray(R"([{}])") << 1 << 0 << "full name"
                                      << "image";
        // Null values differ from missing keys here: the names read as empty strings, not the
        // defaults.
        QTest::addRow("nulls") << QByteArray(R"([{"user_id": null, "full_name": null, "user_image_path": null}])") << 1
                               << 0 << ""
                               << "";
        QTest::addRow("wrong kinds") << QByteArray(R"([{"user_id": [], "full_name": {}, "user_image_path": [5]}])") << 1
                                     << 0 << "full name"
                                     << "image";
        // The number, string and null elements are skipped, leaving one member with id 8 and
        // default texts.
        QTest::addRow("not objects") << QByteArray(R"([3, "x", null, {"user_id": 8}])") << 1 << 8 << "full name"
                                     << "image";
        // An object in place of a list gives no members, so the test returns before reading any
        // fields.
        QTest::addRow("not a list") << QByteArray(R"({"user_id": 8})") << 0 << 0 << ""
                                    << "";
    }

    void pageMemberParser()
    {
        QFETCH(QByteArray, records);
        QFETCH(int, count);
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(QString, picture);
        const QJsonDocument document = QJsonDocument::fromJson(records);
        // Passes arrays as arrays and anything else as an object, so the "not a list" row reaches
        // the parser as an object.
        const QJsonValue value = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
        const UserList members = PeopleRequests::pageMembersFrom(value);
        QCOMPARE(members.size(), count);
        if (count == 0)
            return;
        // The -1 fallback would show an empty id; every row expects 0 or more, so uID is always
        // set on a parsed member.
        QCOMPARE(members.first()->uID.value_or(-1), id);
        QCOMPARE(members.first()->uFullName.value_or(QStringLiteral("?")), name);
        QCOMPARE(members.first()->uImage.value_or(QStringLiteral("?")), picture);
    }

    void failureTable_data()
    {
        using testsupport::Outcome;
        // An answer that carries an error is the site refusing: a failure for every request.
        testsupport::addFailureRows(
            {{QStringLiteral("added")}, {QStringLiteral("uploaded"), true}, {QStringLiteral("members")}});
    }

    void failureTable()
    {
        QFETCH(QString, operation);
        Recorder recorder;
        QString method;
        std::function<void()> send;
        // Maps each row's operation name to the site method to watch and a sender; any name other
        // than "added" or "uploaded" falls to the members request.
        if (operation == QLatin1StringView("added")) {
            method = QStringLiteral("accountapi.addFriendRequest");
            send = [&] { sendRefusable(PeopleRequests::addFriendOperation(3), recorder, operation); };
        } else if (operation == QLatin1StringView("uploaded")) {
            method = QStringLiteral("accountapi.uploadProfilePic");
            send = [&] { sendAvatar(testsupport::pattern(32, 32, 2), recorder); };
        } else {
            method = QStringLiteral("accountapi.getLikes");
            send = [&] { sendMembers(4, 1, recorder); };
        }
        // The shared helper drives the site for this row through the sender and expects the
        // failure under the operation's name with "Error" appended.
        testsupport::runFailureRow(*m_site, method, recorder, send, {Token}, operation + QStringLiteral("Error"));
    }

private:
    // Started once in initTestCase and shared by every test; each test reads its own requests back
    // from its log.
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_GUILESS_MAIN(TestPeopleRequests)
#include "tst_peoplerequests.moc"
