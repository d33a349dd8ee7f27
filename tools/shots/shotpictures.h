#pragma once

// What the composer shots share: a picture picker that hands over pictures as a camera roll would
// hold them.

#include "platform/ui/imagepicker.h"

#include <QImage>
#include <QList>

namespace shots {

// Soft gradients with a shape, three of them.
QList<QImage> rollPictures();

// Answers every pick at once with the roll's pictures, as many as the picker allows.
class RollPicker : public ImagePicker::Backend
{
public:
    bool isSourceAvailable(ImagePicker::Source) override { return true; }
    void pick(ImagePicker::Source, int maxCount, QWidget *, ImagePicker::Picked picked) override
    {
        const QList<QImage> held = rollPictures().mid(0, maxCount);
        picked(held, int(held.size()));
    }
};

}
