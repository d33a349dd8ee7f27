// A form whose send failed after the member left it is kept, and holds the pictures the member
// picked as the files they came from, not as pixels; opening the form again shows them and sends
// them once more. One row per upload of picked pictures (Api::pictureUploads()), each through the
// form that sends it, in a whole client on the fixture site: pictures picked from files, sent,
// left by Escape while the site holds its refusal; kept, the form and its picture views hold no
// picture's pixels and the kept forms' bytes count the files' names; opened again by its route, the
// form shows each picture (grabbed), and its DONE sends them all. A file gone meanwhile is named to
// the member, and the others come back and go.
#include "apptesting.h"
#include "support/testsupport.h"

#include "../marketplace/markettesting.h"
#include "core/entitystore.h"
#include "core/pictureupload.h"
#include "core/routes.h"
#include "core/sessionstate.h"
#include "feed/statusviewcontroller.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "marketplace/createlisttingviewcontroller.h"
#include "platform/ui/alert.h"
#include "platform/ui/drafts.h"
#include "platform/ui/imagepicker.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keptpictures.h"
#include "platform/ui/notice.h"
#include "shell/customtextfield.h"
#include "shell/routeopener.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace apptesting;

namespace {

const QString Typed = QStringLiteral("Three at the lake");
const QSize PictureSize(400, 300);

// A form that sends picked pictures, as the member reaches it.
struct PictureForm
{
    QString name;
    // Its route, made once the member is signed in.
    std::function<Route()> route;
    int pictures = 0;
    QString method;
    // What the form needs before it may be sent, once shown (an album chosen, a listing's choices).
    std::function<void(ViewController *form)> prepare;
};

std::shared_ptr<User> signedIn()
{
    return SessionState::shared().userGlobal;
}

// The forms that send each upload; none for an upload sent the moment its picture is picked (no
// form waits to be sent, so none is kept). An upload added to the list lands in neither and fails.
std::optional<QList<PictureForm>> formsSending(Api::PictureUpload upload)
{
    const QString photo = QStringLiteral("accountapi.addPhoto");
    const QString photos = QStringLiteral("accountapi.addMultiPhoto");
    switch (upload) {
    case Api::PictureUpload::WallPhoto:
        return QList<PictureForm>{
            {QStringLiteral("own wall"), [] { return Routes::photoComposer(signedIn()); }, 1, photo, {}}};
    case Api::PictureUpload::WallPhotos:
        return QList<PictureForm>{
            {QStringLiteral("own wall"), [] { return Routes::photoComposer(signedIn()); }, 3, photos, {}}};
    case Api::PictureUpload::AlbumPhotos:
        return QList<PictureForm>{{QStringLiteral("into an album"), [] { return Routes::photoComposer(signedIn()); }, 2,
                                   photos,
                                   [](ViewController *) { screentesting::chooseAlbum(3, QStringLiteral("Lake")); }}};
    case Api::PictureUpload::FriendWallPhotos:
        return QList<PictureForm>{{QStringLiteral("friend's wall"),
                                   [] {
                                       auto friendUser = EntityStore::shared().create<User>();
                                       friendUser->uID = fixture::demoFriendsOf(fixture::demoAccount().id).first()->id;
                                       return Routes::friendPhotoComposer(friendUser);
                                   },
                                   3,
                                   photos,
                                   {}}};
    case Api::PictureUpload::PageWallPhoto:
        return QList<PictureForm>{{QStringLiteral("page's wall"),
                                   [] {
                                       auto page = EntityStore::shared().create<Page>();
                                       page->pID = 4;
                                       return Routes::pagePhotoComposer(page, signedIn());
                                   },
                                   1,
                                   photo,
                                   {}},
                                  {QStringLiteral("event's wall"),
                                   [] { return Routes::eventPhotoComposer(31, 7, signedIn()); },
                                   1,
                                   photo,
                                   {}}};
    case Api::PictureUpload::ListingPhotos:
        return QList<PictureForm>{{QStringLiteral("new listing"), [] { return Routes::newListing(); },
                                   CreateListtingViewController::MaximumPhotos, QStringLiteral("accountapi.addListing"),
                                   [](ViewController *form) {
                                       auto *listing = qobject_cast<CreateListtingViewController *>(form);
                                       QVERIFY(listing);
                                       QTest::keyClicks(listing->tfNameListting(), Typed);
                                       markettesting::chooseListingNeeds(listing);
                                   }}};
    case Api::PictureUpload::ProfilePicture:
    case Api::PictureUpload::ProfileScreenPicture:
        return QList<PictureForm>{};
    }
    return std::nullopt;
}

// What the form holds of the picked pictures, as pictures.
QList<QImage> picturesOf(ViewController *form)
{
    if (auto *status = qobject_cast<StatusViewController *>(form))
        return status->chosenImages();
    if (auto *listing = qobject_cast<CreateListtingViewController *>(form))
        return listing->arrayImages();
    return {};
}

// Opens the form's picker on the library.
void pickFrom(ViewController *form, RecordingAlertPresenter &alerts)
{
    if (auto *status = qobject_cast<StatusViewController *>(form))
        status->photoButtonPressed();
    else if (auto *listing = qobject_cast<CreateListtingViewController *>(form))
        listing->photoButtonPessed();
    else
        QFAIL("a form this test does not know how to pick pictures on");
    alerts.tap(0);
}

void typeInto(ViewController *form)
{
    if (auto *status = qobject_cast<StatusViewController *>(form)) {
        status->commentTextView()->setFocus();
        QTest::keyClicks(status->commentTextView(), Typed);
    }
}

void pressDone(ViewController *form)
{
    if (auto *status = qobject_cast<StatusViewController *>(form))
        status->doneButtonPressed();
    else if (auto *listing = qobject_cast<CreateListtingViewController *>(form))
        listing->doneButtonPressed();
}

bool holdsTyped(ViewController *form)
{
    if (auto *status = qobject_cast<StatusViewController *>(form))
        return status->statusText() == Typed;
    if (auto *listing = qobject_cast<CreateListtingViewController *>(form))
        return listing->tfNameListting()->text() == Typed;
    return false;
}

QRgb colourOf(int index)
{
    return qRgb(30 + 60 * index, 200 - 40 * index, 90 + 35 * index);
}

// The picked colour a picture shows at its centre, or nothing.
std::optional<int> pickedShownIn(const QImage &image, int count)
{
    if (image.isNull())
        return std::nullopt;
    const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
    for (int i = 0; i < count; ++i) {
        if (centre == colourOf(i))
            return i;
    }
    return std::nullopt;
}

// The pictures the form's picture views hold (`grabbed`: as the member sees them), by colour.
QList<int> picturesShown(ViewController *form, int count, bool grabbed)
{
    QList<int> shown;
    for (ImageView *view : form->findChildren<ImageView *>()) {
        const QImage image = grabbed ? view->grab().toImage() : view->image();
        if (const std::optional<int> picture = pickedShownIn(image, count))
            shown << *picture;
    }
    std::sort(shown.begin(), shown.end());
    return shown;
}

// The pictures a request carries: its file parts.
int picturesSent(const fixture::Request &request)
{
    return int(std::count_if(request.parts.cbegin(), request.parts.cend(),
                             [](const fixture::Part &part) { return !part.fileName.isEmpty(); }));
}

}

