#include "photos/photoviewercontroller.h"

#include "core/phrases.h"
#include "feed/commentcell.h"
#include "feed/commentinputbar.h"
#include "feed/commentpanel.h"
#include "feed/feedimages.h"
#include "feed/likecontroller.h"
#include "feed/photovieweractiondelegate.h"
#include "feed/previouscommentcell.h"
#include "photos/logging.h"
#include "photos/photocommenttable.h"
#include "photos/photopager.h"
#include "photos/photozoomview.h"
#include "platform/html.h"
#include "platform/notificationcenter.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/textmeasure.h"
#include "shell/textlabel.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QtMath>

#include <cmath>

namespace {

const QString Placeholder = QStringLiteral("photo-square-placeholder.png");
const QString PhotoType = QStringLiteral("photo");
// How far a press must move before it is a drag rather than a tap.
constexpr int DragThreshold = 6;

QString likeText(bool liked)
{
    return Phrases::decodedPhrase(liked ? QStringLiteral("feed.unlike") : QStringLiteral("feed.like"));
}

// Turns a like or an unlike the site refused back, unless a later tap has turned it already.
bool undoLike(Photo &photo, bool like)
{
    if (photo.pIsLiked.value_or(false) != like)
        return false;
    photo.pIsLiked = !like;
    photo.pNumberLikes = photo.pNumberLikes.value_or(0) + (like ? -1 : 1);
    return true;
}

TextLabel *barLabel(QWidget *bar, const QRect &frame, const QString &text)
{
    auto *label = new TextLabel(bar);
    label->setFont(TextMeasure::systemFont(13));
    label->setTextColor(Qt::white);
    label->setGeometry(frame);
    label->setText(text);
    return label;
}

ImageView *barIcon(QWidget *bar, const QRect &frame, const QString &picture)
{
    auto *icon = new ImageView(bar);
    icon->setContentMode(ImageView::ContentMode::AspectFit);
    icon->setGeometry(frame);
    icon->setImage(picture);
    return icon;
}

}

PhotoViewerController::PhotoViewerController(QWidget *parent)
    : ViewController(parent)
{
    resize(DefaultSize);
    setFocusPolicy(Qt::StrongFocus);
    m_singleTapTimer.setSingleShot(true);
    m_singleTapTimer.setInterval(QApplication::doubleClickInterval());
    connect(&m_singleTapTimer, &QTimer::timeout, this, [this] {
        if (m_tapped)
            imageTapped(m_tapped);
    });

    // The list lives on with the viewer between openings of the panel. Older pages come from the
    // previous-comments row at its top, so they go above.
    m_comments = new CommentThread(CommentThread::OlderPages::OnTopReversed, this);
    connect(m_comments, &CommentThread::commentsChanged, this, [this] {
        countComments();
        if (m_commentTableView)
            m_commentTableView->reloadData();
    });
    connect(m_comments, &CommentThread::sendingChanged, this, [this](bool sending) {
        if (m_sendButton)
            m_sendButton->setEnabled(!sending);
        // The comment on its way is no draft: closing asks nothing, and the answer still comes here.
        if (sending)
            Drafts::sendStarted(this, m_commentTextField ? m_commentTextField->text() : QString());
    });
    connect(m_comments, &CommentThread::commentSent, this, &PhotoViewerController::commentSent);
    connect(m_comments, &CommentThread::pageFailed, this, [this](const QString &error) {
        // The panel keeps what it shows; the previous-comments row says it failed and asks again.
        qCInfo(lcPhotos) << "the photo's comments could not be loaded:" << error;
        if (m_commentTableView)
            m_commentTableView->reloadData();
    });
    connect(m_comments, &CommentThread::sendFailedBy, this,
            [this](CommentThread::SendFailure failure, const QString &error) {
                // No answer: the text stays in the field to be sent again, as the viewer always did.
                qCInfo(lcPhotos) << "the comment was not sent:" << error;
                const QString why = failure == CommentThread::SendFailure::Refused ? Api::siteWords(error) : QString();
                if (Drafts::sendEnded(this, false, why) && failure == CommentThread::SendFailure::Refused)
                    Alert::show(QString(), CommentPanel::FailureText, this);
            });
}

