/*
 * Builds and runs the new-listing form on top of OptionFormViewController. viewDidLoad installs a
 * fixed-height form whose widgets buildForm places on a grid of rows, and bindChoice ties each
 * chooser button to the field that stores the id picked for it. firstFailingCheck and send
 * override the base form's hooks: send hands a NewListing to MarketPlaceManager with this form as
 * its delegate, and the delegate callbacks relabel the busy indicator with photo and upload
 * progress and end in added or sendFailed. Every change of photos goes through setPhotos, which
 * keeps m_arrayImages and m_thumbnails aligned by index and rebuilds the strip through
 * reloadPhotoStrip.
 */
#include "marketplace/createlisttingviewcontroller.h"

#include "core/phrases.h"
#include "marketplace/logging.h"
#include "marketplace/marketparser.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/imagepicker.h"
#include "platform/ui/imageview.h"
#include "platform/ui/imagezoomviewer.h"
#include "platform/ui/keptpictures.h"
#include "platform/ui/navigationcontroller.h"
#include "shell/customtextfield.h"
#include "shell/customtextview.h"
#include "shell/qvactivityindicatorviewcontroller.h"
#include "shell/shellstyle.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

// The last row, 12, starts at 10 + 12 × 44 = 538, and the photo strip's 92 height ends it at 630,
// inside this height.
constexpr int FormHeight = 710;
constexpr int Margin = 10;
constexpr int FieldHeight = 36;
// A row is a 36-high field plus an 8 gap, so row n starts at 10 + 44n.
constexpr int RowStep = FieldHeight + 8;
constexpr int PhotoSide = 80;
constexpr int PhotoSpacing = 10;

// The trailing space leaves room for the percentage appended in updateProcessWithPercentage, as in
// "Adding... 42%".
const QString AddingText = QStringLiteral("Adding... ");

}

CreateListtingViewController::CreateListtingViewController(QWidget *parent)
    : OptionFormViewController(parent)
{
}

void CreateListtingViewController::viewDidLoad()
{
    OptionFormViewController::viewDidLoad();
    setBackTitle(BarTitle);

    // buildForm runs with the form widget itself, since its layout is worked out from that
    // widget's width.
    installForm(FormHeight, Qt::ScrollBarAlwaysOff, [this](QWidget *form) { buildForm(form); });
}

