#include "shell/shellstyle.h"

#include "core/global.h"
#include "platform/ui/textmeasure.h"
#include "platform/ui/viewcontroller.h"

#include <QLabel>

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

QLabel *plainLabel(QWidget *parent, const QFont &font, const QColor &color, const QRect &frame)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    setLabelColors(label, color);
    label->setGeometry(frame);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}
