#pragma once

#include "feed/commentthread.h"
#include "feed/liketoggle.h"
#include "platform/ui/button.h"
#include "platform/ui/tableview.h"
#include "shell/forumbaseviewcontroller.h"

#include <QMargins>
#include <QPointer>
#include <QString>

#include <optional>

class CommentPanel;
class QLabel;

// The shape of a screen that shows one item (a listing, a video, a song, a music album, a blog
// entry, an event): a table under the bar with the item's header above it, and, where the item
// takes comments and likes, a CommentPanel (the load-more row, the comments and the comment bar)
// and a LikeToggle. The screen derives from it, states its shape in the constructor, makes its
// header and asks for its item (requestItem); this base owns the rest once:
// - the table, sized under the bar (and above the comment bar), with pull-to-refresh where the
//   shape asks for it, and every table call forwarded to the comment panel unless overridden;
// - the header: a header set is the screen's from then on (never left without a parent), a header
//   replaced is deleted;
// - the comment bar: shown but disabled until the item is known, so SUBMIT never silently does
//   nothing before it (or when it never comes); enabled when the item arrives and may be
//   commented on, hidden when it may not (no id, or comments closed);
// - the like: the toggle's state to the screen's showLike, its busy state to the header's like
//   button, its failure to the member;
// - the bar: it names the kind of item until the item arrives, then the item's title;
// - the comments: when the item arrives the thread names it and starts over from page 1;
// - the counts: the item's likes and comments, as they arrive and as the member's like and
//   comments change them, go to the list that opened the screen (itemCountsChanged);
// - a failed load: until the item has arrived once, the screen says the load failed (the shared
//   failure text, with the pull hint where the table has a pull) rather than staying blank.
class ItemViewController : public ForumBaseViewController, public TableViewDataSource, public TableViewDelegate
{
    Q_OBJECT
public:
    // The load-more text of the screens that point it onwards (video, song, music album).
    static inline const QString LoadMoreArrowText = QStringLiteral("Load more comments >");
    static constexpr int FailureLabelHeight = 40;

    struct Shape
    {
        // The item's type as the site names it in likes and comments ("video", "music_song", ...).
        QString itemType;
        TableView::Style tableStyle = TableView::Style::Plain;
        // Around the table: left, top (under the bar), right, bottom (above the comment bar).
        QMargins tableMargins;
        // Room above the header inside the table, scrolling with it.
        qreal tableContentTop = 0;
        // A pull on the table asks for a shown item again (one that failed is asked again anyway).
        bool pullToRefresh = false;
        // The item is asked for once the screen is loaded (else the screen asks when it wants).
        bool requestsOnLoad = true;
        // Where older comment pages go; absent: the item has no comment panel.
        std::optional<CommentThread::OlderPages> comments;
        int firstCommentSection = 0;
        QString loadMoreText;
        qreal loadMoreHeaderHeight = 10;
        qreal commentsHeaderHeight = 0;
        // How a like press goes; absent: the screen offers no like.
        std::optional<LikeToggle::Mode> like;
        // A failed like is told with the alert; without it, with the shared notice.
        bool likeFailureAlert = true;
    };

    // What the screen knows of its item once it arrived.
    struct Item
    {
        qint32 id = 0;
        bool liked = false;
        int likes = 0;
        bool canComment = true;
        // The comment count the screen shows, which grows with each comment written here;
        // absent where it shows none.
        std::optional<int> comments;
        // The item's title as the member reads it (plain text); the bar shows it once it arrived
        // (until then, and for an item without one, the bar names the kind of item).
        QString title;
    };

    // The shape the screens that point their load-more onwards share (video, song, music album):
    // comments with the older pages on top behind LoadMoreArrowText, and a confirmed like.
    static Shape arrowCommentShape(const QString &itemType, const QMargins &tableMargins);

    TableView *itemTable() const { return m_table; }
    QWidget *header() const { return m_header; }
    CommentPanel *commentPanel() const { return m_panel; }
    CommentThread *commentThread() const { return m_thread; }
    LikeToggle *likeToggle() const { return m_like; }
    // Whether the item has arrived at least once.
    bool isItemKnown() const { return m_itemKnown; }
    // Over the table while the item's first load has failed; hidden otherwise.
    QLabel *failureLabel() const { return m_failureLabel; }

    // Asks for the item again (a pull does the same where the shape has one).
    void reloadItem() { requestItem(); }
    // The header's like button.
    void likeButtonPressed();
    // The header's comment button: the cursor goes into the comment field, where it takes text.
    void commentButtonPressed();
    // The comment bar's SUBMIT, and the load-more row's tap: the comment panel's own actions.
    void sendButtonPressed();
    void loadMoreComments();

    // The comment panel's sections.
    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    QVariant identityOfRow(TableView *table, const IndexPath &path) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    qreal heightForHeader(TableView *table, int section) override;
    QWidget *viewForHeader(TableView *table, int section) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

    // The comment bar's form is about the item, once it is known.
    QString formSubject() const override;
    bool takeUnsentText(const QString &text) override;

signals:
    // The item arrived and the screen shows it.
    void itemShown();

protected:
    explicit ItemViewController(const Shape &shape, QWidget *parent = nullptr);
    ~ItemViewController() override;

    // Sends the request for the item; its answer ends in itemArrived, or in itemFailed.
    virtual void requestItem() = 0;
    // The like state to show on the header (and wherever else the screen keeps it).
    virtual void showLike(bool /*liked*/, int /*count*/) { }
    // A comment written here was taken: the screen's count grows by one.
    virtual void commentAdded() { }
    // Lays out what the screen adds around the table (called after the table and the bar).
    virtual void layoutItemScreen() { }

    // Builds the table and the comment bar, then asks for the item where the shape says so;
    // derived screens call it first in theirs.
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

    // The header above the table's rows (in the table at once unless `shown` is false). The same
    // header again is laid out anew (it may have grown); another one replaces it and the old one
    // is deleted.
    void setHeader(QWidget *header, bool shown = true);
    // The header's like and comment buttons: a press likes or goes to the comment field; the like
    // button is locked while a confirmed like is on its way and hidden for an item without an id.
    void setHeaderButtons(Button *like, Button *comment);
    // Takes the header out of the table, or puts it back; it stays the screen's either way.
    void showHeader(bool shown);
    // The item is known: like, comments from page 1 and the comment bar follow it.
    void itemArrived(const Item &item);
    // The item request ended, whichever way: the pull's indicator stops (itemArrived does it too
    // where the shape has the pull).
    void itemRequestEnded();
    // The item request failed, or its answer held no item: the pull's indicator stops, and a
    // screen that never had its item says the load failed; an item shown before stays, and the
    // shared failure notice tells the member.
    void itemFailed();
    // The screen will never know an item (it was opened with none): no comment bar at all.
    void offerNoComments();

private:
    void layoutContent();
    // Tells the list that opened the screen what the item's counts are now.
    void tellCounts();

    Shape m_shape;
    TableView *m_table = nullptr;
    QPointer<QWidget> m_header;
    QPointer<Button> m_likeButton;
    bool m_headerShown = false;
    CommentThread *m_thread = nullptr;
    CommentPanel *m_panel = nullptr;
    LikeToggle *m_like = nullptr;
    bool m_itemKnown = false;
    QLabel *m_failureLabel = nullptr;
    ItemCounts m_counts;
};
