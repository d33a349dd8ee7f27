// Shots of the marketplace: the list in each tab, a listing with its comments, the option chooser
// and the listing form, on the demo site's marketplace.
#include "shots.h"

#include "core/phrases.h"
#include "feed/commentthread.h"
#include "fixture-site/fixturesite.h"
#include "marketplace/createlisttingviewcontroller.h"
#include "marketplace/marketitemviewcontroller.h"
#include "marketplace/marketplaceviewcontroller.h"
#include "marketplace/marketscreens.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/imagepicker.h"
#include "platform/ui/imageview.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/chooseoptionvc.h"
#include "shell/customtextfield.h"
#include "shell/customtextview.h"

#include <QApplication>
#include <QJsonObject>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// Unlike the other files' helpers of the same name, this one also calls
// MarketScreens::registerScreens, and it does so on every call.
NavigationController *stackWith(ViewController *screen)
{
    // The chooser's marketplace lists come from the module's source.
    MarketScreens::registerScreens();
    auto *navigation = new NavigationController(new ViewController);
    // The forms sit on the shell's bar-less stack and draw their own bar.
    navigation->setNavigationBarHidden(true);
    navigation->resize(ViewController::DefaultSize);
    navigation->pushViewController(screen, false);
    navigation->show();
    return navigation;
}

// The countries, with the row chosen last (Poland) marked and centred.
QWidget *chooserShot(shots::Context &context)
{
    auto *chooser = new ChooseOptionVC;
    chooser->setTypeOption(ChooseOptionVC::Country);
    // The selection is set before the chooser is pushed.
    chooser->setIndexPathSelected(IndexPath{0, 40});
    NavigationController *navigation = stackWith(chooser);
    // The chooser's rows arrive after it is shown, so the settle waits for them.
    context.waitUntil([chooser] { return !chooser->rows().isEmpty(); });
    context.settle(600);
    return navigation;
}

// Pictures the site makes, as a library would hold them: `count` of them, of that size.
class LibraryPicker : public ImagePicker::Backend
{
public:
    // By default it holds three pictures named from "listing-photo", each 600 by 450.
    explicit LibraryPicker(const QString &name = QStringLiteral("listing-photo"), int count = 3,
                           QSize size = {600, 450})
        : m_name(name)
        , m_count(count)
        , m_size(size)
    {
    }
    bool isSourceAvailable(ImagePicker::Source) override { return true; }
    // Returns min(maxCount, m_count) pictures named `m_name`-1, `m_name`-2, and so on. Example:
    // maxCount 10 with the defaults gives three pictures. A maxCount of 0 gives an empty list, but
    // `picked` is still called, with 0. The source asked for is ignored.
    void pick(ImagePicker::Source, int maxCount, QWidget *, ImagePicker::Picked picked) override
    {
        QList<QImage> images;
        for (int i = 1; i <= maxCount && i <= m_count; ++i)
            images << QImage::fromData(fixture::FixtureSite::makePicture(m_name + QStringLiteral("-%1").arg(i),
                                                                         m_size.width(), m_size.height()));
        // `picked` is called inside pick itself, before pick returns.
        picked(images, int(images.size()));
    }

private:
    QString m_name;
    int m_count;
    QSize m_size;
};

// Pushes the chooser for `kind` and finishes the push, waits for its rows, selects `row` of
// section 0, and then finishes any transition the selection started. The next field can then be
// filled on the form.
void choose(shots::Context &context, CreateListtingViewController *form, int kind, int row)
{
    ChooseOptionVC *chooser = form->pushToOptionViewWithType(kind);
    form->navigationController()->finishTransition();
    context.waitUntil([chooser] { return !chooser->rows().isEmpty(); });
    chooser->didSelectRow(chooser->optionTableView(), IndexPath{0, row});
    form->navigationController()->finishTransition();
}

