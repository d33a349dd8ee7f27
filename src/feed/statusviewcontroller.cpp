/*
 * Runs the screen for writing a status. It lays out a text field, a strip of picture thumbnails, a
 * progress bar and a bottom bar with photo, album and privacy buttons, and hands the post to the
 * shared StatusManager as its delegate. wallKind(), worked out from the parent view string,
 * decides the privacy choices, which buttons are hidden, how many pictures can be picked and which
 * manager call doneButtonPressed makes. The posting flag, the chosen pictures and the chosen album
 * control the Done button through updateDoneButton and the prompt text through updatePrompt. The
 * delegate callbacks show first how many pictures are ready, then upload progress. They then
 * either close the screen through closeScreen (at once, or after a short pause with a full bar for
 * picture uploads) or report a failure through postFailed. Drafts is told when a send starts and
 * when it ends, so the result is handled even after the member has left.
 */
#include "feed/statusviewcontroller.h"

#include "core/entities.h"
#include "core/global.h"
#include "core/phrases.h"
#include "core/routes.h"
#include "core/sessionstate.h"
#include "feed/feedtopbar.h"
#include "feed/logging.h"
#include "platform/html.h"
#include "platform/notificationcenter.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/heightanchors.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/imagepicker.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keptpictures.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/notice.h"
#include "platform/ui/pictures.h"
#include "platform/ui/progressview.h"
#include "shell/routeopener.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace {

// Posted when a post closes the screen, or from the destructor while the pause before closing is
// still running.
const QString StatusUploaded = QStringLiteral("StatusUploaded");
// Observed from viewWillAppear; its userInfo carries the chosen album under "album".
const QString SelectAlbumCompletely = QStringLiteral("SelectAlbumCompletely");

// Thumbnails are 70 px squares placed every 80 px, so 10 px apart: the third starts at x=160.
constexpr int ThumbnailSize = 70;
constexpr int ThumbnailStep = 80;
// Height of the privacy list, which sits with its bottom on the top of the button bar.
constexpr int PrivacyListHeight = 200;

}

StatusViewController::StatusViewController(QWidget *parent)
    : ViewController(parent)
{
    resize(DefaultSize);
}

StatusViewController::~StatusViewController()
{
    // Stops the album observer first, so no notice reaches a screen that is being destroyed.
    NotificationCenter::defaultCenter().removeObserver(this);
    // A post the site took still reaches the walls when the member leaves before the pause ends.
    if (m_closeTimer && m_closeTimer->isActive() && !m_closing)
        NotificationCenter::defaultCenter().post(StatusUploaded);
}

// Copies the route's values onto the screen; a missing key gives an empty string, a null pointer
// or 0 through the QVariant conversions.
void StatusViewController::setWall(StatusViewController *screen, const QVariantMap &values)
{
    screen->setParentViewString(values.value(RouteKeys::ParentViewString).toString());
    screen->setCurrentUser(values.value(RouteKeys::CurrentUser).value<std::shared_ptr<User>>());
    screen->setCurrentPage(values.value(RouteKeys::CurrentPage).value<std::shared_ptr<Page>>());
    screen->setCurrentPageId(values.value(RouteKeys::CurrentPageId).toInt());
    screen->setCurrentEventOwnerId(values.value(RouteKeys::CurrentEventOwnerID).toInt());
    screen->setCurrentEventID(values.value(RouteKeys::CurrentEventID).toInt());
}

// For example, a user with id 5 and no page or event gives "<parent view string>/5/0/0"; no user
// gives 0 in the second place.
QString StatusViewController::formSubject() const
{
    // The wall posted to: the member's own, a friend's, a page's or an event's.
    return QStringLiteral("%1/%2/%3/%4")
        .arg(m_parentViewString)
        .arg(m_currentUser ? m_currentUser->uID.value_or(0) : 0)
        .arg(m_currentPageId)
        .arg(m_currentEventID);
}

void StatusViewController::formKept(bool kept)
{
    // The callback restores the pictures and refreshes the draft flag, the strip, the prompt and
    // Done in the same order as a fresh choice does.
    KeptPictures::follow(this, kept, m_chosenImages, [this](const QList<QImage> &pictures) {
        m_chosenImages = pictures;
        Drafts::setKeepsDraft(this, !pictures.isEmpty());
        // A photo taken, the only one with no file, shows centred, as when it was taken.
        showImages(m_chosenImages, pictures.size() == 1 && ImagePicker::fileOf(pictures.constFirst()).isEmpty());
        updatePrompt();
        updateDoneButton();
    });
    // DONE waits while they are read back.
    updateDoneButton();
}

