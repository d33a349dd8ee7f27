/*
 * Stands in for the phone's on-screen keyboard on the desktop. One shared Keyboard watches the
 * application's focus and, when it enters or leaves an editable text widget, posts a will-
 * notification with begin and end frames at the bottom of the phone's screen, then the matching
 * did- notification once the scaled animation time has passed. Nothing is posted while the height
 * is 0, and the m_visible checks in show and hide make a repeated call post nothing.
 */
#include "platform/ui/keyboard.h"

#include "platform/notificationcenter.h"
#include "platform/ui/animations.h"
#include "platform/ui/phonelayout.h"
#include "platform/ui/viewcontroller.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QTimer>

Keyboard &Keyboard::shared()
{
    // Made on first call and parented to the application, so the application must exist before
    // anything asks for it.
    static Keyboard *keyboard = new Keyboard;
    return *keyboard;
}

Keyboard::Keyboard()
    : QObject(QCoreApplication::instance())
{
    connect(qApp, &QApplication::focusChanged, this, &Keyboard::onFocusChanged);
}

void Keyboard::setHeight(int height)
{
    if (height == m_height)
        return;
    hide();
    m_height = qMax(0, height);
}

void Keyboard::setFollowsFocus(bool follows)
{
    m_followsFocus = follows;
}

bool Keyboard::isTextInput(const QWidget *widget)
{
    if (!widget || !widget->isEnabled())
        return false;
    if (auto *line = qobject_cast<const QLineEdit *>(widget))
        return !line->isReadOnly();
    if (auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(widget))
        return !spin->isReadOnly();
    return false;
}

void Keyboard::dismiss(QWidget *within)
{
    QWidget *focus = QApplication::focusWidget();
    // With no `within`, any focus is cleared; otherwise only focus on `within` or inside it.
    if (focus && (!within || within == focus || within->isAncestorOf(focus)))
        focus->clearFocus();
}

void Keyboard::onFocusChanged(QWidget *old, QWidget *now)
{
    // Raise or lower only on a change, so moving between two text fields posts nothing.
    if (!m_followsFocus || m_height == 0)
        return;
    // A window going away takes the keyboard with it: no screen in it moves for that any more.
    if (!now && old && old->window()->isHidden()) {
        m_visible = false;
        return;
    }
    // Text views take the focus through their viewport's parent; look one level up too.
    const bool text = isTextInput(now) || (now && isTextInput(now->parentWidget()));
    if (text && !m_visible)
        show(now->window());
    else if (!text && m_visible)
        hide();
}

QSize Keyboard::phoneSize() const
{
    // The keyboard rises from the bottom of the phone's screen, which is the window's height.
    return m_window ? PhoneLayout::rectIn(m_window).size() : ViewController::DefaultSize;
}

void Keyboard::show(QWidget *window)
{
    if (m_visible || m_height == 0)
        return;
    m_window = window ? window : QApplication::activeWindow();
    const QSize size = phoneSize();
    m_visible = true;
    // With a 390×844 phone screen and height 216, the frame moves from (0, 844, 390, 216) up to
    // (0, 628, 390, 216).
    post(WillShowNotification, QRect(0, size.height(), size.width(), m_height),
         QRect(0, size.height() - m_height, size.width(), m_height));
}

void Keyboard::hide()
{
    if (!m_visible)
        return;
    const QSize size = phoneSize();
    m_visible = false;
    post(WillHideNotification, QRect(0, size.height() - m_height, size.width(), m_height),
         QRect(0, size.height(), size.width(), m_height));
}

void Keyboard::post(const QString &name, const QRect &begin, const QRect &end)
{
    const QVariantMap info{{FrameBeginKey, begin},
                           {FrameEndKey, end},
                           {DurationKey, Animations::scaled(AnimationDuration) / 1000.0},
                           {CurveKey, 7}};
    NotificationCenter::defaultCenter().post(name, this, info);
    const QString did = name == WillShowNotification ? DidShowNotification : DidHideNotification;
    const bool shown = name == WillShowNotification;
    // The did- notification follows when the keyboard has finished moving, unless it turned back.
    QTimer::singleShot(Animations::scaled(AnimationDuration), this, [this, did, info, shown] {
        // If the keyboard was lowered or raised again before the timer fired, m_visible no longer
        // matches and the stale did- notification is dropped.
        if (m_visible == shown)
            NotificationCenter::defaultCenter().post(did, this, info);
    });
}

KeyboardManager &KeyboardManager::sharedManager()
{
    // A plain static value, not a QObject, so it needs no application to exist.
    static KeyboardManager manager;
    return manager;
}
