/*
 * Builds the top bar with a side-panel button, badge buttons for mails, friend requests and
 * notifications, and a button that opens the right panel. It shows the counts from BadgeCounters
 * on the badge buttons and opens a pop-up under the bar for a badge. slot() bundles each badge's
 * button, count label, pop-up pointer, shown flag, images and counter kind, so togglePopup,
 * closePopup and popUpWasDismissed handle all three badges the same way. A pop-up holds a
 * notification list, a screen made by ScreenFactory, or a SitePageNotice that leads to the site
 * page. Choosing an entry closes its pop-up and passes a Route to RouteOpener.
 */
#include "shell/topbarviewcontroller.h"

#include "core/screenfactory.h"
#include "core/sessionstate.h"
#include "platform/ui/button.h"
#include "platform/ui/focusring.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/custompopupviewcontroller.h"
#include "shell/logging.h"
#include "shell/notificationviewcontroller.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

#include <QLabel>
#include <QResizeEvent>

namespace {

// This is both the width and the height of a round count label; its corner radius is half of it.
constexpr int CountLabelSize = 18;
constexpr int BadgeButtonWidth = 38;
// The distance between the left edges of neighbouring badge buttons: friends at m - 60, mails at
// m, notifications at m + 60.
constexpr int BadgeButtonSpacing = 60;
// Room between the notification count and a button the screen put to its right.
constexpr int BadgeClearance = 8;

// Shown in the mail or friend pop-up while the list of that subsystem is not available: the
// same information is one tap away on the site.
class SitePageNotice : public ViewController
{
public:
    // Stores the text and the callback; the widgets are built in viewDidLoad.
    SitePageNotice(const QString &text, std::function<void()> open, QWidget *parent = nullptr)
        : ViewController(parent)
        , m_text(text)
        , m_open(std::move(open))
    {
        ShellStyle::setBackgroundColor(this, Qt::white);
    }

protected:
    void viewDidLoad() override
    {
        // togglePopup makes the content 10 wider than the pop-up's white area, so w is that area's
        // width. The label keeps 20 pixels on each side, and the 160-wide button is centred in w.
        const int w = width() - 10;
        auto *label = new QLabel(m_text, this);
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        label->setFont(ShellStyle::systemFont(14));
        ShellStyle::setLabelColors(label, ShellStyle::color(QStringLiteral("41a3d7")));
        label->setGeometry(20, 120, w - 40, 60);

        auto *button = new Button(this);
        button->setTitle(tr("Open on the site"));
        button->setTitleColor(Qt::white);
        button->setFont(ShellStyle::boldSystemFont(14));
        button->setBackgroundColor(ShellStyle::color(QStringLiteral("41a3d7")));
        button->setCornerRadius(4);
        button->setGeometry((w - 160) / 2, 195, 160, 36);
        // The button only runs the callback given at construction.
        connect(button, &Button::clicked, this, [this] { m_open(); });
    }

private:
    QString m_text;
    std::function<void()> m_open;
};

}

TopBarViewController::TopBarViewController(QWidget *parent)
    : ViewController(parent)
{
    // Counts can change at any time. showCounter ignores them until the view is loaded, and
    // viewWillAppear reads them all again.
    connect(&BadgeCounters::shared(), &BadgeCounters::changed, this,
            [this](BadgeCounters::Kind kind, int value) { showCounter(kind, value); });
}

TopBarViewController::~TopBarViewController() = default;

QString TopBarViewController::convertLinkToMobileLink(const QString &link)
{
    return Routes::convertLinkToMobileLink(link);
}

void TopBarViewController::viewDidLoad()
{
    // The view keeps the whole window; the band of the status bar stays above the bar.
    m_frameForIOS7 = QRect(0, StatusBarHeight, width(), height());
    // The buttons and count labels are all children of the bar widget returned here, so they move
    // with it.
    m_navigationbarBackground = ShellStyle::addTopBar(this);

    auto barButton = [this](const char *image, bool showsTouch) {
        auto *button = new Button(m_navigationbarBackground);
        button->setImage(QLatin1String(image));
        button->setShowsTouchWhenHighlighted(showsTouch);
        return button;
    };
    m_sidebarButton = barButton("sidebar_button.png", false);
    connect(m_sidebarButton, &Button::clicked, this, &TopBarViewController::pushLeft);
    m_mailButton = barButton("mail_btn.png", true);
    connect(m_mailButton, &Button::clicked, this, &TopBarViewController::showMessagePopover);
    // Each count label is created after its button, so as a later sibling it is drawn above that
    // button.
    m_numberMailsLabel = makeCountLabel();
    m_friendButton = barButton("friend_btn.png", true);
    connect(m_friendButton, &Button::clicked, this, &TopBarViewController::showFriendRequestPopover);
    m_numberFriendRequestsLabel = makeCountLabel();
    m_notificationButton = barButton("notification_btn.png", true);
    connect(m_notificationButton, &Button::clicked, this, &TopBarViewController::showNotificationPopover);
    m_numberNotificationsLabel = makeCountLabel();
    m_searchButton = barButton("chat_icon.png", true);
    connect(m_searchButton, &Button::clicked, this, &TopBarViewController::pushSearchView);

    // layoutBar needs every button and label to exist, so it runs only after all of them are made.
    layoutBar();
    m_isShowMessage = false;
    m_isShowNotify = false;
    m_isShowFriendRequest = false;
}

