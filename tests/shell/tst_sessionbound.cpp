// A request belongs to the session in which the member acted. Member A acts while the request
// waits to go (held with the login token's gate) or while its answer is on the way (the site holds
// it); A signs out and B signs in on the same desktop. Nothing of A's goes out under B's token,
// no request of B's carries A's cookie, and the answer A waited for reaches nobody.
#include "apptesting.h"
#include "core/apioperation.h"
#include "core/auth.h"
#include "core/entities.h"
#include "core/entitystore.h"
#include "core/pictureupload.h"
#include "core/secretsgate.h"
#include "core/usermanager.h"
#include "events/eventmanager.h"
#include "feed/feedmanager.h"
#include "feed/likecontroller.h"
#include "feed/sharemanager.h"
#include "feed/statusmanager.h"
#include "fixture-site/fixturesite.h"
#include "forums/forummanager.h"
#include "membersessions.h"
#include "messages/friendrequestmanager.h"
#include "messages/messagemanager.h"
#include "people/peoplerequests.h"
#include "platform/imageencoding.h"
#include "platform/secretstore.h"
#include "shell/signout.h"
#include "support/testimages.h"
#include "support/testsupport.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;
using namespace membersessions;

namespace {

const QByteArray FirstCookie = "member_session=first-a1";
// A read of the member's own: the site sets its cookie on the first member's answer to it.
const QString Probe = u"accountapi.getNotifications"_s;

// Everything a member's request can reach: each callback it has, the post delegate's among them.
class Heard : public QObject, public StatusManagerDelegate
{
public:
    int calls = 0;
    void hear() { ++calls; }

    void postStatusWithPrivacyIDSuccessully() override { hear(); }
    void postStatusWithPrivacyIDError(const QString &) override { hear(); }
    void postStatusWithImagesSuccessfully() override { hear(); }
    void postStatusWithImagesError(const QString &) override { hear(); }
    void postStatusWithAlbumIDSuccessfully() override { hear(); }
    void postStatusWithAlbumIDError(const QString &) override { hear(); }
    void updateProcessWithPercentage(double) override { hear(); }
};

// What a member does that sends something, and the "method" it goes under.
struct Act
{
    const char *name;
    QString method;
    std::function<void(Heard &)> send;
};

template<class Result> Act act(const char *name, std::function<Api::Operation<Result>()> make)
{
    return {name, make().request().method, [make](Heard &heard) {
                Api::call<Result>(
                    make(), &heard, [&heard](const Result &) { heard.hear(); },
                    [&heard](const Api::Error &) { heard.hear(); }, [&heard](double) { heard.hear(); });
            }};
}

Act post(const char *name, const QString &method, std::function<void(StatusManager &)> send)
{
    return {name, method, [send](Heard &heard) {
                StatusManager &manager = StatusManager::defaultManager();
                manager.setStatusManagerDelegate(&heard);
                send(manager);
            }};
}

const QList<Act> &acts()
{
    static const QList<Act> table{
        act<bool>("like", [] { return FeedManager::likeOperation(7, u"photo"_s, true); }),
        act<bool>("unlike", [] { return FeedManager::likeOperation(7, u"photo"_s, false); }),
        act<Api::Done>("comment", [] { return FeedManager::insertCommentOperation(7, u"photo"_s, u"Nice one"_s); }),
        act<std::optional<PostObject>>("reply", [] { return ForumManager::addPostOperation(3, u"Agreed"_s, false); }),
        post("status post", u"accountapi.updateStatus"_s,
             [](StatusManager &manager) { manager.postStatusWithPrivacyID(0, u"Off to the lake"_s); }),
        post("photo post", u"accountapi.addPhoto"_s,
             [](StatusManager &manager) {
                 manager.postStatusWithPrivacyID(0, testsupport::pattern(64, 48, 3), u"The lake"_s);
             }),
        act<PeopleRequests::Outcome>(
            "upload",
            [] {
                const Api::Pictures picture =
                    UserManager::profilePicture(Api::PictureUpload::ProfilePicture, testsupport::pattern(40, 40, 5));
                return PeopleRequests::uploadProfilePictureOperation().withEncodedImage(
                    picture.name, picture.fileName,
                    ImageEncoding::encode(picture.images.first(), picture.format.constData(), picture.quality));
            }),
        act<bool>("share", [] { return ShareManager::ownWallShareOperation(1, u"Look"_s, 7, u"feed"_s); }),
        act<Api::Done>("delete", [] { return FeedManager::deleteOperation(7, u"user_status"_s); }),
        act<Api::Done>("confirm", [] { return FriendRequestManager::approveOperation(u"5"_s); }),
        act<Api::Done>("deny", [] { return FriendRequestManager::denyOperation(u"5"_s); }),
        act<Api::Done>("chat send", [] { return MessageManager::sendMailOperation(u"5"_s, u"See you"_s); }),
        act<EventManager::RsvpAnswer>("RSVP", [] { return EventManager::rsvpOperation(4, 1); }),
    };
    return table;
}

fixture::Response heldUntil(const bool &released)
{
    fixture::Response response = fixture::Response::output(QJsonObject{{u"like"_s, 1}});
    response.heldUntil = [&released] { return released; };
    return response;
}

}