PhotoViewerController::~PhotoViewerController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void PhotoViewerController::viewDidLoad()
{
    // The photos lie below the status strip.
    m_frameForIOS7 = rect().translated(0, StatusBarHeight);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, Keyboard::WillShowNotification,
                       [this](const NamedNotification &note) { keyboardWillShow(note); });
    center.addObserver(this, Keyboard::WillHideNotification,
                       [this](const NamedNotification &note) { keyboardWillHide(note); });
    // Escape and Alt+Left close the viewer (its comment panel first) wherever the focus is, also
    // while its controls are hidden.
    KeyActions::backKeysClose(this, [this] { doneButtonPressed(); });
}

void PhotoViewerController::setPhotoViewerActionDelegate(QObject *delegate)
{
    m_actionDelegate = delegate;
}

PhotoViewerActionDelegate *PhotoViewerController::photoViewerActionDelegate() const
{
    return dynamic_cast<PhotoViewerActionDelegate *>(m_actionDelegate.data());
}

bool PhotoViewerController::canActOnCurrentPhoto() const
{
    return m_currentPhoto && m_currentPhoto->pID.value_or(0) != 0;
}

PhotoZoomView *PhotoViewerController::currentScrollView() const
{
    if (m_pageScrollViews.isEmpty())
        return nullptr;
    return m_pageScrollViews.value(m_pager ? m_page : 0);
}

void PhotoViewerController::loadData(const QStringList &imageLinks, int imageIndex,
                                     const std::vector<std::shared_ptr<Photo>> &photoInfos)
{
    if (m_loaded)
        return;
    m_loaded = true;
    loadViewIfNeeded();
    m_imageLinks = imageLinks;
    m_photoViewPhotos = photoInfos;
    m_page = qBound(0, imageIndex, qMax(0, int(imageLinks.size()) - 1));
    m_currentPhoto = m_page < qsizetype(photoInfos.size()) ? photoInfos.at(m_page) : nullptr;

    m_photoViewer = new QWidget(this);
    m_photoViewer->setGeometry(0, m_frameForIOS7.y(), width(), height() - m_frameForIOS7.y());
    m_photoViewer->setAutoFillBackground(true);
    QPalette black = m_photoViewer->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_photoViewer->setPalette(black);
    const QRect area = m_photoViewer->rect();

    if (imageLinks.size() == 1) {
        m_pageScrollViews.append(makeZoomView(m_photoViewer, area, imageLinks.first(), true));
    } else {
        m_pager = new PhotoPager(m_photoViewer);
        m_pager->setGeometry(area);
        m_pager->setPageCount(int(imageLinks.size()));
        // Pages are made, and their pictures fetched, for the photo shown and its neighbours only.
        m_pageScrollViews = QList<PhotoZoomView *>(imageLinks.size(), nullptr);
        makePagesAround(m_page);
        m_pager->scrollToPage(m_page, false);
        connect(m_pager, &PhotoPager::scrolled, this, &PhotoViewerController::scrollViewDidScroll);
    }

    buildBottomBar();
    m_doneButton = new Button(m_photoViewer);
    m_doneButton->setGeometry(area.width() - 80, 10, 72, 28);
    m_doneButton->setBackgroundImage(QStringLiteral("done_btn.png"));
    m_doneButton->setTitle(QStringLiteral("DONE"));
    m_doneButton->setTitleColor(Qt::white);
    m_doneButton->setFont(TextMeasure::systemFont(13));
    connect(m_doneButton, &Button::clicked, this, &PhotoViewerController::doneButtonPressed);
    KeyActions::asksBeforeLeaving(m_doneButton, this);
    Animations::setAlpha(m_doneButton, 0);
    Animations::setAlpha(m_bottomView, 0);
    m_photoViewer->show();

    QPointer<PhotoViewerController> self(this);
    Animations::animate(QStringLiteral("fade in"), this, Animations::ViewState::opacity(0),
                        Animations::ViewState::opacity(1), AppearDuration, [self] {
                            if (self)
                                self->setControlsShown(true, ControlsFadeInDuration);
                        });
    setFocus();
    // Its photo known: a comment on it that failed after the member left another viewer comes back.
    Drafts::offerBack(this);
}

QString PhotoViewerController::formSubject() const
{
    // The photo the comment panel is about, else the one shown.
    const std::shared_ptr<Photo> &photo = m_commentedPhoto ? m_commentedPhoto : m_currentPhoto;
    const qint32 id = photo ? photo->pID.value_or(0) : 0;
    return id > 0 ? QString::number(id) : QString();
}

