/*
 * Helpers for the shell's shared look. Fonts come from TextMeasure, and colours are parsed from
 * hexadecimal text through Global. Backgrounds and label colours are set through palettes, without
 * style sheets. The top bar and the back button are placed at fixed geometry, and bar titles are
 * fitted to the bar's width; contactAddImage draws its glyph in code.
 */
#include "shell/shellstyle.h"

#include "core/global.h"
#include "platform/ui/button.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/plainlabel.h"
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
    // Replaces the view's whole palette with one built from this colour.
    view->setPalette(QPalette(color));
}

QWidget *addTopBar(QWidget *screen)
{
    setBackgroundColor(screen, color(QStringLiteral("dddddd")));
    auto *bar = new QWidget(screen);
    setBackgroundColor(bar, color(QStringLiteral("272727")));
    // The bar takes the screen's width at this moment and does not follow later resizes.
    bar->setGeometry(0, ViewController::StatusBarHeight, screen->width(), ViewController::BarHeight);
    return bar;
}

Button *addBackButton(QWidget *bar)
{
    auto *back = new Button(bar);
    // The negative x pushes part of the button past the bar's left edge; the title inset keeps the
    // text clear of the arrow.
    back->setGeometry(-18, 7, 90, 30);
    back->setImage(QStringLiteral("arrow_left.png"));
    back->setTitle(QStringLiteral("Back"));
    back->setTitleColor(Qt::white);
    back->setFont(systemFont(15));
    back->setTitleEdgeInsets(QMargins(15, 0, 0, 0));
    KeyActions::backKeysPress(back);
    return back;
}

void setLabelColors(QLabel *label, const QColor &text, const QColor &background)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, background);
    label->setPalette(palette);
    // Inside a list the inherited background role is Base, which would draw the text in Text.
    label->setForegroundRole(QPalette::WindowText);
    // The background is filled only when not fully transparent, so the default transparent colour
    // leaves the parent showing through.
    label->setAutoFillBackground(background.alpha() > 0);
}

QLabel *plainLabel(QWidget *parent, const QFont &font, const QColor &color, const QRect &frame)
{
    auto *label = new PlainLabel(parent);
    label->setFont(font);
    setLabelColors(label, color);
    label->setGeometry(frame);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Needs a label with a parent. With a bar 320 wide and left 60, the centred width is 200: a
// 180-pixel title is centred at (60, 0, 200); a 250-pixel title goes left-aligned in (60, 0, 252);
// only text over 252 pixels is elided.
void setBarTitle(QLabel *label, const QString &text, int left)
{
    const int barWidth = label->parentWidget()->width();
    const int centred = barWidth - 2 * left;
    const QFontMetrics metrics(label->font());
    if (metrics.horizontalAdvance(text) <= centred) {
        label->setGeometry(left, 0, centred, ViewController::BarHeight);
        label->setAlignment(Qt::AlignCenter);
        label->setText(text);
        return;
    }
    label->setGeometry(left, 0, barWidth - left - 8, ViewController::BarHeight);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setText(metrics.elidedText(text, Qt::ElideRight, label->width()));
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