QLabel *TopBarViewController::makeCountLabel()
{
    // The text is a placeholder; showCounter sets the real number before the label is ever shown.
    auto *label = new QLabel(QStringLiteral("12"), m_navigationbarBackground);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(ShellStyle::systemFont(12));
    // The count sits on its button's corner; a click on it is the button's.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("QLabel { color: white; background-color: #ff0000; border-radius: %1px; }")
                             .arg(CountLabelSize / 2));
    label->hide();
    return label;
}

void TopBarViewController::layoutBar()
{
    const int w = width();
    m_frameForIOS7.setWidth(w);
    m_frameForIOS7.setHeight(height());
    m_navigationbarBackground->setGeometry(0, m_frameForIOS7.y(), w, BarHeight);

    // For a 320-wide bar, m = 148, which puts the notification button at 208 to 246. With
    // keepBadgesLeftOf(230), m = min(148, 230 - 8 - 60 - 38) = 124, so the notification button
    // spans 184 to 222, ending 8 pixels short of 230.
    int m = w / 2 - 12;
    if (m_badgesLeftOf > 0)
        m = qMin(m, m_badgesLeftOf - BadgeClearance - BadgeButtonSpacing - BadgeButtonWidth);
    m_sidebarButton->setGeometry(5, 0, 38, BarHeight);
    m_mailButton->setGeometry(m, 0, BadgeButtonWidth, BarHeight);
    m_friendButton->setGeometry(m - BadgeButtonSpacing, 0, BadgeButtonWidth, BarHeight);
    m_notificationButton->setGeometry(m + BadgeButtonSpacing, 0, BadgeButtonWidth, BarHeight);
    m_searchButton->setGeometry(w - 55, 0, 38, BarHeight);
    // Each count label sits on the top right corner of its button.
    const auto place = [](QLabel *label, Button *button, int dy) {
        const QRect frame = button->geometry();
        // The 18-pixel square's right edge is aligned with the button's right edge, and the square
        // sits dy pixels below the button's top.
        label->setGeometry(frame.x() + frame.width() - CountLabelSize, frame.y() + dy, CountLabelSize, CountLabelSize);
    };
    place(m_numberMailsLabel, m_mailButton, 5);
    place(m_numberFriendRequestsLabel, m_friendButton, 7);
    place(m_numberNotificationsLabel, m_notificationButton, 7);
}

void TopBarViewController::keepBadgesLeftOf(int x)
{
    // Repeating the same value does nothing. Before the view loads, the value is only stored, and
    // viewDidLoad's layoutBar applies it. A value of 0 or less sets no limit.
    if (m_badgesLeftOf == x)
        return;
    m_badgesLeftOf = x;
    if (isViewLoaded())
        layoutBar();
}

void TopBarViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    if (!isViewLoaded())
        return;
    // Only a width change moves the buttons. A height change only resizes the open pop-ups below.
    if (event->size().width() != event->oldSize().width())
        layoutBar();
    // An open pop-up keeps covering the whole area under the bar.
    const int top = m_frameForIOS7.y() + BarHeight;
    for (CustomPopUpViewController *popup :
         {m_popupForMessage.data(), m_popupForFriendRequest.data(), m_popupForNotification.data()}) {
        // A pop-up that is already dismissing keeps its geometry while it goes.
        if (popup && !popup->isDismissing())
            popup->setGeometry(0, top, width(), height() - top);
    }
}

void TopBarViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // Counts that changed while the view was not loaded were dropped by showCounter, so they are
    // read again here.
    refreshBadges();
    // By now the screen has added its own buttons to the bar (Back, +, a music button).
    FocusRing::tabAlong(m_navigationbarBackground);
}

