#include "shell/shellstyle.h"

#include "core/global.h"

#include <QApplication>
#include <QLabel>

namespace ShellStyle {

QFont systemFont(qreal size)
{
    QFont font = QApplication::font();
    font.setPixelSize(qRound(size));
    font.setBold(false);
    return font;
}

QFont boldSystemFont(qreal size)
{
    QFont font = systemFont(size);
    font.setBold(true);
    return font;
}

QColor color(const QString &hex, qreal alpha)
{
    return Global::defaultGlobal().getUIColorObjectFromHexString(hex, alpha);
}

void setLabelColors(QLabel *label, const QColor &text, const QColor &background)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, background);
    label->setPalette(palette);
    label->setAutoFillBackground(background.alpha() > 0);
}

}