QWidget *listingFormShot(shots::Context &context)
{
    auto *form = new CreateListtingViewController;
    NavigationController *navigation = stackWith(form);
    // The fields are filled in form order, with each chooser visited between them.
    form->tfNameListting()->setText(QStringLiteral("Road bike, 54 cm frame"));
    choose(context, form, ChooseOptionVC::MarketplaceCategory, 3);
    choose(context, form, ChooseOptionVC::Currency, 1);
    form->tfPrice()->setText(QStringLiteral("420.00"));
    form->tfShortDesc()->setText(QStringLiteral("Light aluminium frame, new tyres."));
    form->tvDesc()->setText(QStringLiteral("Ridden two summers, serviced in May."));
    choose(context, form, ChooseOptionVC::Country, 34);
    form->tfCity()->setText(QStringLiteral("Utrecht"));
    form->tfZipCode()->setText(QStringLiteral("3511 AB"));
    choose(context, form, ChooseOptionVC::CommentPrivacy, 1);
    // The picker lives on this function's stack, so the backend is set back to null before the
    // function returns.
    LibraryPicker library;
    ImagePicker::setBackend(&library);
    {
        // The presenter exists only inside this block, so it catches just the photo sheet. tap(0)
        // taps that sheet's first action.
        RecordingAlertPresenter sheet;
        form->photoButtonPessed();
        sheet.tap(0);
    }
    ImagePicker::setBackend(nullptr);
    // The strip's small copies are made aside.
    context.waitUntil([form] {
        const QList<ImageView *> views = form->photoViews();
        return std::all_of(views.begin(), views.end(), [](const ImageView *view) { return !view->image().isNull(); });
    });
    // Down to the photos.
    form->scrollView()->verticalScrollBar()->setValue(form->scrollView()->verticalScrollBar()->maximum());
    return navigation;
}

// The list on tab `tab`, its first rows with their pictures.
QWidget *listShot(shots::Context &context, int tab)
{
    auto *list = new MarketPlaceViewController;
    NavigationController *navigation = stackWith(list);
    // Rows are waited for before the switch and again after it. Unlike the forum home, tab 0 is
    // switched to as well.
    context.waitUntil([list] { return list->tableView()->numberOfSections() > 0; });
    list->switchToTab(tab);
    context.waitUntil([list] { return list->tableView()->numberOfSections() > 0; });
    context.settle(600);
    return navigation;
}

QWidget *allListingsShot(shots::Context &context)
{
    return listShot(context, 0);
}
QWidget *myListingsShot(shots::Context &context)
{
    return listShot(context, 1);
}
QWidget *friendsListingsShot(shots::Context &context)
{
    return listShot(context, 2);
}

// A listing with three pictures and its comments, scrolled down to the comments.
QWidget *listingShot(shots::Context &context)
{
    auto *screen = new MarketItemViewController;
    screen->setListtingID(703);
    NavigationController *navigation = stackWith(screen);
    context.waitUntil([screen] { return !screen->commentThread()->comments().isEmpty(); });
    context.settle(600);
    // The scroll is applied after the settle, once the comments have loaded.
    screen->marketTableView()->setContentOffset(200);
    return navigation;
}

// A listing with six pictures, its strip scrolled sideways to the last one.
QWidget *listingPicturesShot(shots::Context &context)
{
    // Builds six JSON objects, each pointing at a fixture picture URL. They are then joined into
    // one JSON array text.
    QStringList images;
    for (int i = 1; i <= 6; ++i)
        images << QStringLiteral("{\"image_path\":\"%1\"}")
                      .arg(context.site().pictureUrl(QStringLiteral("listing-photo-%1").arg(i)));
    // The scripted answer is set up before the screen exists, so it is in place before any request
    // the screen makes for listing 704.
    context.site().scriptNext(
        QStringLiteral("accountapi.getListing"),
        fixture::Response::output(QJsonObject{{"listing_id", "704"},
                                              {"title", "Six pictures"},
                                              {"text", "Every picture can be scrolled to."},
                                              {"images", QString(u'[' + images.join(u',') + u']')}}));
    auto *screen = new MarketItemViewController;
    screen->setListtingID(704);
    NavigationController *navigation = stackWith(screen);
    context.waitUntil([screen] { return screen->headerView() != nullptr; });
    context.settle(600);
    // The strip's scroll bar is set to its maximum, which shows the last picture.
    QScrollBar *bar = screen->headerView()->collectionImage()->horizontalScrollBar();
    bar->setValue(bar->maximum());
    screen->marketTableView()->setContentOffset(150);
    return navigation;
}