void TopBarViewController::refreshBadges()
{
    const BadgeCounters &counters = BadgeCounters::shared();
    for (BadgeCounters::Kind kind :
         {BadgeCounters::Kind::Friends, BadgeCounters::Kind::Mails, BadgeCounters::Kind::Notifications})
        showCounter(kind, counters.value(kind));
}

void TopBarViewController::showCounter(BadgeCounters::Kind kind, int value)
{
    if (!isViewLoaded())
        return;
    // Any kind other than Friends and Mails goes to the notifications label.
    QLabel *label = kind == BadgeCounters::Kind::Friends ? m_numberFriendRequestsLabel
        : kind == BadgeCounters::Kind::Mails             ? m_numberMailsLabel
                                                         : m_numberNotificationsLabel;
    // A zero hides the label. Any other value, including a negative one, is shown as a number.
    if (value == 0) {
        label->hide();
        return;
    }
    label->setText(QString::number(value));
    label->show();
}

void TopBarViewController::pushLeft()
{
    // Without a side panel controller, the tap does nothing; the same holds for pushSearchView.
    if (SidePanelController *panels = sidePanelController())
        panels->showLeftPanel(true);
}

void TopBarViewController::pushSearchView()
{
    if (SidePanelController *panels = sidePanelController())
        panels->showRightPanel(true);
}

void TopBarViewController::showMessagePopover()
{
    togglePopup(Badge::Mails);
}

void TopBarViewController::showFriendRequestPopover()
{
    togglePopup(Badge::Friends);
}

void TopBarViewController::showNotificationPopover()
{
    togglePopup(Badge::Notifications);
}

TopBarViewController::BadgeSlot TopBarViewController::slot(Badge badge)
{
    switch (badge) {
    case Badge::Mails:
        // The pop-up pointer and the shown flag are passed as pointers so that callers can write
        // to the members themselves.
        return {m_mailButton,   m_numberMailsLabel,    &m_popupForMessage,        &m_isShowMessage,
                "mail_btn.png", "mail_btn_active.png", BadgeCounters::Kind::Mails};
    case Badge::Friends:
        return {m_friendButton,   m_numberFriendRequestsLabel, &m_popupForFriendRequest,    &m_isShowFriendRequest,
                "friend_btn.png", "friend_btn_active.png",     BadgeCounters::Kind::Friends};
    case Badge::Notifications:
        // Notifications break to the return after the switch, so every path returns a slot.
        break;
    }
    return {m_notificationButton,   m_numberNotificationsLabel,    &m_popupForNotification,           &m_isShowNotify,
            "notification_btn.png", "notification_btn_active.png", BadgeCounters::Kind::Notifications};
}

void TopBarViewController::closePopup(Badge badge)
{
    BadgeSlot s = slot(badge);
    // The normal image is restored even when no pop-up is open, and the flag is cleared either
    // way.
    s.button->setImage(QLatin1String(s.normalImage));
    if (*s.popup)
        (*s.popup)->dismissPopUp();
    *s.shown = false;
}

void TopBarViewController::togglePopup(Badge badge)
{
    // A tap can arrive before the view exists. Loading it first creates the buttons and labels
    // that slot() returns.
    loadViewIfNeeded();
    const Badge all[] = {Badge::Mails, Badge::Friends, Badge::Notifications};
    // The other buttons lose their active images first, whatever happens to this badge.
    for (Badge other : all) {
        if (other != badge) {
            BadgeSlot s = slot(other);
            s.button->setImage(QLatin1String(s.normalImage));
        }
    }

    BadgeSlot s = slot(badge);
    // A second tap on the same badge closes its pop-up instead of opening another one.
    if (*s.shown) {
        closePopup(badge);
        return;
    }

    s.button->setImage(QLatin1String(s.activeImage));
    // Opening a pop-up hides its count and marks it seen; a later counter change shows the label
    // again through showCounter.
    s.label->hide();
    BadgeCounters::shared().markSeen(s.counter);

    if (badge == Badge::Notifications)
        qCDebug(lcShell, "%f", double(m_frameForIOS7.y()));
    auto *popup = new CustomPopUpViewController;
    const int top = m_frameForIOS7.y() + BarHeight;
    // The pop-up covers the whole area from the bar's bottom edge to the bottom of the view.
    popup->setGeometry(0, top, width(), height() - top);
    // Built before it is added: widgets made while a shown parent adopts it would stay hidden.
    popup->loadViewIfNeeded();
    addChildViewController(popup, this);
    popup->raise();
    *s.popup = popup;

    const PopupTitles titles = popupTitles();
    popup->titleLabel()->setText(badge == Badge::Mails         ? titles.message
                                     : badge == Badge::Friends ? titles.friendRequests
                                                               : titles.notifications);
    // Making this the delegate lets popUpWasDismissed reset the flags and images when the pop-up
    // is dismissed.
    popup->setPopupViewDelegate(this);
    popup->showPopUpForView(s.button->geometry());
    *s.shown = true;

    if (ViewController *content = makePopupContent(badge)) {
        QWidget *area = popup->contentView();
        // The lists lay themselves out for a view 10 points wider than the white area.
        content->resize(area->width() + 10, area->height());
        content->loadViewIfNeeded();
        // The content is loaded and sized before it is added, following the same rule as the
        // pop-up itself.
        popup->addChildViewController(content, area);
        content->move(0, 0);
    }
    // The new pop-up takes the keyboard.
    popup->takeKeyboard();

    // The other pop-ups are closed after the new one is up, so at most one stays open.
    for (Badge other : all) {
        if (other != badge && *slot(other).shown)
            closePopup(other);
    }
}

