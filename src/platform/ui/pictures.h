#pragma once

#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

// The application's named pictures ("arrow_left.png", "navigation_bar_background", "no-image.png").
// Names are taken with or without ".png"/".jpg" and "@2x"; the artwork is vector where it helps and
// is rendered at twice its point size, so it stays sharp on dense screens.
namespace Pictures {
// Null when there is no picture of that name.
QImage image(const QString &name);
// Rendered for exactly `size` points (vector pictures are drawn at that size, not scaled up).
QImage image(const QString &name, const QSize &size);
QPixmap pixmap(const QString &name, const QSize &size = {});
bool exists(const QString &name);
// Every picture name, without extension.
QStringList names();
// `image` in the format a window takes without blending (RGB32) when none of its pixels lets
// anything through, else as it is. Qt hands the blending of a tall picture to worker threads and
// waits for them, which costs a list more than the drawing itself.
QImage opaqueWhereItCan(const QImage &image);
// A named picture rendered for `size` points at `ratio` pixels per point, in the format above:
// shown at its own size, it is copied rather than scaled when it is drawn.
QImage imageAtRatio(const QString &name, const QSize &size, qreal ratio);
}