// Any parent view string other than the three named ones, including an empty one, counts as the
// member's own wall.
StatusViewController::WallKind StatusViewController::wallKind() const
{
    if (m_parentViewString == FriendProfile)
        return WallKind::Friend;
    if (m_parentViewString == PageProfile)
        return WallKind::Page;
    if (m_parentViewString == EventStatus)
        return WallKind::Event;
    return WallKind::Own;
}

qint32 StatusViewController::memberId() const
{
    // Gives 0 when nobody is signed in or the member has no id.
    const std::shared_ptr<User> &member = SessionState::shared().userGlobal;
    return member ? member->uID.value_or(0) : 0;
}

bool StatusViewController::ownsPage() const
{
    // Only a page wall with a loaded page can be owned; an unknown owner (0) never matches, so a
    // member id of 0 owns nothing. Owner 7 and member 7 gives true.
    if (wallKind() != WallKind::Page || !m_currentPage)
        return false;
    const qint32 owner = m_currentPage->pOwnerId.value_or(0);
    return owner != 0 && owner == memberId();
}

int StatusViewController::maximumLibraryPictures() const
{
    // Page and event posts carry at most one picture.
    const WallKind kind = wallKind();
    // Own and friend walls allow up to four pictures from the library.
    return kind == WallKind::Page || kind == WallKind::Event ? 1 : 4;
}

QString StatusViewController::prompt() const
{
    return Phrases::decodedPhrase(QStringLiteral("feed.what_s_on_your_mind"));
}

QString StatusViewController::statusText() const
{
    // Before the view loads there is no text field, and the text counts as empty.
    return m_commentTextView ? m_commentTextView->text() : QString();
}

