// Shots of the full-screen photo viewer over a screen (one photo, several with the bar, and the
// comment panel open on a photo's comments), the album list in its three modes and the photo grid,
// on the demo site's albums and pictures; the photo posting screen with pictures picked and with
// its upload under way, the album picker and the new-album form.
#include "shotpictures.h"

#include "feed/screentesting.h"
#include "shots.h"

#include "core/entities.h"
#include "core/entitystore.h"
#include "core/routes.h"
#include "core/sessionstate.h"
#include "fixture-site/area_photos.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "photos/createalbumviewcontroller.h"
#include "photos/listalbumviewcontroller.h"
#include "photos/listphotoviewcontroller.h"
#include "photos/listworldalbumviewcontroller.h"
#include "photos/photoviewercontroller.h"
#include "photos/photozoomview.h"
#include "photos/postphotocontroller.h"
#include "platform/ui/alert.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/tableview.h"
#include "shell/customtextfield.h"
#include "shell/customtextview.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// Makes a Photo in the shared entity store holding only the id, the like and comment counts and
// whether the member liked it. Every other field keeps whatever the store gives a new Photo.
std::shared_ptr<Photo> photo(qint32 id, qint32 likes, qint32 comments, bool liked)
{
    auto made = EntityStore::shared().create<Photo>();
    made->pID = id;
    made->pNumberLikes = likes;
    made->pNumberComments = comments;
    made->pIsLiked = liked;
    return made;
}

// A grey screen with the viewer laid over it, its pictures arrived.
PhotoViewerController *viewerOver(ViewController *host, shots::Context &context, const QStringList &links, int index,
                                  const std::vector<std::shared_ptr<Photo>> &photos)
{
    // The host is sized first so that host->rect() below already covers the full default area.
    // Auto fill is switched on because without it the grey Window colour set in the palette would
    // not be painted.
    host->resize(ViewController::DefaultSize);
    host->setAutoFillBackground(true);
    QPalette grey = host->palette();
    grey.setColor(QPalette::Window, QColor(0xdd, 0xdd, 0xdd));
    host->setPalette(grey);
    // The viewer is made a child of the host and given the host's whole rectangle before any data
    // is loaded into it.
    auto *viewer = new PhotoViewerController;
    host->addChildViewController(viewer);
    viewer->setGeometry(host->rect());
    viewer->loadData(links, index, photos);
    // A page keeps the wait going while its image is under 100 pixels wide. For example, an image
    // 80 wide returns false and one 640 wide passes. Null pages are skipped, so the wait ends once
    // every existing page holds a wide image.
    context.waitUntil([viewer] {
        for (PhotoZoomView *page : viewer->pageScrollViews()) {
            if (page && page->imageView()->image().size().width() < 100)
                return false;
        }
        return true;
    });
    return viewer;
}

// One large picture at index 0, paired with photo 101: 14 likes, 3 comments, liked by the member.
QWidget *singleShot(shots::Context &context)
{
    auto *host = new ViewController;
    viewerOver(host, context, {fixture::photos::largePictureUrl(context.site(), QStringLiteral("lake-at-dawn"))}, 0,
               {photo(101, 14, 3, true)});
    return host;
}

// Three links paired by position with photos 102, 103 and 104, opened at index 1, the middle one.
// The third link is a small picture rather than a large one.
QWidget *pagerShot(shots::Context &context)
{
    auto *host = new ViewController;
    const QStringList links{fixture::photos::largePictureUrl(context.site(), QStringLiteral("trail-1")),
                            fixture::photos::largePictureUrl(context.site(), QStringLiteral("trail-2")),
                            fixture::photos::smallPictureUrl(context.site(), QStringLiteral("trail-3"))};
    viewerOver(host, context, links, 1, {photo(102, 1, 0, false), photo(103, 27, 8, false), photo(104, 3, 1, true)});
    return host;
}

