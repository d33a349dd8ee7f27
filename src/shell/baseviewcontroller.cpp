/*
 * A screen whose content widget lives in a scroll area that fills the screen. While the screen is
 * visible it listens for the keyboard's show and hide notifications. On show, the scroll area is
 * shortened by the keyboard's height, so the content can scroll above the keyboard. On hide, it
 * gets the full height back. Resizing the screen places the scroll area again with the same rule.
 */
#include "shell/baseviewcontroller.h"

#include "platform/notificationcenter.h"
#include "platform/ui/keyboard.h"

#include <QRect>
#include <QScrollArea>

namespace {
int keyboardHeight(const NamedNotification &notification)
{
    // The height is read from the keyboard's starting frame. A notification without that key gives
    // a null rectangle, so height 0.
    return notification.userInfo.value(Keyboard::FrameBeginKey).toRect().height();
}
}

BaseViewController::BaseViewController(QWidget *parent)
    : ViewController(parent)
    , m_containerScrollView(new QScrollArea(this))
    , m_content(new QWidget)
{
    resize(DefaultSize);
    m_containerScrollView->setFrameShape(QFrame::NoFrame);
    m_containerScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_containerScrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_containerScrollView->setGeometry(QRect(QPoint(), DefaultSize));
    m_content->resize(DefaultSize);
    m_containerScrollView->setWidget(m_content);
}

void BaseViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Observers are added on every appearance and removed in viewWillDisappear, so a screen that
    // is out of sight never shrinks for a keyboard shown elsewhere.
    center.addObserver(this, Keyboard::DidShowNotification,
                       [this](const NamedNotification &n) { keyboardDidShow(keyboardHeight(n)); });
    center.addObserver(this, Keyboard::DidHideNotification,
                       [this](const NamedNotification &n) { keyboardDidHide(keyboardHeight(n)); });
}

void BaseViewController::viewWillDisappear(bool animated)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.removeObserver(this, Keyboard::DidShowNotification);
    center.removeObserver(this, Keyboard::DidHideNotification);
    ViewController::viewWillDisappear(animated);
}

void BaseViewController::resizeEvent(QResizeEvent *event)
{
    ViewController::resizeEvent(event);
    placeContainer();
    m_content->resize(size());
}

void BaseViewController::placeContainer()
{
    // A keyboard taller than the screen clamps the scroll area to zero height; for example, 400
    // minus 500 gives 0, not -100.
    m_containerScrollView->setGeometry(0, 0, width(), qMax(0, height() - m_keyboardHeight));
}

void BaseViewController::keyboardDidShow(int height)
{
    // A second show notification while shown is ignored, so the first height is kept until a hide.
    if (m_keyboardIsShown)
        return;
    m_keyboardIsShown = true;
    m_keyboardHeight = height;
    placeContainer();
}

void BaseViewController::keyboardDidHide(int height)
{
    // Hiding always gives back the full height, whatever height the notification reports.
    Q_UNUSED(height);
    if (!m_keyboardIsShown)
        return;
    m_keyboardIsShown = false;
    m_keyboardHeight = 0;
    placeContainer();
}