bool PhotoViewerController::takeUnsentText(const QString &text)
{
    if (!canActOnCurrentPhoto())
        return false;
    // Kept as the panel keeps what it held when it closed, and the panel opens with it.
    m_keptComment = text;
    m_keptCommentPhoto = m_currentPhoto;
    Drafts::setKeepsDraft(this, true);
    openKeptComment();
    return true;
}

PhotoZoomView *PhotoViewerController::makeZoomView(QWidget *parent, const QRect &frame, const QString &link,
                                                   bool scrolls)
{
    auto *zoomView = new PhotoZoomView(parent);
    zoomView->setGeometry(frame);
    zoomView->setScrollEnabled(scrolls);
    zoomView->centerContents();
    ImageView *image = zoomView->imageView();
    image->installEventFilter(this);
    connect(zoomView, &PhotoZoomView::zoomStarted, this, [this] { m_isImageZoomed = true; });
    connect(zoomView, &PhotoZoomView::zoomEnded, this, [this, zoomView] {
        m_isImageZoomed = false;
        // A zoomed photo is fetched again at the size it is shown, so it stays sharp.
        FeedImages::loadFitted(zoomView->imageView(), m_imageLinks.value(m_pageScrollViews.indexOf(zoomView)),
                               Placeholder);
    });
    FeedImages::loadFitted(image, link, Placeholder);
    return zoomView;
}

void PhotoViewerController::makePagesAround(int page)
{
    const QRect area = m_pager->rect();
    for (qsizetype i = 0; i < m_pageScrollViews.size(); ++i) {
        PhotoZoomView *&zoomView = m_pageScrollViews[i];
        const bool near = qAbs(i - page) <= NeighbourPages;
        if (near && !zoomView) {
            const QRect frame(int(i) * area.width(), 0, area.width(), area.height());
            zoomView = makeZoomView(m_pager->contentView(), frame, m_imageLinks.at(i), false);
            zoomView->show();
        } else if (!near && zoomView) {
            // The page under a press stays until the press ends: it carries the drag.
            if (m_press && m_press->zoomView == zoomView)
                continue;
            // A page out of reach gives its picture back; it is made again when it comes near.
            zoomView->hide();
            zoomView->deleteLater();
            zoomView = nullptr;
        }
    }
}

void PhotoViewerController::placeCommentPanel()
{
    // Over the photos above the keyboard, its input bar at its foot, however tall the screen is.
    const int w = width();
    const int top = m_frameForIOS7.y();
    const int h = height() - top - m_panelKeyboardHeight;
    m_commentView->setGeometry(0, top, w, h);
    m_commentBackgroundView->setGeometry(0, h - PanelInputBarHeight - 20, w, PanelInputBarHeight);
    if (m_commentTableView)
        m_commentTableView->setGeometry(0, PanelHeaderHeight, w, h - PanelInputBarHeight - PanelHeaderHeight - 20);
}

void PhotoViewerController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    // The photos, each page of them and the bar under them take the screen's height.
    m_frameForIOS7 = rect().translated(0, StatusBarHeight);
    if (!m_photoViewer)
        return;
    m_photoViewer->setGeometry(0, m_frameForIOS7.y(), width(), height() - m_frameForIOS7.y());
    const QRect area = m_photoViewer->rect();
    if (m_pager)
        m_pager->setGeometry(area);
    for (qsizetype i = 0; i < m_pageScrollViews.size(); ++i) {
        if (PhotoZoomView *zoomView = m_pageScrollViews.at(i))
            zoomView->setGeometry(m_pager ? QRect(int(i) * area.width(), 0, area.width(), area.height()) : area);
    }
    if (m_bottomView)
        m_bottomView->setGeometry(0, area.height() - BottomBarHeight, area.width(), BottomBarHeight);
    if (m_commentView && m_commentBackgroundView)
        placeCommentPanel();
}