// Builds the session's member by hand from the demo account (id, full name and a "member-<id>"
// picture) instead of asking the site. The comment panel then has a signed-in member to show.
QWidget *commentsShot(shots::Context &context)
{
    const fixture::DemoMember &account = fixture::demoAccount();
    auto member = EntityStore::shared().create<User>();
    member->uID = account.id;
    member->uFullName = account.fullName;
    member->uImage = context.site().pictureUrl(QStringLiteral("member-%1").arg(account.id));
    SessionState::shared().userGlobal = member;

    auto *host = new ViewController;
    // Photo 7 has three comments on the demo site.
    PhotoViewerController *viewer =
        viewerOver(host, context, {fixture::photos::largePictureUrl(context.site(), QStringLiteral("harbour"))}, 0,
                   {photo(7, 5, 3, false)});
    // The host is shown before the comment label is tapped and the keyboard is raised over it.
    host->show();
    viewer->commentLabelTapped();
    Keyboard::shared().show(host);
    // Checks that the table pointer is non-null before asking for its section count, because the
    // table may not exist yet. The wait ends only at exactly four sections.
    context.waitUntil(
        [viewer] { return viewer->commentTableView() && viewer->commentTableView()->numberOfSections() == 4; });
    // The draft is typed only after the comments have arrived, so it sits in the field of the open
    // panel.
    viewer->commentTextField()->setText(QStringLiteral("That light on the water!"));
    return host;
}

// A screen at the root of a bar-less navigation stack, as the menu and the pushes show them.
QWidget *inStack(ViewController *screen)
{
    auto *navigation = new NavigationController(screen);
    navigation->setNavigationBarHidden(true);
    navigation->resize(ViewController::DefaultSize);
    navigation->show();
    return navigation;
}

// The view name, user id and page id choose whose albums are listed, with 0 for the id not in use:
// the member passes page 0, the page passes user 0, and the site passes both 0. After at least
// four albums have arrived, a further 800 is given to settle.
QWidget *albumsShot(shots::Context &context, const QString &view, qint32 userId, qint32 pageId)
{
    auto *screen = new ListAlbumViewController;
    screen->setSuperViewName(view);
    screen->setCurrentUserID(userId);
    screen->setCurrentPageID(pageId);
    QWidget *shown = inStack(screen);
    context.waitUntil([screen] { return screen->currentAlbums().size() >= 4; });
    context.settle(800);
    return shown;
}

QWidget *memberAlbumsShot(shots::Context &context)
{
    return albumsShot(context, Routes::PhotoViews::Profile, fixture::demoAccount().id, 0);
}

QWidget *pageAlbumsShot(shots::Context &context)
{
    return albumsShot(context, Routes::PhotoViews::Page, 0, 2);
}

QWidget *siteAlbumsShot(shots::Context &context)
{
    return albumsShot(context, Routes::PhotoViews::Sidebar, 0, 0);
}

// The site's albums after End: the last card whole above the window's edge.
QWidget *siteAlbumsEndShot(shots::Context &context)
{
    // Finds the album list inside the stack that siteAlbumsShot returned. The stack must be shown
    // and the table focused before the simulated End key press, because QTest::keyClick delivers
    // the key to the table widget. The settle then leaves time for the scroll to finish.
    QWidget *shown = siteAlbumsShot(context);
    auto *screen = shown->findChild<ListAlbumViewController *>();
    TableView *table = screen->albumTableView();
    shown->show();
    table->setFocus();
    QTest::keyClick(table, Qt::Key_End);
    context.settle(1500);
    return shown;
}

// Lists the photos of one album, or of the Sidebar view when album 0 and no name are given. It
// waits for the first photos, then settles for 1000.
QWidget *gridShot(shots::Context &context, const QString &view, qint32 albumId, const QString &name)
{
    auto *screen = new ListPhotoViewController;
    screen->setParentView(view);
    screen->setCurrentAlbumID(albumId);
    screen->setCurrentAlbumName(name);
    QWidget *shown = inStack(screen);
    context.waitUntil([screen] { return !screen->currentPhotos().isEmpty(); });
    context.settle(1000);
    return shown;
}

QWidget *albumGridShot(shots::Context &context)
{
    // The album view name is left as a null QString; only the album id 104 and the name "Family"
    // select what is shown.
    return gridShot(context, QString(), 104, QStringLiteral("Family"));
}

QWidget *recentGridShot(shots::Context &context)
{
    return gridShot(context, Routes::PhotoViews::Sidebar, 0, QString());
}

