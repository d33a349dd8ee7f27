#pragma once

#include <QRect>
#include <QString>

#include <functional>
#include <optional>

class QVariantAnimation;
class QWidget;

// Named view animations of alpha, scale and geometry. Only the end state and the completion are
// behaviour: tests and screenshots set the duration scale to 0, and every animation then ends at
// once, its completion running before animate() returns.
namespace Animations {

// The platform's default duration of a view animation.
constexpr int DefaultDuration = 200;

void setDurationScale(qreal scale);
qreal durationScale();
int scaled(int milliseconds);

struct ViewState
{
    std::optional<qreal> alpha; // 0..1
    std::optional<qreal> scale; // about the centre of the widget's resting geometry
    std::optional<QRect> geometry; // the resting geometry

    static ViewState opacity(qreal value)
    {
        ViewState s;
        s.alpha = value;
        return s;
    }
    static ViewState frame(const QRect &rect)
    {
        ViewState s;
        s.geometry = rect;
        return s;
    }
    static ViewState zoom(qreal alpha, qreal scale)
    {
        ViewState s;
        s.alpha = alpha;
        s.scale = scale;
        return s;
    }
};

// Applies `from` at once, then animates to `to`. The returned animation (null when it ended at
// once) belongs to the widget and dies with it; the completion then never runs.
QVariantAnimation *animate(const QString &name, QWidget *widget, const ViewState &from, const ViewState &to,
                           int durationMs = DefaultDuration, std::function<void()> completion = {});

// Jumps a running animation to its end state and runs its completion now.
void finish(QVariantAnimation *animation);

// Alpha of a widget as a view would have it (1 without an effect).
void setAlpha(QWidget *widget, qreal alpha);
qreal alpha(QWidget *widget);
// Current scale applied through animate() (1 when none).
qreal scale(QWidget *widget);
void setScale(QWidget *widget, qreal scale);

// Sees the name of every animation started (tests check that a named animation ran).
void setObserver(std::function<void(const QString &name, QWidget *widget)> observer);

}
