#include "shell/shellstyle.h"

#include "core/global.h"
#include "platform/ui/textmeasure.h"
#include "platform/ui/viewcontroller.h"

#include <QLabel>
#include <QPainter>

namespace ShellStyle {

QFont systemFont(qreal size)
{
    return TextMeasure::systemFont(size);
}

QFont boldSystemFont(qreal size)
{
    return TextMeasure::systemFont(size, true);
}

QColor color(const QString &hex, qreal alpha)
{
    return Global::defaultGlobal().getUIColorObjectFromHexString(hex, alpha);
}

void setBackgroundColor(QWidget *view, const QColor &color)
{
    view->setAutoFillBackground(true);
    view->setPalette(QPalette(color));
}

QWidget *addTopBar(QWidget *screen)
{
    setBackgroundColor(screen, color(QStringLiteral("dddddd")));
    auto *bar = new QWidget(screen);
    setBackgroundColor(bar, color(QStringLiteral("272727")));
    bar->setGeometry(0, ViewController::StatusBarHeight, screen->width(), ViewController::BarHeight);
    return bar;
}

void setLabelColors(QLabel *label, const QColor &text, const QColor &background)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, background);
    label->setPalette(palette);
    // Inside a list the inherited background role is Base, which would draw the text in Text.
    label->setForegroundRole(QPalette::WindowText);
    label->setAutoFillBackground(background.alpha() > 0);
}

}

QImage ShellStyle::contactAddImage(const QColor &tint)
{
    const qreal scale = 2;
    QImage image(QSize(22, 22) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(tint, 1.5));
    painter.drawEllipse(QRectF(1.5, 1.5, 19, 19));
    painter.drawLine(QPointF(11, 6.5), QPointF(11, 15.5));
    painter.drawLine(QPointF(6.5, 11), QPointF(15.5, 11));
    return image;
}