void PhotoViewerController::buildBottomBar()
{
    const int w = m_photoViewer->width();
    m_bottomView = new QWidget(m_photoViewer);
    m_bottomView->setGeometry(0, m_photoViewer->height() - BottomBarHeight, w, BottomBarHeight);
    m_bottomView->setAutoFillBackground(true);
    QPalette black = m_bottomView->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_bottomView->setPalette(black);

    auto *line = new ImageView(m_bottomView);
    line->setGeometry(0, 0, w, 1);
    line->setImage(QStringLiteral("line_break.png"));

    // The labels are 16 high where the layout says 11, on the same middle line, so the 13-point
    // text is not cut.
    const bool liked = m_currentPhoto && m_currentPhoto->pIsLiked.value_or(false);
    m_likeLabel = barLabel(m_bottomView, QRect(10, 3, 0, 16), likeText(liked));
    m_likeLabel->setTapEnabled(true);
    connect(m_likeLabel, &TextLabel::tapped, this, &PhotoViewerController::likeLabelTapped);
    // The dot is raised to the words' middle: it separates them as "Like · Comment".
    m_dotLabel = barLabel(m_bottomView, QRect(0, 0, 0, 14), QStringLiteral("."));
    m_commentLabel =
        barLabel(m_bottomView, QRect(0, 3, 100, 16), Phrases::decodedPhrase(QStringLiteral("feed.comment")));
    m_commentLabel->setTapEnabled(true);
    connect(m_commentLabel, &TextLabel::tapped, this, &PhotoViewerController::commentLabelTapped);

    ImageView *likeIcon = barIcon(m_bottomView, QRect(w - 100, 4, 14, 13), QStringLiteral("photo_like.png"));
    m_numberLikesLabel = barLabel(m_bottomView, QRect(likeIcon->geometry().right() + 1 + 5, 3, 30, 16), QString());
    ImageView *commentIcon = barIcon(m_bottomView, QRect(w - 40, 4, 14, 13), QStringLiteral("photo_comment.png"));
    m_numberCommentsLabel =
        barLabel(m_bottomView, QRect(commentIcon->geometry().right() + 1 + 5, 3, 21, 16), QString());
    showPhotoValues(m_currentPhoto.get());
}

void PhotoViewerController::placeBarWords()
{
    // The like word changes width between "Like" and "Unlike": the dot and "Comment" follow it, the
    // dot always halfway between the two words.
    constexpr int Gap = 5;
    const QFont font = TextMeasure::systemFont(13);
    const auto advance = [&font](const QString &text) {
        return qCeil(TextMeasure::size(text, font, QSizeF(1000, 40)).width());
    };
    const QRect like = m_likeLabel->geometry();
    m_likeLabel->setGeometry(like.x(), like.y(), advance(m_likeLabel->text()), like.height());
    const QRect dot = m_dotLabel->geometry();
    m_dotLabel->setGeometry(m_likeLabel->geometry().right() + 1 + Gap, dot.y(), advance(m_dotLabel->text()),
                            dot.height());
    const QRect comment = m_commentLabel->geometry();
    m_commentLabel->move(m_dotLabel->geometry().right() + 1 + Gap, comment.y());
}

void PhotoViewerController::showPhotoValues(const Photo *photo)
{
    // A picture without its photo offers no like and no comment, and shows no counts of another.
    const bool acts = photo && photo->pID.value_or(0) != 0;
    m_likeLabel->setText(likeText(photo && photo->pIsLiked.value_or(false)));
    placeBarWords();
    m_likeLabel->setTapEnabled(acts);
    m_commentLabel->setTapEnabled(acts);
    Animations::setAlpha(m_likeLabel, acts ? 1 : 0.5);
    Animations::setAlpha(m_commentLabel, acts ? 1 : 0.5);
    m_numberLikesLabel->setText(photo ? QString::number(photo->pNumberLikes.value_or(0)) : QString());
    m_numberCommentsLabel->setText(photo ? QString::number(photo->pNumberComments.value_or(0)) : QString());
}

void PhotoViewerController::scrollViewDidScroll()
{
    if (!m_pager || m_isImageZoomed)
        return;
    const qreal pageWidth = m_pager->width();
    if (pageWidth <= 0)
        return;
    // The nearest page, a half page rounding up.
    const int page = int(std::floor((m_pager->contentOffset() - pageWidth / 2) / pageWidth)) + 1;
    if (page == m_page || page < 0 || page >= m_pageScrollViews.size())
        return;
    m_page = page;
    makePagesAround(page);
    m_currentPhoto = page < qsizetype(m_photoViewPhotos.size()) ? m_photoViewPhotos.at(page) : nullptr;
    showPhotoValues(m_currentPhoto.get());
}

