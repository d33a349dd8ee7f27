#pragma once

#include "core/weakdelegate.h"
#include "platform/ui/viewcontroller.h"
#include "shell/forumbaseviewcontroller.h"
#include "shell/popupdelegates.h"

class InboxList;

// The inbox inside the mail pop-up. It loads page 1 each time it is shown; a chosen thread goes to
// its `messageActionDelegate` (the screen that opened the pop-up), after the read event in chat
// mode.
class MessageViewController : public ViewController
{
    Q_OBJECT
public:
    explicit MessageViewController(QWidget *parent = nullptr);

    void setMessageActionDelegate(MessageActionDelegate *delegate) { m_messageActionDelegate = delegate; }
    MessageActionDelegate *messageActionDelegate() const { return m_messageActionDelegate.get(); }

    // Built with the view.
    InboxList *inbox() const { return m_inbox; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void openMail(const std::shared_ptr<Mail> &mail);

    InboxList *m_inbox = nullptr;
    WeakDelegate<MessageActionDelegate> m_messageActionDelegate;
};

// The full-screen inbox the menu's mail row opens in the centre panel: a bar with "Back" (which
// shows the menu) and the write-mail button (which shows the chat-friend list), and the inbox,
// page 1 again at every appearance. A chosen thread opens its conversation over it.
class MessageViewWithBackViewController : public ForumBaseViewController
{
    Q_OBJECT
public:
    explicit MessageViewWithBackViewController(QWidget *parent = nullptr);

    InboxList *inbox() const { return m_inbox; }
    Button *writeMailButton() const { return addButton(); }

    // Shows the side-panel shell's left panel (the menu).
    void backButtonPressed() override;
    // Shows its right panel (the chat-friend list).
    void writeMailButtonPressed();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect tableFrame() const;
    void openMail(const std::shared_ptr<Mail> &mail);

    InboxList *m_inbox = nullptr;
};