void CreateListtingViewController::buildForm(QWidget *form)
{
    const int fullWidth = form->width() - 2 * Margin;
    // For a 375-wide form, fullWidth is 355 and halfWidth is (355 − 10) / 2 = 172, so the right
    // column starts at x = 192.
    const int halfWidth = (fullWidth - Margin) / 2;
    const auto full = [&](int row) { return QRect(Margin, Margin + row * RowStep, fullWidth, FieldHeight); };
    const auto left = [&](int row) { return QRect(Margin, Margin + row * RowStep, halfWidth, FieldHeight); };
    const auto right = [&](int row) {
        return QRect(Margin * 2 + halfWidth, Margin + row * RowStep, halfWidth, FieldHeight);
    };

    m_tfNameListting = textField(form, QStringLiteral("Name"), full(0));
    m_buttonCategory = choiceButton(form, QStringLiteral("Category"), full(1));
    m_buttonCurrency = choiceButton(form, QStringLiteral("Currency"), left(2));
    m_tfPrice = textField(form, QStringLiteral("Price"), right(2));
    m_tfShortDesc = textField(form, QStringLiteral("Short description"), full(3));

    m_tvDesc = new CustomTextView(form);
    m_tvDesc->setFont(ShellStyle::systemFont(13));
    m_tvDesc->setPlaceholder(Phrases::decodedPhrase(QStringLiteral("marketplace.description")));
    m_tvDesc->setGeometry(Margin, Margin + 4 * RowStep, fullWidth, FieldHeight * 3);
    // The description sits at 186 and is 108 high, covering rows 4 to 6, so the next field starts
    // at row 7 (y = 318).
    constexpr int AfterDescription = 7; // the description takes three rows

    m_buttonCountry = choiceButton(form, QStringLiteral("Location"), full(AfterDescription));
    m_tfCity = textField(form, QStringLiteral("City"), left(AfterDescription + 1));
    m_tfZipCode = textField(form, QStringLiteral("Postal code"), right(AfterDescription + 1));

    // Until a choice is made, both privacy buttons show the first level's name while the two ids
    // keep their initial 0.
    const QString everyone = ChooseOptionVC::privacyLevelNames().constFirst();
    caption(form, QStringLiteral("Listing privacy"), left(AfterDescription + 2));
    m_buttonListtingPrivacy = choiceButton(form, everyone, right(AfterDescription + 2));
    caption(form, QStringLiteral("Comment privacy"), left(AfterDescription + 3));
    m_buttonCommentPrivacy = choiceButton(form, everyone, right(AfterDescription + 3));

    m_buttonChoosePhoto = choiceButton(form, QStringLiteral("Add photos"), full(AfterDescription + 4));
    m_buttonChoosePhoto->setContentAlignment(Qt::AlignCenter);

    m_collecionView = new QScrollArea(form);
    m_collecionView->setFrameShape(QFrame::NoFrame);
    m_collecionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_collecionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The extra 12 below the 80-high photos leaves space for the horizontal scroll bar when there
    // are more photos than fit.
    m_collecionView->setGeometry(Margin, Margin + (AfterDescription + 5) * RowStep, fullWidth, PhotoSide + 12);
    auto *strip = new QWidget;
    ShellStyle::setBackgroundColor(strip, ShellStyle::color(QStringLiteral("dddddd")));
    m_collecionView->setWidget(strip);
    // The viewport is coloured as well, so the area beyond a narrow strip matches it.
    ShellStyle::setBackgroundColor(m_collecionView->viewport(), ShellStyle::color(QStringLiteral("dddddd")));

    // Category and privacy ids are stored as ints; currency and country ids are stored as strings.
    bindChoice(ChooseOptionVC::MarketplaceCategory, m_buttonCategory,
               [this](const QVariant &id) { m_categoryID = id.toInt(); });
    bindChoice(ChooseOptionVC::Currency, m_buttonCurrency,
               [this](const QVariant &id) { m_currencyID = id.toString(); });
    bindChoice(ChooseOptionVC::Country, m_buttonCountry, [this](const QVariant &id) { m_countryID = id.toString(); });
    bindChoice(ChooseOptionVC::ListtingPrivacy, m_buttonListtingPrivacy,
               [this](const QVariant &id) { m_listtingPrivacyID = id.toInt(); });
    bindChoice(ChooseOptionVC::CommentPrivacy, m_buttonCommentPrivacy,
               [this](const QVariant &id) { m_commentPrivacyID = id.toInt(); });
    connect(m_buttonCategory, &Button::clicked, this, &CreateListtingViewController::chooseCategoryAction);
    connect(m_buttonCurrency, &Button::clicked, this, &CreateListtingViewController::currencyAction);
    connect(m_buttonCountry, &Button::clicked, this, &CreateListtingViewController::countryAction);
    connect(m_buttonListtingPrivacy, &Button::clicked, this, &CreateListtingViewController::listtingPrivacyAction);
    connect(m_buttonCommentPrivacy, &Button::clicked, this, &CreateListtingViewController::commentPrivacyAction);
    connect(m_buttonChoosePhoto, &Button::clicked, this, &CreateListtingViewController::photoButtonPessed);
}

std::optional<QString> CreateListtingViewController::firstFailingCheck() const
{
    // The first failing check is returned, so the member is told of one missing field at a time,
    // in this order.
    if (m_tfNameListting->text().isEmpty())
        return QStringLiteral("Provide a name for this listing.");
    if (m_categoryID == 0)
        return QStringLiteral("Provide a category for this listing.");
    // An unset currency and an empty one both fail, and so do the same two cases for the country
    // below.
    if (m_currencyID.value_or(QString()).isEmpty())
        return QStringLiteral("Provide a currency for this listing.");
    // A price that is not a number is refused here rather than sent as 0.
    if (!ListingPrice::fromText(m_tfPrice->text()))
        return QStringLiteral("Provide a price for this listing.");
    if (m_countryID.value_or(QString()).isEmpty())
        return QStringLiteral("Provide a location for this listing.");
    return std::nullopt;
}