void PhotoViewerController::imageDoubleTapped(PhotoZoomView *zoomView, const QPointF &point)
{
    if (m_pager)
        zoomView = currentScrollView();
    if (!zoomView)
        return;
    const qreal current = zoomView->zoomScale();
    const qreal scale = qMin(current * 2, PhotoZoomView::MaximumZoomScale);
    // The tap point in the photo's unzoomed coordinates, at the middle of what is then shown.
    const QPointF centre = point / current;
    const QSizeF shown = QSizeF(zoomView->size()) / scale;
    zoomView->zoomToRect(QRectF(centre - QPointF(shown.width(), shown.height()) / 2, shown), true);
}

void PhotoViewerController::imageTapped(PhotoZoomView *zoomView)
{
    if (m_pager)
        zoomView = currentScrollView();
    if (zoomView)
        zoomView->setZoomScale(PhotoZoomView::MinimumZoomScale, true);
    const bool shown = Animations::alpha(m_doneButton) >= 1 && !m_doneButton->isHidden();
    setControlsShown(!shown, shown ? ControlsHideDuration : ControlsShowDuration);
}

void PhotoViewerController::setControlsShown(bool shown, int durationMs)
{
    for (QWidget *control : {static_cast<QWidget *>(m_doneButton), m_bottomView}) {
        if (shown)
            control->show();
        const QPointer<QWidget> guard(control);
        Animations::animate(QStringLiteral("Fade Out"), control, {}, Animations::ViewState::opacity(shown ? 1 : 0),
                            durationMs, [guard, shown] {
                                // A hidden control takes no clicks.
                                if (guard && !shown)
                                    guard->hide();
                            });
    }
}

void PhotoViewerController::likeLabelTapped()
{
    if (!canActOnCurrentPhoto())
        return;
    const std::shared_ptr<Photo> photo = m_currentPhoto;
    const bool like = !photo->pIsLiked.value_or(false);
    photo->pNumberLikes = photo->pNumberLikes.value_or(0) + (like ? 1 : -1);
    photo->pIsLiked = like;
    showPhotoValues(photo.get());
    sendLike(photo, like);
}

void PhotoViewerController::sendLike(const std::shared_ptr<Photo> &photo, bool like)
{
    // The answer is handled by the like controller rather than by the viewer, so a refused like
    // is still turned back on the photo when the viewer has gone meanwhile; it also sends a quick
    // unlike only after the like's answer, so the site ends as the member's last press.
    QPointer<PhotoViewerController> viewer(this);
    const auto refused = [viewer, photo, like](const QString &error) {
        qCInfo(lcPhotos) << (like ? "like" : "unlike") << "refused:" << error;
        if (undoLike(*photo, like) && viewer && viewer->m_currentPhoto == photo)
            viewer->showPhotoValues(photo.get());
    };
    LikeController &likes = LikeController::shared();
    likes.sendItemLike(photo->pID.value_or(0), PhotoType, like, &likes,
                       [refused](bool taken) {
                           if (!taken)
                               refused(QStringLiteral("not recorded"));
                       },
                       refused, {this});
}

void PhotoViewerController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Shown again after it closed while a comment was on its way (its send failed): as it was.
    if (m_closing) {
        m_closing = false;
        Animations::setAlpha(this, 1.0);
        openKeptComment();
    }
}

void PhotoViewerController::openKeptComment()
{
    // Once shown: the panel opens with what the member typed on this photo.
    QTimer::singleShot(0, this, [this] {
        if (!m_commentView && isVisible() && !m_keptComment.isEmpty() && m_keptCommentPhoto == m_currentPhoto)
            commentLabelTapped();
    });
}

void PhotoViewerController::doneButtonPressed()
{
    // A second press (or key) while it fades out closes nothing more.
    if (m_closing)
        return;
    m_closing = true;
    Keyboard::dismiss(this);
    QPointer<PhotoViewerController> self(this);
    Animations::animate(QStringLiteral("fade out"), this, {}, Animations::ViewState::opacity(0), CloseDuration, [self] {
        if (!self)
            return;
        emit self->closed();
        // Answers still under way reach the photos without it.
        self->removeFromParentViewController();
    });
}

// Gestures

PhotoZoomView *PhotoViewerController::zoomViewOf(QObject *watched) const
{
    for (PhotoZoomView *zoomView : m_pageScrollViews) {
        if (zoomView && zoomView->imageView() == watched)
            return zoomView;
    }
    return nullptr;
}

