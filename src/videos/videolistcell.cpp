/*
 * Turns a video into the texts of its list row and lays out the cell that shows them. VideoRow::of
 * and measure do the text work once per row: the title cut to two lines at the 170 px text width,
 * the by-line, and the counts as strings. prepare only copies videos into rows and leaves their
 * texts empty until measure runs. VideoListCell builds a fixed layout in its constructor, and
 * showRow only copies a measured row's texts into it and starts the thumbnail load.
 */
#include "videos/videolistcell.h"

#include "feed/feedimages.h"
#include "platform/html.h"
#include "platform/ui/imageview.h"
#include "platform/ui/textmeasure.h"
#include "shell/shellstyle.h"

#include <QFontMetrics>
#include <QLabel>

namespace {

// The text column starts after the thumbnail: 10 px margin + 120 px image + 10 px gap = 140.
constexpr int TextX = 140;
constexpr int TextWidth = 170;
constexpr int TitleLines = 2;

QFont titleFont()
{
    return ShellStyle::boldSystemFont(14);
}

QFont phraseFont()
{
    return ShellStyle::systemFont(11);
}

}

// A long name gives way ("by Ingrid Halvo…   18 days ago") so the time is always read whole. A
// poster the site does not name leaves the time alone.
QString VideoRow::phraseLine(const VideoObject &video, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    const QString time = Html::plainText(video.vTimeStamp);
    // With no poster name the line holds only the time, cut at the width if it is too long.
    if (!video.vFullname)
        return metrics.elidedText(time, Qt::ElideRight, width);
    const QString by = QStringLiteral("by ");
    const QString gap = QStringLiteral("   ");
    // Room for the name is the width minus the fixed parts. With width 170 and "by " + "   " +
    // time taking 110 px, the name gets 60 px. If the fixed parts exceed the width, the name gets
    // no room, and the final elide then cuts into the time.
    const int nameRoom = width - metrics.horizontalAdvance(by + gap + time);
    const QString name = metrics.elidedText(Html::plainText(*video.vFullname), Qt::ElideRight, qMax(0, nameRoom));
    return metrics.elidedText(by + name + gap + time, Qt::ElideRight, width);
}

VideoRow VideoRow::of(const VideoObject &video)
{
    VideoRow row;
    row.video = video;
    return std::move(row.measured());
}

void VideoRow::measure()
{
    // The row has room for two lines of title; a longer one ends the second in an ellipsis.
    title = TextMeasure::elidedLines(Html::plainText(video.vTitle), titleFont(), TextWidth, TitleLines);
    phrase = phraseLine(video, phraseFont(), TextWidth);
    totalLike = QString::number(video.vTotalLike);
    totalComment = QString::number(video.vTotalComment);
}

QList<std::shared_ptr<VideoRow>> VideoRow::prepare(const VideoList &videos)
{
    // Each row carries only its video here; title, phrase and counts stay empty until measure is
    // called on it.
    return unmeasured(videos, [](const VideoObject &video) {
        auto row = std::make_shared<VideoRow>();
        row->video = video;
        return row;
    });
}

VideoListCell::VideoListCell(QWidget *parent)
    : TableViewCell(ReuseIdentifier, parent)
{
    setBackgroundColor(Qt::white);
    QWidget *content = contentView();
    m_photoImageView = new ImageView(content);
    m_photoImageView->setGeometry(10, 10, 120, 85);
    m_photoImageView->setContentMode(ImageView::ContentMode::AspectFill);
    // Mouse events pass through the image to the cell beneath, so a tap on the thumbnail acts like
    // a tap on the row.
    m_photoImageView->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The title box is 40 px high from y 10 for the two lines. The by-line sits at y 52 and the
    // counts at y 73, all inside the 105 px row: 10 + 85 px thumbnail + 10.
    m_labelTitle = ShellStyle::plainLabel(content, titleFont(), Qt::black, QRect(TextX, 10, TextWidth, 40));
    m_labelTitle->setWordWrap(true);
    m_labelTitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const QColor grey = ShellStyle::color(QStringLiteral("828282"));
    m_labelPhrase = ShellStyle::plainLabel(content, phraseFont(), grey, QRect(TextX, 52, TextWidth, 18));
    // The like caption starts at x 140 under the text column, and the comment caption at x 205.
    m_labelTotalLike = FeedImages::captionedCount(content, QStringLiteral("photo_like"), QPoint(140, 73));
    m_labelTotalComment = FeedImages::captionedCount(content, QStringLiteral("photo_comment"), QPoint(205, 73));
}

void VideoListCell::showRow(const VideoRow &row)
{
    m_labelTitle->setText(row.title);
    m_labelPhrase->setText(row.phrase);
    m_labelTotalLike->setText(row.totalLike);
    m_labelTotalComment->setText(row.totalComment);
    // A reused cell restarts the load for its new video each time, with the fallback image name
    // passed along.
    FeedImages::load(m_photoImageView, row.video.vPhoto, QStringLiteral("no-image.png"), FeedImages::Appearance::Plain);
}
