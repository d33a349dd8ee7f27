#pragma once

#include "feed/sharestatusviewcontroller.h"
#include "platform/ui/viewcontroller.h"

#include <QString>

#include <memory>
#include <optional>

class Button;
class Feed;
class ShareStatusViewController;
class SocialShareViewController;

// What the share screen needs of a forum post: the post is the shared item.
struct SharedForumPost
{
    qint32 pPostID = 0; // sent as the shared item's id
    QString pTypeForReport; // the post's item type
    qint32 pThreadID = 0; // the thread, named to the request but not sent
};

// The share screen: posting an item or a forum post again on the member's own wall or on friends'
// walls (the wall page), or handing it to Facebook or Twitter (the social page). The two pages
// sit side by side; the tabs at the bottom move between them.
class ShareViewController : public ViewController
{
    Q_OBJECT
public:
    static constexpr int TabBarHeight = 30;
    static constexpr int ScrollAnimationMs = 300;
    static inline const QString SharedText = QStringLiteral("Shared");
    // An own-wall share the site did not take, when it gave no words of its own.
    static inline const QString AlreadyAddedText =
        QStringLiteral("You have already added this recently. Try adding something else.");
    // A share to friends' walls with nobody chosen is not sent.
    static inline const QString NoFriendTitle = QStringLiteral("No Friend");
    static inline const QString NoFriendText = QStringLiteral("Please choose a friend to share with");
    static inline const QString ForumPostHeading = QStringLiteral("A forum post");

    explicit ShareViewController(QWidget *parent = nullptr);

    void setCurrentFeed(const std::shared_ptr<Feed> &feed) { m_currentFeed = feed; }
    std::shared_ptr<Feed> currentFeed() const { return m_currentFeed; }
    void setCurrentPostObj(const std::optional<SharedForumPost> &post) { m_currentPostObj = post; }
    // YES (the forum thread screen) shows "Success"/"Shared" and stays after a share; NO pops.
    void setAutoPopView(bool autoPop) { m_autoPopView = autoPop; }
    bool autoPopView() const { return m_autoPopView; }

    void backButtonPressed();
    void doneButtonPressed();
    void postButtonPressed();
    void socialButtonPressed();
    // The horizontal position of the pages changed.
    void scrollViewDidScroll();

    ShareStatusViewController *wallPage() const { return m_wallPage; }
    SocialShareViewController *socialPage() const { return m_socialPage; }
    Button *doneButton() const { return m_doneButton; }
    Button *postButton() const { return m_postButton; }
    Button *socialButton() const { return m_socialButton; }
    QWidget *bottomView() const { return m_bottomView; }
    QWidget *shareScrollView() const { return m_shareScrollView; }
    // How far the pages are moved left (0: the first page, the page width: the second).
    int contentOffset() const;

    // The answers of the share manager; its failures show nothing, so the member can try again.
    // `siteWords`: the refusal's text, when the site refused.
    void shareFeedToYourWallSuccessfully(bool taken, const QString &siteWords = QString());
    void shareFeedOnFriendsWallSuccessfully(bool taken);
    // DONE takes no click while a share is on its way.
    void setSharing(bool sharing);

    QString formSubject() const override;

protected:
    void viewDidLoad() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SharePreview preview() const;
    void addPage(ViewController *page, const QRect &frame);
    void setTabColours(bool postChosen);
    void scrollTo(int offset);
    // The site took the share, on the member's wall or a friend's: the feed shows it at once.
    void shared();
    // A failed or refused share: the member is told and can try again.
    void shareFailed(const QString &siteWords);

    std::shared_ptr<Feed> m_currentFeed;
    std::optional<SharedForumPost> m_currentPostObj;
    bool m_autoPopView = false;
    bool m_sharing = false;

    QWidget *m_shareScrollView = nullptr;
    QWidget *m_pagesContent = nullptr;
    QWidget *m_bottomView = nullptr;
    Button *m_doneButton = nullptr;
    Button *m_postButton = nullptr;
    Button *m_socialButton = nullptr;
    ShareStatusViewController *m_wallPage = nullptr;
    SocialShareViewController *m_socialPage = nullptr;
};