void StatusViewController::viewDidLoad()
{
    // The screen draws its own top bar with FeedTopBar, so the navigation bar is hidden.
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true);
    FeedTopBar::setBackgroundColor(this, Qt::white);
    const int width = this->width();
    const int top = StatusBarHeight;

    // A desktop has its keyboard on the desk: the picture and privacy bar sits at the bottom, and
    // the text takes the room above it.
    m_buttonView = new QWidget(this);
    m_buttonView->setObjectName(QStringLiteral("buttonView"));
    // Placed at the bottom using the height at load time; the height anchors set further down keep
    // it there on resize.
    m_buttonView->setGeometry(0, height() - BarHeight, width, BarHeight);
    m_buttonView->setAttribute(Qt::WA_StyledBackground, true);
    m_buttonView->setStyleSheet(QStringLiteral("#buttonView { background: #f2f2f2; border-top: 1px solid #d4d4d4;"
                                               " border-bottom: 1px solid #d4d4d4; }"));

    m_takingPictureView = new QWidget(m_buttonView);
    m_takingPictureView->setGeometry(0, 0, width, BarHeight);
    m_takingPhotoBackground = new QWidget(m_takingPictureView);
    // The photo button's background is 118 px wide, and the album button starts right after it at
    // x=118.
    m_takingPhotoBackground->setGeometry(0, 0, 118, BarHeight);
    // Builds one bar button with an icon, a phrase title and a click handler, the same way for the
    // photo and album buttons.
    const auto pictureButton = [this](QWidget *parent, const QRect &frame, const QString &picture, const QSize &size,
                                      const QString &phrase, void (StatusViewController::*action)()) {
        auto *button = new Button(parent);
        button->setGeometry(frame);
        button->setImage(Pictures::image(picture, size));
        button->setTitle(Phrases::decodedPhrase(phrase));
        button->setTitleColor(QColor(0x4a, 0x4a, 0x4a));
        button->setTitleEdgeInsets(QMargins(6, 0, 0, 0));
        button->setFont(FeedTopBar::systemFont(13));
        connect(button, &Button::clicked, this, action);
        return button;
    };
    m_takingPhotoBtn =
        pictureButton(m_takingPhotoBackground, QRect(10, 7, 98, 30), QStringLiteral("recentphoto_btn"), QSize(20, 18),
                      QStringLiteral("user.photo"), &StatusViewController::photoButtonPressed);
    m_albumButton =
        pictureButton(m_takingPictureView, QRect(118, 7, 110, 30), QStringLiteral("album_btn"), QSize(20, 18),
                      QStringLiteral("profile.albums"), &StatusViewController::albumButtonPressed);

    m_publicRangeButton = new Button(m_buttonView);
    // 38 px wide at width-48, which leaves a 10 px margin on the right.
    m_publicRangeButton->setGeometry(width - 48, 7, 38, 30);
    m_publicRangeButton->setImage(Pictures::image(QStringLiteral("privacy_icon"), QSize(20, 20)));
    connect(m_publicRangeButton, &Button::clicked, this, &StatusViewController::publicRangeButtonPressed);

    const int barBottom = top + BarHeight;
    m_commentContainerView = new QWidget(this);
    // Fills the height from the bottom of the top bar down to the top of the button bar.
    m_commentContainerView->setGeometry(0, barBottom, width, m_buttonView->y() - barBottom);

    m_userImageView = new ImageView(m_commentContainerView);
    m_userImageView->setGeometry(10, 10, 50, 50);
    m_userImageView->setContentMode(ImageView::ContentMode::AspectFill);
    m_userImageView->setCornerRadius(4);
    const std::shared_ptr<User> &member = SessionState::shared().userGlobal;
    // Falls back to the placeholder picture when there is no member or no image address.
    ImageLoader::shared().setImage(m_userImageView, QUrl(member ? member->uImage.value_or(QString()) : QString()),
                                   Pictures::image(QStringLiteral("no-image.png")));

    m_commentTextView = new PromptTextView(m_commentContainerView);
    // Sits right of the 50 px avatar; 68 + (width-78) ends 10 px from the right edge.
    m_commentTextView->setGeometry(68, 6, width - 78, 126);
    m_commentTextView->setFrameShape(QFrame::NoFrame);
    m_commentTextView->setFont(FeedTopBar::systemFont(15));
    m_commentTextView->setPrompt(prompt());
    // Typing closes an open privacy list.
    connect(m_commentTextView, &PromptTextView::editingBegan, this, [this] { m_publicRangeTableView->hide(); });
    // Done is re-evaluated on every change to the text.
    connect(m_commentTextView, &QPlainTextEdit::textChanged, this, &StatusViewController::updateDoneButton);

    m_galleryScrollView = new QScrollArea(m_commentContainerView);
    // The strip starts 8 px below the text field (6+126=132) and is one thumbnail high; the
    // content is not resized automatically, and showImages sizes it itself.
    m_galleryScrollView->setGeometry(10, 140, width - 20, ThumbnailSize);
    m_galleryScrollView->setFrameShape(QFrame::NoFrame);
    m_galleryScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_galleryScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_galleryScrollView->setWidgetResizable(false);
    m_galleryContent = new QWidget;
    m_galleryContent->resize(m_galleryScrollView->size());
    m_galleryScrollView->setWidget(m_galleryContent);

    m_progressBar = new ProgressView(m_commentContainerView);
    // QRect::bottom() is y+height-1, so bottom()+1 is the strip's end, and the bar starts 10 px
    // below it.
    m_progressBar->setGeometry(m_galleryScrollView->x(), m_galleryScrollView->geometry().bottom() + 1 + 10,
                               m_galleryScrollView->width(), 10);
    m_progressBar->setProgress(0);
    m_progressBar->hide();
    m_preparingLabel = new QLabel(m_commentContainerView);
    m_preparingLabel->setTextFormat(Qt::PlainText);
    m_preparingLabel->setFont(FeedTopBar::systemFont(12));
    // The preparation count appears 4 px under the progress bar and is shown only while a post
    // with pictures is being prepared.
    m_preparingLabel->setGeometry(m_progressBar->x(), m_progressBar->geometry().bottom() + 4, m_progressBar->width(),
                                  18);
    m_preparingLabel->hide();

    m_publicRangeTableView = new ChoiceList(this);
    // The privacy choices open above the bar.
    m_publicRangeTableView->setGeometry(m_buttonView->x(), m_buttonView->y() - PrivacyListHeight, m_buttonView->width(),
                                        PrivacyListHeight);
    m_publicRangeTableView->setBackgroundColor(Qt::white);
    m_publicRangeTableView->hide();
    connect(m_publicRangeTableView, &ChoiceList::chosen, this, &StatusViewController::privacyChosen);
    // On resize the bar and the privacy list stay at the bottom, while the text area stretches to
    // fill the space between.
    HeightAnchors &anchors = HeightAnchors::of(this);
    anchors.add({m_buttonView, m_publicRangeTableView}, HeightAnchors::Anchor::Bottom);
    anchors.add({m_commentContainerView}, HeightAnchors::Anchor::Stretch);

    const FeedTopBar::TopBarParts bar =
        FeedTopBar::build(this, top, Phrases::decodedPhrase(QStringLiteral("accountapi.post_status")),
                          QRect(0, 7, 130, 30), 0, Phrases::decodedPhrase(QStringLiteral("accountapi.done")));
    m_backButton = bar.backButton;
    // Moves the back arrow 15 px to the left inside its button.
    m_backButton->setImageEdgeInsets(QMargins(-15, 0, 0, 0));
    m_doneButton = bar.doneButton;
    connect(m_backButton, &Button::clicked, this, [this] {
        if (NavigationController *navigation = navigationController())
            navigation->popViewController(true);
    });
    connect(m_doneButton, &Button::clicked, this, &StatusViewController::doneButtonPressed);

    // Must run after the buttons exist, since it hides and moves them; row 0 then becomes the
    // default choice, and Done starts disabled while the text is empty.
    setUpForWallKind();
    m_publicRangeTableView->setSelectedRow(0);
    updateDoneButton();
}

