#pragma once

// What the member sees, read from the screen rather than asked of the widgets: the window's
// pixels as they were last painted there (QWidget::grab paints afresh, even a widget whose own
// updates are off for good and never reaches the screen).
#include "platform/ui/tableview.h"

#include <QEvent>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStringList>
#include <QTextDocument>
#include <QWidget>

namespace onscreen {

// The window of `widget` as its screen shows it now.
inline QImage windowShot(const QWidget *widget)
{
    const QWidget *window = widget->window();
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    QImage shot = screen->grabWindow(window->winId()).toImage();
    shot.setDevicePixelRatio(1);
    return shot;
}

// The part of `shot` (of the window) that `rect` of `widget` covers, in device pixels.
inline QImage partOf(const QImage &shot, const QWidget *widget, const QRect &rect)
{
    const qreal ratio = widget->devicePixelRatioF();
    const QRect inWindow(widget->mapTo(widget->window(), rect.topLeft()), rect.size());
    const QRect pixels(qRound(inWindow.x() * ratio), qRound(inWindow.y() * ratio), qRound(inWindow.width() * ratio),
                       qRound(inWindow.height() * ratio));
    return shot.copy(pixels.intersected(shot.rect()));
}

// Whether any pixel of `image` is visibly not `background`.
inline bool differsFrom(const QImage &image, const QColor &background)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - background.red()) + qAbs(c.green() - background.green()) +
                    qAbs(c.blue() - background.blue()) >
                24)
                return true;
        }
    }
    return false;
}

// The rows of `table` in view that the member does not see: their cell's updates are off (it
// never paints again), or all its part of the window shows is the list's bare background. Each
// is named "section/row".
inline QStringList unpaintedRows(const TableView *table)
{
    QStringList missing;
    if (!table->isVisible())
        return missing;
    const QImage shot = windowShot(table);
    const QWidget *viewport = table->viewport();
    const QColor background = viewport->palette().color(viewport->backgroundRole());
    for (TableViewCell *cell : table->visibleCells()) {
        if (!cell->isVisible())
            continue;
        const QRect shown = cell->geometry().intersected(viewport->rect());
        if (shown.height() < 4)
            continue;
        const QString name = QStringLiteral("%1/%2").arg(cell->indexPath().section).arg(cell->indexPath().row);
        if (!cell->updatesEnabled())
            missing << name + QStringLiteral(" (its updates are off)");
        else if (!differsFrom(partOf(shot, viewport, shown), background))
            missing << name;
    }
    return missing;
}

// Counts the paints of a widget while it lives: a widget painted once is on the screen.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *widget) { widget->installEventFilter(this); }
    bool painted() const { return m_paints > 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_paints = 0;
};

// The text a widget's tip shows: Qt lays out a tip that looks like markup as rich text.
inline QString shownTip(const QString &tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

}
