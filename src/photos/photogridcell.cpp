/*
 * Builds a grid row of four square thumbnails at fixed places and refills them from a photo list
 * for each row. Each thumbnail's tap emits photoTapped with the index stored in its tag.
 */
#include "photos/photogridcell.h"

#include "feed/feedimages.h"
#include "platform/ui/imageview.h"
#include "shell/shellstyle.h"

PhotoGridCell::PhotoGridCell(int side)
    : TableViewCell(ReuseIdentifier)
{
    setBackgroundColor(ShellStyle::color(QStringLiteral("dddddd")));
    setSelectionStyle(SelectionStyle::None);
    for (int column = 0; column < Columns; ++column) {
        auto *thumbnail = new ImageView(contentView());
        // Thumbnails are Gap apart and Top below the row's top. With a side of 75, column 2 starts
        // at 2 * (75 + 2) = 154.
        thumbnail->setGeometry(column * (side + Gap), Top, side, side);
        thumbnail->setBorder(2.0, Qt::white);
        thumbnail->setTapEnabled(true);
        connect(thumbnail, &ImageView::tapped, this, [this, thumbnail] { emit photoTapped(thumbnail->tag()); });
        m_thumbnails.append(thumbnail);
    }
}

void PhotoGridCell::fill(const QList<std::shared_ptr<Photo>> &photos, int first)
{
    for (int column = 0; column < Columns; ++column) {
        ImageView *thumbnail = m_thumbnails.at(column);
        const int index = first + column;
        // Slots past the list's end, or holding a null photo, are hidden and tagged -1, which
        // photoTapped ignores.
        if (index >= photos.size() || !photos.at(index)) {
            thumbnail->hide();
            thumbnail->setTag(-1);
            continue;
        }
        thumbnail->setTag(index);
        thumbnail->show();
        FeedImages::load(thumbnail, photos.at(index)->pImageUrl.value_or(QString()),
                         QStringLiteral("photo-square-placeholder.png"), FeedImages::Appearance::Plain);
    }
}
