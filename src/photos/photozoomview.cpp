/*
 * Keeps one photo's zoom scale and content offset and turns them into the inner image view's
 * geometry. setZoomScale reduces to zoomToRect, which clamps the scale to 1..4 and the offset to
 * the zoomed content, then applies them at once or through an eased animation. Every change goes
 * through apply(), which places the image view and emits scrolled. A new zoom stops any running
 * animation first.
 */
#include "photos/photozoomview.h"

#include "platform/ui/animations.h"
#include "platform/ui/imageview.h"

#include <QVariantAnimation>

PhotoZoomView::PhotoZoomView(QWidget *parent)
    : QWidget(parent)
    , m_imageView(new ImageView(this))
{
    m_imageView->setTag(ImageTag);
    m_imageView->setContentMode(ImageView::ContentMode::AspectFit);
    m_imageView->setBackgroundColor(Qt::transparent);
}

void PhotoZoomView::setZoomScale(qreal scale, bool animated)
{
    // Clamped first so the shown rect is sized for the scale actually used: scale 8 in a 400-wide
    // box gives a 100-wide rect, from which zoomToRect derives 400/100 = 4.
    const qreal target = std::clamp(scale, MinimumZoomScale, MaximumZoomScale);
    // Zooming about the centre of what is shown.
    const QPointF centre = (m_offset + QPointF(width(), height()) / 2) / m_zoomScale;
    const QSizeF shown = QSizeF(size()) / target;
    zoomToRect(QRectF(centre - QPointF(shown.width(), shown.height()) / 2, shown), animated);
}

void PhotoZoomView::zoomToRect(const QRectF &rect, bool animated)
{
    if (rect.width() <= 0 || width() <= 0)
        return;
    // The scale that makes the rect's width fill the box: a 200-wide rect in a 400-wide box gives
    // 2.
    const qreal target = std::clamp(width() / rect.width(), MinimumZoomScale, MaximumZoomScale);
    const QPointF targetOffset = clamped(rect.topLeft() * target, target);
    if (m_animation)
        m_animation->stop();
    emit zoomStarted();
    // A zero scaled duration takes the immediate path, which still emits both zoomStarted and
    // zoomEnded.
    const int duration = animated ? Animations::scaled(ZoomDuration) : 0;
    if (duration <= 0) {
        apply(target, targetOffset);
        emit zoomEnded();
        return;
    }
    const qreal fromScale = m_zoomScale;
    const QPointF fromOffset = m_offset;
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(duration);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation, &QVariantAnimation::valueChanged, this,
            [this, fromScale, fromOffset, target, targetOffset](const QVariant &value) {
                const qreal t = value.toReal();
                apply(fromScale + (target - fromScale) * t, fromOffset + (targetOffset - fromOffset) * t);
            });
    connect(animation, &QVariantAnimation::finished, this, [this, target, targetOffset] {
        apply(target, targetOffset);
        emit zoomEnded();
    });
    m_animation = animation;
    // The animation deletes itself once stopped; m_animation is a QPointer, so it then reads null.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PhotoZoomView::setContentOffset(const QPointF &offset)
{
    apply(m_zoomScale, clamped(offset, m_zoomScale));
}

QPointF PhotoZoomView::clamped(const QPointF &offset, qreal scale) const
{
    // The offset runs from 0 to the zoomed size minus the box: at scale 2 in a 300-wide box,
    // 0..300; at scale 1, only 0.
    const qreal maxX = qMax<qreal>(0, width() * scale - width());
    const qreal maxY = qMax<qreal>(0, height() * scale - height());
    return {std::clamp(offset.x(), 0.0, maxX), std::clamp(offset.y(), 0.0, maxY)};
}

void PhotoZoomView::apply(qreal scale, const QPointF &offset)
{
    m_zoomScale = scale;
    m_offset = offset;
    centerContents();
    emit scrolled();
}

void PhotoZoomView::centerContents()
{
    const QSizeF content = QSizeF(size()) * m_zoomScale;
    // A photo smaller than the box sits in its middle; a larger one shows the offset's part.
    const qreal x = content.width() < width() ? (width() - content.width()) / 2 : -m_offset.x();
    const qreal y = content.height() < height() ? (height() - content.height()) / 2 : -m_offset.y();
    m_imageView->setGeometry(QRectF(QPointF(x, y), content).toRect());
}

void PhotoZoomView::resizeEvent(QResizeEvent *)
{
    m_offset = clamped(m_offset, m_zoomScale);
    centerContents();
}
