#include "feed/feedlayout.h"

#include "platform/ui/textmeasure.h"

#include "core/ages.h"
#include "platform/html.h"
#include "platform/ui/textmeasure.h"

#include <QFontMetricsF>
#include <QRect>

namespace FeedLayout {

namespace {

const QString PhotoType = QStringLiteral("photo");
const QString AdvancedPhotoType = QStringLiteral("advancedphoto");
const QString PhotosLayout = QStringLiteral("photos");
const QString LinkType = QStringLiteral("link");
const QString FriendType = QStringLiteral("friend");
const QString MusicSongType = QStringLiteral("music_song");

bool isPictureType(const QString &type)
{
    return type == PhotoType || type == AdvancedPhotoType;
}

constexpr qreal MeasureHeight = 40000;

}

QFont statusFont()
{
    return systemFont(11);
}

QFont titleFont()
{
    return systemFont(12, true);
}

QStringList imageLinks(const Feed &feed)
{
    if (!feed.fImage)
        return {};
    return feed.fImage->split(QLatin1Char(';'));
}

QString layoutType(const QString &type, qsizetype pictureCount)
{
    return pictureCount >= 2 ? PhotosLayout : type;
}

QString layoutType(const Feed &feed)
{
    const qsizetype count = feed.fImage ? feed.fImage->count(QLatin1Char(';')) + 1 : 0;
    return layoutType(feed.fType.value_or(QString()), count);
}

qreal statusHeight(const QString &text)
{
    if (text.isEmpty())
        return 0;
    const QString status = TextMeasure::bounded(text);
    // Metrics are built once: the font never changes while the process runs.
    static const QFontMetricsF metrics(statusFont());
    static const qreal oneLine = TextMeasure::height(QStringLiteral("x"), statusFont(), StatusWidth, MeasureHeight);
    // Most statuses are one short line: its width alone tells, without laying the text out.
    const bool multiline = status.contains(QLatin1Char('\n')) || status.contains(QChar::LineSeparator) ||
        status.contains(QChar::ParagraphSeparator);
    if (!multiline && metrics.horizontalAdvance(status) <= StatusWidth - 1)
        return oneLine;
    return TextMeasure::height(status, statusFont(), StatusWidth, MeasureHeight);
}

QSizeF titleSize(const QString &title)
{
    // Lines break between words, and inside a name only when it is longer than the line, as the
    // label draws it: a long name wraps instead of running out of the row. An empty title keeps
    // its line, so the date sits where it does under a one-line title.
    static const qreal oneLine = QFontMetricsF(titleFont()).height();
    if (title.isEmpty())
        return {0, oneLine};
    return TextMeasure::size(title, titleFont(), QSizeF(TitleWidth, MeasureHeight));
}

QRect titleRect(const QSizeF &titleSize)
{
    return QRect(TitleX, TitleY, qCeil(titleSize.width()) + 5, qCeil(titleSize.height()) + 5);
}

QRect dateRect(const QSizeF &titleSize, int cellWidth)
{
    return QRect(TitleX + 16, titleRect(titleSize).bottom() + 2, cellWidth - TitleX - 26, DateHeight);
}

int headerOverflow(const QSizeF &titleSize, int below)
{
    // The date's width plays no part in its height.
    return qMax(0, dateRect(titleSize, 0).bottom() + 1 + HeaderGap - below);
}

namespace {

// The row of an item whose title fits the fixed header.
qreal rowHeightBelowHeader(const Feed &feed, qreal measuredStatusHeight)
{
    const QString type = feed.fType.value_or(QString());
    if (isPictureType(type)) {
        const qsizetype parts = feed.fImage ? feed.fImage->count(QLatin1Char(';')) + 1 : 0;
        return (parts <= 1 ? 360 : 405) + measuredStatusHeight;
    }
    if (type == LinkType || type == FriendType)
        return 220 + measuredStatusHeight;
    if (feed.shareInfoForFeed) {
        const QString shared = feed.shareInfoForFeed->sType.value_or(QString());
        if (shared == PhotoType)
            return 406;
        if (shared == MusicSongType)
            return 286;
        return 231;
    }
    return 159 + measuredStatusHeight;
}

}

qreal rowHeight(const Feed &feed, qreal measuredStatusHeight, int headerOverflow)
{
    return rowHeightBelowHeader(feed, measuredStatusHeight) + headerOverflow;
}

qreal rowHeight(const Feed &feed)
{
    return FeedPresentation::make(feed).rowHeight;
}

qreal contentTop(bool hasStatus, qreal measuredStatusHeight, int headerOverflow)
{
    if (!hasStatus)
        return ContentTopWithoutStatus + headerOverflow;
    // The status label is 5 taller than its text; content follows 10 below it.
    return StatusY + headerOverflow + measuredStatusHeight + 5 + 10;
}

ButtonPlacement arrangeButtons(qreal cellWidth, qreal barWidth, qreal buttonWidth, bool likeEnabled,
                               bool commentEnabled, bool shareEnabled, const QString &layoutType)
{
    ButtonPlacement p;
    if (likeEnabled || commentEnabled) {
        p.likeShown = true;
        p.commentShown = true;
        if (shareEnabled) {
            p.shareShown = true;
            p.likeX = -3;
            p.commentX = (cellWidth - buttonWidth) / 2;
            p.shareX = cellWidth - buttonWidth - 12;
        } else {
            p.likeX = barWidth / 2 - buttonWidth;
            p.commentX = barWidth / 2;
        }
    } else {
        // The share button stands alone, whatever sharing allows.
        p.shareShown = true;
        p.shareX = (barWidth - buttonWidth) / 2;
    }
    if (layoutType == AdvancedPhotoType) {
        p.likeShown = true;
        p.commentShown = false;
        p.shareShown = true;
        p.likeX = barWidth / 2 - buttonWidth;
        p.shareX = barWidth / 2;
    }
    return p;
}

ContentViews contentViewsFor(const QString &layoutType)
{
    ContentViews v;
    if (isPictureType(layoutType))
        v.photo = true;
    else if (layoutType == PhotosLayout)
        v.strip = true;
    else if (layoutType == LinkType || layoutType == FriendType)
        v.linkImage = v.webContent = true;
    return v;
}

ShareBox shareBoxFor(const QString &sType)
{
    ShareBox box;
    if (sType == PhotoType) {
        box.height = 225;
        box.content = false;
        box.largeImage = true;
        box.contentX = ShareBox::ContentX::Own;
        box.smallFrameBackground = false;
    } else if (sType == MusicSongType) {
        box.height = 100;
        box.subContent = true;
        box.smallImage = true;
        box.contentX = ShareBox::ContentX::SubContent;
        box.smallFrameBackground = false;
    }
    return box;
}

bool isInsetHost(const QString &superViewName)
{
    return superViewName == QLatin1StringView("ProfileView") || superViewName == QLatin1StringView("PageContentView");
}

QRect frameForHost(const QRect &rowRect, const QString &superViewName)
{
    if (!isInsetHost(superViewName))
        return rowRect;
    return rowRect.adjusted(10, 0, -10, 0);
}

}

