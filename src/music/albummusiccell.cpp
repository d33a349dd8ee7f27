/*
 * Turns albums into display rows whose strings are prepared once, and provides a table cell that
 * shows one such row. prepare builds the rows for a list, of builds a single row, and showRow
 * copies the row's strings into the labels and loads the cover from the album the row keeps.
 */
#include "music/albummusiccell.h"

#include "feed/feedimages.h"
#include "platform/html.h"
#include "platform/ui/imageview.h"
#include "shell/shellstyle.h"

#include <QLabel>

// The album is dereferenced without a check, so the caller must pass a non-null album; prepare
// does this.
std::shared_ptr<MusicAlbumRow> MusicAlbumRow::of(const std::shared_ptr<AlbumObject> &album)
{
    auto row = std::make_shared<MusicAlbumRow>();
    row->album = album;
    // HTML is turned into plain text here, once per album, instead of on each showRow.
    row->name = Html::plainText(album->aNameAlbum);
    row->postedBy = QStringLiteral("by ") + Html::plainText(album->aFullname);
    row->timeStamp = Html::plainText(album->aTimeStamp);
    row->play = QStringLiteral("Play: %1").arg(album->aTotalPlay);
    row->track = QStringLiteral("Track: %1").arg(album->aTotalTrack);
    return row;
}

QList<std::shared_ptr<MusicAlbumRow>> MusicAlbumRow::prepare(const MusicAlbumList &albums)
{
    QList<std::shared_ptr<MusicAlbumRow>> rows;
    rows.reserve(albums.size());
    for (const std::shared_ptr<AlbumObject> &album : albums) {
        // Null albums are skipped, so rows can be fewer than albums and their indexes need not
        // match.
        if (album)
            rows.append(of(album));
    }
    return rows;
}

AlbumMusicCell::AlbumMusicCell(QWidget *parent)
    : TableViewCell(ReuseIdentifier, parent)
{
    setBackgroundColor(Qt::white);
    QWidget *content = contentView();
    m_albumImageView = new ImageView(content);
    m_albumImageView->setGeometry(10, 10, 60, 60);
    m_albumImageView->setContentMode(ImageView::ContentMode::AspectFill);
    // The cover ignores the mouse, so a tap on it reaches the cell.
    m_albumImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QColor dark = ShellStyle::color(QStringLiteral("232323"));
    const QColor grey = ShellStyle::color(QStringLiteral("828282"));
    m_labelNameAlbum =
        ShellStyle::plainLabel(content, ShellStyle::boldSystemFont(14), Qt::black, QRect(80, 8, 230, 20));
    m_labelPostedBy = ShellStyle::plainLabel(content, ShellStyle::systemFont(12), dark, QRect(80, 29, 230, 17));
    m_labelTimeStamp = ShellStyle::plainLabel(content, ShellStyle::systemFont(11), grey, QRect(80, 46, 230, 15));
    m_labelPlay = ShellStyle::plainLabel(content, ShellStyle::systemFont(11), grey, QRect(80, 61, 80, 15));
    m_labelTrack = ShellStyle::plainLabel(content, ShellStyle::systemFont(11), grey, QRect(165, 61, 80, 15));
}

void AlbumMusicCell::showRow(const MusicAlbumRow &row)
{
    m_labelNameAlbum->setText(row.name);
    m_labelPostedBy->setText(row.postedBy);
    m_labelTimeStamp->setText(row.timeStamp);
    m_labelPlay->setText(row.play);
    m_labelTrack->setText(row.track);
    // The cover path is read from the row's album each time a row is shown, with the placeholder
    // passed for when there is no image.
    FeedImages::load(m_albumImageView, row.album->aAlbumImagePath, QStringLiteral("photo-placeholder.png"),
                     FeedImages::Appearance::Plain);
}
