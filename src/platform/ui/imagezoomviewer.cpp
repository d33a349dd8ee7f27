/*
 * Shows one picture over a whole window on black, fitted to it, with zoom between 1 and 4 and
 * panning while zoomed. open() makes the viewer, notes the focus, shows it and fades it in; the
 * constructor follows the window's resizes through an event filter, takes the keyboard and lets
 * the Back keys close it. Press, move, release and double-click share m_dragged to tell a tap,
 * which closes after a short wait, from a drag or a double-click. closeEvent gives the focus back,
 * and WA_DeleteOnClose then deletes the viewer.
 */
#include "platform/ui/imagezoomviewer.h"

#include "platform/ui/animations.h"
#include "platform/ui/focusring.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keyactions.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

void ImageZoomViewer::attach(ImageView *view)
{
    if (!view)
        return;
    view->setTapEnabled(true);
    // With the view as the connection's context, the handler goes when the view goes; a tap on an
    // empty view opens nothing.
    QObject::connect(view, &ImageView::tapped, view, [view] {
        if (!view->image().isNull())
            open(view->image(), view->window());
    });
}

ImageZoomViewer *ImageZoomViewer::open(const QImage &image, QWidget *window)
{
    // Returns null and shows nothing without a window or a picture.
    if (!window || image.isNull())
        return nullptr;
    auto *viewer = new ImageZoomViewer(image, window);
    // Read before show() and setFocus() move the focus to the viewer.
    viewer->m_focusBefore = QApplication::focusWidget();
    viewer->show();
    viewer->raise();
    viewer->setFocus(Qt::OtherFocusReason);
    Animations::animate(QStringLiteral("zoom in"), viewer, Animations::ViewState::opacity(0.0),
                        Animations::ViewState::opacity(1.0), Animations::DefaultDuration);
    return viewer;
}

ImageZoomViewer::ImageZoomViewer(const QImage &image, QWidget *window)
    : QWidget(window)
    , m_image(image)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setGeometry(window->rect());
    // eventFilter resizes the viewer with the window, so it keeps covering all of it.
    window->installEventFilter(this);
    setCursor(Qt::PointingHandCursor);
    // The picture has the keyboard while it shows: Escape and Alt+Left take it away, not the
    // screen under it, and Tab goes nowhere under it.
    setFocusPolicy(Qt::StrongFocus);
    FocusRing::keepTabWithin(this);
    KeyActions::backKeysCloseLayer(this, [this] { close(); });
}

bool ImageZoomViewer::focusNextPrevChild(bool)
{
    return true;
}

void ImageZoomViewer::closeEvent(QCloseEvent *event)
{
    // Gives focus back only if that widget still exists; the QPointer is null once it is gone.
    QWidget::closeEvent(event);
    if (m_focusBefore)
        m_focusBefore->setFocus(Qt::OtherFocusReason);
}

void ImageZoomViewer::setZoom(qreal zoom)
{
    // The zoom is clamped, and the pan is reset at 1, so a zoomed-out picture always sits centred;
    // e.g. a wheel step down from 1.0 gives 0.8, which is clamped back to 1.
    m_zoom = qBound<qreal>(1.0, zoom, 4.0);
    if (qFuzzyCompare(m_zoom, 1.0))
        m_pan = {};
    update();
}

QRectF ImageZoomViewer::imageRect() const
{
    // Example: a 1000×500 picture in an 800×600 viewer fits as 800×400; at zoom 2.5 it becomes
    // 2000×1000, centred and then shifted by the pan.
    QSizeF size = m_image.deviceIndependentSize().scaled(QSizeF(this->size()), Qt::KeepAspectRatio) * m_zoom;
    QRectF r(QPointF(), size);
    r.moveCenter(QRectF(rect()).center() + m_pan);
    return r;
}

void ImageZoomViewer::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(imageRect(), m_image);
}

void ImageZoomViewer::mousePressEvent(QMouseEvent *event)
{
    // The pan at the press is kept so each move sets the pan from it plus the whole drag, rather
    // than adding step by step.
    m_pressPos = event->position();
    m_panAtPress = m_pan;
    m_dragged = false;
}

void ImageZoomViewer::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF delta = event->position() - m_pressPos;
    // A move of more than 4 pixels (Manhattan length) counts as a drag, so the release that
    // follows does not close.
    if (delta.manhattanLength() > 4)
        m_dragged = true;
    // At zoom 1 a drag only marks m_dragged; nothing moves.
    if (m_zoom > 1.0) {
        m_pan = m_panAtPress + delta;
        update();
    }
}

void ImageZoomViewer::mouseReleaseEvent(QMouseEvent *event)
{
    // Other buttons and drags never close.
    if (event->button() != Qt::LeftButton || m_dragged)
        return;
    // A single tap closes; wait a moment so a double-click can zoom instead.
    QTimer::singleShot(Animations::scaled(220), this, [this] {
        // A double-click within the wait sets m_dragged, so this timer finds it set and leaves the
        // viewer open.
        if (!m_dragged)
            close();
    });
}

void ImageZoomViewer::mouseDoubleClickEvent(QMouseEvent *)
{
    // Toggles between fitted and 2.5×; m_dragged also keeps the double-click's own releases from
    // closing.
    m_dragged = true;
    setZoom(m_zoom > 1.0 ? 1.0 : 2.5);
}

void ImageZoomViewer::wheelEvent(QWheelEvent *event)
{
    // Each step up multiplies by 1.25 and each step down by 0.8, its inverse: 1 → 1.25 → 1.5625
    // and back. A zero vertical delta counts as down.
    setZoom(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
}

bool ImageZoomViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}
