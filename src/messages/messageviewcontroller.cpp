/*
 * Both inbox screens wrap an `InboxList`, built in `viewDidLoad` and started again at each
 * appearance, and route a tapped row through their `openMail`. The pop-up inbox marks the thread
 * read and passes it to its weakly held action delegate. The full-screen inbox lays out a
 * navigation bar with a write-mail button and the table under it, and opens the thread's
 * conversation route.
 */
#include "messages/messageviewcontroller.h"

#include "core/entities.h"
#include "core/phrases.h"
#include "core/routes.h"
#include "messages/inboxlist.h"
#include "messages/socketclient.h"
#include "platform/ui/button.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/routeopener.h"
#include "shell/shellstyle.h"

MessageViewController::MessageViewController(QWidget *parent)
    : ViewController(parent)
{
    ShellStyle::setBackgroundColor(this, Qt::white);
}

void MessageViewController::viewDidLoad()
{
    // The table is 10 points narrower than the view and a fixed 400 points high.
    m_inbox = new InboxList(this, QRect(0, 0, width() - 10, 400));
    m_inbox->setOpenRow([this](const std::shared_ptr<Mail> &mail) { openMail(mail); });
}

void MessageViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    // The inbox is created in `viewDidLoad`, so the view must be loaded before `start` can reach
    // it.
    loadViewIfNeeded();
    m_inbox->start();
}

void MessageViewController::openMail(const std::shared_ptr<Mail> &mail)
{
    // The read event is sent before the hand-off, even when the delegate has gone and the thread
    // goes nowhere.
    m_inbox->markRead(*mail);
    if (MessageActionDelegate *delegate = m_messageActionDelegate.get())
        delegate->didSelectMessageTableViewAtMail(mail);
}

MessageViewWithBackViewController::MessageViewWithBackViewController(QWidget *parent)
    : ForumBaseViewController(parent)
{
}

QRect MessageViewWithBackViewController::tableFrame() const
{
    // The table starts on the row just below the navigation bar background and fills the rest of
    // the view.
    const int top = navigationbarBackground()->geometry().bottom() + 1;
    return QRect(0, top, width(), height() - top);
}

void MessageViewWithBackViewController::viewDidLoad()
{
    ForumBaseViewController::viewDidLoad();
    ShellStyle::setBackgroundColor(this, Qt::white);
    // The inbox is a screen of the menu: its bar button opens the menu and the bar names it.
    setOpensMenu(Phrases::decodedPhraseOr(QStringLiteral("mail.messages"), QStringLiteral("Messages")));
    Button *write = addButton();
    write->setImage(QStringLiteral("write_mail_btn"));
    write->setShowsTouchWhenHighlighted(false);
    connect(write, &Button::clicked, this, [this] { writeMailButtonPressed(); });
    m_inbox = new InboxList(this, tableFrame());
    m_inbox->setOpenRow([this](const std::shared_ptr<Mail> &mail) { openMail(mail); });
    // Lays out the write button and the table once now; with a null event the base handler is
    // skipped.
    resizeEvent(nullptr);
}

void MessageViewWithBackViewController::resizeEvent(QResizeEvent *event)
{
    if (event)
        ForumBaseViewController::resizeEvent(event);
    // A resize can arrive before `viewDidLoad` has built the inbox; nothing is laid out until
    // then.
    if (!m_inbox)
        return;
    QWidget *bar = navigationbarBackground();
    // The 19×20 button sits 30 points in from the bar's right edge, 3 points above the vertical
    // centre: a 44-point bar gives y = (44 − 20) / 2 − 3 = 9.
    addButton()->setGeometry(bar->width() - 30, (BarHeight - 20) / 2 - 3, 19, 20);
    m_inbox->setTableFrame(tableFrame());
}

void MessageViewWithBackViewController::viewDidAppear(bool animated)
{
    ForumBaseViewController::viewDidAppear(animated);
    m_inbox->start();
}

void MessageViewWithBackViewController::backButtonPressed()
{
    // Without a side-panel shell above it, the button does nothing.
    if (SidePanelController *panels = sidePanelController())
        panels->showLeftPanel(true);
}

void MessageViewWithBackViewController::writeMailButtonPressed()
{
    if (SidePanelController *panels = sidePanelController())
        panels->showRightPanel(true);
}

void MessageViewWithBackViewController::openMail(const std::shared_ptr<Mail> &mail)
{
    // The route is built from the thread and the inbox's mode before the read event is sent, and
    // opens over this screen.
    const Route route = Routes::conversation(mail, m_inbox->isMailMode());
    m_inbox->markRead(*mail);
    RouteOpener::open(this, route);
}