void StatusViewController::setUpForWallKind()
{
    // The row index of these four is what doneButtonPressed sends as the privacy value: "everyone"
    // is row 0.
    const QStringList privacy{Phrases::decodedPhrase(QStringLiteral("privacy.everyone")),
                              Phrases::decodedPhrase(QStringLiteral("privacy.friends")),
                              Phrases::decodedPhrase(QStringLiteral("privacy.friends_of_friends")),
                              Phrases::decodedPhrase(QStringLiteral("privacy.only_me"))};
    // When the album and privacy buttons are hidden, the photo button's background spans the bar
    // and the button is centred in it.
    const auto centrePhotoButton = [this] {
        m_takingPhotoBackground->setGeometry(0, 0, width(), BarHeight);
        m_takingPhotoBtn->move((width() - m_takingPhotoBtn->width()) / 2, m_takingPhotoBtn->y());
    };
    QStringList choices;
    switch (wallKind()) {
    case WallKind::Friend:
        m_albumButton->hide();
        choices = privacy;
        break;
    case WallKind::Page: {
        m_albumButton->hide();
        // Row 0 is the page itself and row 1 the member (the route's user, otherwise the signed-in
        // member); row 0 posts as the page only for its owner.
        const std::shared_ptr<User> &member = m_currentUser ? m_currentUser : SessionState::shared().userGlobal;
        choices = {Html::plainText(m_currentPage ? m_currentPage->pTitle.value_or(QString()) : QString()),
                   Html::plainText(member ? member->uFullName.value_or(QString()) : QString())};
        // Someone who does not own the page gets no choice: the privacy button goes and the photo
        // button is centred.
        if (!ownsPage()) {
            m_publicRangeButton->hide();
            centrePhotoButton();
        }
        break;
    }
    case WallKind::Event:
        m_albumButton->hide();
        m_publicRangeButton->hide();
        centrePhotoButton();
        // An event wall offers no privacy choices at all.
        choices.clear();
        break;
    case WallKind::Own:
        choices = privacy;
        break;
    }
    m_publicRangeTableView->setChoices(choices);
}

void StatusViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Focus is given on the next turn of the event loop, and only if the screen is still showing
    // and the privacy list is closed.
    QTimer::singleShot(0, this, [this] {
        if (isOnScreen() && m_publicRangeTableView->isHidden())
            m_commentTextView->setFocus();
    });
    // Registers only once, however often the screen appears; the destructor removes it.
    if (!m_observingAlbums) {
        m_observingAlbums = true;
        NotificationCenter::defaultCenter().addObserver(
            this, SelectAlbumCompletely, [this](const NamedNotification &note) {
                albumSelected(note.userInfo.value(QStringLiteral("album")).value<std::shared_ptr<Album>>());
            });
    }
}

