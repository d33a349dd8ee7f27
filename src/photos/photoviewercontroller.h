#pragma once

#include "core/entities.h"
#include "core/rowcache.h"
#include "feed/commentthread.h"
#include "platform/ui/button.h"
#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"

#include <QHash>
#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class PhotoPager;
class PhotoViewerActionDelegate;
class PhotoZoomView;
class TextLabel;
struct NamedNotification;

// One or several photos over the whole of the screen that opened it: a photo zooms 1, 2, 4 times
// by double taps and back by a single tap, which also shows or hides the controls; several photos
// page sideways. The bottom bar shows the like state and the counts of the photo on screen, likes
// it at once (undone when the site refuses) and opens the comment panel, which rises with the
// keyboard, lists page 1 of the photo's comments and sends new ones through the item screens'
// CommentThread, under the same rules (one comment on its way at a time, SUBMIT off meanwhile, an
// echo kept when a slower page 1 arrives, only the text sent leaves the field, the site's refusal
// gets "Please try again."). A "Previous Comments" row on top shows while the photo counts more
// comments than are listed and asks for the next older page; a page that failed turns it into the
// shared failure text, and a tap asks again. Likes and comments go to the photo's id with the type "photo"; a
// picture without its photo (or with id 0) offers neither.
//
// The opening screen makes it, calls loadData() once, may set the bar's count texts, and lays it
// over its own view as a child screen; Done fades it out and removes it.
class PhotoViewerController : public ViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    static constexpr int BottomBarHeight = 22;
    static constexpr int AppearDuration = 400; // ms, the push-fade of the whole viewer
    static constexpr int ControlsFadeInDuration = 1000;
    static constexpr int ControlsShowDuration = 500;
    static constexpr int ControlsHideDuration = 200;
    static constexpr int CloseDuration = 200;
    static constexpr int PanelInputBarHeight = 55;
    static constexpr int PanelHeaderHeight = 44;
    static constexpr int CommentPanelAppearDuration = 200;
    static inline const QString PreviousCommentsText = QStringLiteral("Previous Comments");

    explicit PhotoViewerController(QWidget *parent = nullptr);
    ~PhotoViewerController() override;

    // Builds the viewer for `imageLinks`, showing the one at `imageIndex`. `photoInfos` describes
    // the pictures in the same order; it may be shorter than the links (or empty).
    void loadData(const QStringList &imageLinks, int imageIndex, const std::vector<std::shared_ptr<Photo>> &photoInfos);
    // The item whose photos are shown, kept for the opener's delegate calls.
    void setCurrentFeed(const std::shared_ptr<Feed> &feed) { m_currentFeed = feed; }
    std::shared_ptr<Feed> currentFeed() const { return m_currentFeed; }
    // The opener, held weakly (an object that is a PhotoViewerActionDelegate).
    void setPhotoViewerActionDelegate(QObject *delegate);
    PhotoViewerActionDelegate *photoViewerActionDelegate() const;

    int page() const { return m_page; }
    int numberOfPhoto() const { return int(m_imageLinks.size()); }
    std::shared_ptr<Photo> currentPhoto() const { return m_currentPhoto; }
    const std::vector<std::shared_ptr<Photo>> &photoViewPhotos() const { return m_photoViewPhotos; }
    // Whether the photo on screen can be liked and commented (it has a photo with an id).
    bool canActOnCurrentPhoto() const;

    // Pages made on each side of the photo shown; those further away are not made.
    static constexpr int NeighbourPages = 1;

    // The black photo area; the pager with several photos (null with one); the zoom view of each
    // page in order (the single one with one photo), null for a page not made: only the photo
    // shown and its neighbours have a zoom view, and only they fetch their pictures.
    QWidget *photoViewer() const { return m_photoViewer; }
    PhotoPager *pager() const { return m_pager; }
    const QList<PhotoZoomView *> &pageScrollViews() const { return m_pageScrollViews; }
    // The zoom view of the photo on screen.
    PhotoZoomView *currentScrollView() const;
    bool isImageZoomed() const { return m_isImageZoomed; }

    QWidget *bottomView() const { return m_bottomView; }
    TextLabel *likeLabel() const { return m_likeLabel; }
    TextLabel *commentLabel() const { return m_commentLabel; }
    TextLabel *numberLikesLabel() const { return m_numberLikesLabel; }
    TextLabel *numberCommentsLabel() const { return m_numberCommentsLabel; }
    Button *doneButton() const { return m_doneButton; }

    // The member's gestures, as the photo's gesture handlers call them.
    void imageDoubleTapped(PhotoZoomView *zoomView, const QPointF &point);
    void imageTapped(PhotoZoomView *zoomView);
    void likeLabelTapped();
    void commentLabelTapped();
    void doneButtonPressed();
    // Every move of the pager: the bar follows the page that holds the larger part of the view.
    void scrollViewDidScroll();

    // The comment panel, while it is open.
    QWidget *commentView() const { return m_commentView; }
    QWidget *commentBackgroundView() const { return m_commentBackgroundView; }
    TableView *commentTableView() const { return m_commentTableView; }
    QLineEdit *commentTextField() const { return m_commentTextField; }
    Button *sendButton() const { return m_sendButton; }
    Button *commentViewDoneButton() const { return m_commentViewDoneButton; }
    const CommentThread &commentThread() const { return *m_comments; }
    void sendButtonPressed();
    void commentViewDoneButtonPressed();

    // The comment panel's form is about a photo: a comment that failed after the member left comes
    // back in the panel of a viewer opened again on that photo.
    QString formSubject() const override;
    bool takeUnsentText(const QString &text) override;

    // TableViewDataSource / TableViewDelegate
    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    QVariant identityOfRow(TableView *table, const IndexPath &path) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