ViewController *TopBarViewController::makePopupContent(Badge badge)
{
    if (badge == Badge::Notifications) {
        auto *list = new NotificationViewController;
        list->setNotificationActionDelegate(this);
        return list;
    }

    const bool mails = badge == Badge::Mails;
    // The factory screen receives this controller as its delegate under the key chosen here.
    const QString name = mails ? MessageListScreen : FriendRequestListScreen;
    const QString key = mails ? RouteKeys::MessageActionDelegate : RouteKeys::Delegate;
    ScreenFactory &factory = ScreenFactory::shared();
    if (factory.contains(name)) {
        QObject *made = factory.make({name, {{key, QVariant::fromValue<QObject *>(this)}}});
        // An object that is not a ViewController is deleted, and the SitePageNotice is used
        // instead. The notice is also used when the factory does not know the name.
        if (auto *screen = qobject_cast<ViewController *>(made))
            return screen;
        delete made;
    }

    const QString page = mails ? Routes::sitePage(QStringLiteral("/mobile/mail/"))
                               : Routes::sitePage(QStringLiteral("/mobile/friend/pending/"));
    const QString text =
        mails ? tr("Your inbox opens as a page of the site.") : tr("Your friend requests open as a page of the site.");
    // The QPointer makes the callback do nothing once the bar is gone. Otherwise it closes the
    // pop-up before opening the site page.
    QPointer<TopBarViewController> self(this);
    return new SitePageNotice(text, [self, badge, page] {
        if (!self)
            return;
        self->closePopup(badge);
        self->openRoute(Routes::webPage(page));
    });
}

void TopBarViewController::popUpWasDismissed()
{
    // Only the flags and images are reset here. The pop-up is already being dismissed, so
    // dismissPopUp is not called again.
    for (Badge badge : {Badge::Mails, Badge::Friends, Badge::Notifications}) {
        BadgeSlot s = slot(badge);
        if (*s.shown) {
            *s.shown = false;
            s.button->setImage(QLatin1String(s.normalImage));
        }
    }
}

void TopBarViewController::didSelectMessageTableViewAtMail(const std::shared_ptr<Mail> &mail)
{
    // The route is built from the mail and the mail-module flag before the pop-up is closed, and
    // opened afterwards.
    const Route route = Routes::conversation(mail, SessionState::shared().isMailModuleExisted);
    closePopup(Badge::Mails);
    openRoute(route);
}

void TopBarViewController::didSelectNotificationTableAtNotification(const std::shared_ptr<Notification> &notification)
{
    closePopup(Badge::Notifications);
    // A null notification still closes the pop-up, but nothing is opened.
    if (notification)
        openRoute(Routes::notification(*notification));
}

void TopBarViewController::pushToProfileUserJustAddWithUserID(qint32 userId)
{
    closePopup(Badge::Friends);
    openRoute(Routes::profile(userId));
}

void TopBarViewController::viewOtherUserProfileWithUserID(qint32 userId)
{
    // Follows the same path as an accepted friend request: the friends pop-up is closed, or only
    // reset if none is shown, and the profile opens.
    pushToProfileUserJustAddWithUserID(userId);
}

void TopBarViewController::openRoute(const Route &route)
{
    // Every selection from a pop-up ends here, so all of them are opened by RouteOpener from this
    // controller.
    RouteOpener::open(this, route);
}