void StatusViewController::updateDoneButton()
{
    // Done needs no post on its way, no kept pictures still being read back, and either some text
    // or at least one picture.
    FeedTopBar::setDoneEnabled(m_doneButton,
                               !m_posting && !KeptPictures::readingBack(this) &&
                                   (!statusText().isEmpty() || !m_chosenImages.isEmpty()));
}

void StatusViewController::publicRangeButtonPressed()
{
    // The picture buttons and the privacy list swap places; opening the list reloads it and takes
    // focus from the text, and closing it gives the focus back.
    m_takingPictureView->setHidden(!m_takingPictureView->isHidden());
    m_publicRangeTableView->setHidden(!m_publicRangeTableView->isHidden());
    if (!m_publicRangeTableView->isHidden()) {
        m_publicRangeTableView->reloadData();
        m_commentTextView->clearFocus();
    } else {
        m_commentTextView->setFocus();
    }
}

void StatusViewController::selectPrivacyRow(int row)
{
    m_publicRangeTableView->choose(row);
}

int StatusViewController::selectedRow() const
{
    // Before the list exists this reports row 0, the first choice.
    return m_publicRangeTableView ? m_publicRangeTableView->selectedRow() : 0;
}

QStringList StatusViewController::permissions() const
{
    return m_publicRangeTableView ? m_publicRangeTableView->choices() : QStringList();
}

void StatusViewController::privacyChosen()
{
    // Closing the list restores the picture buttons and returns focus to the text.
    m_publicRangeTableView->hide();
    m_takingPictureView->show();
    m_commentTextView->setFocus();
}

bool StatusViewController::holdsDraft() const
{
    // A post the site took is no longer a draft.
    return !m_closing && !m_closeTimer && ViewController::holdsDraft();
}

bool StatusViewController::closeOpenList()
{
    // Returns true only when the privacy list was open and has now been closed.
    if (!m_publicRangeTableView || m_publicRangeTableView->isHidden())
        return false;
    privacyChosen();
    return true;
}

void StatusViewController::photoButtonPressed()
{
    showPhotoSourceSheet();
}

void StatusViewController::showPhotoSourceSheet()
{
    const auto title = [](const QString &key) { return Phrases::phrase(key); };
    // The sheet answers later, and the guarded pointer turns into null if the screen is destroyed
    // by then.
    QPointer<StatusViewController> self(this);
    Alert::showActionSheet(
        QString(), title(QStringLiteral("core.cancel")),
        {title(QStringLiteral("accountapi.choose_from_library")), title(QStringLiteral("accountapi.take_photo"))}, this,
        [self](int index) {
            if (!self)
                return;
            // Index 0 opens the library and index 1 the camera; any other answer, such as cancel,
            // does nothing.
            if (index == 0) {
                // The library picker is limited to the wall's maximum, one for pages and events.
                ImagePicker::present(ImagePicker::Source::PhotoLibrary, self->maximumLibraryPictures(), self,
                                     [self](const QList<QImage> &images) {
                                         if (self)
                                             self->imagesPicked(images);
                                     });
            } else if (index == 1) {
                self->takingPhotoButtonPressed();
            }
        });
}

void StatusViewController::takingPhotoButtonPressed()
{
    QPointer<StatusViewController> self(this);
    // The camera gives a single picture.
    ImagePicker::present(ImagePicker::Source::Camera, 1, this, [self](const QList<QImage> &images) {
        if (self)
            self->photoTaken(images);
    });
}

void StatusViewController::photoTaken(const QList<QImage> &images)
{
    // Cancelling, or a capture that gave no still picture, only closes the picker.
    if (images.isEmpty() || images.constFirst().isNull())
        return;
    // Only the first picture is kept, and it replaces any earlier choice; it is shown centred like
    // the kept photo in formKept.
    m_chosenImages = {images.constFirst()};
    Drafts::setKeepsDraft(this, true);
    showImages(m_chosenImages, true);
    updatePrompt();
    updateDoneButton();
}

void StatusViewController::imagesPicked(const QList<QImage> &images)
{
    if (images.isEmpty())
        return;
    m_commentTextView->setFocus();
    // Pictures past the limit are dropped: on a page wall, picking three keeps only the first.
    m_chosenImages = images.mid(0, maximumLibraryPictures());
    Drafts::setKeepsDraft(this, true);
    showImages(m_chosenImages, false);
    updatePrompt();
    updateDoneButton();
}

