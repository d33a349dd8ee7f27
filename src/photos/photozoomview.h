#pragma once

#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QWidget>

class ImageView;
class QVariantAnimation;

// One photo that zooms between 1 and 4 times: the image view inside is as large as the box times
// the zoom scale, and the visible part is the content offset. With scrolling off (a page of the
// pager) a zoomed photo cannot be moved inside its box.
class PhotoZoomView : public QWidget
{
    Q_OBJECT
public:
    static constexpr qreal MinimumZoomScale = 1;
    static constexpr qreal MaximumZoomScale = 4;
    static constexpr int ZoomDuration = 300; // ms, as the phone animates a zoom
    // The tag of the image view, by which a page's photo is found.
    static constexpr int ImageTag = 1;

    explicit PhotoZoomView(QWidget *parent = nullptr);

    ImageView *imageView() const { return m_imageView; }

    qreal zoomScale() const { return m_zoomScale; }
    void setZoomScale(qreal scale, bool animated);
    // Zooms so that `rect` (in the unzoomed image view's coordinates) fills the box.
    void zoomToRect(const QRectF &rect, bool animated);
    QPointF contentOffset() const { return m_offset; }
    void setContentOffset(const QPointF &offset);

    void setScrollEnabled(bool enabled) { m_scrollEnabled = enabled; }
    bool isScrollEnabled() const { return m_scrollEnabled; }

    // Places the image view for the scale and offset, centred when it is smaller than the box.
    void centerContents();

signals:
    // A zoom animation starts and ends (a jump to a scale is both at once).
    void zoomStarted();
    void zoomEnded();
    // The scale or the offset changed.
    void scrolled();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void apply(qreal scale, const QPointF &offset);
    QPointF clamped(const QPointF &offset, qreal scale) const;

    ImageView *m_imageView;
    qreal m_zoomScale = 1;
    QPointF m_offset;
    bool m_scrollEnabled = true;
    QPointer<QVariantAnimation> m_animation;
};
