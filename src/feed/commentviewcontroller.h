#pragma once

#include "feed/customfeedcell.h"
#include "feed/feedlayout.h"
#include "feed/feedparser.h"
#include "feed/galleryviewcontroller.h"
#include "platform/ui/tableview.h"
#include "platform/ui/viewcontroller.h"

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class ActivityIndicator;
class Button;
class Comment;
class Feed;
class QLineEdit;
class ImageView;
struct NamedNotification;

// One feed item with its comments: the item in a feed cell, older comments page by page above the
// ones shown, and a bar for writing a comment. Opened with the item itself, or with an item id and
// type, in which case it loads the item first. Leaving after commenting posts "StatusUploaded".
class CommentViewController : public ViewController,
                              public TableViewDataSource,
                              public TableViewDelegate,
                              public FeedActionDelegate,
                              public GalleryActionDelegate
{
    Q_OBJECT
public:
    static constexpr int InputBarHeight = 55;
    static constexpr int PreviousRowHeight = 34;
    // How much shorter the item row is than the home feed's: the cell shows its short bar of like
    // and comment words here instead of the button bar.
    static int itemRowReduction();
    // The date a comment just sent shows until the list is loaded again.
    static inline const QString JustSentDate = QStringLiteral("A few seconds");
    static inline const QString ServerDownText = QStringLiteral("Server is down");

    explicit CommentViewController(QWidget *parent = nullptr);
    ~CommentViewController() override;

    void setCurrentFeed(const std::shared_ptr<Feed> &feed)
    {
        m_currentFeed = feed;
        m_presentation.reset();
    }
    std::shared_ptr<Feed> currentFeed() const { return m_currentFeed; }
    void setItemID(qint32 itemId) { m_itemID = itemId; }
    qint32 itemID() const { return m_itemID; }
    void setItemType(const QString &type) { m_itemType = type; }
    QString itemType() const { return m_itemType; }

    const QList<std::shared_ptr<Comment>> &newComments() const { return m_newComments; }
    int currentPage() const { return m_currentPage; }
    bool isUserComment() const { return m_isUserComment; }

    void backButtonPressed();
    void sendButtonPressed();
    // The previous-comments row was tapped: asks the next older page.
    void loadPreviousComments();

    TableView *commentTableView() const { return m_commentTableView; }
    QWidget *commentView() const { return m_commentView; }
    QLineEdit *commentTextField() const { return m_commentTextField; }
    Button *sendButton() const { return m_sendButton; }
    ActivityIndicator *loadingIndicator() const { return m_loadingIndicator; }
    QLabel *previousCommentLabel() const { return m_previousCommentLabel; }
    ActivityIndicator *previousRowIndicator() const;
    // Shown when the item or its first comments could not be loaded.
    QLabel *failureLabel() const { return m_failureLabel; }

    // TableViewDataSource / TableViewDelegate
    int numberOfSections(TableView *table) override;
    int numberOfRows(TableView *table, int section) override;
    QVariant identityOfRow(TableView *table, const IndexPath &path) override;
    TableViewCell *cellForRow(TableView *table, const IndexPath &path) override;
    qreal heightForRow(TableView *table, const IndexPath &path) override;
    void didSelectRow(TableView *table, const IndexPath &path) override;

    // FeedActionDelegate / GalleryActionDelegate
    void likeButtonPressedWithNumberLikes(int numberLikes, int feedIndex, const std::shared_ptr<Feed> &feed) override;
    void commentLabelTappedAtFeedIndex() override;
    void photoTappedWith(const QString &imageLink, const std::shared_ptr<Feed> &feed) override;
    void galleryTappedWithImages(const QStringList &images, int currentImageIndex,
                                 const std::shared_ptr<Feed> &currentFeed) override;

    QString formSubject() const override { return m_itemType + QLatin1Char('/') + QString::number(m_itemID); }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    struct Request;

    Request newRequest() const;
    void requestCommentPage(int page, bool older);
    void itemLoaded(const Request &request, const std::shared_ptr<Feed> &feed);
    void itemFailed(const Request &request);
    void commentsArrived(const Request &request, const CommentList &comments);
    void commentsFailed(const Request &request);
    void commentSent(const Request &request);
    void commentFailed(const Request &request);
    void setSending(bool sending);
    bool acceptsComments() const;
    void updateCommentBar(bool itemKnown);
    void updateCommentLabelForCell();
    void showFailure(const QString &text);
    void finishLoading();
    void scrollToLastRow();
    void moveInputBar(int y, const NamedNotification &note, const QString &animationName);
    void openPhotoViewer(const QStringList &links, int index);
    const FeedPresentation &presentation();
    bool showsItemOf(const Request &request) const;

    std::shared_ptr<Feed> m_currentFeed;
    qint32 m_itemID = 0;
    QString m_itemType;
    QList<std::shared_ptr<Comment>> m_newComments;
    int m_currentPage = 1;
    bool m_isPreviousLabelTapped = false;
    bool m_sending = false;
    int m_numberComments = 0;
    bool m_isUserComment = false;
    // Advanced at each appearance: answers to requests of an earlier load are dropped.
    int m_generation = 0;
    std::optional<FeedPresentation> m_presentation;

    QWidget *m_topBar = nullptr;
    TableView *m_commentTableView = nullptr;
    QWidget *m_commentView = nullptr;
    QLineEdit *m_commentTextField = nullptr;
    Button *m_sendButton = nullptr;
    ActivityIndicator *m_loadingIndicator = nullptr;
    QPointer<ActivityIndicator> m_rowIndicator;
    QPointer<QLabel> m_previousCommentLabel;
    QPointer<ImageView> m_arrowImageView;
    QLabel *m_failureLabel = nullptr;
    QPointer<QObject> m_photoViewerController;
};
