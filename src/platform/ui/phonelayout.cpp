#include "platform/ui/phonelayout.h"

#include "platform/settings.h"

#include <QEvent>
#include <QVariant>
#include <QWidget>

PhoneLayout::PhoneLayout(QWidget *window, QSize layoutSize, const QString &settingsKey)
    : QObject(window)
    , m_window(window)
    , m_layoutSize(layoutSize)
    , m_settingsKey(settingsKey)
{
    window->setMinimumSize(layoutSize);
    window->installEventFilter(this);
}

void PhoneLayout::restore()
{
    Settings &settings = Settings::standard();
    const QSize kept = settings.objectForKey(m_settingsKey + QStringLiteral("Size")).toSize();
    if (kept.isValid())
        m_window->resize(kept.expandedTo(m_layoutSize));
    if (settings.boolForKey(m_settingsKey + QStringLiteral("Maximized")))
        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
}

QRect PhoneLayout::layoutRect() const
{
    const QSize area = m_window ? m_window->size() : m_layoutSize;
    return QRect(QPoint(qMax(0, (area.width() - m_layoutSize.width()) / 2),
                        qMax(0, (area.height() - m_layoutSize.height()) / 2)),
                 m_layoutSize);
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
    if (watched == m_window && (event->type() == QEvent::Resize || event->type() == QEvent::WindowStateChange))
        keep();
    return QObject::eventFilter(watched, event);
}

void PhoneLayout::keep()
{
    if (!m_window->isVisible())
        return;
    Settings &settings = Settings::standard();
    const bool maximized = m_window->isMaximized() || m_window->isFullScreen();
    settings.setBool(m_settingsKey + QStringLiteral("Maximized"), maximized);
    if (!maximized)
        settings.setObject(m_settingsKey + QStringLiteral("Size"), m_window->size());
}
