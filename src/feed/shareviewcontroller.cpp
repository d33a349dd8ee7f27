/*
 * Runs the share screen: a top bar with back and DONE, a strip twice the screen's width that holds
 * the wall page and the social page side by side, and a bottom tab bar that slides the strip.
 * viewDidLoad builds all of it and picks the pages from the item; a feed item whose posting is off
 * gets only the social page and no DONE. DONE reads the comment, the target and the chosen friends
 * from the wall page and sends one share request at a time. setSharing guards against repeats and
 * the Drafts calls track the request. Every answer ends in shared() or an alert.
 */
#include "feed/shareviewcontroller.h"

#include "core/apiverdict.h"
#include "core/entities.h"
#include "core/global.h"
#include "core/phrases.h"
#include "feed/feedlayout.h"
#include "feed/feedtopbar.h"
#include "feed/logging.h"
#include "feed/postoutcome.h"
#include "feed/sharemanager.h"
#include "feed/sharestatusviewcontroller.h"
#include "feed/socialshareviewcontroller.h"
#include "platform/html.h"
#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/heightanchors.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/notice.h"

#include <QEvent>
#include <QLineEdit>
#include <QtMath>

namespace {

// Turns a hex colour string into a fully opaque colour through the app's global colour helper.
QColor hex(const char *colour)
{
    return Global::defaultGlobal().getUIColorObjectFromHexString(QString::fromLatin1(colour), 1.0);
}

}

ShareViewController::ShareViewController(QWidget *parent)
    : ViewController(parent)
{
    resize(DefaultSize);
}

void ShareViewController::viewDidLoad()
{
    // The screen draws its own top bar, so the navigation bar is hidden while this screen is
    // shown.
    if (NavigationController *navigation = navigationController())
        navigation->setNavigationBarHidden(true);
    FeedTopBar::setBackgroundColor(this, Qt::white);
    const int top = StatusBarHeight;

    const FeedTopBar::TopBarParts bar =
        FeedTopBar::build(this, top, Phrases::decodedPhrase(QStringLiteral("feed.share")), QRect(-35, 6, 150, 30), 15,
                          Phrases::decodedPhrase(QStringLiteral("accountapi.done")));
    m_doneButton = bar.doneButton;
    connect(bar.backButton, &Button::clicked, this, &ShareViewController::backButtonPressed);
    connect(m_doneButton, &Button::clicked, this, &ShareViewController::doneButtonPressed);

    m_shareScrollView = new QWidget(this);
    m_shareScrollView->setGeometry(0, top + BarHeight, width(), height() - top - BarHeight - TabBarHeight);
    m_pagesContent = new QWidget(m_shareScrollView);
    // The content is two pages wide, with the wall page at x 0 and the social page at x equal to
    // the width. Moving its left edge to minus the width shows the second page.
    m_pagesContent->setGeometry(0, 0, 2 * width(), m_shareScrollView->height());
    // Watching its Move events is how scrollViewDidScroll learns of each step of the scroll
    // animation.
    m_pagesContent->installEventFilter(this);

    m_bottomView = new QWidget(this);
    m_bottomView->setGeometry(0, height() - TabBarHeight, width(), TabBarHeight);
    FeedTopBar::setBackgroundColor(m_bottomView, Qt::yellow);
    // The page strip stretches with the screen's height, while the tab bar keeps to the bottom
    // edge.
    HeightAnchors &anchors = HeightAnchors::of(this);
    anchors.add({m_shareScrollView, m_pagesContent}, HeightAnchors::Anchor::Stretch);
    anchors.add({m_bottomView}, HeightAnchors::Anchor::Bottom);

    const int w = m_shareScrollView->width();
    const int h = m_shareScrollView->height();
    const int b = m_bottomView->width();
    // A forum post (no feed item) can always go to walls. A feed item can only when its posting
    // flag is set, and a missing flag counts as off.
    const bool postable = !m_currentFeed || m_currentFeed->fIsPostedEnabled.value_or(false);

    m_socialPage = new SocialShareViewController;
    m_socialPage->setCurrentFeed(m_currentFeed);
    m_socialButton = new Button(m_bottomView);
    m_socialButton->setTitle(Phrases::decodedPhrase(QStringLiteral("accountapi.social")));
    m_socialButton->setFont(FeedTopBar::systemFont(15));

    if (postable) {
        m_wallPage = new ShareStatusViewController;
        addPage(m_wallPage, QRect(0, 0, w, h));
        // loadSubView runs after addPage, so the page already has its frame for the sizes it lays
        // out.
        m_wallPage->loadSubView();
        addPage(m_socialPage, QRect(w, 0, w, h));

        m_postButton = new Button(m_bottomView);
        m_postButton->setGeometry(0, 0, b / 2, TabBarHeight);
        m_postButton->setTitle(Phrases::decodedPhrase(QStringLiteral("blog.post")));
        m_postButton->setFont(FeedTopBar::systemFont(15));
        connect(m_postButton, &Button::clicked, this, &ShareViewController::postButtonPressed);
        m_socialButton->setGeometry(b / 2, 0, b / 2, TabBarHeight);
        connect(m_socialButton, &Button::clicked, this, &ShareViewController::socialButtonPressed);
        setTabColours(true);

        // The preview is set only after loadSubView, as the wall page's header requires, and the
        // forum-post changes below also rely on the parts it made.
        m_wallPage->setPreview(preview());
        if (!m_currentFeed) {
            // A forum post goes to friends' walls only.
            m_wallPage->setIsPostOnYourWall(false);
            m_wallPage->yourWallButton()->hide();
            m_wallPage->friendWallButton()->setBackgroundImage(QStringLiteral("share_txt_blue_bg"));
            m_wallPage->friendWallButton()->setTitleColor(Qt::white);
            m_wallPage->searchTextField()->show();
        }
    } else {
        // Without a wall page, m_postButton stays null, so setTabColours and scrollViewDidScroll
        // return at once. The lone social tab takes the full width and the chosen colour, and DONE
        // is hidden.
        addPage(m_socialPage, QRect(0, 0, w, h));
        m_socialButton->setGeometry(0, 0, b, TabBarHeight);
        m_socialButton->setBackgroundColor(hex("0084c9"));
        m_socialButton->setTitleColor(Qt::white);
        m_doneButton->hide();
    }
}

