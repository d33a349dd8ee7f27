/*
 * Animates a widget's opacity, its geometry and a scale about the centre of its resting geometry,
 * through a QVariantAnimation subclass that runs a value from 0 to 1 and interpolates each frame
 * from it. Alpha lives in a QGraphicsOpacityEffect; the scale and the unscaled geometry live as
 * dynamic properties on the widget, so a later animation or setScale() starts from what the last
 * one left. One process-wide factor scales every duration, and at 0 animate() writes the end state
 * and runs the completion before returning. An optional observer sees each animation's name as it
 * starts.
 */
#include "platform/ui/animations.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

namespace Animations {
namespace {

// A function-local static, created on first use with 1.0 and shared by the whole process.
qreal &scaleFactor()
{
    static qreal factor = 1.0;
    return factor;
}

// Empty until setObserver() is called; animate() checks it before calling it.
std::function<void(const QString &, QWidget *)> &observer()
{
    static std::function<void(const QString &, QWidget *)> o;
    return o;
}

constexpr const char *RestingGeometry = "_quorvia_restingGeometry";
constexpr const char *ScaleProperty = "_quorvia_scale";

// The geometry the widget has at scale 1: the stored one while another scale is applied, else its
// current geometry.
QRect restingGeometry(QWidget *w)
{
    const QVariant v = w->property(RestingGeometry);
    return v.isValid() ? v.toRect() : w->geometry();
}

// Sets w to `resting` scaled by s about its centre, each side at least 1 pixel. Example: resting
// 0,0 100x40 at s 0.5 gives 50x20, moved to the same centre, so 25,10 50x20.
void applyGeometry(QWidget *w, const QRect &resting, qreal s)
{
    // At scale 1 nothing is stored, so restingGeometry() falls back to the live geometry and a
    // later move of the widget becomes its new rest.
    if (qFuzzyCompare(s, 1.0)) {
        w->setProperty(RestingGeometry, QVariant());
        w->setProperty(ScaleProperty, QVariant());
        w->setGeometry(resting);
        return;
    }
    w->setProperty(RestingGeometry, resting);
    w->setProperty(ScaleProperty, s);
    const QSize size(qMax(1, qRound(resting.width() * s)), qMax(1, qRound(resting.height() * s)));
    QRect r(QPoint(0, 0), size);
    r.moveCenter(resting.center());
    w->setGeometry(r);
}

class ViewAnimation : public QVariantAnimation
{
public:
    // A side left unset takes present values: a missing `from` reads the widget's alpha, scale and
    // resting geometry, and a missing `to` keeps the `from` value. Only what either state names is
    // written per frame, so an opacity animation never touches geometry. The widget is the parent,
    // so the animation dies with it.
    ViewAnimation(QWidget *widget, const ViewState &from, const ViewState &to, std::function<void()> completion)
        : QVariantAnimation(widget)
        , m_widget(widget)
        , m_completion(std::move(completion))
    {
        const QRect resting = restingGeometry(widget);
        m_fromAlpha = from.alpha.value_or(alpha(widget));
        m_toAlpha = to.alpha.value_or(m_fromAlpha);
        m_fromScale = from.scale.value_or(scale(widget));
        m_toScale = to.scale.value_or(m_fromScale);
        m_fromGeometry = from.geometry.value_or(resting);
        m_toGeometry = to.geometry.value_or(m_fromGeometry);
        m_animatesAlpha = from.alpha || to.alpha;
        m_animatesGeometry = from.scale || to.scale || from.geometry || to.geometry;
        setStartValue(0.0);
        setEndValue(1.0);
        // The value is the eased progress from 0 to 1.
        connect(this, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { apply(v.toReal()); });
        connect(this, &QAbstractAnimation::finished, this, &ViewAnimation::complete);
    }

