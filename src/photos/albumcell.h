#pragma once

#include "core/entities.h"
#include "platform/ui/tableview.h"

#include <QString>

#include <memory>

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

    static PhotoAlbumRow of(const Album &album);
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
    qreal m_nameWidth = 0;
    qreal m_numberPhotosWidth = 0;
};