// The posting screen on the member's wall, the roll's pictures taken from the library in the sheet
// it offers as it first shows.
PostPhotoController *postingScreen(shots::Context &context, QWidget **shown)
{
    // Signs in the demo member, then pushes the posting screen over an empty root in a bar-less
    // stack. The stack is not shown until the push happens inside the recording block.
    screentesting::signInDemoMember(context.site());
    auto *screen = new PostPhotoController;
    screen->setCurrentUser(SessionState::shared().userGlobal);
    auto *navigation = new NavigationController(new ViewController);
    navigation->setNavigationBarHidden(true);
    navigation->resize(ViewController::DefaultSize);
    // roll is a local object, so the picker backend is reset to nullptr before this function
    // returns. Otherwise ImagePicker would keep a pointer to a destroyed picker.
    shots::RollPicker roll;
    ImagePicker::setBackend(&roll);
    {
        // The recorder lives only inside this block, so it captures just the sheet the screen
        // raises when it first shows. Tapping button 0 of that sheet takes the pictures from roll.
        RecordingAlertPresenter sheet;
        navigation->pushViewController(screen, false);
        navigation->show();
        context.waitUntil([&sheet] { return sheet.count() > 0; });
        sheet.tap(0);
    }
    ImagePicker::setBackend(nullptr);
    // The caption is typed after the picking, onto the screen as it stands with its pictures in
    // place.
    screen->commentTextView()->setPlainText(QStringLiteral("Three colours of the same afternoon"));
    *shown = navigation;
    return screen;
}

QWidget *postPhotoShot(shots::Context &context)
{
    QWidget *shown = nullptr;
    postingScreen(context, &shown);
    return shown;
}

// The scripted answer is registered before Done is pressed, so the upload request is met by an
// empty JSON output delayed by 5000 ms. The screen stays mid-upload while the progress is set to
// 0.45 directly.
QWidget *postPhotoProgressShot(shots::Context &context)
{
    QWidget *shown = nullptr;
    PostPhotoController *screen = postingScreen(context, &shown);
    // Part of the pictures on their way; Done waits for the answer.
    context.site().scriptNext(QStringLiteral("accountapi.addMultiPhoto"), [] {
        fixture::Response slow = fixture::Response::output(QJsonObject());
        slow.delayMs = 5000;
        return slow;
    }());
    screen->doneButtonPressed();
    screen->updateProcessWithPercentage(0.45);
    return shown;
}

// Shows the album picker for the signed-in demo member and waits until its album list is
// non-empty.
QWidget *albumPickerShot(shots::Context &context)
{
    screentesting::signInDemoMember(context.site());
    auto *screen = new ListWorldAlbumViewController;
    QWidget *shown = inStack(screen);
    context.waitUntil([screen] { return !screen->listAlbums().isEmpty(); });
    return shown;
}

// Fills the name and description, then opens the comment privacy list and chooses its row 1. The
// album privacy button is pressed last, after that choice is made.
QWidget *albumFormShot(shots::Context &context)
{
    screentesting::signInDemoMember(context.site());
    auto *screen = new CreateAlbumViewController;
    QWidget *shown = inStack(screen);
    screen->albumNameTextField()->setText(QStringLiteral("Lakeside, autumn"));
    screen->descriptionTextView()->setText(QStringLiteral("Walks around the lake in October."));
    screen->commentPrivacyButtonPressed();
    screen->commentPrivacyTableView()->choose(1);
    screen->albumPrivacyButtonPressed();
    return shown;
}

shots::Registration memberAlbums("photo-albums-member", &memberAlbumsShot, 800);
shots::Registration pageAlbums("photo-albums-page", &pageAlbumsShot, 800);
shots::Registration siteAlbums("photo-albums-site", &siteAlbumsShot, 800);
shots::Registration siteAlbumsEnd("photo-albums-site-end", &siteAlbumsEndShot, 800);
shots::Registration albumGrid("photo-grid-album", &albumGridShot, 800);
shots::Registration recentGrid("photo-grid-recent", &recentGridShot, 800);
shots::Registration single("photo-viewer-single", &singleShot, 600);
shots::Registration pager("photo-viewer-pager", &pagerShot, 600);
shots::Registration comments("photo-viewer-comments", &commentsShot, 1000);

shots::Registration postPhoto("photo-post", &postPhotoShot, 600);
shots::Registration postPhotoProgress("photo-post-progress", &postPhotoProgressShot, 600);
shots::Registration albumPicker("photo-album-picker", &albumPickerShot, 800);
shots::Registration albumForm("photo-album-form", &albumFormShot, 600);

}