signals:
    // The viewer faded out; it is removed from its opener and deleted next.
    void closed();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The comment panel, when open, is closed by Escape before the viewer.
    bool closeOpenList() override;

private:
    // Opens the comment panel, once the viewer shows, when it keeps a comment for the photo shown.
    void openKeptComment();
    // A comment row's texts, decoded, and its height, worked out once per comment.
    struct CommentRow
    {
        QString userName;
        QString content;
        QString date;
        qreal height = 0;
    };

    PhotoZoomView *makeZoomView(QWidget *parent, const QRect &frame, const QString &link, bool scrolls);
    void makePagesAround(int page);
    void buildBottomBar();
    void showPhotoValues(const Photo *photo);
    void placeBarWords();
    void setControlsShown(bool shown, int durationMs);
    void sendLike(const std::shared_ptr<Photo> &photo, bool like);
    void likeFailed(const std::shared_ptr<Photo> &photo, bool like);
    void keyboardWillShow(const NamedNotification &note);
    void showCommentPanel(int keyboardHeight);
    void placeCommentPanel();
    void hideCommentPanel();
    void keyboardWillHide(const NamedNotification &note);
    void commentSent(const std::shared_ptr<Comment> &comment);
    void countComments();
    // The previous-comments row leads the table: older comments are left, or a page failed.
    bool showsPreviousRow() const;
    std::shared_ptr<Comment> commentAt(int section) const;
    const CommentRow &rowFor(const std::shared_ptr<Comment> &comment);
    void scrollCommentsToEnd();
    PhotoZoomView *zoomViewOf(QObject *watched) const;

    QStringList m_imageLinks;
    std::vector<std::shared_ptr<Photo>> m_photoViewPhotos;
    std::shared_ptr<Photo> m_currentPhoto;
    std::shared_ptr<Feed> m_currentFeed;
    QPointer<QObject> m_actionDelegate;
    int m_page = 0;
    bool m_isImageZoomed = false;
    bool m_closing = false;
    bool m_loaded = false;
    QRect m_frameForIOS7;

    QWidget *m_photoViewer = nullptr;
    PhotoPager *m_pager = nullptr;
    QList<PhotoZoomView *> m_pageScrollViews;
    QWidget *m_bottomView = nullptr;
    TextLabel *m_likeLabel = nullptr;
    TextLabel *m_commentLabel = nullptr;
    TextLabel *m_dotLabel = nullptr;
    TextLabel *m_numberLikesLabel = nullptr;
    TextLabel *m_numberCommentsLabel = nullptr;
    Button *m_doneButton = nullptr;

    // A press on a photo: a drag moves the pager (or a zoomed single photo); a release without a
    // drag is a tap, told from the first half of a double tap by waiting.
    struct Press
    {
        QPointer<PhotoZoomView> zoomView;
        QPointF start;
        QPointF last;
        bool dragging = false;
    };
    std::optional<Press> m_press;
    QPointer<PhotoZoomView> m_tapped;
    QTimer m_singleTapTimer;

    CommentThread *m_comments = nullptr;
    RowCache<Comment, CommentRow> m_commentRows;
    // The photo's comment count when its panel opened, and the comments the member added since:
    // the count shown never falls below what is listed.
    std::shared_ptr<Photo> m_commentedPhoto;
    int m_commentBase = 0;
    int m_commentEchoes = 0;
    int m_keyboardSpeed = 0; // ms
    QPointer<QWidget> m_commentView;
    QPointer<QWidget> m_commentBackgroundView;
    // The keyboard the comment panel was last placed above.
    int m_panelKeyboardHeight = 0;
    QPointer<TableView> m_commentTableView;
    QPointer<QLineEdit> m_commentTextField;
    // What the member typed into a comment panel that closed, and the photo it was for.
    QString m_keptComment;
    std::shared_ptr<Photo> m_keptCommentPhoto;
    QPointer<Button> m_sendButton;
    QPointer<Button> m_commentViewDoneButton;
};
