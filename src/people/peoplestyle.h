#pragma once

#include "feed/feedtopbar.h"

#include <QColor>
#include <QLabel>

namespace PeopleStyle {

// A label of site text (never read as markup) in the system font.
inline QLabel *plainLabel(QWidget *parent, int size, bool bold, const QColor &colour)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(FeedTopBar::systemFont(size, bold));
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    return label;
}

}
