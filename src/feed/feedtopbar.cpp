/*
 * Builds the self-drawn top bar: a bar widget with a background picture, a back button carrying
 * the title and an optional done button. It also sizes and elides titles, fills backgrounds and
 * toggles the done button. `build` hands back the created widgets, which are owned by `parent`;
 * `setScreenTitle` then fits a title to the bar the back button sits in.
 */
#include "feed/feedtopbar.h"

#include "platform/ui/button.h"
#include "platform/ui/imageview.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/viewcontroller.h"

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QWidget>

namespace FeedTopBar {

TopBarParts build(QWidget *parent, int y, const QString &backTitle, const QRect &backGeometry, int titleInsetLeft,
                  const std::optional<QString> &doneTitle)
{
    TopBarParts parts;
    // A parent that has no width yet, because it is not laid out, falls back to the default screen
    // width.
    const int width = parent->width() > 0 ? parent->width() : ViewController::DefaultSize.width();
    parts.bar = new QWidget(parent);
    parts.bar->setGeometry(0, y, width, ViewController::BarHeight);

    auto *background = new ImageView(parts.bar);
    background->setImage(QStringLiteral("navigation_bar_background"));
    background->setGeometry(0, 0, width, ViewController::BarHeight);

    parts.backButton = new Button(parts.bar);
    parts.backButton->setGeometry(backGeometry);
    parts.backButton->setImage(QStringLiteral("arrow_left.png"));
    parts.backButton->setTitle(backTitle);
    parts.backButton->setTitleColor(Qt::white);
    parts.backButton->setFont(systemFont(15));
    parts.backButton->setTitleEdgeInsets(QMargins(titleInsetLeft, 0, 0, 0));
    KeyActions::backKeysPress(parts.backButton);

    if (doneTitle) {
        parts.doneButton = new Button(parts.bar);
        // The done button sits at the right end of the bar; on a 320-wide bar it spans x 260 to
        // 320.
        parts.doneButton->setGeometry(width - 60, 0, 60, ViewController::BarHeight);
        parts.doneButton->setBackgroundImage(QStringLiteral("blue_button_bg.png"));
        parts.doneButton->setTitle(doneTitle->toUpper());
        parts.doneButton->setTitleColor(Qt::white);
        parts.doneButton->setFont(systemFont(12, true));
    }
    return parts;
}

void setScreenTitle(Button *back, const QString &title)
{
    QWidget *bar = back->parentWidget();
    // The free room is the bar's width less the button's x and a 10-point margin. A button at x 0
    // on a 320-wide bar may grow to 310 but never shrinks.
    const int room = (bar ? bar->width() : ViewController::DefaultSize.width()) - back->x() - 10;
    back->resize(qMax(back->width(), room), back->height());
    // The arrow and its inset take the button's first 40 points.
    const int textRoom = back->width() + qMin(0, back->x()) - 40;
    back->setTitle(QFontMetrics(back->font()).elidedText(title, Qt::ElideRight, qMax(0, textRoom)));
}

void setBackgroundColor(QWidget *widget, const QColor &colour)
{
    // Without auto-fill, the Window colour set in the palette is not painted.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, colour);
    widget->setPalette(palette);
}

void setDoneEnabled(Button *done, bool enabled)
{
    // A bar built without a done title has no done button, so a null one is ignored.
    if (!done)
        return;
    done->setActive(enabled);
}

}
