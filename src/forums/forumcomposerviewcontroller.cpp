/*
 * Builds and lays out the frame every forum composer shares, and keeps the sending state around a
 * subclass's request. viewDidLoad creates the bar's send button, the message view, the subscribe
 * label and switch, and the spinner. layoutFrame then stacks them below the navigation bar,
 * leaving room for a subclass's own fields through fieldsHeight and layoutFields. A subclass's
 * send() calls beginSending to lock the button and get the shared ForumManager. When the answer
 * comes it calls sendEnded, which unlocks the button and asks Drafts whether the member is still
 * on the composer.
 */
#include "forums/forumcomposerviewcontroller.h"

#include "core/global.h"
#include "forums/forummanager.h"
#include "platform/ui/activityindicator.h"
#include "platform/ui/alert.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/keyboard.h"
#include "shell/customuiswitch.h"
#include "shell/prompttextview.h"
#include "shell/shellstyle.h"

#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>

namespace {

// Layout sizes: the gap around and between parts, the message view's height, and the subscribe
// switch's size.
constexpr int Margin = 10;
constexpr int MessageHeight = 180;
constexpr int SwitchWidth = 80;
constexpr int SwitchHeight = 30;

QColor hexColor(const QString &hex)
{
    return Global::defaultGlobal().getUIColorObjectFromHexString(hex, 1.0);
}

} // namespace

ForumComposerViewController::ForumComposerViewController(const QString &sendTitle, QWidget *parent)
    : ForumBaseViewController(parent)
    , m_sendTitle(sendTitle)
{
}

void ForumComposerViewController::viewDidLoad()
{
    ForumBaseViewController::viewDidLoad();
    // The inherited add button is hidden, and the send button takes the bar's right end, 60 wide.
    addButton()->hide();

    m_sendButton = new Button(navigationbarBackground());
    m_sendButton->setBackgroundImage(QStringLiteral("blue_button_bg.png"));
    m_sendButton->setBackgroundImage(QStringLiteral("black_button_bg.png"), Button::Selected);
    m_sendButton->setFont(ShellStyle::systemFont(14));
    m_sendButton->setTitle(m_sendTitle);
    m_sendButton->setTitleColor(Qt::white);
    m_sendButton->setTitleColor(QColor(0xaa, 0xaa, 0xaa), Button::Disabled);
    // Presses during a request are dropped here as well as by disabling the button, so send()
    // never starts a second request.
    connect(m_sendButton, &Button::clicked, this, [this] {
        if (!m_sending)
            send();
    });

    m_messageView = new PromptTextView(this);
    m_messageView->setPrompt(QStringLiteral("Message"));
    m_messageView->setFont(ShellStyle::systemFont(14));

    m_subscribeLabel = ShellStyle::plainLabel(this, ShellStyle::systemFont(14), QColor(0x33, 0x33, 0x33), QRect());
    m_subscribeLabel->setText(QStringLiteral("Subscribe"));

    m_swSubscribe = new CustomUISwitch(this);
    m_swSubscribe->setOnColor(hexColor(QStringLiteral("2980B9")));
    // Both knob colours are the same blue; on and off differ only in background and label text.
    m_swSubscribe->setOffColor(hexColor(QStringLiteral("2980B9")));
    m_swSubscribe->setOnBackgroundColor(hexColor(QStringLiteral("272727")));
    m_swSubscribe->setOffBackgroundColor(Qt::lightGray);
    for (QLabel *label : {m_swSubscribe->onLabel(), m_swSubscribe->offLabel()}) {
        label->setFont(ShellStyle::boldSystemFont(14));
        ShellStyle::setLabelColors(label, Qt::white);
    }
    m_swSubscribe->onLabel()->setText(QStringLiteral("YES"));
    m_swSubscribe->offLabel()->setText(QStringLiteral("NO"));
    m_swSubscribe->setSwitchCornerRadius(15);
    m_swSubscribe->setOn(true, true);

    m_activityIndicator = new ActivityIndicator(ActivityIndicator::Style::Gray, this);
    layoutFrame();
}

// A resize can arrive before viewDidLoad has built the parts, and layoutFrame touches every one of
// them, so a set m_sendButton is taken as the sign that they exist.
void ForumComposerViewController::resizeEvent(QResizeEvent *event)
{
    ForumBaseViewController::resizeEvent(event);
    if (m_sendButton)
        layoutFrame();
}

// For example, with a bar ending at y 43 and no subclass fields, the message view runs from 54 to
// 234, and the subscribe row sits at 244, 30 high, with the label at the left and the 80-wide
// switch against the right margin.
void ForumComposerViewController::layoutFrame()
{
    const QRect bar = navigationbarBackground()->geometry();
    m_sendButton->setGeometry(bar.width() - 60, 0, 60, BarHeight);
    int top = bar.bottom() + 1 + Margin;
    layoutFields(top);
    top += fieldsHeight();
    m_messageView->setGeometry(Margin, top, width() - 2 * Margin, MessageHeight);
    top += MessageHeight + Margin;
    m_subscribeLabel->setGeometry(Margin, top, 150, SwitchHeight);
    m_swSubscribe->setGeometry(width() - Margin - SwitchWidth, top, SwitchWidth, SwitchHeight);
    // Recentred on every layout and raised so the spinner stays above the other children.
    m_activityIndicator->move(rect().center() - m_activityIndicator->rect().center());
    m_activityIndicator->raise();
}

// A click released on the composer's own background puts the keyboard away; clicks handled by
// child widgets normally do not reach here.
void ForumComposerViewController::mouseReleaseEvent(QMouseEvent *event)
{
    ForumBaseViewController::mouseReleaseEvent(event);
    resignKeyboard();
}

void ForumComposerViewController::resignKeyboard()
{
    Keyboard::dismiss(this);
}

// The one place the sending state changes: the flag, the button's enabled state and the spinner
// move together.
void ForumComposerViewController::setSending(bool sending)
{
    m_sending = sending;
    m_sendButton->setEnabled(!sending);
    if (sending)
        m_activityIndicator->startAnimating();
    else
        m_activityIndicator->stopAnimating();
}

// Setting the delegate on the shared manager replaces any delegate another screen had put there;
// the caller makes its request on the returned manager right after.
ForumManager &ForumComposerViewController::beginSending(ForumManagerDelegate *delegate)
{
    resignKeyboard();
    setSending(true);
    Drafts::sendStarted(this);
    ForumManager &manager = ForumManager::defaultManager();
    manager.setForumManagerDelegate(delegate);
    return manager;
}

bool ForumComposerViewController::sendEnded(bool succeeded, const QString &why)
{
    setSending(false);
    return Drafts::sendEnded(this, succeeded, why);
}

// Without a field the alert is plain. With one, the field is held by a QPointer, so the OK handler
// does nothing if the field was destroyed while the alert was up.
void ForumComposerViewController::tell(const QString &title, const QString &message, QWidget *field)
{
    if (!field) {
        Alert::show(title, message, this);
        return;
    }
    const QPointer<QWidget> target(field);
    Alert::show(title, message, this, QStringLiteral("OK"), {}, [target](int) {
        if (!target)
            return;
        target->setFocus(Qt::OtherFocusReason);
        // Only line edits and plain text edits get their cursor moved to the end; any other widget
        // just receives focus.
        if (auto *line = qobject_cast<QLineEdit *>(target.data())) {
            line->deselect();
            line->end(false);
        } else if (auto *text = qobject_cast<QPlainTextEdit *>(target.data())) {
            text->moveCursor(QTextCursor::End);
        }
    });
}
