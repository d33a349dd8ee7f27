#pragma once

#include "platform/ui/tapgesture.h"

#include <QColor>
#include <QImage>
#include <QWidget>

class QPainter;

// A picture in a box, as the phone's image view: the content mode decides how the picture fills
// the box; corners may be rounded (a circle for avatars) with an optional border. Taps pass to the
// parent (a table row) unless the view is made tappable.
class ImageView : public QWidget
{
    Q_OBJECT
public:
    enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center, TopLeft };

    explicit ImageView(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    // A named picture.
    void setImage(const QString &pictureName);
    QImage image() const { return m_image; }

    void setContentMode(ContentMode mode);
    ContentMode contentMode() const { return m_mode; }
    void setCornerRadius(qreal radius);
    void setBorder(qreal width, const QColor &color);
    void setBackgroundColor(const QColor &color);
    // Tiles the picture over the whole box (a pattern colour).
    void setTiled(bool tiled);

    // With taps on, a click emits tapped() and is not passed on.
    void setTapEnabled(bool enabled);
    bool isTapEnabled() const { return m_tap.isEnabled(); }
    void setTag(int tag) { m_tag = tag; }
    int tag() const { return m_tag; }

    // The rectangle the picture is drawn into, for the current mode.
    QRectF imageRect() const;

signals:
    void tapped();
    void imageChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // What the box holds, drawn once: valid while these are what it was drawn from.
    struct Drawn
    {
        qint64 image = 0;
        QSize pixels;
        ContentMode mode = ContentMode::ScaleToFill;
        qreal cornerRadius = 0;
        QColor background;
        bool tiled = false;
        bool operator==(const Drawn &) const = default;
    };
    void drawContent(QPainter &painter) const;
    bool isPlainCopy(qreal ratio) const;

    QImage m_image;
    QImage m_drawn;
    Drawn m_drawnFor;
    ContentMode m_mode = ContentMode::ScaleToFill;
    qreal m_cornerRadius = 0;
    qreal m_borderWidth = 0;
    QColor m_borderColor;
    QColor m_background;
    bool m_tiled = false;
    TapGesture m_tap{this};
    int m_tag = 0;
};