QString StatusViewController::albumPrompt(const QString &albumName)
{
    // Whitespace is collapsed first, so a name of only spaces gives the general wording.
    const QString name = albumName.simplified();
    if (name.isEmpty())
        return QStringLiteral("Posting to the chosen album");
    return QStringLiteral("Posting to the album \u201c%1\u201d").arg(name);
}

QString StatusViewController::photosPrompt(int count)
{
    return QStringLiteral("Posting %1 photos").arg(count);
}

void StatusViewController::updatePrompt()
{
    // What goes with the post shows in the empty text's place; it is a prompt, never posted, and
    // never replaces what the member typed.
    QString hint = prompt();
    // An album takes precedence over the count, and a count appears only from two pictures: an
    // album with three pictures shows the album, and a single picture keeps the default prompt.
    if (m_selectedAlbumId != 0) {
        hint = albumPrompt(m_selectedAlbumName);
    } else if (m_chosenImages.size() >= 2) {
        hint = photosPrompt(int(m_chosenImages.size()));
    }
    m_commentTextView->setPrompt(hint);
}

void StatusViewController::showImages(const QList<QImage> &images, bool centred)
{
    // Deletes only the previous thumbnails that are direct children, leaving any other content
    // alone.
    qDeleteAll(m_galleryContent->findChildren<ImageView *>(Qt::FindDirectChildrenOnly));
    const int stripWidth = m_galleryScrollView->width();
    // Guarded pointers let the thumbnail callback skip views that a later choice has deleted.
    QList<QPointer<ImageView>> views;
    for (int i = 0; i < images.size(); ++i) {
        auto *thumbnail = new ImageView(m_galleryContent);
        views.append(thumbnail);
        thumbnail->setCornerRadius(3);
        // With a 300 px strip, a centred picture sits at (300-70)/2 = 115; otherwise picture i
        // sits at 80*i.
        const int x = centred ? (stripWidth - ThumbnailSize) / 2 : ThumbnailStep * i;
        thumbnail->setGeometry(x, 0, ThumbnailSize, ThumbnailSize);
        thumbnail->show();
    }
    // Cropped on worker threads; a later choice deletes these views, and their pictures then go
    // nowhere.
    ImagePicker::thumbnailsAside(images, QSize(ThumbnailSize, ThumbnailSize), 2.0, this,
                                 [views](int at, const QImage &thumbnail) {
                                     if (at < views.size() && views.at(at))
                                         views.at(at)->setImage(thumbnail);
                                 });
    // Never narrower than the strip: four pictures need 320 px, which exceeds a 300 px strip.
    const int contentWidth = centred ? stripWidth : qMax(stripWidth, ThumbnailStep * int(images.size()));
    m_galleryContent->resize(contentWidth, m_galleryScrollView->height());
    // Each new choice scrolls the strip back to its start.
    m_galleryScrollView->horizontalScrollBar()->setValue(0);
}

void StatusViewController::albumButtonPressed()
{
    // The album picker announces the choice with "SelectAlbumCompletely".
    if (!RouteOpener::open(this, Routes::albumPicker()))
        qCInfo(lcFeed) << "the album picker is not available";
}

void StatusViewController::albumSelected(const std::shared_ptr<Album> &album)
{
    // A null album, or one arriving before the view has loaded, is ignored.
    if (!album || !m_commentTextView)
        return;
    // An album without a readable id cannot be named in the post: the choice stays as it was.
    if (album->alID.value_or(0) <= 0) {
        qCInfo(lcFeed) << "an album without an id was not chosen";
        return;
    }
    m_selectedAlbumId = album->alID.value_or(0);
    // The stored name feeds the prompt as well as the button title.
    m_selectedAlbumName = Html::typedText(album->alName.value_or(QString()));
    // The album button names the album chosen, typed text or not, up to the privacy button; a
    // longer name ends in an ellipsis and shows whole as the button's tip.
    const QString shownName = m_selectedAlbumName.simplified();
    if (!shownName.isEmpty()) {
        m_albumButton->setTitle(shownName);
        m_albumButton->setToolTip(Html::toolTip(shownName));
        // The right-hand limit is 10 px from the bar's edge when the privacy button is hidden,
        // otherwise 4 px before it.
        const int end = m_publicRangeButton->isHidden() ? m_buttonView->width() - 10 : m_publicRangeButton->x() - 4;
        // The button grows towards its size hint, never shrinks and never passes the limit: width
        // 110 at x=118, hint 200 and limit 300 gives max(110, min(200, 182)) = 182.
        m_albumButton->resize(qBound(m_albumButton->width(), m_albumButton->sizeHint().width(),
                                     qMax(m_albumButton->width(), end - m_albumButton->x())),
                              m_albumButton->height());
    }
    updatePrompt();
    updateDoneButton();
}

