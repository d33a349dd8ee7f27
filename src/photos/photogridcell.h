#pragma once

#include "core/entities.h"
#include "platform/ui/tableview.h"

#include <QList>

#include <functional>
#include <memory>

class ImageView;

// A row of the photo grid: four square thumbnails side by side. Each shown thumbnail is tagged
// with its photo's place in the list; slots past the last photo stay empty and take no taps.
class PhotoGridCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("PhotoCell");
    static constexpr int Columns = 4;
    static constexpr int Gap = 2;
    static constexpr int Top = 5;

    // The side of a thumbnail for a grid `tableWidth` wide.
    static int sideFor(int tableWidth) { return (tableWidth - (Columns - 1) * Gap) / Columns; }

    explicit PhotoGridCell(int side);

    // Shows photos `first` to `first + 3` of `photos`.
    void fill(const QList<std::shared_ptr<Photo>> &photos, int first);
    ImageView *thumbnail(int column) const { return m_thumbnails.at(column); }

signals:
    // A thumbnail was tapped: the photo's place in the list.
    void photoTapped(int index);

private:
    QList<ImageView *> m_thumbnails;
};