Q_DECLARE_METATYPE(PictureForm)

class TestKeptPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = startClientSite();
        QVERIFY(m_site);
    }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    void keptAsFilesAndSentAgain_data()
    {
        QTest::addColumn<PictureForm>("form");
        // Whether one picked file is gone when the form is opened again.
        QTest::addColumn<bool>("fileGone");
        for (const Api::PictureUpload upload : Api::pictureUploads()) {
            const std::optional<QList<PictureForm>> forms = formsSending(upload);
            if (!forms) {
                QTest::addRow("%s: no form known", qPrintable(Api::name(upload))) << PictureForm{} << false;
                continue;
            }
            for (const PictureForm &form : *forms) {
                QTest::addRow("%s, %s", qPrintable(Api::name(upload)), qPrintable(form.name)) << form << false;
                // Several pictures, one of them gone: the others still come back.
                if (form.pictures > 1)
                    QTest::addRow("%s, %s, a file gone", qPrintable(Api::name(upload)), qPrintable(form.name))
                        << form << true;
            }
        }
    }

    void keptAsFilesAndSentAgain()
    {
        QFETCH(PictureForm, form);
        QFETCH(bool, fileGone);
        QVERIFY2(form.route, "an upload of picked pictures no form here sends: add its form to formsSending()");
        QVERIFY(testsupport::quietSite(*m_site));
        QTemporaryDir folder;
        QStringList files;
        qint64 decodedBytes = 0;
        qint64 namesBytes = 0;
        for (int i = 0; i < form.pictures; ++i) {
            QImage picture(PictureSize, QImage::Format_RGB32);
            picture.fill(colourOf(i));
            files << folder.filePath(QStringLiteral("picked-%1.png").arg(i));
            QVERIFY(picture.save(files.last()));
            decodedBytes += picture.sizeInBytes();
            namesBytes += files.last().size() * 2;
        }
        screentesting::PickerDouble picker;
        picker.files = files;
        SignedInClient client;
        AppDelegate &delegate = client.delegate;
        ViewController *home = client.start(*m_site);
        QVERIFY(home);
        RecordingAlertPresenter alerts;

        const Route route = form.route();
        QPointer<ViewController> screen = RouteOpener::open(home, route);
        QVERIFY(screen);
        delegate.navigationController()->finishTransition();
        settle();
        QVERIFY(testsupport::quietSite(*m_site));
        typeInto(screen);
        if (form.prepare)
            form.prepare(screen);
        if (QTest::currentTestFailed())
            return;
        pickFrom(screen, alerts);
        QTRY_COMPARE(picturesOf(screen).size(), form.pictures);
        alerts.clear();

        // Refused once the member has left.
        const auto released = std::make_shared<bool>(false);
        const auto release = qScopeGuard([this, released, method = form.method] {
            *released = true;
            m_site->forgetScripts(method);
        });
        fixture::Response refusal =
            fixture::Response::json(QJsonObject{{QStringLiteral("error"), QStringLiteral("Not now")}});
        refusal.heldUntil = [released] { return *released; };
        m_site->scriptNext(form.method, refusal);
        pressDone(screen);
        QTRY_COMPARE(m_site->requestsFor(form.method).size(), 1);
        QCOMPARE(alerts.count(), 0);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : screen.data(), Qt::Key_Escape);
        settle();
        delegate.navigationController()->finishTransition();
        QVERIFY(screen);
        QVERIFY2(!screen->isVisible(), "Escape did not leave the form being sent");
        *released = true;
        QTRY_VERIFY(Notice::current(delegate.window()) && Notice::current(delegate.window())->isKept());
        QVERIFY(Drafts::keptForms().contains(screen.data()));

        // Kept: the pictures wait as their files.
        QVERIFY2(picturesOf(screen).isEmpty(), "the kept form holds its pictures' pixels");
        QCOMPARE(picturesShown(screen, form.pictures, false), QList<int>());
        QVERIFY2(Drafts::keptFormsBytes() >= namesBytes, "the kept forms' bytes leave out the pictures' files");
        QVERIFY2(Drafts::keptFormsBytes() < decodedBytes / form.pictures, "the kept forms' bytes count pixels");

        if (fileGone)
            QVERIFY(QFile::remove(files.at(1)));
        QList<int> expected;
        for (int i = 0; i < form.pictures; ++i) {
            if (!fileGone || i != 1)
                expected << i;
        }

        // Opened again as the member opened it: the kept form comes back with its pictures.
        QPointer<ViewController> again =
            RouteOpener::open(delegate.navigationController()->topViewController(), form.route());
        Q_UNUSED(again);
        delegate.navigationController()->finishTransition();
        settle();
        QCOMPARE(delegate.navigationController()->topViewController(), screen.data());
        QTRY_COMPARE(picturesOf(screen).size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(ImagePicker::fileOf(picturesOf(screen).at(i)), files.at(expected.at(i)));
        QVERIFY(holdsTyped(screen));
        QTRY_COMPARE(picturesShown(screen, form.pictures, true), expected);
        if (fileGone) {
            QTRY_COMPARE(alerts.count(), 1);
            QCOMPARE(alerts.last().message, KeptPictures::unreadableText({QFileInfo(files.at(1)).fileName()}));
            alerts.tap(0);
        } else {
            QCOMPARE(alerts.count(), 0);
        }
        QVERIFY(!Drafts::keptForms().contains(screen.data()));
        QCOMPARE(Drafts::keptFormsBytes(), 0);

        // And sent again, with them all.
        QTRY_VERIFY(!KeptPictures::readingBack(screen));
        pressDone(screen);
        QTRY_COMPARE(m_site->requestsFor(form.method).size(), 2);
        QCOMPARE(picturesSent(m_site->requestsFor(form.method).last()), expected.size());
        QTRY_VERIFY2(!screen || !screen->isVisible(), "the form sent stayed open");
        QVERIFY(testsupport::quietSite(*m_site));
    }

private:
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestKeptPictures)
#include "tst_keptpictures.moc"
