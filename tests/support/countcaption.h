#pragma once

#include <QLabel>
#include <QWidget>

namespace testsupport {

// What says what a count counts: the name of the picture drawn just left of the count's label
// (a caption picture made by FeedImages::captionedCount), or "" when the number stands alone.
inline QString countCaption(const QLabel *count)
{
    if (!count || !count->parentWidget())
        return QString();
    const QRect label = count->geometry();
    for (const QWidget *sibling : count->parentWidget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const QRect frame = sibling->geometry();
        const bool leftOfIt = frame.right() < label.left() && label.left() - frame.right() <= 8;
        const bool sameLine = frame.top() < label.bottom() && frame.bottom() > label.top();
        if (sibling != count && !sibling->objectName().isEmpty() && leftOfIt && sameLine &&
            sibling->isVisibleTo(count->parentWidget()))
            return sibling->objectName();
    }
    return QString();
}

}