void StatusViewController::doneButtonPressed()
{
    StatusManager &manager = StatusManager::defaultManager();
    const QString text = statusText();
    const QList<QImage> images = m_chosenImages;
    // The same conditions as for enabling Done are checked again here, so a call that bypasses the
    // button still posts nothing.
    if (m_posting || KeptPictures::readingBack(this) || (text.isEmpty() && images.isEmpty()))
        return;
    // One post at a time: a repeat click while it is on its way would post it twice.
    setPosting(true);
    // The post's answer reaches the walls or the member even when the member has left by then:
    // the stack keeps the composer while it is being sent (Drafts).
    manager.setStatusManagerDelegate(this);
    // Shows "0/n" at once, before the manager reports any picture as ready.
    if (!images.isEmpty())
        showPreparing(0, int(images.size()));
    const qint32 me = memberId();
    // The chosen privacy row is sent as the privacy value, and on a page it picks who posts.
    const qint32 row = selectedRow();
    switch (wallKind()) {
    case WallKind::Friend: {
        // With no user from the route, the friend id is 0.
        const qint32 friendId = m_currentUser ? m_currentUser->uID.value_or(0) : 0;
        // Pictures go into the album chosen, however many there are.
        if (images.isEmpty())
            manager.postStatusForFriendWithOwnerId(me, text, row, friendId);
        else if (m_selectedAlbumId != 0)
            manager.postStatusWithAlbumID(m_selectedAlbumId, images, text);
        else if (images.size() == 1)
            manager.postStatusForFriendWithOwnerId(me, text, row, friendId, images.constFirst());
        else
            manager.postStatusForFriendWithOwnerId(me, text, row, friendId, images);
        break;
    }
    case WallKind::Page: {
        // The post names the page as its owner only when the member owns the page and chose row 0;
        // owning the page and choosing row 1 posts as the member.
        const qint32 owner = ownsPage() && row == 0 ? m_currentPageId : me;
        if (images.isEmpty())
            manager.postStatusForPageWithPageId(m_currentPageId, text, text, owner, QStringLiteral("pages"));
        else
            manager.postStatusForPageWithPageId(m_currentPageId, text, text, owner, images.constFirst(),
                                                QStringLiteral("pages"));
        break;
    }
    // Event posts reuse the page request with type "event" and the owner from the route; at most
    // one picture goes with them.
    case WallKind::Event:
        if (images.isEmpty())
            manager.postStatusForPageWithPageId(m_currentEventID, text, text, m_eventOwnerId, QStringLiteral("event"));
        else
            manager.postStatusForPageWithPageId(m_currentEventID, text, text, m_eventOwnerId, images.constFirst(),
                                                QStringLiteral("event"));
        break;
    // Without an album, one picture goes to addPhoto with the privacy row and several go together
    // without a privacy value.
    case WallKind::Own:
        if (images.isEmpty())
            manager.postStatusWithPrivacyID(row, text);
        else if (m_selectedAlbumId != 0)
            manager.postStatusWithAlbumID(m_selectedAlbumId, images, text);
        else if (images.size() == 1)
            manager.postStatusWithPrivacyID(row, images.constFirst(), text);
        else
            manager.postStatusWithImages(images, text);
        break;
    }
}

void StatusViewController::setPosting(bool posting)
{
    // Drafts hears of a start only when posting switches from off to on, so a repeated call does
    // not start a second send.
    if (posting && !m_posting)
        Drafts::sendStarted(this);
    m_posting = posting;
    updateDoneButton();
}

void StatusViewController::preparedPictures(int done, int total)
{
    // Reports that arrive after a failure has ended posting are ignored.
    if (m_posting)
        showPreparing(done, total);
}

