#pragma once

#include "core/entities.h"
#include "platform/ui/tableview.h"

#include <QString>

#include <memory>
#include <optional>

class ImageView;
class TextLabel;

// What an album card shows, decoded and measured once per album.
struct PhotoAlbumRow
{
    QString name;
    QString numberPhotos;
    QString description;
    QString date;
    qreal nameWidth = 0;
    qreal numberPhotosWidth = 0;

    // The name as a card `textWidth` wide shows it with the count after it: on one line when both
    // fit; else over two lines with the count after the second (or below a name that fills its
    // line), cut only when two lines are too few.
    struct NameLines
    {
        int textWidth = -1;
        QString text; // the lines, '\n' between them
        int lines = 1;
        qreal lastLineWidth = 0; // where the count follows
        bool countBelow = false; // the name fills its line: the count starts the next one
    };
    // Measured once per width and kept with the row.
    const NameLines &nameLinesAt(int textWidth) const;

    static PhotoAlbumRow of(const Album &album);

private:
    std::shared_ptr<NameLines> m_nameLines = std::make_shared<NameLines>();
};

// One album as a card: the cover, the name with the photo count right after it, the description
// and the date.
class AlbumCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("AlbumCellID");
    static constexpr int Height = 86;

    AlbumCell();

    void fill(const Album &album, const PhotoAlbumRow &row);

    ImageView *albumImageView() const { return m_albumImageView; }
    TextLabel *albumNameLabel() const { return m_albumNameLabel; }
    TextLabel *numberPhotosLabel() const { return m_numberPhotosLabel; }
    TextLabel *descriptionLabel() const { return m_descriptionLabel; }
    TextLabel *dateLabel() const { return m_dateLabel; }

protected:
    void layoutSubviews() override;

private:
    ImageView *m_albumImageView;
    TextLabel *m_albumNameLabel;
    TextLabel *m_numberPhotosLabel;
    TextLabel *m_descriptionLabel;
    TextLabel *m_dateLabel;
    std::optional<PhotoAlbumRow> m_shown; // shares the row's measured lines
};