bool PhotoViewerController::eventFilter(QObject *watched, QEvent *event)
{
    PhotoZoomView *zoomView = zoomViewOf(watched);
    if (!zoomView)
        return ViewController::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_press = Press{zoomView, mouse->globalPosition(), mouse->globalPosition(), false};
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_press)
            return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        const QPointF position = mouse->globalPosition();
        if (!m_press->dragging && (position - m_press->start).manhattanLength() < DragThreshold)
            return true;
        m_press->dragging = true;
        const QPointF delta = position - m_press->last;
        m_press->last = position;
        if (zoomView->isScrollEnabled() && zoomView->zoomScale() > PhotoZoomView::MinimumZoomScale)
            zoomView->setContentOffset(zoomView->contentOffset() - delta);
        else if (m_pager)
            m_pager->dragBy(delta.x());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!m_press)
            return false;
        const Press press = *m_press;
        m_press.reset();
        if (press.dragging) {
            if (m_pager) {
                m_pager->endDrag(press.last.x() - press.start.x());
                // A page kept for the press goes if it is out of reach.
                makePagesAround(m_page);
            }
            return true;
        }
        // A tap waits for a second one, which would make it a double tap.
        m_tapped = zoomView;
        m_singleTapTimer.start();
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_singleTapTimer.stop();
        m_press.reset();
        imageDoubleTapped(zoomView, mouse->position());
        return true;
    }
    default:
        return false;
    }
}

void PhotoViewerController::keyPressEvent(QKeyEvent *event)
{
    // The desktop's keys for what the phone does by swiping; Escape and Alt+Left (Done) go on to
    // the window, where the back keys close the viewer.
    const bool arrow = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
    if (!arrow || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        ViewController::keyPressEvent(event);
        return;
    }
    if (m_pager && m_pager->pageCount() > 1 && !m_isImageZoomed) {
        const int step = event->key() == Qt::Key_Right ? 1 : -1;
        m_pager->scrollToPage(qBound(0, m_page + step, m_pager->pageCount() - 1), true);
    }
}

// The comment panel

void PhotoViewerController::commentLabelTapped()
{
    if (!canActOnCurrentPhoto() || m_commentView)
        return;
    // Another photo starts from an empty list, and answers for the one before land nowhere.
    m_comments->setItem(m_currentPhoto->pID.value_or(0), PhotoType);
    // What the photo counts decides whether older comments are left to show.
    if (m_currentPhoto->pNumberComments)
        m_comments->setTotal(*m_currentPhoto->pNumberComments);
    m_commentedPhoto = m_currentPhoto;
    m_commentBase = m_currentPhoto->pNumberComments.value_or(0);
    m_commentEchoes = 0;
    m_comments->start();

    // The panel lies under the status strip, as the photos do: the strip would cover its DONE.
    const int top = m_frameForIOS7.y();
    m_commentView = new QWidget(this);
    m_commentView->setGeometry(0, top, width(), height() - top - Keyboard::Height - PanelHeaderHeight);
    m_commentBackgroundView = new QWidget(m_commentView);
    m_commentBackgroundView->setAutoFillBackground(true);
    QPalette black = m_commentBackgroundView->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_commentBackgroundView->setPalette(black);
    m_commentBackgroundView->setGeometry(0, m_commentView->height() - PanelInputBarHeight - 20, width(),
                                         PanelInputBarHeight);
    const CommentInputBar::InputBarParts input = CommentInputBar::build(m_commentBackgroundView);
    m_commentTextField = input.textField;
    // What the member typed before the panel last closed comes back, for the photo it was typed on.
    if (!m_keptComment.isEmpty() && m_keptCommentPhoto == m_currentPhoto) {
        m_commentTextField->insert(m_keptComment);
        m_keptComment.clear();
        Drafts::setKeepsDraft(this, false);
    }
    m_sendButton = input.sendButton;
    m_sendButton->setEnabled(!m_comments->isSending());
    connect(m_sendButton, &Button::clicked, this, &PhotoViewerController::sendButtonPressed);
    m_commentView->show();
    m_commentView->raise();
    // The keyboard comes up with the focus, and the panel is built above it. A desktop keyboard
    // takes no room and announces nothing: the panel is built at once.
    m_commentTextField->setFocus(Qt::OtherFocusReason);
    if (Keyboard::shared().height() == 0)
        showCommentPanel(0);
}

void PhotoViewerController::keyboardWillShow(const NamedNotification &note)
{
    if (!m_commentView)
        return;
    m_keyboardSpeed = qRound(note.userInfo.value(Keyboard::DurationKey).toDouble() * 1000);
    showCommentPanel(note.userInfo.value(Keyboard::FrameBeginKey).toRect().height());
}

