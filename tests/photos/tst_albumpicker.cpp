// The album picker and the new-album form against the fixture site: the picker lists the member's
// albums afresh on every appearance, announces the one tapped, and lists an album made in the form;
// the form sends its name, description and two privacy choices once, and keeps itself after a
// failure. The album choice of both composers goes through the picker into the post.

#include "../feed/feedtests.h"
#include "../feed/screentesting.h"

#include "feed/statusviewcontroller.h"
#include "fixture-site/demodata.h"
#include "photos/createalbumviewcontroller.h"
#include "photos/listworldalbumviewcontroller.h"
#include "photos/photomanager.h"
#include "photos/photoscreens.h"
#include "photos/postphotocontroller.h"
#include "platform/html.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "shell/customtextfield.h"
#include "shell/customtextview.h"
#include "shell/pagedlist.h"
#include "support/failuretable.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSet>
#include <QVariantAnimation>

using screentesting::Stack;

namespace {

const QString Token = QStringLiteral("album-picker-token-4d0");
const QString GetAlbums = QStringLiteral("accountapi.getPhotoAlbum");
const QString AddAlbum = QStringLiteral("accountapi.addAlbum");

} // namespace

class TestAlbumPicker : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;
    std::shared_ptr<User> m_member;

    // The site's answer to `operation`, or none when it failed.
    template<class Result> std::optional<Result> ask(const Api::Operation<Result> &operation)
    {
        auto answer = std::make_shared<std::optional<std::optional<Result>>>();
        Api::call<Result>(
            operation, this, [answer](const Result &result) { *answer = std::optional<Result>(result); },
            [answer](const Api::Error &) { *answer = std::optional<Result>(); });
        if (!QTest::qWaitFor([answer] { return answer->has_value(); }, testsupport::EventTimeoutMs))
            return std::nullopt;
        return **answer;
    }

