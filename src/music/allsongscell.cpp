/*
 * Turns a song list into SongRow items, and builds and fills the AllSongsCell row. prepare passes
 * each song to unmeasured with a maker that gives a null row for a null song and otherwise a row
 * sharing that song object. The constructor lays the picture, the texts and the two counts out at
 * fixed positions on the content view. showRow copies the song's texts and counts into the labels
 * and loads the poster's picture.
 */
#include "music/allsongscell.h"

#include "feed/feedimages.h"
#include "platform/ui/imageview.h"
#include "shell/shellstyle.h"

#include <QLabel>

QList<std::shared_ptr<SongRow>> SongRow::prepare(const SongList &songs)
{
    return unmeasured(songs, [](const std::shared_ptr<SongObject> &song) {
        // A null song yields a null row, so every row that is made holds a song.
        std::shared_ptr<SongRow> row;
        if (song) {
            row = std::make_shared<SongRow>();
            row->song = song;
        }
        return row;
    });
}

AllSongsCell::AllSongsCell(QWidget *parent)
    : TableViewCell(ReuseIdentifier, parent)
{
    setBackgroundColor(Qt::white);
    QWidget *content = contentView();
    m_userImageView = new ImageView(content);
    // The picture is 60 by 60 at 10,10, so the texts start at x 80: 10 of margin, 60 of picture
    // and a 10 gap.
    m_userImageView->setGeometry(10, 10, 60, 60);
    m_userImageView->setContentMode(ImageView::ContentMode::AspectFill);
    // Presses on the picture fall through to the cell beneath it.
    m_userImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QColor grey = ShellStyle::color(QStringLiteral("828282"));
    m_labelTitle = ShellStyle::plainLabel(content, ShellStyle::boldSystemFont(14), Qt::black, QRect(80, 8, 230, 20));
    m_labelShortText = ShellStyle::plainLabel(content, ShellStyle::systemFont(12),
                                              ShellStyle::color(QStringLiteral("232323")), QRect(80, 29, 230, 18));
    m_labelTimeStamp = ShellStyle::plainLabel(content, ShellStyle::systemFont(11), grey, QRect(80, 48, 230, 16));
    // The like count sits at x 80 and the comment count 65 further right at 145, both on the
    // bottom line at y 67.
    m_labelTotalLike = FeedImages::captionedCount(content, QStringLiteral("photo_like"), QPoint(80, 67));
    m_labelTotalComment = FeedImages::captionedCount(content, QStringLiteral("photo_comment"), QPoint(145, 67));
}

void AllSongsCell::showRow(const SongRow &row)
{
    // row.song is dereferenced without a check; rows made by prepare always hold a song.
    const SongObject &song = *row.song;
    m_labelTitle->setText(song.sTitle);
    m_labelShortText->setText(song.sShortText);
    m_labelTimeStamp->setText(song.sTimeStamp);
    m_labelTotalLike->setText(QString::number(song.sTotalLike));
    m_labelTotalComment->setText(QString::number(song.sTotalComment));
    // no-image.png is the image name passed alongside the URL.
    FeedImages::load(m_userImageView, song.sUserImageURL, QStringLiteral("no-image.png"),
                     FeedImages::Appearance::Plain);
}