class TestSessionBound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = testsupport::startSite();
        apptesting::clearSettings();
    }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    void requestsDieWithTheirSession_data()
    {
        QTest::addColumn<int>("act");
        QTest::addColumn<bool>("queued");
        for (int i = 0; i < acts().size(); ++i) {
            QTest::addRow("%s, signed out while queued", acts().at(i).name) << i << true;
            QTest::addRow("%s, signed out while in flight", acts().at(i).name) << i << false;
        }
    }

    void requestsDieWithTheirSession()
    {
        QFETCH(int, act);
        QFETCH(bool, queued);
        const Act &acted = acts().at(act);
        QVERIFY(testsupport::quietSite(*m_site));
        QVERIFY(signInFirst());

        bool released = false;
        Heard heard;
        if (queued)
            SecretsGate::hold();
        else
            m_site->scriptNext(acted.method, heldUntil(released));
        acted.send(heard);
        if (!queued)
            QTRY_COMPARE(m_site->requestsFor(acted.method).size(), 1);
        const int heardBefore = heard.calls;

        // Queued work waits at the gate with the sign-out request, which goes when the gate opens.
        signOut(queued ? [] { SecretsGate::open(); } : std::function<void()>());
        const qsizetype secondStart = m_site->requests().size();
        QVERIFY(signInSecond());
        released = true;
        QVERIFY(probe());
        QTRY_VERIFY(testsupport::clientIdle() && m_site->isQuiet());
        QTest::qWait(100); // wait-ok: the held answer was let go and the site is quiet; nothing may follow

        const QList<fixture::Request> acts = m_site->requestsFor(acted.method);
        QCOMPARE(acts.size(), queued ? 0 : 1);
        for (const fixture::Request &request : acts)
            QCOMPARE(request.param(u"token"_s), FirstToken);
        const QList<fixture::Request> all = m_site->requests();
        for (qsizetype i = secondStart; i < all.size(); ++i) {
            QVERIFY2(!all.at(i).header("Cookie").contains(FirstCookie),
                     qPrintable(fixture::FixtureSite::keyFor(all.at(i))));
        }
        QCOMPARE(heard.calls, heardBefore);
        forgetScripts(acted.method);
    }

    // A like pressed while an earlier one of the same item waits for its answer goes once that
    // answer is in: after a sign-out meanwhile it never goes, and the next member's like of the
    // same item does not wait behind it.
    void aLikeQueuedBehindAnotherDiesWithItsSession()
    {
        QVERIFY(testsupport::quietSite(*m_site));
        QVERIFY(signInFirst());
        const QString like = u"accountapi.like"_s;
        const QString unlike = u"accountapi.unlike"_s;
        bool released = false;
        m_site->scriptNext(like, heldUntil(released));
        Heard first;
        const auto heard = [&first](auto &&...) { first.hear(); };
        LikeController &likes = LikeController::shared();
        likes.sendItemLike(5, u"blog"_s, true, &first, heard, heard, {});
        likes.sendItemLike(5, u"blog"_s, false, &first, heard, heard, {});
        QTRY_COMPARE(m_site->requestsFor(like).size(), 1);

        signOut();
        QVERIFY(signInSecond());
        released = true;
        QTRY_VERIFY(testsupport::clientIdle() && m_site->isQuiet());
        QVERIFY(!likes.isSending(5, u"blog"_s));

        m_site->scriptNext(like, fixture::Response::output(QJsonObject{{u"like"_s, 1}}));
        Heard second;
        bool taken = false;
        likes.sendItemLike(
            5, u"blog"_s, true, &second, [&taken](bool) { taken = true; },
            [&second](const QString &) { second.hear(); }, {});
        QTRY_VERIFY(taken);
        QTest::qWait(100); // wait-ok: the second member's like was answered; nothing of the first may follow
        QCOMPARE(first.calls, 0);
        QCOMPARE(second.calls, 0);
        QVERIFY(m_site->requestsFor(unlike).isEmpty());
        const QList<fixture::Request> sent = m_site->requestsFor(like);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).param(u"token"_s), FirstToken);
        QCOMPARE(sent.at(1).param(u"token"_s), SecondToken);
        QVERIFY(!sent.at(1).header("Cookie").contains(FirstCookie));
    }

private:
    // The first member is signed in and the site has set its cookie, which their next read carries.
    bool signInFirst()
    {
        apptesting::storeSignedInMember();
        SecretStore::shared().setValue(SecretStore::Token, FirstToken);
        fixture::Response withCookie = fixture::Response::output(QJsonArray{});
        withCookie.extraHeaders.append({"Set-Cookie", FirstCookie + "; Path=/"});
        m_site->scriptNext(Probe, withCookie);
        if (!probe() || !probe())
            return false;
        const QList<fixture::Request> reads = m_site->requestsFor(Probe);
        return reads.size() >= 2 && reads.last().header("Cookie").contains(FirstCookie);
    }

    // Sign-out as the menu does it: the site is told, then the member is forgotten. `asked` runs
    // once the sign-out request has been asked for.
    void signOut(const std::function<void()> &asked = {})
    {
        SignedOut delegate;
        auto *auth = new Auth(this);
        auth->setDelegate(&delegate);
        auth->logout();
        if (asked)
            asked();
        QTRY_VERIFY(delegate.done);
        SignOut::forgetMember();
    }

    bool signInSecond() { return membersessions::signInSecond(*m_site, this); }

    // A read of the member signed in now, answered.
    bool probe()
    {
        bool answered = false;
        Api::call<Api::Done>(
            Api::Operation<Api::Done>(Probe, {}, Api::WithoutOutput::Success, Api::nothing), this,
            [&answered](const Api::Done &) { answered = true; }, [&answered](const Api::Error &) { answered = true; });
        return QTest::qWaitFor([&answered] { return answered; }, testsupport::EventTimeoutMs);
    }

    void forgetScripts(const QString &method)
    {
        m_site->forgetScripts(method);
        m_site->forgetScripts(CheckKey);
        m_site->forgetScripts(Probe);
    }

    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestSessionBound)
#include "tst_sessionbound.moc"