void StatusViewController::showPreparing(int done, int total)
{
    // For example "Preparing pictures 2/4…", with the bar set back to zero until the upload
    // starts.
    m_preparingLabel->setText(QStringLiteral("Preparing pictures %1/%2\u2026").arg(done).arg(total));
    m_preparingLabel->show();
    m_progressBar->setProgress(0);
    m_progressBar->show();
}

void StatusViewController::updateProcessWithPercentage(double fraction)
{
    // Once upload progress arrives, the preparation count gives way to the bar.
    m_preparingLabel->hide();
    m_progressBar->show();
    m_progressPercentage = float(fraction);
    // A report of exactly 1.0 is stored but not drawn; closeAfterUpload draws the full bar once
    // the site has answered.
    if (m_progressPercentage != 1.0f)
        m_progressBar->setProgress(fraction);
}

void StatusViewController::postStatusWithPrivacyIDSuccessully()
{
    // Text posts and single pictures on the own wall close at once; friend picture posts end in
    // postStatusWithImagesSuccessfully and so go through the pause.
    closeScreen(true);
}

void StatusViewController::postStatusForPageSuccessfullyWith(const QString &)
{
    closeScreen(true);
}

void StatusViewController::postStatusWithImagesSuccessfully()
{
    closeAfterUpload();
}

void StatusViewController::postStatusWithAlbumIDSuccessfully()
{
    closeAfterUpload();
}

void StatusViewController::postStatusWithPrivacyIDError(const QString &error)
{
    // Each failure callback shows its own fixed title with the message it was given.
    postFailed(QStringLiteral("Post 1 image"), error);
}

void StatusViewController::postStatusWithImagesError(const QString &error)
{
    postFailed(QStringLiteral("Server is down"), error);
}

void StatusViewController::postStatusWithAlbumIDError(const QString &error)
{
    postFailed(QStringLiteral("Server is down"), error);
}

void StatusViewController::postStatusForPageErrorWith(const QString &message)
{
    postFailed(QStringLiteral("Server is down"), message);
}

void StatusViewController::postFailed(const QString &title, const QString &message)
{
    // Turning posting off enables Done again, so the member can retry.
    setPosting(false);
    // Nothing is on its way any more, here or in the form brought back after the member left it.
    m_preparingLabel->hide();
    m_progressBar->hide();
    m_progressBar->setProgress(0);
    m_progressPercentage = 0;
    // Told after the member left with the site's words of the failure the delegate is hearing,
    // never the HTTP layer's description the delegate method is handed.
    if (Drafts::sendEnded(this, false, Api::siteWordsOfFailureHeard()))
        Alert::show(title, message, this);
}

void StatusViewController::closeAfterUpload()
{
    // A composer the member left has nothing to show for a moment.
    if (hasLeftStack()) {
        // A screen the member has left closes at once, without the pause.
        closeScreen(true);
        return;
    }
    // The site has the pictures, whatever progress was last reported: show the full bar for a
    // moment, then close.
    m_progressBar->show();
    m_progressBar->setProgress(1.0);
    m_progressPercentage = 1.0f;
    // When a pause is already running, a second success only redraws the full bar.
    if (m_closeTimer)
        return;
    m_closeTimer = new QTimer(this);
    m_closeTimer->setSingleShot(true);
    connect(m_closeTimer, &QTimer::timeout, this, [this] { closeScreen(true); });
    m_closeTimer->start(CloseDelayMs);
}

void StatusViewController::closeScreen(bool announce)
{
    // Makes closing happen once: the timer and a direct success cannot pop the screen twice or
    // post StatusUploaded twice.
    if (m_closing)
        return;
    m_closing = true;
    // The screen only closes when the site took the post: say so briefly.
    Notice::showOver(PostedText, this);
    // A composer the member already left is in no stack any more.
    if (NavigationController *navigation = hasLeftStack() ? nullptr : navigationController()) {
        // When the screen is on top it is popped with animation; otherwise it is taken out of the
        // stack silently, so screens pushed above it stay where they are.
        if (navigation->topViewController() == this) {
            navigation->popViewController(true);
        } else {
            QList<ViewController *> stack = navigation->viewControllers();
            stack.removeAll(this);
            navigation->setViewControllers(stack, false);
        }
    }
    // StatusUploaded tells observers that a post reached the site.
    if (announce)
        NotificationCenter::defaultCenter().post(StatusUploaded);
    // Drafts is told that the send succeeded only after the stack has changed.
    Drafts::sendEnded(this, true);
}
