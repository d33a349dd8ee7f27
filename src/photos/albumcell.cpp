/*
 * Draws album cards. PhotoAlbumRow::of decodes an album's texts and measures them once.
 * nameLinesAt splits the name into one or two lines for a given text width and keeps the result
 * behind a shared pointer, so every copy of the row shares the cached split. AlbumCell::fill
 * stores a copy of the row and lays out at once. layoutSubviews then places the count right after
 * the name's last line and moves the description and date down when the name takes two lines.
 */
#include "photos/albumcell.h"

#include "feed/feedimages.h"
#include "platform/html.h"
#include "platform/ui/imageview.h"
#include "shell/shellstyle.h"
#include "shell/textlabel.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QtMath>

namespace {

constexpr int Cover = 64;
constexpr int Margin = 8;
// The text column starts at 8 + 64 + 10 = 82.
constexpr int TextLeft = Margin + Cover + 10;
constexpr int NameTop = 14;
constexpr int CountGap = 5; // between the name's end and the count
const QColor Grey(0x80, 0x80, 0x80);

QFont nameFont()
{
    return ShellStyle::boldSystemFont(12);
}

int countWidthOf(qreal numberPhotosWidth)
{
    // The width is rounded up and 2 points are added, so a count measuring 41.3 gets 44.
    return qCeil(numberPhotosWidth) + 2;
}

int nameLineHeight()
{
    // This is measured once, on first use, and is kept for every cell after that.
    static const int height = qCeil(QFontMetricsF(nameFont()).lineSpacing());
    return height;
}

}

const PhotoAlbumRow::NameLines &PhotoAlbumRow::nameLinesAt(int textWidth) const
{
    // The cache sits behind a shared_ptr, so this const method can write it and every copy of the
    // row sees the same result.
    NameLines &lines = *m_nameLines;
    // The cache is keyed only on the width, because a row's texts do not change after of() builds
    // them.
    if (lines.textWidth == textWidth)
        return lines;
    lines = NameLines{textWidth, name, 1, nameWidth};
    // For example, a 320-wide cell gives textWidth 320 - 82 - 8 = 230. With a count of width 44,
    // room is 230 - 44 - 5 = 181.
    const qreal room = textWidth - countWidthOf(numberPhotosWidth) - CountGap;
    // A name that fits beside the count, or a width of zero or less, keeps the single line set
    // just above.
    if (nameWidth <= room || textWidth <= 0)
        return lines;
    // The first line takes what fits the card's width; the second the rest, cut only where it
    // would run into the count.
    QTextLayout layout(name, nameFont());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    first.setLineWidth(textWidth);
    layout.endLayout();
    // head is what the first line took at the full width; rest is what is left after it.
    const QString head = name.left(first.textLength()).trimmed();
    const QString rest = name.mid(first.textLength()).trimmed();
    // The whole name fits the card's width but not beside the count, so the count moves to the
    // next line.
    if (rest.isEmpty()) {
        lines.countBelow = true;
        return lines;
    }
    const QFontMetricsF metrics(nameFont());
    // Only the second line is elided, and only to the width beside the count, clamped at 0 for
    // very narrow cards.
    const QString second = metrics.elidedText(rest, Qt::ElideRight, qMax(0.0, room));
    lines.text = head + QLatin1Char('\n') + second;
    lines.lines = 2;
    lines.lastLineWidth = metrics.horizontalAdvance(second);
    return lines;
}

PhotoAlbumRow PhotoAlbumRow::of(const Album &album)
{
    PhotoAlbumRow row;
    row.name = Html::typedText(album.alName.value_or(QString()));
    const qint32 count = album.alNumberPhotos.value_or(0);
    // Only exactly 1 takes the singular; a missing count shows as "(0 photos)".
    row.numberPhotos = count == 1 ? QStringLiteral("(1 photo)") : QStringLiteral("(%1 photos)").arg(count);
    row.description = Html::typedText(album.alDescription.value_or(QString()));
    row.date = Html::plainText(album.alDate.value_or(QString()));
    // These fonts must match the name and count label fonts set in the constructor, or the
    // measured widths will not match what is drawn.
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
    // The cover is centred vertically: (86 - 64) / 2 = 11.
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
    m_numberPhotosLabel->setText(row.numberPhotos);
    m_descriptionLabel->setText(row.description);
    m_dateLabel->setText(row.date);
    m_shown = row;
    // The name label's text is set only in layoutSubviews, so fill must store the row first and
    // then lay out.
    layoutSubviews();
    FeedImages::load(m_albumImageView, album.alImageUrl.value_or(QString()),
                     QStringLiteral("photo-square-placeholder.png"), FeedImages::Appearance::Plain);
}

void AlbumCell::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const int textWidth = width() - TextLeft - Margin;
    // Before the first fill there is no row to place.
    if (!m_shown)
        return;
    // The count follows the name, 5 points after its end and 4 points higher. A name that leaves
    // the count no room takes a second line, with the count after it, and the lines below move
    // down; only a name longer than two lines is cut.
    const PhotoAlbumRow::NameLines &name = m_shown->nameLinesAt(textWidth);
    const int countWidth = countWidthOf(m_shown->numberPhotosWidth);
    const int lineHeight = nameLineHeight();
    m_albumNameLabel->setText(name.text);
    int descriptionTop = 36;
    int dateTop = 58;
    if (name.lines == 1 && !name.countBelow) {
        m_albumNameLabel->setWrap(TextLabel::Wrap::None);
        // A name wider than the column is capped at the column's width.
        m_albumNameLabel->setGeometry(TextLeft, NameTop, qMin(qCeil(name.lastLineWidth), qMax(0, textWidth)), 18);
        m_numberPhotosLabel->setGeometry(TextLeft + m_albumNameLabel->width() + CountGap, NameTop - 4, countWidth, 18);
    } else {
        m_albumNameLabel->setWrap(TextLabel::Wrap::Words);
        m_albumNameLabel->setGeometry(TextLeft, NameTop, qMax(0, textWidth), name.lines * lineHeight + 4);
        // After the last line, or at the start of the line below it.
        const int countLine = name.countBelow ? name.lines : name.lines - 1;
        const int countLeft = name.countBelow ? TextLeft : TextLeft + qCeil(name.lastLineWidth) + CountGap;
        m_numberPhotosLabel->setGeometry(countLeft, NameTop + countLine * lineHeight - 4, countWidth, 18);
        // With a line height of 15, the description moves from 36 to 14 + 30 + 3 = 47.
        descriptionTop = qMax(descriptionTop, NameTop + 2 * lineHeight + 3);
        // The date follows 18 below the description but is capped at 86 - 18 = 68, so it stays
        // inside the card. With a description top of 47 the date goes to 65.
        dateTop = qMin(qMax(dateTop, descriptionTop + 18), Height - 16 - 2);
    }
    // When the date has been pulled up close, the description's height shrinks to the gap left
    // between them.
    m_descriptionLabel->setGeometry(TextLeft, descriptionTop, textWidth, qMin(18, dateTop - descriptionTop));
    m_dateLabel->setGeometry(TextLeft, dateTop, textWidth, 16);
}
