/*
 * Turns a name into PNG bytes: a SHA-256 digest of the name's UTF-8 supplies every colour,
 * position, size and shape choice, so nothing but the name and the size decides the output.
 */
#include "fixture-site/fixturesite.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>

namespace fixture {

// A stable picture per name: the same name always gives the same pixels, different names
// differ visibly. Shapes only, no text, so it renders without a GUI application.
QByteArray FixtureSite::makePicture(const QString &name, int width, int height)
{
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256);
    // Indexes wrap modulo the digest's 32 bytes, though the highest index used below is 3 + 3 * 7
    // + 6 = 30.
    auto byte = [&digest](int i) { return static_cast<unsigned char>(digest.at(i % digest.size())); };

    // A zero or negative size still gives a 1×1 image.
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    // byte * 360 / 256 spreads 0..255 over hues 0..358: byte 128 gives hue 180.
    const QColor background = QColor::fromHsv(byte(0) * 360 / 256, 90 + byte(1) % 100, 150 + byte(2) % 90);
    image.fill(background);

    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int w = image.width();
    const int h = image.height();
    for (int shape = 0; shape < 4; ++shape) {
        // Each of the four shapes reads seven digest bytes of its own: shape 0 uses 3..9 and shape
        // 3 uses 24..30.
        const int base = 3 + shape * 7;
        const QColor colour =
            QColor::fromHsv(byte(base) * 360 / 256, 120 + byte(base + 1) % 136, 100 + byte(base + 2) % 156, 200);
        painter.setBrush(colour);
        // Corners fall within the first 69% of each side and sizes run from 20% to 59%: with width
        // 200 and byte 150, 150 % 70 = 10 gives x = 20.
        const QRectF rect(w * (byte(base + 3) % 70) / 100.0, h * (byte(base + 4) % 70) / 100.0,
                          w * (20 + byte(base + 5) % 40) / 100.0, h * (20 + byte(base + 6) % 40) / 100.0);
        // The hue byte also chooses the shape: odd draws an ellipse, even a rectangle.
        if (byte(base) % 2)
            painter.drawEllipse(rect);
        else
            painter.drawRect(rect);
    }
    painter.end();

    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}
