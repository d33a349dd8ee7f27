/*
 * Draws one picture into the widget's box the way the content mode says, under an optional rounded
 * clip, over an optional background and under an optional border, and turns clicks and keys into
 * tapped() through the tap gesture. imageRect() says where the picture lands, drawContent() paints
 * background and picture inside the clip, and paintEvent() either paints straight to the widget or
 * keeps drawContent's output in m_drawn. The kept picture is redrawn only when the Drawn key
 * (cache key, pixel size, mode, radius, background, tiling) changes. The border and focus ring are
 * painted fresh on top every time, so they are never part of the kept picture.
 */
#include "platform/ui/imageview.h"

#include "platform/ui/pictures.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

ImageView::ImageView(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void ImageView::setImage(const QImage &image)
{
    // An image with the current cache key holds the same pixels, so nothing repaints and
    // imageChanged is not emitted; a null image is always taken and always emits.
    if (image.cacheKey() == m_image.cacheKey() && !image.isNull())
        return;
    m_image = image;
    update();
    emit imageChanged();
}

void ImageView::setImage(const QString &pictureName)
{
    setImage(Pictures::image(pictureName));
}

void ImageView::setContentMode(ContentMode mode)
{
    m_mode = mode;
    update();
}

void ImageView::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

void ImageView::setBorder(qreal width, const QColor &color)
{
    m_borderWidth = width;
    m_borderColor = color;
    update();
}

void ImageView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void ImageView::setTiled(bool tiled)
{
    m_tiled = tiled;
    update();
}

void ImageView::setTapEnabled(bool enabled)
{
    m_tap.setEnabled(enabled);
    // The cursor shows whether a click is taken here or passed on to the parent.
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QRectF ImageView::imageRect() const
{
    const QRectF box = rect();
    if (m_image.isNull())
        return {};
    const QSizeF natural = m_image.deviceIndependentSize();
    switch (m_mode) {
    case ContentMode::ScaleToFill:
        return box;
    case ContentMode::AspectFit:
    case ContentMode::AspectFill: {
        // Example: a 400×300 picture in a 200×200 box is 200×150 for AspectFit, leaving 25 empty
        // at top and bottom, and about 267×200 for AspectFill, spilling past both sides; either
        // way it is centred.
        QSizeF s = natural.scaled(
            box.size(), m_mode == ContentMode::AspectFit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
        QRectF r(QPointF(), s);
        r.moveCenter(box.center());
        return r;
    }
    case ContentMode::Center: {
        QRectF r(QPointF(), natural);
        r.moveCenter(box.center());
        return r;
    }
    case ContentMode::TopLeft:
        // At its natural size from the corner, so it may spill past the box; drawContent's clip
        // trims whatever lies outside.
        return QRectF(QPointF(), natural);
    }
    // Reached only when m_mode holds a value outside the enum.
    return box;
}

void ImageView::drawContent(QPainter &p) const
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = rect();
    QPainterPath clip;
    // The clip keeps AspectFill, Center and TopLeft overflow inside the box, with its corners
    // rounded when a radius is set.
    if (m_cornerRadius > 0) {
        clip.addRoundedRect(box, m_cornerRadius, m_cornerRadius);
        p.setClipPath(clip);
    } else {
        p.setClipRect(box);
    }
    // An invalid or fully transparent background paints nothing, so whatever lies under the widget
    // shows through.
    if (m_background.isValid() && m_background.alpha() > 0)
        p.fillRect(box, m_background);
    if (!m_image.isNull()) {
        // Tiling ignores the content mode and imageRect(): the picture repeats as a brush over the
        // whole box.
        if (m_tiled)
            p.fillRect(box, QBrush(m_image));
        else
            p.drawImage(imageRect(), m_image);
    }
}

// A picture shown pixel for pixel in a plain box is copied as it is. Anything else (rounded
// corners, a picture scaled to its box) is drawn once into a picture of the box and copied from
// then on: Qt blends such drawings span by span and, past a few dozen spans, on worker threads it
// waits for, which costs a scrolling list more than the drawing itself. Large boxes (a zoomed
// photo) are drawn directly rather than kept twice.
bool ImageView::isPlainCopy(qreal ratio) const
{
    // Rounded corners, tiling and a missing picture all need the full drawing path.
    if (m_cornerRadius > 0 || m_tiled || m_image.isNull())
        return false;
    const QRectF target = imageRect();
    // Plain only when the picture covers the box exactly, its pixel ratio matches the screen's and
    // it is opaque, e.g. an opaque 2x image in ScaleToFill on a 2x screen.
    return target == QRectF(rect()) && qFuzzyCompare(m_image.devicePixelRatio(), ratio) && !m_image.hasAlphaChannel();
}

void ImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const qreal ratio = devicePixelRatioF();
    // Example: 100×80 points at ratio 2 make 200×160 pixels, or 32,000, under the 262,144 limit,
    // so that box is kept; 300×300 points at 2 make 360,000 and are drawn directly.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    constexpr int LargestKeptPixels = 512 * 512;
    if (isPlainCopy(ratio) || pixels.isEmpty() || qint64(pixels.width()) * pixels.height() > LargestKeptPixels) {
        drawContent(p);
    } else {
        const Drawn wanted{m_image.cacheKey(), pixels, m_mode, m_cornerRadius, m_background, m_tiled};
        // The border is left out of the key because it is painted afterwards on every paint.
        if (!(m_drawnFor == wanted) || m_drawn.isNull()) {
            m_drawn = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
            m_drawn.setDevicePixelRatio(ratio);
            // Starts transparent so the corners outside a rounded clip stay see-through in the
            // copy.
            m_drawn.fill(Qt::transparent);
            QPainter into(&m_drawn);
            drawContent(into);
            m_drawnFor = wanted;
        }
        p.drawImage(QPointF(0, 0), m_drawn);
    }
    // The pen is centred on a rectangle inset by half its width, so the whole stroke stays inside
    // the box; the radius shrinks by the same half to stay concentric, e.g. width 2 and radius 10
    // give an inset of 1 and a radius of 9.
    if (m_borderWidth > 0) {
        p.setRenderHint(QPainter::Antialiasing);
        // The direct path left drawContent's clip on this painter, and it would cut the border's
        // outer edge.
        p.setClipping(false);
        const QRectF box = rect();
        QPen pen(m_borderColor, m_borderWidth);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const qreal half = m_borderWidth / 2;
        const QRectF inner = box.adjusted(half, half, -half, -half);
        if (m_cornerRadius > 0)
            p.drawRoundedRect(inner, qMax<qreal>(0, m_cornerRadius - half), qMax<qreal>(0, m_cornerRadius - half));
        else
            p.drawRect(inner);
    }
    // The focus ring goes last so it sits above the picture and the border.
    m_tap.paintFocus(p, m_cornerRadius);
}

void ImageView::mousePressEvent(QMouseEvent *event)
{
    m_tap.press(event);
}

void ImageView::mouseReleaseEvent(QMouseEvent *event)
{
    // The gesture decides whether the release ends a tap inside the box.
    if (m_tap.release(event, rect()))
        emit tapped();
}

void ImageView::keyPressEvent(QKeyEvent *event)
{
    if (m_tap.key(event))
        emit tapped();
}
