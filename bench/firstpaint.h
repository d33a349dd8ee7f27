#pragma once

#include <QEvent>
#include <QMetaObject>
#include <QObject>

#include <functional>

namespace bench {

// Notes the first paint of the widget it filters events of, and calls `afterPaint` (when set) once
// that paint is done, before anything queued during it.
class FirstPaint : public QObject
{
public:
    bool painted = false;
    std::function<void()> afterPaint;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            if (afterPaint)
                QMetaObject::invokeMethod(this, afterPaint, Qt::QueuedConnection);
        }
        return QObject::eventFilter(watched, event);
    }
};

}
