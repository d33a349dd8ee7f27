#include "photos/albumcell.h"

#include "feed/feedimages.h"
#include "platform/html.h"
#include "platform/ui/imageview.h"
#include "shell/shellstyle.h"
#include "shell/textlabel.h"

#include <QFontMetricsF>
#include <QtMath>

namespace {

constexpr int Cover = 64;
constexpr int Margin = 8;
constexpr int TextLeft = Margin + Cover + 10;
constexpr int NameTop = 14;
const QColor Grey(0x80, 0x80, 0x80);

}

PhotoAlbumRow PhotoAlbumRow::of(const Album &album)
{
    PhotoAlbumRow row;
    row.name = Html::plainText(album.alName.value_or(QString()));
    const qint32 count = album.alNumberPhotos.value_or(0);
    row.numberPhotos = count == 1 ? QStringLiteral("(1 photo)") : QStringLiteral("(%1 photos)").arg(count);
    row.description = Html::plainText(album.alDescription.value_or(QString()));
    row.date = Html::plainText(album.alDate.value_or(QString()));
    row.nameWidth = QFontMetricsF(ShellStyle::boldSystemFont(12)).horizontalAdvance(row.name);
    row.numberPhotosWidth = QFontMetricsF(ShellStyle::systemFont(11)).horizontalAdvance(row.numberPhotos);
    return row;
}

AlbumCell::AlbumCell()
    : TableViewCell(ReuseIdentifier)
    , m_albumImageView(new ImageView(contentView()))
    , m_albumNameLabel(new TextLabel(contentView()))
    , m_numberPhotosLabel(new TextLabel(contentView()))
    , m_descriptionLabel(new TextLabel(contentView()))
    , m_dateLabel(new TextLabel(contentView()))
{
    setBackgroundColor(Qt::white);
    m_albumImageView->setGeometry(Margin, (Height - Cover) / 2, Cover, Cover);
    m_albumNameLabel->setFont(ShellStyle::boldSystemFont(12));
    m_numberPhotosLabel->setFont(ShellStyle::systemFont(11));
    m_numberPhotosLabel->setTextColor(Grey);
    m_descriptionLabel->setFont(ShellStyle::systemFont(12));
    m_descriptionLabel->setTextColor(QColor(0x44, 0x44, 0x44));
    m_dateLabel->setFont(ShellStyle::systemFont(11));
    m_dateLabel->setTextColor(Grey);
}

void AlbumCell::fill(const Album &album, const PhotoAlbumRow &row)
{
    m_albumNameLabel->setText(row.name);
    m_numberPhotosLabel->setText(row.numberPhotos);
    m_descriptionLabel->setText(row.description);
    m_dateLabel->setText(row.date);
    m_nameWidth = row.nameWidth;
    m_numberPhotosWidth = row.numberPhotosWidth;
    layoutSubviews();
    FeedImages::load(m_albumImageView, album.alImageUrl.value_or(QString()),
                     QStringLiteral("photo-square-placeholder.png"), FeedImages::Appearance::Plain);
}

void AlbumCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const int textWidth = width() - TextLeft - Margin;
    // The count follows the name, 5 points after its end and 4 points higher; a name too long for
    // the card is cut off before the count would leave it.
    const int countWidth = qCeil(m_numberPhotosWidth) + 2;
    const int nameWidth = qMin(qCeil(m_nameWidth), qMax(0, textWidth - countWidth - 5));
    m_albumNameLabel->setGeometry(TextLeft, NameTop, nameWidth, 18);
    m_numberPhotosLabel->setGeometry(TextLeft + nameWidth + 5, NameTop - 4, countWidth, 18);
    m_descriptionLabel->setGeometry(TextLeft, 36, textWidth, 18);
    m_dateLabel->setGeometry(TextLeft, 58, textWidth, 16);
}