// The heading falls back from the item's title to its fUserName, and the text from its status to
// its link content. Each is stripped of markup and has its whitespace collapsed, so a title made
// only of tags yields the name. A forum post gets only the fixed heading.
SharePreview ShareViewController::preview() const
{
    SharePreview preview;
    if (!m_currentFeed) {
        preview.heading = ForumPostHeading;
        return preview;
    }
    const Feed &item = *m_currentFeed;
    preview.heading = Html::plainText(item.fTitle.value_or(QString())).simplified();
    if (preview.heading.isEmpty())
        preview.heading = Html::plainText(item.fUserName.value_or(QString())).simplified();
    preview.text = Html::typedText(item.fStatus.value_or(QString())).simplified();
    if (preview.text.isEmpty())
        preview.text = Html::plainText(item.fLinkContent.value_or(QString())).simplified();
    // An item of several pictures names them all, split by ';': the preview shows the first.
    preview.pictureLink = FeedLayout::imageLinks(item).value(0);
    return preview;
}

// Parents the page inside the sliding content, ties its height to the screen's and registers it as
// a child controller before showing it. Callers pass the page's slot in the strip as the frame.
void ShareViewController::addPage(ViewController *page, const QRect &frame)
{
    page->setParent(m_pagesContent);
    page->setGeometry(frame);
    HeightAnchors::of(this).add({page}, HeightAnchors::Anchor::Stretch);
    addChildViewController(page, m_pagesContent);
    page->show();
}

// The content moves left to scroll, so its x is negated: x -320 gives offset 320. The result is
// zero before the content exists.
int ShareViewController::contentOffset() const
{
    return m_pagesContent ? -m_pagesContent->x() : 0;
}

