#pragma once

#include <QEvent>
#include <QObject>

namespace bench {

// Notes the first paint of the widget it filters events of.
class FirstPaint : public QObject
{
public:
    bool painted = false;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

}