void PhotoViewerController::showCommentPanel(int keyboardHeight)
{
    if (!m_commentView)
        return;
    m_panelKeyboardHeight = keyboardHeight;
    placeCommentPanel();
    const int w = width();
    const int h = m_commentView->height();

    if (!m_commentTableView) {
        auto *header = new QWidget(m_commentView);
        header->setGeometry(0, 0, 320, PanelHeaderHeight);
        auto *background = new ImageView(header);
        background->setGeometry(header->rect());
        background->setImage(QStringLiteral("navigation_bar_background"));
        m_commentViewDoneButton = new Button(header);
        m_commentViewDoneButton->setGeometry(260, 0, 60, PanelHeaderHeight);
        m_commentViewDoneButton->setBackgroundImage(QStringLiteral("blue_button_bg.png"));
        m_commentViewDoneButton->setTitle(QStringLiteral("DONE"));
        m_commentViewDoneButton->setTitleColor(Qt::white);
        m_commentViewDoneButton->setFont(TextMeasure::systemFont(12));
        connect(m_commentViewDoneButton, &Button::clicked, this, &PhotoViewerController::commentViewDoneButtonPressed);
        header->show();

        m_commentTableView = new TableView(m_commentView);
        m_commentTableView->setBackgroundColor(Qt::white);
        m_commentTableView->setAllowsSelection(false);
        m_commentTableView->setDataSource(this);
        m_commentTableView->setDelegate(this);
        m_commentTableView->show();
    }
    placeCommentPanel();
    m_commentTableView->reloadData();
    Animations::animate(QStringLiteral("Show Comment View"), m_commentView, Animations::ViewState::zoom(0, 0.1),
                        Animations::ViewState::zoom(1, 1), CommentPanelAppearDuration);
}

void PhotoViewerController::keyboardWillHide(const NamedNotification &)
{
    hideCommentPanel();
}

bool PhotoViewerController::closeOpenList()
{
    if (!m_commentView)
        return false;
    Keyboard::dismiss(this);
    hideCommentPanel();
    return true;
}

void PhotoViewerController::hideCommentPanel()
{
    if (!m_commentView)
        return;
    // The panel shrinks away with the keyboard; the next tap on the comment word builds a new one,
    // with what the member typed here.
    // So is a comment on its way: should it fail after the member closed the viewer, it is theirs.
    if (Drafts::typedInto(m_commentTextField) || (m_comments->isSending() && !m_commentTextField->text().isEmpty())) {
        m_keptComment = m_commentTextField->text();
        m_keptCommentPhoto = m_commentedPhoto;
        Drafts::setKeepsDraft(this, true);
        // The panel shrinking away holds it no more.
        m_commentTextField->setText(QString());
    }
    QPointer<QWidget> panel = m_commentView;
    m_commentView = nullptr;
    m_commentBackgroundView = nullptr;
    m_commentTableView = nullptr;
    m_commentTextField = nullptr;
    m_sendButton = nullptr;
    m_commentViewDoneButton = nullptr;
    Animations::animate(QStringLiteral("Hide Comment View"), panel, Animations::ViewState::zoom(1, 1),
                        Animations::ViewState::zoom(0, 0), m_keyboardSpeed, [panel] {
                            if (panel)
                                panel->deleteLater();
                        });
}

void PhotoViewerController::commentViewDoneButtonPressed()
{
    Keyboard::dismiss(this);
    if (Keyboard::shared().height() == 0)
        hideCommentPanel();
}

void PhotoViewerController::sendButtonPressed()
{
    if (!m_commentTextField || !canActOnCurrentPhoto())
        return;
    // An empty field sends nothing; the button stays as it is. The text goes as it is typed.
    m_comments->send(m_commentTextField->text());
}

void PhotoViewerController::countComments()
{
    if (!m_commentedPhoto || m_commentedPhoto->pID.value_or(0) != m_comments->itemId())
        return;
    // The site's count when the panel opened, or what its page lists when that is more, plus the
    // member's own comments since.
    const int listed = int(m_comments->comments().size()) - m_commentEchoes;
    m_commentedPhoto->pNumberComments = qMax(m_commentBase, listed) + m_commentEchoes;
    if (m_commentedPhoto == m_currentPhoto)
        showPhotoValues(m_currentPhoto.get());
}