void ShareViewController::setTabColours(bool postChosen)
{
    // Only the two-tab layout has tab colours to swap.
    if (!m_postButton)
        return;
    Button *chosen = postChosen ? m_postButton : m_socialButton;
    Button *other = postChosen ? m_socialButton : m_postButton;
    chosen->setBackgroundColor(hex("0084c9"));
    chosen->setTitleColor(Qt::white);
    chosen->setTitleColor(Qt::white, Button::Highlighted);
    other->setBackgroundColor(Qt::white);
    other->setTitleColor(Qt::black);
    other->setTitleColor(Qt::black, Button::Highlighted);
}

// Animates the content's frame so that its left edge lands at -offset. Each Move during the
// animation reaches eventFilter and recolours the social tab.
void ShareViewController::scrollTo(int offset)
{
    QRect target = m_pagesContent->geometry();
    target.moveLeft(-offset);
    Animations::animate(QStringLiteral("Scroll Animation"), m_pagesContent, {}, Animations::ViewState::frame(target),
                        ScrollAnimationMs);
}

void ShareViewController::postButtonPressed()
{
    setTabColours(true);
    scrollTo(0);
}

void ShareViewController::socialButtonPressed()
{
    setTabColours(false);
    scrollTo(m_shareScrollView->width());
}

void ShareViewController::scrollViewDidScroll()
{
    if (!m_postButton)
        return;
    const int w = m_shareScrollView->width();
    // Rounds the offset to the nearest page. With width 320, offset 159 gives floor(-1/320)+1 = 0
    // and offset 160 gives floor(0)+1 = 1, so the tab flips halfway across.
    const int index = int(qFloor((contentOffset() - w / 2.0) / w)) + 1;
    // The social tab turns white (with blue text) while the wall page is the one in view.
    m_socialButton->setBackgroundColor(index == 0 ? Qt::white : hex("0084c9"));
    m_socialButton->setTitleColor(index == 0 ? hex("0084c9") : QColor(Qt::white));
}

bool ShareViewController::eventFilter(QObject *watched, QEvent *event)
{
    // Only moves of the page strip count, and every event still goes on to the base filter.
    if (watched == m_pagesContent && event->type() == QEvent::Move)
        scrollViewDidScroll();
    return ViewController::eventFilter(watched, event);
}

void ShareViewController::backButtonPressed()
{
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}

// Names the shared item as type/id; for instance a photo item 42 gives "photo/42". A feed item
// wins over a forum post, and with neither the result is "none".
QString ShareViewController::formSubject() const
{
    if (m_currentFeed)
        return m_currentFeed->fType.value_or(QString()) + QLatin1Char('/') +
            QString::number(m_currentFeed->fItemID.value_or(0));
    if (m_currentPostObj)
        return m_currentPostObj->pTypeForReport + QLatin1Char('/') + QString::number(m_currentPostObj->pPostID);
    return QStringLiteral("none");
}

