#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

class ImageView;

// Full-screen viewing of a picture: a tap on an attached image view opens its picture over the
// whole window on black; double-click or the wheel zooms, a single tap, Escape or
// Alt+Left closes it.
class ImageZoomViewer : public QWidget
{
    Q_OBJECT
public:
    // Opens the viewer whenever `view` is tapped (makes the view tappable).
    static void attach(ImageView *view);
    static ImageZoomViewer *open(const QImage &image, QWidget *window);

    qreal zoom() const { return m_zoom; }
    void setZoom(qreal zoom);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void closeEvent(QCloseEvent *event) override;

private:
    ImageZoomViewer(const QImage &image, QWidget *window);
    QRectF imageRect() const;

    QImage m_image;
    qreal m_zoom = 1.0;
    QPointF m_pan;
    QPointF m_pressPos;
    QPointF m_panAtPress;
    bool m_dragged = false;
    // Where the keyboard was before the picture took it, to give it back.
    QPointer<QWidget> m_focusBefore;
};
