/*
 * Builds the track list's widgets: the album row, the numbered circle and the song row.
 * AlbumTrackCell places its cover, name and counts at fixed spots and fills them in setAlbum.
 * TrackCell holds a TrackNumberBadge, a title, a duration and a divider line, and recomputes their
 * frames from its width on every layout pass. The badge chooses a font size that fits its number
 * when the number is set; painting only uses that font.
 */
#include "music/trackcells.h"

#include "feed/feedimages.h"
#include "platform/ui/imageview.h"
#include "platform/ui/pictures.h"
#include "shell/shellstyle.h"
#include "shell/textlabel.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

// The platform's grouped-table grey, for the line under each song.
QColor lineColor()
{
    return ShellStyle::color(QStringLiteral("efeff4"));
}

} // namespace

AlbumTrackCell::AlbumTrackCell()
    : TableViewCell(ReuseIdentifier)
{
    // The album row cannot be selected; the cover sits at (20, 10) and the texts start at x 92.
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::white);
    m_cover = new ImageView(contentView());
    m_cover->setGeometry(20, 10, 60, 60);
    m_name = new TextLabel(contentView());
    m_name->setGeometry(92, 18, 218, 22);
    m_name->setFont(ShellStyle::boldSystemFont(16));
    m_counts = new TextLabel(contentView());
    m_counts->setGeometry(92, 42, 218, 18);
    m_counts->setFont(ShellStyle::systemFont(12));
    m_counts->setTextColor(ShellStyle::color(QStringLiteral("828282")));
}

QString AlbumTrackCell::countsText(int plays, int tracks)
{
    // With 1200 plays and 9 tracks this gives "Play: 1200     Track: 9", with five spaces between
    // the parts.
    return QStringLiteral("Play: %1     Track: %2").arg(plays).arg(tracks);
}

void AlbumTrackCell::setAlbum(const QString &name, const QString &coverUrl, int plays, int tracks)
{
    m_name->setText(name);
    m_counts->setText(countsText(plays, tracks));
    FeedImages::load(m_cover, coverUrl, QStringLiteral("photo-placeholder.png"), FeedImages::Appearance::Plain);
}

TrackNumberBadge::TrackNumberBadge(QWidget *parent)
    : QWidget(parent)
    , m_font(ShellStyle::systemFont(FontSize))
{
    setGeometry(10, 5, Size, Size);
    // Clicks pass through the badge to the cell beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TrackNumberBadge::setNumber(int number)
{
    m_text = QString::number(number);
    // Measured once per number, never while painting.
    m_font = ShellStyle::systemFont(FontSize);
    // Steps down one pixel at a time from 16, stopping once the text is at most 36 wide (Size
    // minus 4). If no size fits, the loop ends with its last try, 7 pixels.
    for (qreal size = FontSize; size > 6; size -= 1) {
        m_font.setPixelSize(int(size));
        if (QFontMetricsF(m_font).horizontalAdvance(m_text) <= Size - 4)
            break;
    }
    update();
}

void TrackNumberBadge::paintEvent(QPaintEvent *)
{
    // Static, so the image loads on the first paint and is shared by every badge; if it loads
    // null, a flat blue brush is used instead.
    static const QImage background = Pictures::image(QStringLiteral("blue_button_bg.png"), QSize(Size, Size));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(Qt::lightGray), 0.5));
    painter.setBrush(background.isNull() ? QBrush(ShellStyle::color(QStringLiteral("2980B9"))) : QBrush(background));
    // A quarter-point inset keeps the half-point border inside the 40 by 40 square.
    painter.drawEllipse(QRectF(0.25, 0.25, Size - 0.5, Size - 0.5));
    painter.setPen(Qt::white);
    painter.setFont(m_font);
    painter.drawText(rect(), Qt::AlignCenter, m_text);
}

TrackCell::TrackCell()
    : TableViewCell(ReuseIdentifier)
{
    setBackgroundColor(Qt::white);
    m_badge = new TrackNumberBadge(contentView());
    m_title = new TextLabel(contentView());
    m_title->setFont(ShellStyle::boldSystemFont(13));
    m_duration = new TextLabel(contentView());
    m_duration->setFont(ShellStyle::boldSystemFont(13));
    m_duration->setTextColor(ShellStyle::color(QStringLiteral("2980B9")));
    m_duration->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The line is a child of the cell itself rather than of contentView, and layoutSubviews raises
    // it above the cell's other children.
    m_line = new QWidget(this);
    ShellStyle::setBackgroundColor(m_line, lineColor());
}

void TrackCell::setTrack(int number, const QString &title, const QString &duration)
{
    m_badge->setNumber(number);
    m_title->setText(title);
    m_duration->setText(duration);
}

void TrackCell::layoutSubviews()
{
    // The base layout runs first, so the children are placed against the cell's final width.
    TableViewCell::layoutSubviews();
    const int w = width();
    // The title takes the row between the badge and the length, on one line.
    m_title->setGeometry(60, 0, w - 60 - 70, 50);
    m_duration->setGeometry(w - 70, 0, 55, 50);
    m_line->setGeometry(20, 49, w - 40, 1);
    m_line->raise();
}