private slots:
    void initTestCase()
    {
        m_site = screentesting::start(Token, &m_member);
        PhotoScreens::registerScreens();
        Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
    }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    // The album choice of the status composer and of the photo posting screen opens the picker;
    // the album tapped there is the one the photos are sent into.
    void composerSendsTheAlbumChosenInThePicker_data()
    {
        QTest::addColumn<bool>("postingScreen");
        QTest::addRow("status composer") << false;
        QTest::addRow("photo posting screen") << true;
    }

    void composerSendsTheAlbumChosenInThePicker()
    {
        QFETCH(bool, postingScreen);
        RecordingAlertPresenter alerts;
        screentesting::PickerDouble picker;
        picker.pictures = screentesting::pictures(3);
        auto *composer = postingScreen ? new PostPhotoController : new StatusViewController;
        composer->setCurrentUser(m_member);
        Stack stack(composer);
        // The posting screen offers the library as it first shows.
        if (!postingScreen)
            composer->photoButtonPressed();
        alerts.tap(0);
        QCOMPARE(composer->chosenImages().size(), 3);
        composer->albumButtonPressed();
        stack.navigation->finishTransition();
        auto *albums = qobject_cast<ListWorldAlbumViewController *>(stack.top());
        QVERIFY(albums);
        QTRY_VERIFY(!albums->listAlbums().isEmpty());
        QVERIFY(!albums->activityIndicator()->isAnimating());
        const std::shared_ptr<Album> chosen = albums->listAlbums().constLast();
        albums->didSelectRow(albums->albumTableView(), IndexPath{0, int(albums->listAlbums().size()) - 1});
        stack.navigation->finishTransition();
        QCOMPARE(stack.top(), composer);
        QCOMPARE(composer->selectedAlbumId(), chosen->alID.value_or(-1));
        QCOMPARE(composer->commentTextView()->toPlainText(), QString());
        QCOMPARE(composer->commentTextView()->placeholderText(),
                 StatusViewController::albumPrompt(chosen->alName.value_or(QString())));

        composer->doneButtonPressed();
        QTRY_COMPARE(m_site->requestsFor(QStringLiteral("accountapi.addMultiPhoto")).size(), 1);
        const fixture::Request request = m_site->requestsFor(QStringLiteral("accountapi.addMultiPhoto")).constFirst();
        QCOMPARE(request.param(QStringLiteral("album_id")), QString::number(chosen->alID.value_or(-1)));
        QVERIFY(!request.hasParam(QStringLiteral("status_info")));
    }

    // An album whose id is null or missing reads 0 and is never named in the post: tapping it
    // chooses nothing, and the photos go out without an album.
    void anAlbumWithoutAnIdIsNeverPostedInto_data()
    {
        QTest::addColumn<bool>("postingScreen");
        QTest::addColumn<QJsonObject>("album");
        const QJsonObject nullId{{"album_id", QJsonValue::Null}, {"name", "Nameless"}};
        const QJsonObject missingId{{"name", "Nameless"}};
        QTest::addRow("status composer, null id") << false << nullId;
        QTest::addRow("posting screen, null id") << true << nullId;
        QTest::addRow("posting screen, missing id") << true << missingId;
    }

    void anAlbumWithoutAnIdIsNeverPostedInto()
    {
        QFETCH(bool, postingScreen);
        QFETCH(QJsonObject, album);
        RecordingAlertPresenter alerts;
        screentesting::PickerDouble picker;
        picker.pictures = screentesting::pictures(3);
        auto *composer = postingScreen ? new PostPhotoController : new StatusViewController;
        composer->setCurrentUser(m_member);
        Stack stack(composer);
        if (!postingScreen)
            composer->photoButtonPressed();
        alerts.tap(0);
        QCOMPARE(composer->chosenImages().size(), 3);
        const QString caption = composer->commentTextView()->toPlainText();
        m_site->scriptNext(GetAlbums, fixture::Response::output(QJsonArray{album}));
        composer->albumButtonPressed();
        stack.navigation->finishTransition();
        auto *albums = qobject_cast<ListWorldAlbumViewController *>(stack.top());
        QVERIFY(albums);
        QTRY_COMPARE_WITH_TIMEOUT(albums->listAlbums().size(), 1, testsupport::EventTimeoutMs);
        QCOMPARE(albums->listAlbums().constFirst()->alID.value_or(-1), 0);
        albums->didSelectRow(albums->albumTableView(), IndexPath{0, 0});
        stack.navigation->finishTransition();
        QCOMPARE(stack.top(), composer);
        QCOMPARE(composer->selectedAlbumId(), 0);
        QCOMPARE(composer->commentTextView()->toPlainText(), caption);

        composer->doneButtonPressed();
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(QStringLiteral("accountapi.addMultiPhoto")).size(), 1,
                                  testsupport::EventTimeoutMs);
        const fixture::Request request = m_site->requestsFor(QStringLiteral("accountapi.addMultiPhoto")).constFirst();
        QVERIFY(!request.hasParam(QStringLiteral("album_id")));
    }

    // Each of the member's albums is listed once, under a name of its own: as it opens, after a
    // pull and when the picker shows again.
    void eachAlbumOnce()
    {
        auto *picker = new ListWorldAlbumViewController;
        Stack stack(picker);
        int rows = 0;
        const auto checkOnce = [picker, &rows](const char *when) {
            rows = 0;
            QTRY_VERIFY2(!picker->listAlbums().isEmpty(), when);
            QTRY_VERIFY2(!picker->activityIndicator()->isAnimating(), when);
            QSet<qint32> ids;
            QSet<QString> names;
            TableView *table = picker->albumTableView();
            const int listed = table->dataSource()->numberOfRows(table, 0);
            QCOMPARE(listed, int(picker->listAlbums().size()));
            // Each row as it reads (the rows off screen are not made).
            for (const std::shared_ptr<Album> &album : picker->listAlbums()) {
                ids.insert(album->alID.value_or(0));
                names.insert(Html::plainText(album->alName.value_or(QString())));
            }
            QCOMPARE(table->cellForRow(IndexPath{0, 0})->textLabel()->text(),
                     Html::plainText(picker->listAlbums().constFirst()->alName.value_or(QString())));
            QVERIFY2(ids.size() == listed && names.size() == listed,
                     qPrintable(QStringLiteral("%1: %2 rows, %3 ids, %4 names")
                                    .arg(QLatin1StringView(when))
                                    .arg(listed)
                                    .arg(ids.size())
                                    .arg(names.size())));
            rows = listed;
        };
        checkOnce("opened");
        const int first = rows;
        QVERIFY(first > 8);

        m_site->clearRequests();
        picker->albumTableView()->triggerPullToRefresh();
        QTRY_COMPARE(m_site->requestsFor(GetAlbums).size(), 1);
        QTRY_VERIFY(testsupport::clientIdle());
        checkOnce("pulled");
        QCOMPARE(rows, first);

        stack.navigation->pushViewController(new ViewController, false);
        stack.navigation->popViewController(false);
        stack.navigation->finishTransition();
        QTRY_COMPARE(m_site->requestsFor(GetAlbums).size(), 2);
        QTRY_VERIFY(testsupport::clientIdle());
        checkOnce("shown again");
        QCOMPARE(rows, first);
    }

    // An album made in the form is listed when the picker comes back, once, first of the rest.
    void albumMadeInTheFormAppearsInThePicker()
    {
        auto *picker = new ListWorldAlbumViewController;
        Stack stack(picker);
        QTRY_VERIFY(!picker->activityIndicator()->isAnimating());
        const qsizetype before = picker->listAlbums().size();

        picker->addButtonPressed();
        stack.navigation->finishTransition();
        QPointer<CreateAlbumViewController> form = qobject_cast<CreateAlbumViewController *>(stack.top());
        QVERIFY(form);
        QVERIFY(!form->addButton()->isEnabled());
        form->addButtonPressed(); // no name: nothing is sent
        QVERIFY(!form->addButton()->isEnabled());
        QTest::qWait(50); // wait-ok: a press without a name sends nothing, then or later
        QVERIFY(m_site->requestsFor(AddAlbum).isEmpty());
        QTest::keyClicks(form->albumNameTextField(), QStringLiteral("Tr"));
        QVERIFY(form->addButton()->isEnabled());
        QTest::keyClick(form->albumNameTextField(), Qt::Key_Backspace);
        QTest::keyClick(form->albumNameTextField(), Qt::Key_Backspace);
        QVERIFY(!form->addButton()->isEnabled());
        QTest::keyClicks(form->albumNameTextField(), QStringLiteral("Trip & co"));
        form->descriptionTextView()->setText(QStringLiteral("Alps"));

        // One choice list at a time; a choice closes both and shows on its button.
        form->albumPrivacyButtonPressed();
        QVERIFY(form->albumPrivacyTableView()->isVisible());
        form->commentPrivacyButtonPressed();
        QVERIFY(!form->albumPrivacyTableView()->isVisible());
        QVERIFY(form->commentPrivacyTableView()->isVisible());
        form->commentPrivacyTableView()->choose(2);
        QVERIFY(!form->commentPrivacyTableView()->isVisible());
        QCOMPARE(form->commentPrivacyButton()->title(), form->privacyArray().at(2));

        form->addButtonPressed();
        form->addButtonPressed();
        QTRY_VERIFY(!stack.shows(form));
        QCOMPARE(m_site->requestsFor(AddAlbum).size(), 1);
        feedtests::Params sent = m_site->requestsFor(AddAlbum).constFirst().params;
        sent.remove(QStringLiteral("token"));
        sent.remove(QStringLiteral("method"));
        QCOMPARE(sent,
                 (feedtests::Params{
                     {"title", "Trip & co"}, {"description", "Alps"}, {"privacy", "0"}, {"privacy_comment", "2"}}));

        stack.navigation->finishTransition();
        QTRY_COMPARE(picker->listAlbums().size(), before + 1);
        // The site keeps the name in its form; the picker shows it as typed.
        const auto shownName = [picker] {
            return Html::typedText(picker->listAlbums().constFirst()->alName.value_or(QString()));
        };
        QTRY_COMPARE(shownName(), QStringLiteral("Trip & co"));
        QTest::qWait(100);
        QCOMPARE(picker->listAlbums().size(), before + 1);
        QCOMPARE(shownName(), QStringLiteral("Trip & co"));
    }

    // What the member makes shows where they look: the picker lists the albums of the member's
    // Photos, a new album comes first in both, and a photo posted into it (one picture, from the
    // photo posting screen) is in that album and leads the member's recent photos.
    void madeAlbumAndItsPhotoShowInThePhotos()
    {
        const qint32 me = m_member->uID.value_or(0);
        const auto ids = [](const AlbumList &albums) {
            QList<qint32> result;
            for (const std::shared_ptr<Album> &album : albums)
                result << album->alID.value_or(0);
            return result;
        };
        const std::optional<AlbumList> tabBefore = ask(PhotoManager::albumsByUserOperation(me, 1));
        QVERIFY(tabBefore);
        {
            auto *picker = new ListWorldAlbumViewController;
            Stack stack(picker);
            QTRY_VERIFY(!picker->listAlbums().isEmpty());
            QCOMPARE(ids(picker->listAlbums().mid(0, tabBefore->size())), ids(*tabBefore));
        }

        auto *form = new CreateAlbumViewController;
        {
            Stack stack(form);
            QTest::keyClicks(form->albumNameTextField(), QStringLiteral("Harbour walk"));
            form->addButtonPressed();
            QTRY_COMPARE(m_site->requestsFor(AddAlbum).size(), 1);
            QTRY_VERIFY(testsupport::quietSite(*m_site));
        }
        const std::optional<AlbumList> tab = ask(PhotoManager::albumsByUserOperation(me, 1));
        QVERIFY(tab && !tab->isEmpty());
        const std::shared_ptr<Album> made = tab->constFirst();
        QCOMPARE(made->alName.value_or(QString()), QStringLiteral("Harbour walk"));
        QCOMPARE(made->alNumberPhotos.value_or(-1), 0);
        QVERIFY(!ids(*tabBefore).contains(made->alID.value_or(0)));

        RecordingAlertPresenter alerts;
        screentesting::PickerDouble picker;
        picker.pictures = screentesting::pictures(1);
        QPointer<PostPhotoController> composer = new PostPhotoController;
        composer->setCurrentUser(m_member);
        {
            Stack stack(composer);
            alerts.tap(0);
            QCOMPARE(composer->chosenImages().size(), 1);
            screentesting::chooseAlbum(made->alID.value_or(0), made->alName.value_or(QString()));
            composer->doneButtonPressed();
            QTRY_VERIFY_WITH_TIMEOUT(!stack.shows(composer), testsupport::EventTimeoutMs);
        }
        const std::optional<AlbumList> after = ask(PhotoManager::albumsByUserOperation(me, 1));
        QVERIFY(after && !after->isEmpty());
        QCOMPARE(after->constFirst()->alID, made->alID);
        QCOMPARE(after->constFirst()->alNumberPhotos.value_or(-1), 1);
        QVERIFY(!after->constFirst()->alImageUrl.value_or(QString()).isEmpty());
        const std::optional<PhotoList> inAlbum = ask(PhotoManager::photosByAlbumOperation(made->alID.value_or(0)));
        QVERIFY(inAlbum);
        QCOMPARE(inAlbum->size(), 1);
        const std::optional<PhotoList> recent = ask(PhotoManager::recentPhotosForUserOperation(me, 1));
        QVERIFY(recent && !recent->isEmpty());
        QCOMPARE(recent->constFirst()->pID, inAlbum->constFirst()->pID);
    }

    // Back while the album is being made: the answer lands as the form slides away and takes
    // nothing else off the stack; the picker stays and the form goes once its slide ends.
    void successDuringBackKeepsThePicker()
    {
        auto *picker = new ListWorldAlbumViewController;
        Stack stack(picker);
        QTRY_VERIFY(!picker->activityIndicator()->isAnimating());
        picker->addButtonPressed();
        stack.navigation->finishTransition();
        QPointer<CreateAlbumViewController> form = qobject_cast<CreateAlbumViewController *>(stack.top());
        QVERIFY(form);
        QTest::keyClicks(form->albumNameTextField(), QStringLiteral("Late"));

        // The slide runs (and is held) so the answer lands in the middle of it.
        Animations::setDurationScale(1);
        const auto instant = qScopeGuard([] { Animations::setDurationScale(0); });
        form->addButtonPressed();
        stack.navigation->popViewController(true); // what Back does
        const QList<QVariantAnimation *> slides = form->findChildren<QVariantAnimation *>();
        QVERIFY(!slides.isEmpty());
        for (QVariantAnimation *slide : slides)
            slide->pause();
        QTRY_COMPARE(m_site->requestsFor(AddAlbum).size(), 1);
        QTRY_COMPARE(stack.navigation->viewControllers(), (QList<ViewController *>{stack.root, picker}));
        QTest::qWait(1000);
        QCOMPARE(stack.navigation->viewControllers(), (QList<ViewController *>{stack.root, picker}));

        stack.navigation->finishTransition();
        QTRY_VERIFY(!form);
        QCOMPARE(stack.top(), picker);
    }

    // A failed creation keeps the form filled in, ready for another try.
    void failedCreationKeepsTheForm()
    {
        auto *form = new CreateAlbumViewController;
        Stack stack(form);
        QTest::keyClicks(form->albumNameTextField(), QStringLiteral("Kept"));
        m_site->scriptNext(AddAlbum, fixture::Response::text("down", 500));
        form->addButtonPressed();
        QTRY_COMPARE(m_site->requestsFor(AddAlbum).size(), 1);
        QTRY_VERIFY(form->addButton()->isEnabled());
        QVERIFY(stack.shows(form));
        QCOMPARE(form->albumNameTextField()->text(), QStringLiteral("Kept"));
    }

    // No albums: the text, no table. A nameless album is listed and announced as "Album Name".
    // A failed list is not a blank area: the shared failure text, and a pull lists the albums.
    void failedListSaysSoAndAPullRetries_data()
    {
        QTest::addColumn<testsupport::Failure>("failure");
        for (testsupport::Failure failure :
             {testsupport::Failure::ServerError, testsupport::Failure::FailureShape, testsupport::Failure::Dropped})
            QTest::addRow("%s", qPrintable(testsupport::failureName(failure))) << failure;
    }

    void failedListSaysSoAndAPullRetries()
    {
        QFETCH(testsupport::Failure, failure);
        auto *picker = new ListWorldAlbumViewController;
        {
            testsupport::FailureScene scene(*m_site, GetAlbums, failure);
            Stack stack(picker);
            QTRY_VERIFY(picker->failureLabel()->isVisible());
            QCOMPARE(picker->failureLabel()->text(), PagedList::FailureText);
            QVERIFY(!picker->activityIndicator()->isAnimating());
            QVERIFY(!picker->noAlbumLabel()->isVisible());
            QVERIFY(picker->albumTableView()->isVisible());

            m_site->forgetScripts(GetAlbums);
            m_site->scriptNext(GetAlbums,
                               fixture::Response::output(QJsonArray{
                                   QJsonObject{{"album_id", 41}, {"name", QStringLiteral("Harbour walks")}}}));
            picker->albumTableView()->triggerPullToRefresh();
            QTRY_COMPARE(picker->listAlbums().size(), 1);
            QVERIFY(!picker->failureLabel()->isVisible());
            QVERIFY(picker->albumTableView()->isVisible());
            QCOMPARE(picker->albumTableView()->cellForRow(IndexPath{0, 0})->textLabel()->text(),
                     QStringLiteral("Harbour walks"));
        }
    }

    void emptyAndNamelessAlbums()
    {
        m_site->scriptNext(GetAlbums, fixture::Response::output(QJsonArray()));
        {
            auto *picker = new ListWorldAlbumViewController;
            Stack stack(picker);
            QTRY_VERIFY(!picker->activityIndicator()->isAnimating());
            QVERIFY(picker->noAlbumLabel()->isVisible());
            QCOMPARE(picker->noAlbumLabel()->text(), QStringLiteral("   No albums found here."));
            QVERIFY(picker->albumTableView()->isHidden());
        }
        m_site->scriptNext(GetAlbums,
                           fixture::Response::output(
                               QJsonArray{QJsonObject{{"album_id", QJsonValue::Null}, {"name", QJsonValue::Null}}}));
        auto *picker = new ListWorldAlbumViewController;
        Stack stack(picker);
        QTRY_COMPARE(picker->listAlbums().size(), 1);
        QCOMPARE(picker->albumTableView()->cellForRow(IndexPath{0, 0})->textLabel()->text(),
                 QStringLiteral("Album Name"));
        std::shared_ptr<Album> announced;
        QObject observer;
        NotificationCenter::defaultCenter().addObserver(
            &observer, ListWorldAlbumViewController::SelectAlbumCompletely,
            [&announced](const NamedNotification &note) {
                announced = note.userInfo.value(QStringLiteral("album")).value<std::shared_ptr<Album>>();
            });
        picker->didSelectRow(picker->albumTableView(), IndexPath{0, 0});
        QVERIFY(announced);
        QCOMPARE(announced->alName.value_or(QString()), QStringLiteral("Album Name"));
        QVERIFY(!stack.shows(picker));
    }
};

QUORVIA_TEST_MAIN(TestAlbumPicker)
#include "tst_albumpicker.moc"