    // Linear interpolation by t: alpha 0.2 to 1.0 at t 0.5 gives 0.6. Geometry is rounded per
    // coordinate, then scaled about its centre.
    void apply(qreal t)
    {
        if (!m_widget)
            return;
        if (m_animatesAlpha)
            setAlpha(m_widget, m_fromAlpha + (m_toAlpha - m_fromAlpha) * t);
        if (m_animatesGeometry) {
            const QRect g(qRound(m_fromGeometry.x() + (m_toGeometry.x() - m_fromGeometry.x()) * t),
                          qRound(m_fromGeometry.y() + (m_toGeometry.y() - m_fromGeometry.y()) * t),
                          qRound(m_fromGeometry.width() + (m_toGeometry.width() - m_fromGeometry.width()) * t),
                          qRound(m_fromGeometry.height() + (m_toGeometry.height() - m_fromGeometry.height()) * t));
            applyGeometry(m_widget, g, m_fromScale + (m_toScale - m_fromScale) * t);
        }
    }

    // m_done lets the completion run at most once, whether complete() is reached from finish(),
    // from animate() or from the finished signal. The end state is written first. deleteLater()
    // keeps the object alive until control returns to the event loop.
    void complete()
    {
        if (m_done)
            return;
        m_done = true;
        apply(1.0);
        if (auto c = std::move(m_completion))
            c();
        deleteLater();
    }

private:
    QPointer<QWidget> m_widget;
    std::function<void()> m_completion;
    qreal m_fromAlpha = 1, m_toAlpha = 1, m_fromScale = 1, m_toScale = 1;
    QRect m_fromGeometry, m_toGeometry;
    bool m_animatesAlpha = false;
    bool m_animatesGeometry = false;
    bool m_done = false;
};

}

// Negative factors clamp to 0, which makes every animation end at once.
void setDurationScale(qreal scale)
{
    scaleFactor() = qMax<qreal>(0.0, scale);
}

qreal durationScale()
{
    return scaleFactor();
}

// Example: 200 ms at factor 0.5 gives 100; at factor 0 it gives 0.
int scaled(int milliseconds)
{
    return qRound(milliseconds * scaleFactor());
}

// Order matters: the observer is told first, then `from` is applied at once so no frame shows the
// old state. A scaled duration of 0 or less completes synchronously and returns null, because the
// object has already scheduled its own deletion.
QVariantAnimation *animate(const QString &name, QWidget *widget, const ViewState &from, const ViewState &to,
                           int durationMs, std::function<void()> completion)
{
    if (!widget)
        return nullptr;
    if (observer())
        observer()(name, widget);
    auto *animation = new ViewAnimation(widget, from, to, std::move(completion));
    animation->setObjectName(name);
    const int duration = scaled(durationMs);
    animation->apply(0.0);
    if (duration <= 0) {
        animation->complete();
        return nullptr;
    }
    animation->setDuration(duration);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->start();
    return animation;
}

// A null pointer or an animation not made by animate() fails the cast and is left alone. stop()
// halts further frames; complete() then writes the end state and runs the completion.
void finish(QVariantAnimation *animation)
{
    if (auto *view = dynamic_cast<ViewAnimation *>(animation)) {
        view->stop();
        view->complete();
    }
}

// Clamped to 0..1. At 1 the effect is removed; below 1 an opacity effect owned by the widget is
// made on first use and reused after. A graphics effect of another type fails the cast and is
// replaced.
void setAlpha(QWidget *widget, qreal value)
{
    value = qBound<qreal>(0.0, value, 1.0);
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    if (value >= 1.0) {
        // A fully opaque view needs no effect, and the effect costs a render pass per paint.
        if (effect)
            widget->setGraphicsEffect(nullptr);
        return;
    }
    if (!effect) {
        effect = new QGraphicsOpacityEffect(widget);
        widget->setGraphicsEffect(effect);
    }
    effect->setOpacity(value);
}

qreal alpha(QWidget *widget)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    return effect ? effect->opacity() : 1.0;
}

// Reads the property applyGeometry() stores; absent means 1.
qreal scale(QWidget *widget)
{
    const QVariant v = widget->property(ScaleProperty);
    return v.isValid() ? v.toReal() : 1.0;
}

// Always scales from the resting geometry, so calls do not compound: setScale(0.5) twice still
// gives half the rest size.
void setScale(QWidget *widget, qreal s)
{
    applyGeometry(widget, restingGeometry(widget), s);
}

void setObserver(std::function<void(const QString &, QWidget *)> o)
{
    observer() = std::move(o);
}

}