void ShareViewController::doneButtonPressed()
{
    // Without a wall page (posting off), DONE has nothing to send; it is also hidden then.
    if (!m_wallPage)
        return;
    const SelectedFriends &friends = m_wallPage->selectedFriendDict();
    qCInfo(lcFeed) << "sharing with" << friends.size() << "chosen friends";
    const QString comment = m_wallPage->commentTextField()->text();
    // The comment is required for both targets. It is checked before the in-flight guard, so an
    // empty field is reported even while a share is on its way.
    if (comment.isEmpty()) {
        Alert::show(QStringLiteral("No Comment"), QStringLiteral("Please comment before finishing"), this);
        return;
    }
    // The item id and type come from the feed item first, else from the forum post; with neither
    // they stay 0 and empty.
    qint32 itemId = 0;
    QString type;
    if (m_currentFeed) {
        itemId = m_currentFeed->fItemID.value_or(0);
        type = m_currentFeed->fType.value_or(QString());
    } else if (m_currentPostObj) {
        itemId = m_currentPostObj->pPostID;
        type = m_currentPostObj->pTypeForReport;
    }
    if (m_sharing)
        return;
    // Friends' walls need at least one friend chosen in the wall page's current search result; the
    // own-wall target needs none.
    if (!m_wallPage->isPostOnYourWall() && friends.isEmpty()) {
        Alert::show(NoFriendTitle, NoFriendText, this);
        return;
    }
    // One share at a time: a repeat click while it is on its way would share twice.
    setSharing(true);
    // Only the own-wall error path turns a refusal into a not-taken answer. Every friends-wall
    // failure goes to shareFailed with the site's words.
    if (m_wallPage->isPostOnYourWall())
        Api::call<bool>(
            ShareManager::ownWallShareOperation(1, comment, itemId, type), this,
            [this](bool taken) { shareFeedToYourWallSuccessfully(taken); },
            [this](const Api::Error &error) {
                // The site refuses an own-wall share it had lately: told as "not taken", with its words.
                if (error.refused)
                    shareFeedToYourWallSuccessfully(false, error.description);
                else
                    shareFailed({});
            });
    else
        Api::call<bool>(
            ShareManager::friendsWallShareOperation(2, comment, itemId, type, friends), this,
            [this](bool taken) { shareFeedOnFriendsWallSuccessfully(taken); },
            [this](const Api::Error &error) { shareFailed(Api::siteWords(error)); });
}

void ShareViewController::shareFailed(const QString &siteWords)
{
    // The comment stays in its field for another try. Told after the member left with the site's
    // words when it gave some.
    setSharing(false);
    // Drafts::sendEnded decides whether the screen is still there to be told; the generic failure
    // notice shows only when it returns true.
    if (Drafts::sendEnded(this, false, siteWords))
        Alert::show(QStringLiteral("Error"), Api::FailureNotice, this);
}

void ShareViewController::setSharing(bool sharing)
{
    // The share on its way is no draft: leaving asks nothing, and the answer still comes here.
    if (sharing && !m_sharing)
        Drafts::sendStarted(this);
    // DONE is inactive for exactly as long as m_sharing is set.
    m_sharing = sharing;
    m_doneButton->setActive(!sharing);
}

void ShareViewController::shareFeedToYourWallSuccessfully(bool taken, const QString &siteWords)
{
    setSharing(false);
    // The keyboard goes away before any alert or pop.
    Keyboard::dismiss(m_wallPage ? m_wallPage->commentTextField() : nullptr);
    if (!taken) {
        // The site's own words when it gave some; the usual reason when it gave none.
        const bool worded = !siteWords.isEmpty() && siteWords != Api::RefusedText;
        const QString why = worded ? siteWords : AlreadyAddedText;
        if (Drafts::sendEnded(this, false, worded ? siteWords : QString()))
            Alert::show(QStringLiteral("Error"), why, this);
        return;
    }
    shared();
}

void ShareViewController::shareFeedOnFriendsWallSuccessfully(bool)
{
    setSharing(false);
    Keyboard::dismiss(m_wallPage ? m_wallPage->commentTextField() : nullptr);
    shared();
}

void ShareViewController::shared()
{
    // The feed shows the share at once, as it does a post: on the member's own wall or a
    // friend's, the member's feed has it.
    PostOutcome::announce();
    // A share screen the member left goes; they are told where they are.
    const bool stillHere = Drafts::sendEnded(this, true);
    // With autoPop set and the screen still shown, the screen stays and shows an alert. Otherwise
    // a brief notice is shown and, if the screen is still shown, it is popped.
    if (m_autoPopView && stillHere) {
        Alert::show(QStringLiteral("Success"), QStringLiteral("Shared"), this);
        return;
    }
    // The notice is shown before the stillHere check, so it appears even when the screen is no
    // longer shown.
    Notice::showOver(SharedText, this);
    if (!stillHere)
        return;
    if (NavigationController *navigation = navigationController())
        navigation->popViewController(true);
}
