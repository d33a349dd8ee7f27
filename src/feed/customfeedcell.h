#pragma once

#include "core/entities.h"
#include "core/weakdelegate.h"
#include "feed/feedlayout.h"
#include "platform/ui/tableview.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <memory>

class Button;
class GalleryActionDelegate;
class GalleryViewController;
class ImageView;
class QTimer;
class TextLabel;

// What a feed cell reports to its host. Every method is optional. Each carries the item the cell
// shows, so hosts find the item by identity: a position (`feedIndex`) goes stale once an item
// above it is deleted.
class FeedActionDelegate
{
public:
    virtual ~FeedActionDelegate() = default;
    // After a like or unlike has changed the cell (and the item) at once.
    virtual void likeButtonPressedWithNumberLikes(int numberLikes, int feedIndex, const std::shared_ptr<Feed> &feed)
    {
        Q_UNUSED(numberLikes)
        Q_UNUSED(feedIndex)
        Q_UNUSED(feed)
    }
    virtual void commentButtonPressedAtFeedIndex(int feedIndex, const std::shared_ptr<Feed> &feed)
    {
        Q_UNUSED(feedIndex)
        Q_UNUSED(feed)
    }
    // The comment word of the item screen's bar.
    virtual void commentLabelTappedAtFeedIndex() { }
    virtual void reportButtonPressedAtFeedIndex(int feedIndex) { Q_UNUSED(feedIndex) }
    virtual void reportButtonPressedAtFeed(const std::shared_ptr<Feed> &feed) { Q_UNUSED(feed) }
    virtual void shareButtonPressWithFeed(const std::shared_ptr<Feed> &feed) { Q_UNUSED(feed) }
    virtual void photoTappedWith(const QString &imageLink, const std::shared_ptr<Feed> &feed)
    {
        Q_UNUSED(imageLink)
        Q_UNUSED(feed)
    }
    // The preview of a link item.
    virtual void linkImageTappedWith(const QString &link) { Q_UNUSED(link) }
    // The preview of a "friend" item: the new friend.
    virtual void didSelectUserWithUserId(qint32 userId) { Q_UNUSED(userId) }
};

// The one cell that shows a feed item anywhere: poster, title line, status, the picture, picture
// strip or link preview, the shared item's box, and the bar with like, comment and share. It lays
// itself out by the item's type and allowed actions, toggles a like at once and sends it to the
// site a moment later (so quick repeated presses send one request), and reports other taps.
//
// Hosts take cells from their table with `ReuseIdentifier`, set `superViewName` when they are a
// wall ("ProfileView", "PageContentView") or the item screen ("CommentView"), and call
// fillWithFeed() for every row.
class CustomFeedCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("FeedCellID");
    // The pauses before a like is sent: after a button press, after a tap on the like word.
    static constexpr int ButtonLikeDelayMs = 500;
    static constexpr int LabelLikeDelayMs = 100;

    explicit CustomFeedCell(QWidget *parent = nullptr);
    ~CustomFeedCell() override;

    // Shows `feed`: fields, layout type, texts, counters, pictures and the shared item. Pass the
    // item's cached presentation when the host keeps one; otherwise it is made here.
    void fillWithFeed(const std::shared_ptr<Feed> &feed, int feedIndex, FeedActionDelegate *actionDelegate,
                      GalleryActionDelegate *galleryDelegate, const FeedPresentation *presentation = nullptr);

    // Arranges the buttons and hides the content views the layout type does not use.
    void setFrameOnType(const QString &layoutType);
    // Runs the full layout now (it also runs whenever the cell is resized).
    void layoutNow() { layoutSubviews(); }

    // Fields a host sets (fillWithFeed sets them all).
    std::shared_ptr<Feed> currentFeed() const { return m_currentFeed; }
    void setCurrentFeed(const std::shared_ptr<Feed> &feed);
    qint32 fID = 0;
    qint32 fItemID = 0;
    int fIndex = 0;
    bool fIsLiked = false;
    bool fIsLikeEnabled = false;
    bool fIsCommentEnabled = false;
    bool fIsShareEnabled = false;
    QString fType;
    QString fImageLink;
    QString fLink;
    bool isImageInteractionAllowed = false;
    void setSuperViewName(const QString &name);
    QString superViewName() const { return m_superViewName; }
    void setFeedActionDelegate(FeedActionDelegate *delegate) { m_actionDelegate = delegate; }
    FeedActionDelegate *feedActionDelegate() const { return m_actionDelegate.get(); }

    // The cell's views, as hosts and tests reach them.
    ImageView *userImage() const { return m_userImage; }
    TextLabel *feedActionLabel() const { return m_feedActionLabel; }
    TextLabel *feedStatusLabel() const { return m_feedStatusLabel; }
    TextLabel *feedDate() const { return m_feedDate; }
    ImageView *feedIcon() const { return m_feedIcon; }
    const QList<TextLabel *> &feedNumberLikesLabel() const { return m_likeCountLabels; }
    const QList<TextLabel *> &feedNumberCommentsLabel() const { return m_commentCountLabels; }
    QWidget *likeAndCommentView() const { return m_likeAndCommentView; }
    Button *likeButton() const { return m_likeButton; }
    Button *commentButton() const { return m_commentButton; }
    Button *shareButton() const { return m_shareButton; }
    Button *reportButton() const { return m_reportButton; }
    ImageView *photoImageView() const { return m_photoImageView; }
    ImageView *linkImageView() const { return m_linkImageView; }
    TextLabel *feedWebContent() const { return m_feedWebContent; }
    QWidget *shareInfoView() const { return m_shareInfoView; }
    TextLabel *shareTitleLabel() const { return m_shareTitleLabel; }
    TextLabel *shareContentLabel() const { return m_shareContentLabel; }
    TextLabel *shareSubContentLabel() const { return m_shareSubContentLabel; }
    ImageView *shareSmallImageView() const { return m_shareSmallImageView; }
    ImageView *shareLargeImageView() const { return m_shareLargeImageView; }
    Button *shareBackgroundBtn() const { return m_shareBackgroundBtn; }
    QWidget *replacedCommentLikeView() const { return m_replacedCommentLikeView; }
    TextLabel *likeLabelForComment() const { return m_likeLabelForComment; }
    TextLabel *commentlabelForComment() const { return m_commentLabelForComment; }
    GalleryViewController *galleryViewController() const { return m_galleryViewController; }
    // The view the cell's parts are laid out in (inset on walls).
    QWidget *card() const { return contentView(); }

    // The like toggle of the button and of the item screen's like word.
    void likeButtonPressed();
    void likeLabelTapped();
    bool isLikeRequestPending() const;

    // Width of the replacement bar as the cell was designed (its interface-file width).
    static constexpr int ReplacedBarNaturalWidth = FeedLayout::NaturalCellWidth;