void CreateListtingViewController::send()
{
    // With photos, the label starts as "Preparing photos... ", since preparedPhotos reports that
    // stage first; without photos it starts at "Adding... ".
    setBusy(true, m_arrayImages.isEmpty() ? AddingText : PreparingText);
    NewListing listing;
    listing.name = m_tfNameListting->text();
    listing.shortDescription = m_tfShortDesc->text();
    listing.longDescription = m_tvDesc->text();
    listing.currencyID = m_currencyID.value_or(QString());
    listing.price = ListingPrice::fromText(m_tfPrice->text()).value_or(0);
    listing.countryISO = m_countryID.value_or(QString());
    listing.city = m_tfCity->text();
    listing.zipCode = m_tfZipCode->text();
    listing.listtingPrivacy = m_listtingPrivacyID;
    listing.commentPrivacy = m_commentPrivacyID;
    listing.categoryID = m_categoryID;
    listing.arrayImages = m_arrayImages;
    MarketPlaceManager &manager = MarketPlaceManager::defaultManager();
    // The manager is shared, so this form makes itself the delegate on each send before starting
    // the add; that way the progress and result callbacks reach it.
    manager.setMarketManagerDelegate(this);
    manager.addNewListtingWithName(listing);
}

void CreateListtingViewController::preparedPhotos(int done, int total)
{
    // Callbacks that arrive once the busy state has ended leave the label alone; for two of four
    // photos done it reads "Preparing photos... 2/4".
    if (isBusy())
        activityIndicator()->updateLoadingLabelWithString(PreparingText + QString::number(done) + QLatin1Char('/') +
                                                          QString::number(total));
}

void CreateListtingViewController::updateProcessWithPercentage(double fraction)
{
    // A fraction of 0.42 is shown as "Adding... 42%".
    if (isBusy())
        activityIndicator()->updateLoadingLabelWithString(AddingText + QString::number(qRound(fraction * 100)) +
                                                          QLatin1Char('%'));
}

void CreateListtingViewController::addNewListtingSuccesfully(bool taken)
{
    // An answer the site did not take is handled as an error with an empty message.
    if (!taken) {
        addNewListtingError(QString());
        return;
    }
    added(AddedText);
}

void CreateListtingViewController::addNewListtingError(const QString &error)
{
    // The detail goes only to the log; the member sees a generic retry message.
    qCInfo(lcMarketplace).noquote() << "A new listing was not added:" << error;
    sendFailed(QStringLiteral("Error"), QStringLiteral("Please try again."));
}

void CreateListtingViewController::formKept(bool kept)
{
    KeptPictures::follow(this, kept, m_arrayImages, [this](const QList<QImage> &pictures) { setPhotos(pictures); });
}

void CreateListtingViewController::photoButtonPessed()
{
    // The sheet and the pickers answer later, so each callback checks that the form still exists.
    const QPointer<CreateListtingViewController> self(this);
    Alert::showActionSheet(QString(), Phrases::decodedPhrase(QStringLiteral("core.cancel")),
                           {Phrases::decodedPhrase(QStringLiteral("accountapi.choose_from_library")),
                            Phrases::decodedPhrase(QStringLiteral("accountapi.take_photo"))},
                           this, [self](int index) {
                               if (!self)
                                   return;
                               if (index == 0) {
                                   // The library's choice replaces the photos chosen before.
                                   ImagePicker::present(ImagePicker::Source::PhotoLibrary, MaximumPhotos, self,
                                                        [self](const QList<QImage> &images) {
                                                            if (self && !images.isEmpty())
                                                                self->setPhotos(images);
                                                        });
                               } else if (index == 1) {
                                   // A camera shot joins the photos, within the same limit.
                                   if (self->m_arrayImages.size() >= MaximumPhotos) {
                                       Alert::show(QString(), TooManyPhotosMessage, self);
                                       return;
                                   }
                                   ImagePicker::present(ImagePicker::Source::Camera, 1, self,
                                                        [self](const QList<QImage> &images) {
                                                            if (self && !images.isEmpty())
                                                                self->setPhotos(self->m_arrayImages + images.mid(0, 1));
                                                        });
                               }
                           });
}

