#include "platform/ui/windowscale.h"

#include "platform/settings.h"

#include <QCoreApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <QtMath>

#include <cmath>

// Qt keeps one device-pixel scale per screen, set from QT_SCREEN_SCALE_FACTORS at start and
// changed while running by this function of QtGui (exported for Qt's own tests, declared in no
// public header). It is the only way to draw pixel-positioned widgets and web views larger without
// laying every screen out again or painting through a graphics scene, which web views do not
// survive. The link fails if a Qt release drops it.
class QHighDpiScaling
{
public:
    static void setScreenFactor(QScreen *screen, qreal factor);
};

namespace {

// Rounding a window to whole points moves the scale by less than this; it is not a new scale.
constexpr qreal SameScaleTolerance = 0.005;

QString scaledScreenKey(const QScreen *screen)
{
    return screen->name().isEmpty() ? QStringLiteral("screen@%1").arg(quintptr(screen)) : screen->name();
}

}

WindowScale::WindowScale(QWidget *window, QSize layoutSize, const QString &settingsKey)
    : QObject(window)
    , m_window(window)
    , m_layoutSize(layoutSize)
    , m_settingsKey(settingsKey)
{
    window->setMinimumSize(layoutSize);
    window->installEventFilter(this);
}

WindowScale::~WindowScale()
{
    // Other windows of the process (a later one, a dialog) start from the screen's own scale.
    for (QScreen *screen : QGuiApplication::screens()) {
        const auto base = m_baseFactors.constFind(scaledScreenKey(screen));
        if (base != m_baseFactors.cend() && !qFuzzyCompare(screen->devicePixelRatio(), *base))
            QHighDpiScaling::setScreenFactor(screen, *base);
    }
}

void WindowScale::restore()
{
    Settings &settings = Settings::standard();
    const QSize kept = settings.objectForKey(m_settingsKey + QStringLiteral("Size")).toSize();
    if (kept.width() >= m_layoutSize.width() && kept.height() >= m_layoutSize.height()) {
        QScreen *screen = m_window->screen();
        const qreal toPoints = screen ? baseFactor(screen) / screen->devicePixelRatio() : 1.0;
        m_window->resize((QSizeF(kept) * toPoints).toSize());
    }
    if (settings.boolForKey(m_settingsKey + QStringLiteral("Maximized")))
        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
}

QRect WindowScale::layoutRect() const
{
    const QSize area = m_window ? m_window->size() : m_layoutSize;
    return QRect(QPoint(qMax(0, (area.width() - m_layoutSize.width()) / 2),
                        qMax(0, (area.height() - m_layoutSize.height()) / 2)),
                 m_layoutSize);
}

bool WindowScale::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && !m_fitting) {
        switch (event->type()) {
        case QEvent::Show:
            if (QWindow *handle = m_window->windowHandle())
                connect(handle, &QWindow::screenChanged, this, &WindowScale::fit, Qt::UniqueConnection);
            fit();
            break;
        case QEvent::Resize:
            fit();
            keep();
            break;
        case QEvent::WindowStateChange:
            keep();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

qreal WindowScale::baseFactor(QScreen *screen)
{
    const QString key = scaledScreenKey(screen);
    const auto known = m_baseFactors.constFind(key);
    if (known != m_baseFactors.cend())
        return *known;
    const qreal base = screen->devicePixelRatio();
    m_baseFactors.insert(key, base);
    return base;
}

void WindowScale::fit()
{
    QWindow *handle = m_window ? m_window->windowHandle() : nullptr;
    if (!handle || m_fitting || !m_window->isVisible())
        return;
    QScreen *screen = handle->screen();
    if (!screen)
        return;
    const qreal base = baseFactor(screen);
    const qreal current = screen->devicePixelRatio();
    // The window in the screen's own pixels, and how many layouts fit into it each way.
    const QSizeF own = QSizeF(m_window->size()) * (current / base);
    const qreal scale = qMax(1.0, qMin(own.width() / m_layoutSize.width(), own.height() / m_layoutSize.height()));
    if (std::abs(scale - m_scale) < SameScaleTolerance && std::abs(current - base * m_scale) < SameScaleTolerance)
        return;

    m_fitting = true;
    QHighDpiScaling::setScreenFactor(screen, base * scale);
    m_scale = scale;
    // The native window keeps its size; the widgets take the size it has in the new points.
    QResizeEvent resize(handle->geometry().size(), m_window->size());
    QCoreApplication::sendEvent(handle, &resize);
    // What Qt tells every widget when its window moves to a screen of another scale: fonts and
    // the surfaces of web views and OpenGL widgets are made again at the new one.
    QEvent changed(QEvent::ScreenChangeInternal);
    QCoreApplication::sendEvent(m_window, &changed);
    const QList<QWidget *> widgets = m_window->findChildren<QWidget *>();
    for (QWidget *widget : widgets)
        QCoreApplication::sendEvent(widget, &changed);
    // The member may shrink the window back down to the layout at the screen's own scale.
    m_window->setMinimumSize(qCeil(m_layoutSize.width() / scale), qCeil(m_layoutSize.height() / scale));
    m_fitting = false;
}

void WindowScale::keep()
{
    QScreen *screen = m_window->screen();
    if (!screen || !m_window->isVisible())
        return;
    Settings &settings = Settings::standard();
    const bool maximized = m_window->isMaximized() || m_window->isFullScreen();
    settings.setBool(m_settingsKey + QStringLiteral("Maximized"), maximized);
    if (!maximized) {
        const QSizeF own = QSizeF(m_window->size()) * (screen->devicePixelRatio() / baseFactor(screen));
        settings.setObject(m_settingsKey + QStringLiteral("Size"), own.toSize());
    }
}