protected:
    void layoutSubviews() override;

private:
    void build();
    void buildShareBox();
    void buildBars();
    void toggleLike(int delayMs);
    void sendLike();
    void likeFailed(const std::shared_ptr<Feed> &feed, int numberLikes, bool liked);
    void likeChanged(qint32 itemId, const QString &type);
    void showLikeState(int numberLikes, bool liked);
    void showCommentCount(int count);
    void placeButtons(bool layoutPass);
    void placeContent();
    void placeShareBox();
    void loadPictures();
    void reportAction(const std::function<void(FeedActionDelegate &)> &action);

    std::shared_ptr<Feed> m_currentFeed;
    FeedPresentation m_presentation;
    QString m_superViewName;
    WeakDelegate<FeedActionDelegate> m_actionDelegate;

    ImageView *m_userImage = nullptr;
    TextLabel *m_feedActionLabel = nullptr;
    TextLabel *m_feedStatusLabel = nullptr;
    TextLabel *m_feedDate = nullptr;
    ImageView *m_feedIcon = nullptr;
    QList<TextLabel *> m_likeCountLabels;
    QList<TextLabel *> m_commentCountLabels;
    QWidget *m_likeAndCommentView = nullptr;
    Button *m_likeButton = nullptr;
    Button *m_commentButton = nullptr;
    Button *m_shareButton = nullptr;
    Button *m_reportButton = nullptr;
    ImageView *m_photoImageView = nullptr;
    ImageView *m_linkImageView = nullptr;
    TextLabel *m_feedWebContent = nullptr;
    QWidget *m_shareInfoView = nullptr;
    TextLabel *m_shareTitleLabel = nullptr;
    TextLabel *m_shareContentLabel = nullptr;
    TextLabel *m_shareSubContentLabel = nullptr;
    ImageView *m_shareSmallImageView = nullptr;
    ImageView *m_shareLargeImageView = nullptr;
    Button *m_shareBackgroundBtn = nullptr;
    QWidget *m_replacedCommentLikeView = nullptr;
    TextLabel *m_likeLabelForComment = nullptr;
    TextLabel *m_commentLabelForComment = nullptr;
    GalleryViewController *m_galleryViewController = nullptr;

    // The pending like: one timer per cell; the state the site last knew, to go back to if the
    // request fails.
    QTimer *m_likeTimer = nullptr;
    std::shared_ptr<Feed> m_likeFeed;
    bool m_likeSendsLike = false;
    int m_likesBeforePress = 0;
    bool m_likedBeforePress = false;
    // Pictures asked for, by view, so a layout pass at the same size does not ask again.
    QHash<QObject *, QString> m_requestedPictures;
};