void CreateListtingViewController::setPhotos(QList<QImage> images)
{
    // A library choice of six images keeps the first four.
    images = images.mid(0, MaximumPhotos);
    // A photo kept from the last choice (the camera adds to them) keeps its small copy; the others
    // are scaled on worker threads, their boxes empty until then, so a large photo never holds
    // the window up.
    QList<QImage> thumbnails(images.size());
    QList<int> missing;
    for (int i = 0; i < images.size(); ++i) {
        // QImage cache keys match for copies of the same image data, so a photo carried over from
        // m_arrayImages is recognised; for three kept photos plus one camera shot, only index 3 is
        // missing.
        const auto same = [key = images.at(i).cacheKey()](const QImage &image) { return image.cacheKey() == key; };
        const qsizetype kept =
            std::find_if(m_arrayImages.cbegin(), m_arrayImages.cend(), same) - m_arrayImages.cbegin();
        if (kept < m_arrayImages.size() && kept < m_thumbnails.size() && !m_thumbnails.at(kept).isNull())
            thumbnails[i] = m_thumbnails.at(kept);
        else
            missing.append(i);
    }
    m_arrayImages = std::move(images);
    m_thumbnails = std::move(thumbnails);
    // Photos the member chose are theirs, as typed text is.
    Drafts::setKeepsDraft(this, !m_arrayImages.isEmpty());
    reloadPhotoStrip();

    // Only the latest choice fills the strip.
    const quint64 choice = ++m_photoChoices;
    if (missing.isEmpty())
        return;
    QList<QImage> toScale;
    for (int i : missing)
        toScale.append(m_arrayImages.at(i));
    // The strip's pictures: each photo cropped to fill its square, at twice its size for sharp screens.
    ImagePicker::thumbnailsAside(toScale, QSize(PhotoSide, PhotoSide), 2.0, this,
                                 [this, choice, missing](int at, const QImage &thumbnail) {
                                     if (choice != m_photoChoices)
                                         return;
                                     // at indexes toScale, and missing maps it back to the photo's
                                     // place; with missing = [3], at 0 fills index 3.
                                     const int index = missing.at(at);
                                     m_thumbnails[index] = thumbnail;
                                     // The view is updated only if the strip holds a view at that
                                     // index.
                                     if (index < m_photoViews.size())
                                         m_photoViews.at(index)->setImage(m_thumbnails.at(index));
                                 });
}

void CreateListtingViewController::reloadPhotoStrip()
{
    QWidget *strip = m_collecionView->widget();
    // Every view is rebuilt on each change, and its tap connection is deleted with it.
    qDeleteAll(m_photoViews);
    m_photoViews.clear();
    const int count = int(m_thumbnails.size());
    // Four photos make the strip 4 × 90 − 10 = 350 wide; none makes it 0 wide, not −10.
    strip->resize(qMax(0, count * (PhotoSide + PhotoSpacing) - PhotoSpacing), PhotoSide);
    for (int i = 0; i < count; ++i) {
        auto *view = new ImageView(strip);
        view->setGeometry(i * (PhotoSide + PhotoSpacing), 0, PhotoSide, PhotoSide);
        view->setContentMode(ImageView::ContentMode::AspectFill);
        // A grey box holds the photo's place while its copy is being made.
        view->setBackgroundColor(ShellStyle::color(QStringLiteral("f0f0f0")));
        view->setImage(m_thumbnails.at(i));
        view->setTapEnabled(true);
        view->setTag(i);
        // The full photo, not the strip's small copy, opens full screen.
        connect(view, &ImageView::tapped, this, [this, i] {
            // The index is checked against the photo list as it is at tap time.
            if (i < m_arrayImages.size())
                ImageZoomViewer::open(m_arrayImages.at(i), window());
        });
        view->show();
        m_photoViews.append(view);
    }
}
