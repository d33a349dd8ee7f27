/*
 * Draws a sliding ON/OFF switch: a strip 2W - H wide, clipped by the control, holds the ON label,
 * the knob in its middle and the OFF label, and its x runs from 0 when on to minus the travel when
 * off. Every change of position goes through setPercentOn, which clamps the percent, blends the
 * background and knob colours and places the strip, animated or not. Mouse presses feed a small
 * tap-or-pan state machine. Taps, pans and activation keys end in setOn, which emits valueChanged
 * only when the state really changes and sendEvent is set.
 */
#include "shell/customuiswitch.h"

#include "platform/ui/animations.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// The knob: a circle in the switch's current knob colour.
class Knob : public QWidget
{
public:
    // Mouse-transparent so presses reach the switch; it reads the owner's knob colour at each
    // paint, so updateBackground only has to repaint it.
    Knob(CustomUISwitch *owner, QWidget *parent)
        : QWidget(parent)
        , m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_owner->currentKnobColor().isValid() ? m_owner->currentKnobColor() : QColor(Qt::white));
        p.drawEllipse(QRectF(rect()));
    }

private:
    // Not owned: the knob sits inside its owner's strip, so the owner outlives it.
    CustomUISwitch *m_owner;
};

// Pixels the pointer must move from the press before a drag counts as a pan; smaller moves still
// end as a tap.
constexpr int PanThreshold = 3;

}

// Builds the strip, raises the knob over the labels and lays everything out for the default on
// state without emitting.
CustomUISwitch::CustomUISwitch(QWidget *parent)
    : QWidget(parent)
{
    // The strip slides inside the control, which clips it.
    m_container = new QWidget(this);
    m_container->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_offLabel = new QLabel(QStringLiteral("OFF"), m_container);
    m_onLabel = new QLabel(QStringLiteral("ON"), m_container);
    for (QLabel *label : {m_offLabel, m_onLabel}) {
        label->setAlignment(Qt::AlignCenter);
        label->setTextFormat(Qt::PlainText);
        label->setAttribute(Qt::WA_TranslucentBackground);
    }
    m_thumb = new Knob(this, m_container);
    m_thumb->raise();
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    layoutSubviews();
}

qreal CustomUISwitch::contentWidth() const
{
    // Example: a 60x30 control gives a 90-wide strip, and travel() gives 90 - 60 = 30.
    return 2.0 * width() - height();
}

qreal CustomUISwitch::travel() const
{
    return contentWidth() - width();
}

void CustomUISwitch::layoutSubviews()
{
    placeParts();
    // Each layout snaps the strip to the state, not to an intermediate position.
    setOn(m_on);
}

// The knob is floor(0.75H) square and centred on the strip; the labels share what is left. For
// 60x30: c = 90, knob 22 at (34, 4), labels 34 wide, ON at 0 and OFF at 56.
void CustomUISwitch::placeParts()
{
    const qreal w = width();
    const qreal h = height();
    const qreal c = contentWidth();
    const qreal t = std::floor(0.75 * h);
    // At least 1x1, even for an empty control or when H > 2W makes C negative.
    m_container->resize(qMax(1, qRound(c)), qMax(1, qRound(h)));
    m_thumb->setGeometry(qRound((h - t) / 2 + (c - h) / 2), qRound((h - t) / 2), qRound(t), qRound(t));
    const qreal labelWidth = (c - t) / 2;
    m_onLabel->setGeometry(0, 0, qRound(labelWidth), qRound(h));
    m_offLabel->setGeometry(qRound(c - labelWidth), 0, qRound(labelWidth), qRound(h));
    Q_UNUSED(w);
}

void CustomUISwitch::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSubviews();
}

// The strip is placed for the state even when the state did not change, which is how
// layoutSubviews snaps it back.
void CustomUISwitch::setOn(bool on, bool animated, bool sendEvent)
{
    if (on != m_on) {
        m_on = on;
        if (sendEvent)
            emit valueChanged();
    }
    setPercentOn(on ? 1.0 : 0.0, animated);
}

void CustomUISwitch::setPercentOn(qreal percent, bool animated)
{
    // A control resized while hidden has had no layout pass yet.
    if (m_container->width() != qMax(1, qRound(contentWidth())))
        placeParts();
    // Clamped, so a drag past either end stops at fully on or fully off.
    m_percentOn = qBound<qreal>(0.0, percent, 1.0);
    updateBackground();
    // Without travel there is nothing to slide (a control not wider than high).
    m_offset = travel() > 0 ? travel() * (1.0 - m_percentOn) : 0.0;
    placeContent(animated);
}

void CustomUISwitch::placeContent(bool animated)
{
    // Animates for 200 ms only when asked and the strip is not at the target already; otherwise it
    // jumps there.
    const QRect target(qRound(-m_offset), 0, m_container->width(), m_container->height());
    if (animated && m_container->geometry() != target)
        Animations::animate(QStringLiteral("switch"), m_container, {}, Animations::ViewState::frame(target), 200);
    else
        m_container->setGeometry(target);
}

