/*
 * Draws the camera-roll pictures that RollPicker hands out: one 600 x 450 image per colour pair,
 * each a diagonal gradient with a translucent white circle on it.
 */
#include "shotpictures.h"

#include <QLinearGradient>
#include <QPainter>

namespace shots {

QList<QImage> rollPictures()
{
    // Each row is a start and end colour, so the number of rows sets how many pictures the roll
    // holds.
    const QColor colours[][2] = {{QColor(0x8e, 0xc5, 0xfc), QColor(0xe0, 0xc3, 0xfc)},
                                 {QColor(0xf6, 0xd3, 0x65), QColor(0xfd, 0xa0, 0x85)},
                                 {QColor(0x84, 0xfa, 0xb0), QColor(0x8f, 0xd3, 0xf4)}};
    QList<QImage> images;
    for (const auto &pair : colours) {
        QImage image(600, 450, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 600, 450);
        gradient.setColorAt(0, pair[0]);
        gradient.setColorAt(1, pair[1]);
        painter.fillRect(image.rect(), gradient);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 120));
        // Radius 150 around (300, 240), which is 15 pixels below the image's vertical centre of
        // 225.
        painter.drawEllipse(QPointF(300, 240), 150, 150);
        images << image;
    }
    return images;
}

}
