/*
 * Keeps the member's zoom as a percent in the settings, steps it from zoom keys that reach a
 * window, and turns it into QT_SCALE_FACTOR before the application object is made. A filter on the
 * window takes each key, reads the stored value, moves it with next(), writes it at once and shows
 * a notice. At start, applyAtStart reads the same value and sets the variable only when it is not
 * 100 and the environment sets no scale of its own. Both stored() and next() snap through
 * nearestStep, so any stored integer lands on a step.
 */
#include "platform/ui/zoom.h"

#include "platform/settings.h"
#include "platform/ui/notice.h"

#include <QKeyEvent>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace Zoom {

const QString SettingsKey = QStringLiteral("zoomPercent");

const std::vector<int> &steps()
{
    static const std::vector<int> values{50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200};
    return values;
}

namespace {

// The step at the smallest distance; on a tie min_element keeps the earlier, lower step: 70 gives
// 67, 105 gives 100, and 1000 gives 200.
int nearestStep(qint64 percent)
{
    const std::vector<int> &values = steps();
    return *std::min_element(values.cbegin(), values.cend(),
                             [percent](int a, int b) { return std::llabs(a - percent) < std::llabs(b - percent); });
}

QString noticeText(int percent)
{
    return QStringLiteral("Zoom %1% from the next start").arg(percent);
}

// Sees a key when it reaches the window, that is when no widget on the way from the focus took it.
class ZoomKeyFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Only key presses delivered to the window itself count, that is keys no child accepted;
        // returning true ends the key there.
        if (event->type() != QEvent::KeyPress || watched != parent())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        const std::optional<int> direction = directionOf(key);
        if (!direction)
            return false;
        // The settings are read again on each press, so a change from another window is stepped
        // from: stored 100 and zoom in give 110.
        const int percent = next(stored(), *direction);
        Settings &settings = Settings::standard();
        // Written and synchronized at once so the next start reads the new value.
        settings.setInteger(SettingsKey, percent);
        settings.synchronize();
        Notice::showOver(noticeText(percent), static_cast<QWidget *>(parent()));
        return true;
    }
};

}

int stored()
{
    const Settings &settings = Settings::standard();
    if (!settings.contains(SettingsKey))
        return DefaultPercent;
    // A value off the steps reads as the nearest one: 300 as 200, 0 as 50.
    return nearestStep(settings.integerForKey(SettingsKey));
}

int next(int percent, int direction)
{
    // The reset key gives 100 whatever the current zoom is.
    if (direction == 0)
        return DefaultPercent;
    const std::vector<int> &values = steps();
    // The snapped value is always one of the steps, so the find below always succeeds.
    const int from = nearestStep(percent);
    const auto at = std::find(values.cbegin(), values.cend(), from);
    // Held at the ends: 200 going up stays 200, 50 going down stays 50; 125 going down gives 110.
    if (direction > 0)
        return at + 1 == values.cend() ? from : *(at + 1);
    return at == values.cbegin() ? from : *(at - 1);
}

std::optional<int> directionOf(const QKeyEvent *key)
{
    if (key->matches(QKeySequence::ZoomIn))
        return 1;
    if (key->matches(QKeySequence::ZoomOut))
        return -1;
    // Plus is Shift+= on many keyboards, and the keypad's keys count as the others.
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (modifiers != Qt::ControlModifier)
        return std::nullopt;
    switch (key->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return 1;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        return -1;
    case Qt::Key_0:
        return 0;
    default:
        return std::nullopt;
    }
}

void keysChangeZoom(QWidget *window)
{
    const QString name = QStringLiteral("zoomKeys");
    // The named child makes a second call on the same window install no second filter.
    if (!window || window->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *filter = new ZoomKeyFilter(window);
    filter->setObjectName(name);
    window->installEventFilter(filter);
}

const std::vector<const char *> &scaleVariables()
{
    static const std::vector<const char *> names{"QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
                                                 "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING",
                                                 "QT_USE_PHYSICAL_DPI"};
    return names;
}

std::optional<QByteArray> scaleFactorForStart(const QProcessEnvironment &environment)
{
    const int percent = stored();
    if (percent == DefaultPercent)
        return std::nullopt;
    for (const char *name : scaleVariables()) {
        // Set but empty, Qt reads it as unset.
        if (!environment.value(QString::fromLatin1(name)).isEmpty())
            return std::nullopt;
    }
    // Four significant digits: 125 gives "1.25", 67 gives "0.67".
    return QByteArray::number(percent / 100.0, 'g', 4);
}

void applyAtStart()
{
    const std::optional<QByteArray> factor = scaleFactorForStart(QProcessEnvironment::systemEnvironment());
    if (factor)
        qputenv("QT_SCALE_FACTOR", *factor); // the member's own zoom, read as the application starts
}

}