void PhotoViewerController::commentSent(const std::shared_ptr<Comment> &comment)
{
    Drafts::sendEnded(this, true);
    ++m_commentEchoes;
    countComments();
    // What the member typed since sending stays.
    if (m_commentTextField && m_commentTextField->text().toHtmlEscaped() == comment->cContent.value_or(QString()))
        m_commentTextField->clear();
    if (m_keptComment.toHtmlEscaped() == comment->cContent.value_or(QString())) {
        m_keptComment.clear();
        Drafts::setKeepsDraft(this, false);
    }
    if (m_commentTableView)
        scrollCommentsToEnd();
}

std::shared_ptr<Comment> PhotoViewerController::commentAt(int section) const
{
    const CommentList &comments = m_comments->comments();
    const std::optional<int> index = PhotoCommentTable::commentIndex(int(comments.size()), showsPreviousRow(), section);
    return index ? comments.at(*index) : nullptr;
}

void PhotoViewerController::scrollCommentsToEnd()
{
    const int sections = PhotoCommentTable::sectionCount(int(m_comments->comments().size()), showsPreviousRow());
    if (sections > 0)
        m_commentTableView->scrollToRow(IndexPath{sections - 1, 0}, TableView::ScrollPosition::Bottom, true);
}

const PhotoViewerController::CommentRow &PhotoViewerController::rowFor(const std::shared_ptr<Comment> &comment)
{
    return m_commentRows.valueFor(comment, [](const Comment &shown) {
        CommentRow row;
        row.userName = shown.cUserName.value_or(QString());
        row.content = shown.cContent.value_or(QString());
        row.date = Html::plainText(shown.cDate.value_or(QString()));
        row.height = CommentCell::rowHeight(Html::typedText(row.content));
        return row;
    });
}

bool PhotoViewerController::showsPreviousRow() const
{
    // Older comments the site has and the panel does not show yet, or a page that failed; nothing
    // while page 1 is on its way.
    return m_comments->pageHasFailed() || (!m_comments->comments().isEmpty() && m_comments->offersMore());
}

int PhotoViewerController::numberOfSections(TableView *)
{
    return PhotoCommentTable::sectionCount(int(m_comments->comments().size()), showsPreviousRow());
}

int PhotoViewerController::numberOfRows(TableView *, int)
{
    return 1;
}

// Older comments land above the ones shown: the keyboard's row follows its comment (comments carry
// no id).
QVariant PhotoViewerController::identityOfRow(TableView *, const IndexPath &path)
{
    if (PhotoCommentTable::isPreviousCommentsSection(showsPreviousRow(), path.section))
        return QStringLiteral("previous comments");
    return objectIdentity(commentAt(path.section));
}

qreal PhotoViewerController::heightForRow(TableView *, const IndexPath &path)
{
    if (PhotoCommentTable::isPreviousCommentsSection(showsPreviousRow(), path.section))
        return PreviousCommentCell::RowHeight;
    const std::shared_ptr<Comment> comment = commentAt(path.section);
    return comment ? rowFor(comment).height : CommentCell::RowChrome;
}

TableViewCell *PhotoViewerController::cellForRow(TableView *table, const IndexPath &path)
{
    if (PhotoCommentTable::isPreviousCommentsSection(showsPreviousRow(), path.section)) {
        auto *cell =
            static_cast<PreviousCommentCell *>(table->dequeueReusableCell(PreviousCommentCell::ReuseIdentifier));
        if (!cell)
            cell = new PreviousCommentCell(115, Qt::AlignLeft | Qt::AlignVCenter);
        cell->label()->setText(m_comments->pageHasFailed() ? CommentPanel::pageFailedText() : PreviousCommentsText);
        return cell;
    }
    auto *cell = static_cast<CommentCell *>(table->dequeueReusableCell(CommentCell::ReuseIdentifier));
    if (!cell)
        cell = new CommentCell;
    if (const std::shared_ptr<Comment> comment = commentAt(path.section)) {
        const CommentRow &row = rowFor(comment);
        cell->setComment(row.userName, row.content, row.date, comment->cUserImage.value_or(QString()));
    }
    return cell;
}

void PhotoViewerController::didSelectRow(TableView *table, const IndexPath &path)
{
    table->deselectRow(path, true);
    // The previous-comments row asks for the next older page, or again for the one that failed.
    if (PhotoCommentTable::isPreviousCommentsSection(showsPreviousRow(), path.section))
        m_comments->loadMore();
}
