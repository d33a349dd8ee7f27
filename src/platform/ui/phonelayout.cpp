#include "platform/ui/phonelayout.h"

#include "platform/settings.h"

#include <QEvent>
#include <QScreen>
#include <QStyle>
#include <QVariant>
#include <QWidget>
#include <QWindowStateChangeEvent>

PhoneLayout::PhoneLayout(QWidget *window, QSize layoutSize, const QString &settingsKey)
    : QObject(window)
    , m_window(window)
    , m_layoutSize(layoutSize)
    , m_settingsKey(settingsKey)
{
    fitScreen();
    window->installEventFilter(this);
}

void PhoneLayout::fitScreen()
{
    // The phone's size at most, and never more than the screen has room for: on a short screen
    // the window stays on it and its phone scrolls (the window's part). The bar it scrolls with
    // takes room beside the phone, not from it: on a short screen the window is at least as wide
    // as the phone and its bar, so no sideways bar comes for the bar's own width (and the same
    // the other way round on a narrow screen).
    QSize minimum = m_layoutSize;
    if (const QScreen *screen = m_window->screen()) {
        const QSize room = screen->availableSize();
        const int bar = m_window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_window);
        if (room.height() < m_layoutSize.height())
            minimum.rwidth() += bar;
        if (room.width() < m_layoutSize.width())
            minimum.rheight() += bar;
        minimum = minimum.boundedTo(room);
    }
    m_window->setMinimumSize(minimum);
    if (const QScreen *screen = m_window->screen(); screen && !notNormalState())
        m_window->resize(m_window->size().boundedTo(screen->availableSize()).expandedTo(minimum));
}

void PhoneLayout::restore()
{
    Settings &settings = Settings::standard();
    const QSize kept = settings.objectForKey(m_settingsKey + QStringLiteral("Size")).toSize();
    if (kept.isValid())
        m_window->resize(kept.expandedTo(m_window->minimumSize()));
    fitScreen();
    if (settings.boolForKey(m_settingsKey + QStringLiteral("Maximized")))
        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
}

QRect PhoneLayout::layoutRect() const
{
    const QSize area = m_window ? m_window->size() : m_layoutSize;
    return QRect(QPoint(qMax(0, (area.width() - m_layoutSize.width()) / 2), 0),
                 QSize(m_layoutSize.width(), qMax(area.height(), m_layoutSize.height())));
}

QRect PhoneLayout::rectIn(const QWidget *window)
{
    if (!window)
        return {};
    if (const auto *layout = window->findChild<PhoneLayout *>(QString(), Qt::FindDirectChildrenOnly))
        return layout->layoutRect();
    return window->rect();
}

bool PhoneLayout::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::ScreenChangeInternal) {
        fitScreen();
        return QObject::eventFilter(watched, event);
    }
    if (watched == m_window && event->type() == QEvent::Resize)
        sizeChanged();
    else if (watched == m_window && event->type() == QEvent::WindowStateChange)
        stateChanged(static_cast<QWindowStateChangeEvent *>(event)->oldState());
    else
        return QObject::eventFilter(watched, event);
    keep();
    return QObject::eventFilter(watched, event);
}

bool PhoneLayout::notNormalState() const
{
    return m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized);
}

void PhoneLayout::sizeChanged()
{
    if (notNormalState())
        return;
    const QSize size = m_window->size();
    if (m_restoring) {
        const QSize off = size - m_normalSize;
        if (size == m_normalSize || size == m_largeSize)
            return; // back, or the maximised size still on its way out
        if (qAbs(off.width()) <= RestoreTolerance && qAbs(off.height()) <= RestoreTolerance) {
            m_window->resize(m_normalSize);
            return;
        }
        // A size of its own (the member's, the application's): it stays.
        m_restoring = false;
    }
    m_normalSize = size;
}

void PhoneLayout::stateChanged(Qt::WindowStates before)
{
    const Qt::WindowStates large = Qt::WindowMaximized | Qt::WindowFullScreen;
    if (notNormalState()) {
        m_restoring = false;
        m_largeSize = QSize();
        return;
    }
    if (!(before & large) || !m_normalSize.isValid())
        return;
    m_largeSize = m_window->size();
    m_restoring = true;
}

void PhoneLayout::keep()
{
    if (!m_window->isVisible())
        return;
    Settings &settings = Settings::standard();
    const bool maximized = m_window->isMaximized() || m_window->isFullScreen();
    settings.setBool(m_settingsKey + QStringLiteral("Maximized"), maximized);
    // While a restore settles, the size on the way out is not the one to keep.
    if (!maximized)
        settings.setObject(m_settingsKey + QStringLiteral("Size"),
                           m_restoring && m_normalSize.isValid() ? m_normalSize : m_window->size());
}
