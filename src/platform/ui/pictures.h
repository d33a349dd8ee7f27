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
}
