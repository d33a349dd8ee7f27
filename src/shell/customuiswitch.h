#pragma once

#include "platform/ui/focusring.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QLabel;

// The drawn ON/OFF switch: a strip wider than the control holding "ON", the round knob and "OFF"
// slides under it; background and knob colours blend between their on and off colours with the
// position. A tap toggles it, a pan drags the knob and decides on release. Tab reaches it (never a
// click), it shows the focus ring, and Space or Return toggles it as a tap does.
class CustomUISwitch : public QWidget
{
    Q_OBJECT
public:
    enum class PanState { Began, Changed, Ended, Cancelled };

    explicit CustomUISwitch(QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    // No event, no animation.
    void setOn(bool on) { setOn(on, false, false); }
    void setOn(bool on, bool animated)
    {
        Q_UNUSED(animated);
        setOn(on, false, false);
    }
    void setOn(bool on, bool animated, bool sendEvent);

    qreal percentOn() const { return m_percentOn; }
    void setPercentOn(qreal percent, bool animated = false);

    void setOnBackgroundColor(const QColor &color);
    void setOffBackgroundColor(const QColor &color);
    void setOnColor(const QColor &color);
    void setOffColor(const QColor &color);
    void setHighlightedColor(const QColor &color) { m_highlightedColor = color; }
    void setSwitchCornerRadius(qreal radius);
    qreal switchCornerRadius() const { return m_cornerRadius; }

    QLabel *onLabel() const { return m_onLabel; }
    QLabel *offLabel() const { return m_offLabel; }
    QWidget *thumbView() const { return m_thumb; }
    QWidget *internalContainer() const { return m_container; }

    // Geometry of the strip: its width C = 2W - H and its horizontal offset (0 when on).
    qreal contentWidth() const;
    qreal contentOffset() const { return m_offset; }
    // The travel C - W; zero (or less) when the control is not wider than high.
    qreal travel() const;

    QColor currentBackgroundColor() const { return m_background; }
    QColor currentKnobColor() const { return m_knobColor; }
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);

    // p x foreground + (1 - p) x background per channel, always opaque; a missing colour counts
    // as black.
    static QColor blendedColor(const QColor &foreground, const QColor &background, qreal percentBlend);

    // The gesture handlers; the mouse drives them, tests may call them. `translation` is the
    // horizontal movement since the previous call.
    void panned(PanState state, qreal translation);
    void tapped();

signals:
    void valueChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void layoutSubviews();
    void placeParts();
    void updateBackground();
    void placeContent(bool animated);

    bool m_on = true;
    qreal m_percentOn = 1.0;
    qreal m_offset = 0;
    qreal m_panTotal = 0;
    QColor m_onBackground, m_offBackground, m_onColor, m_offColor, m_highlightedColor;
    QColor m_background, m_knobColor;
    qreal m_cornerRadius = 0;
    qreal m_layerCornerRadius = 3;
    bool m_highlighted = false;
    QWidget *m_container;
    QLabel *m_onLabel;
    QLabel *m_offLabel;
    QWidget *m_thumb;
    QPointF m_pressPos;
    qreal m_lastX = 0;
    bool m_pressed = false;
    bool m_panning = false;
    FocusRing::KeyActivation m_keyActivation;
};