void CustomUISwitch::setOnBackgroundColor(const QColor &color)
{
    m_onBackground = color;
    updateBackground();
}

void CustomUISwitch::setOffBackgroundColor(const QColor &color)
{
    m_offBackground = color;
    updateBackground();
}

void CustomUISwitch::setOnColor(const QColor &color)
{
    m_onColor = color;
    updateBackground();
}

void CustomUISwitch::setOffColor(const QColor &color)
{
    m_offColor = color;
    updateBackground();
}

// Painting reads only m_layerCornerRadius, which starts at 3 while switchCornerRadius() starts at
// 0.
void CustomUISwitch::setSwitchCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    m_layerCornerRadius = radius;
    update();
}

void CustomUISwitch::updateBackground()
{
    // Example: at percent 0.5 each channel is the midpoint of the on and off colours.
    m_background = blendedColor(m_onBackground, m_offBackground, m_percentOn);
    m_knobColor = blendedColor(m_onColor, m_offColor, m_percentOn);
    update();
    m_thumb->update();
}

// Turning the highlight off leaves m_background as it is until updateBackground next runs.
void CustomUISwitch::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    if (highlighted) {
        // No highlight colour: no background at all while highlighted.
        m_background = m_highlightedColor;
        update();
    }
}

QColor CustomUISwitch::blendedColor(const QColor &foreground, const QColor &background, qreal p)
{
    const QColor f = foreground.isValid() ? foreground.toRgb() : QColor(Qt::black);
    const QColor b = background.isValid() ? background.toRgb() : QColor(Qt::black);
    return QColor::fromRgbF(float(p * f.redF() + (1 - p) * b.redF()), float(p * f.greenF() + (1 - p) * b.greenF()),
                            float(p * f.blueF() + (1 - p) * b.blueF()), 1.0f);
}

void CustomUISwitch::tapped()
{
    setOn(!m_on, true, true);
}

void CustomUISwitch::panned(PanState state, qreal translation)
{
    const qreal travel = this->travel();
    if (travel <= 0) {
        // No travel: the pan can only decide on release, by its direction.
        if (state == PanState::Began)
            m_panTotal = 0;
        m_panTotal += translation;
        if (state == PanState::Ended && m_panTotal != 0)
            setOn(m_panTotal > 0, true, true);
        return;
    }
    // Measured from the offset already reached, since setPercentOn moves m_offset with each step;
    // a rightward step lowers it toward on. Example: travel 30, offset 30 (off), a +12 step gives
    // x = 18, so percent 0.4.
    const qreal x = qBound<qreal>(0.0, m_offset - translation, travel);
    switch (state) {
    case PanState::Began:
    case PanState::Changed:
        setPercentOn(1.0 - x / travel);
        break;
    case PanState::Ended:
        // Halfway or nearer the on end counts as on, so x = 18 of 30 snaps back off, animated.
        setOn(x <= travel / 2, true, true);
        break;
    case PanState::Cancelled:
        break;
    }
}

void CustomUISwitch::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // No valid background, as when highlighted with no highlight colour set, paints nothing, focus
    // ring included.
    if (!m_background.isValid())
        return;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_layerCornerRadius, m_layerCornerRadius);
    p.fillPath(path, m_background);
    if (hasFocus())
        FocusRing::paint(p, QRectF(rect()), m_layerCornerRadius);
}

void CustomUISwitch::keyPressEvent(QKeyEvent *event)
{
    if (!FocusRing::isActivationKey(event)) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Accepted on press only, so the key stops here; the toggle waits for the release.
    event->accept();
}

void CustomUISwitch::keyReleaseEvent(QKeyEvent *event)
{
    if (!FocusRing::isActivationKey(event)) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    // Toggled when the key is let go, as a tap is on release; a held key toggles once.
    event->accept();
    if (!event->isAutoRepeat() && m_keyActivation.accept(event))
        tapped();
}

void CustomUISwitch::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Repaints so the focus ring drawn in paintEvent appears or goes.
    update();
}

void CustomUISwitch::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

void CustomUISwitch::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Only the left button starts a gesture, and the highlight shows from the press on.
    m_pressed = true;
    m_panning = false;
    m_pressPos = event->position();
    m_lastX = event->position().x();
    setHighlighted(true);
}

void CustomUISwitch::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    const qreal x = event->position().x();
    if (!m_panning) {
        // Below the threshold m_lastX stays at the press x, so the first pan step includes the
        // moves made before it.
        if (qAbs(x - m_pressPos.x()) < PanThreshold)
            return;
        m_panning = true;
        panned(PanState::Began, x - m_lastX);
    } else {
        panned(PanState::Changed, x - m_lastX);
    }
    m_lastX = x;
}

void CustomUISwitch::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    m_highlighted = false;
    if (m_panning) {
        m_panning = false;
        panned(PanState::Ended, event->position().x() - m_lastX);
    } else if (rect().contains(event->position().toPoint())) {
        tapped();
    } else {
        // A release outside the control after no pan is no tap; it only brings back the blended
        // colour the highlight replaced.
        updateBackground();
    }
}