FeedPresentation FeedPresentation::make(const Feed &feed)
{
    FeedPresentation p;
    p.imageLinks = FeedLayout::imageLinks(feed);
    p.layoutType = FeedLayout::layoutType(feed.fType.value_or(QString()), p.imageLinks.size());
    // Cut before decoding too, so a huge text costs no more than one a label can show.
    p.title = TextMeasure::bounded(Html::plainText(TextMeasure::bounded(feed.fTitle.value_or(QString()))));
    p.status = TextMeasure::bounded(Html::typedText(TextMeasure::bounded(feed.fStatus.value_or(QString()))));
    p.date = Ages::asOf(Html::plainText(feed.fDate.value_or(QString())), feed.fDateSaidAt);
    p.linkContent = Html::plainText(feed.fLinkContent.value_or(QString()));
    if (const auto &share = feed.shareInfoForFeed) {
        p.shareTitle = Html::plainText(share->sUserFullName.value_or(QString())) + QLatin1Char(' ') +
            Html::plainText(share->sInfo.value_or(QString()));
        // The shared status is what its member typed; a status has no title, and its text stands
        // in for one. Any other title is site text.
        const QString sharedTitle = share->sTitle.value_or(QString());
        const QString sharedStatus = share->sContent.value_or(QString());
        p.shareContent = sharedTitle == sharedStatus ? Html::typedText(sharedTitle) : Html::plainText(sharedTitle);
        p.shareSubContent = Html::typedText(sharedStatus);
    }
    // The row and the label are both sized from the text the label shows: a status whose <br>
    // became line breaks is as tall as its lines.
    p.statusHeight = FeedLayout::statusHeight(p.status);
    p.titleSize = FeedLayout::titleSize(p.title);
    // The header ends where the status starts; without one, where the content does; with neither,
    // at the bar. A title that fits leaves the row as it is.
    const FeedLayout::ContentViews views = FeedLayout::contentViewsFor(p.layoutType);
    const bool hasContent = views.photo || views.strip || views.linkImage || feed.shareInfoForFeed;
    const qreal fittedRow = FeedLayout::rowHeight(feed, p.statusHeight, 0);
    int below = qFloor(fittedRow) - FeedLayout::BarHeight;
    if (!p.status.isEmpty())
        below = FeedLayout::StatusY;
    else if (hasContent)
        below = FeedLayout::ContentTopWithoutStatus;
    p.headerOverflow = FeedLayout::headerOverflow(p.titleSize, below);
    p.rowHeight = fittedRow + p.headerOverflow;
    return p;
}

qreal FeedPresentationCache::rowHeight(const std::shared_ptr<Feed> &feed)
{
    return feed ? m_entries.valueFor(feed, FeedPresentation::make).rowHeight : 0;
}

const FeedPresentation &FeedPresentationCache::presentationFor(const std::shared_ptr<Feed> &feed)
{
    static const FeedPresentation none;
    if (!feed)
        return none;
    return m_entries.valueFor(feed, FeedPresentation::make);
}

void FeedPresentationCache::remove(const Feed *feed)
{
    m_entries.remove(feed);
}
