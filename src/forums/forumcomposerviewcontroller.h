#pragma once

#include "shell/forumbaseviewcontroller.h"

#include <QString>

class ActivityIndicator;
class Button;
class ForumManager;
class ForumManagerDelegate;
class CustomUISwitch;
class PromptTextView;
class QLabel;

// The frame the forum composers share: the send button on the bar, the message with its
// "Message" prompt, the subscribe switch (on at every start), the spinner, and a tap on the
// background that puts the keyboard away. The send button takes no press while a request runs,
// so one submit is under way at a time.
class ForumComposerViewController : public ForumBaseViewController
{
    Q_OBJECT
public:
    static inline const QString NoTextText = QStringLiteral("Provide some text.");
    static inline const QString SorryTitle = QStringLiteral("Sorry");
    static inline const QString TooSoonText =
        QStringLiteral("Posting a new thread a little too soon. Try again in 1 minute.");
    static inline const QString ErrorTitle = QStringLiteral("Error");
    static inline const QString RetryText = QStringLiteral("Please try again.");

    Button *sendButton() const { return m_sendButton; }
    PromptTextView *messageView() const { return m_messageView; }
    CustomUISwitch *swSubscribe() const { return m_swSubscribe; }
    ActivityIndicator *activityIndicator() const { return m_activityIndicator; }
    bool isSending() const { return m_sending; }

    virtual void resignKeyboard();

protected:
    // `sendTitle`: "POST" or "DONE".
    explicit ForumComposerViewController(const QString &sendTitle, QWidget *parent = nullptr);

    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

    // Height of the fields a composer puts above the message, laid out from `top`.
    virtual int fieldsHeight() const { return 0; }
    virtual void layoutFields(int /*top*/) { }
    // The send button's action.
    virtual void send() = 0;

    void setSending(bool sending);
    // Puts the keyboard away, locks the send button and hands the manager, with `delegate` as its
    // delegate, for the request about to go. From here until sendEnded() the composer is no draft
    // (Drafts::sendStarted): leaving it asks nothing and the send goes on.
    ForumManager &beginSending(ForumManagerDelegate *delegate);
    // The answer came: the send button unlocks. Returns whether the member is still on the
    // composer; when they had left it, it goes on success, and on failure the shared notice offers
    // it again (Drafts::sendEnded), so the composer tells nothing itself.
    bool sendEnded(bool succeeded, const QString &why = {});
    // An alert over this screen with one "OK". With `field` (the one the alert is about), OK puts
    // the cursor there, at the end of its text, with nothing selected: the next key adds to it.
    void tell(const QString &title, const QString &message, QWidget *field = nullptr);

private:
    void layoutFrame();

    QString m_sendTitle;
    Button *m_sendButton = nullptr;
    PromptTextView *m_messageView = nullptr;
    QLabel *m_subscribeLabel = nullptr;
    CustomUISwitch *m_swSubscribe = nullptr;
    ActivityIndicator *m_activityIndicator = nullptr;
    bool m_sending = false;
};
