#pragma once

#include "feed/feedtopbar.h"

#include <QColor>
#include <QLabel>

namespace PeopleStyle {

// The grey behind the lists of members and pages, whose rows stand this far in from each side.
inline const QColor ListBackground(0xdd, 0xdd, 0xdd);
constexpr int ListInset = 10;
// The picture shown until a member's or a page's own arrives.
inline const QString NoImage = QStringLiteral("no-image.png");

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
