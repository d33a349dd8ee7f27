#pragma once

#include "music/musicmodels.h"
#include "platform/ui/tableview.h"

#include <QList>
#include <QString>

#include <memory>

class ImageView;
class QLabel;

// An album of the album list with the texts its row shows, made once per answer.
struct MusicAlbumRow
{
    std::shared_ptr<AlbumObject> album;
    QString name; // entity-decoded, as every site text on screen
    QString postedBy; // "by <owner>"
    QString timeStamp;
    QString play; // "Play: <plays>"
    QString track; // "Track: <tracks>"

    static std::shared_ptr<MusicAlbumRow> of(const std::shared_ptr<AlbumObject> &album);
    static QList<std::shared_ptr<MusicAlbumRow>> prepare(const MusicAlbumList &albums);
};

// The row of the album list: the cover, the name, the owner, the time, and the plays and tracks.
class AlbumMusicCell : public TableViewCell
{
    Q_OBJECT
public:
    static inline const QString ReuseIdentifier = QStringLiteral("Cell");
    static constexpr int RowHeight = 80;

    explicit AlbumMusicCell(QWidget *parent = nullptr);

    void showRow(const MusicAlbumRow &row);

    ImageView *albumImageView() const { return m_albumImageView; }
    QLabel *labelNameAlbum() const { return m_labelNameAlbum; }
    QLabel *labelPostedBy() const { return m_labelPostedBy; }
    QLabel *labelTimeStamp() const { return m_labelTimeStamp; }
    QLabel *labelPlay() const { return m_labelPlay; }
    QLabel *labelTrack() const { return m_labelTrack; }

private:
    ImageView *m_albumImageView;
    QLabel *m_labelNameAlbum;
    QLabel *m_labelPostedBy;
    QLabel *m_labelTimeStamp;
    QLabel *m_labelPlay;
    QLabel *m_labelTrack;
};