// A listing with four large photos sent from the list's form, then Escape while the site still
// holds the answer: the list, with no question over it. `answered`: the site answered since, and
// the list shows the listing.
QWidget *listingSentShot(shots::Context &context, const QString &name, bool answered)
{
    auto *list = new MarketPlaceViewController;
    NavigationController *navigation = stackWith(list);
    // The form is opened from the list's bar button. If the top screen is not the form afterwards,
    // the list is returned as it is.
    context.waitUntil([list] { return !list->rows().isEmpty(); });
    list->barButton()->click();
    navigation->finishTransition();
    auto *form = qobject_cast<CreateListtingViewController *>(navigation->topViewController());
    if (!form)
        return navigation;
    // The field is focused and the text inserted, the way typing would enter it, rather than set
    // with setText.
    form->tfNameListting()->setFocus();
    form->tfNameListting()->insert(name);
    choose(context, form, ChooseOptionVC::MarketplaceCategory, 3);
    choose(context, form, ChooseOptionVC::Currency, 1);
    form->tfPrice()->insert(QStringLiteral("35"));
    choose(context, form, ChooseOptionVC::Country, 34);
    // Four photos as a camera takes them.
    LibraryPicker photos(QStringLiteral("large-photo"), 4, QSize(4000, 3000));
    ImagePicker::setBackend(&photos);
    {
        RecordingAlertPresenter sheet;
        form->photoButtonPessed();
        sheet.tap(0);
    }
    ImagePicker::setBackend(nullptr);
    // Waits only for four photo views to exist, not for their images.
    context.waitUntil([form] { return form->photoViews().size() == 4; });

    const QString method = QStringLiteral("accountapi.addListing");
    // The flag is shared, not local, because the timer lambda below may set it after this function
    // has returned.
    const auto released = std::make_shared<bool>(false);
    // The site holds its answer to addListing until `released` becomes true.
    context.site().holdNextAnswer(method, [released] { return *released; });
    // The request count is taken before sending, so the wait can see that a new request has
    // arrived. The wait allows up to 60000 ms.
    const qsizetype before = context.site().requestsFor(method).size();
    form->doneButtonPressed();
    context.waitUntil([&context, &method, before] { return context.site().requestsFor(method).size() > before; },
                      60000);
    form->tfNameListting()->setFocus();
    // Sends an Escape press and release to the focused widget, or to the form when no widget has
    // focus.
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : form, &key);
    }
    navigation->finishTransition();
    context.settle(300);
    // When answered, the hold is released and the list is waited on, for up to 30000 ms, until a
    // row carries `name` as its title. Otherwise a timer releases the hold 1000 ms later.
    if (answered) {
        *released = true;
        context.waitUntil(
            [list, name] {
                return std::any_of(list->rows().cbegin(), list->rows().cend(),
                                   [&name](const auto &row) { return row->title == name; });
            },
            30000);
    } else {
        // The answer leaves once this shot is taken.
        QTimer::singleShot(1000, [released] { *released = true; });
    }
    return navigation;
}

QWidget *listingSentAndLeftShot(shots::Context &context)
{
    return listingSentShot(context, QStringLiteral("Brass desk lamp"), false);
}
QWidget *listingSentAndAnsweredShot(shots::Context &context)
{
    return listingSentShot(context, QStringLiteral("Walnut reading lamp"), true);
}

shots::Registration allListings("marketplace-list-all", &allListingsShot, 600);
shots::Registration myListings("marketplace-list-my", &myListingsShot, 600);
shots::Registration friendsListings("marketplace-list-friends", &friendsListingsShot, 600);
shots::Registration listing("marketplace-listing", &listingShot, 600);
shots::Registration listingPictures("marketplace-listing-pictures", &listingPicturesShot, 600);
shots::Registration chooser("marketplace-chooser", &chooserShot, 600);
shots::Registration listingForm("marketplace-listing-form", &listingFormShot, 600);
shots::Registration listingSentAndLeft("marketplace-listing-sent-left", &listingSentAndLeftShot, 300);
shots::Registration listingSentAndAnswered("marketplace-listing-sent-answered", &listingSentAndAnsweredShot, 600);

}
