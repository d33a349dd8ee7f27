#pragma once

#include "core/entities.h"
#include "core/rowcache.h"
#include "platform/ui/textmeasure.h"

#include <QFont>
#include <QHash>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>

// Geometry of a feed row, computed from the item alone: row heights never need a cell, and the
// cell lays itself out from the same numbers, so what the table reserves is what the cell draws.
namespace FeedLayout {

// The cell's fixed parts, in points.
constexpr int UserImageX = 10;
constexpr int UserImageY = 10;
constexpr int UserImageSize = 40;
constexpr int TitleX = 58;
constexpr int TitleY = UserImageY;
constexpr qreal TitleWidth = 200;
constexpr int DateHeight = 18;
// Kept between the date line and what follows it (a two-line title over a status, or a three-line
// one over a picture, leaves at least as much).
constexpr int HeaderGap = 4;
constexpr int StatusX = 10;
constexpr int StatusY = 68;
constexpr qreal StatusWidth = 280;
constexpr int ContentTopWithoutStatus = 80;
constexpr int ContentX = 10;
constexpr int PhotoHeight = 225;
constexpr int StripHeight = 270;
constexpr int LinkImageSize = 90;
constexpr int BarHeight = 44;
constexpr int ButtonWidth = 90;
constexpr int ButtonHeight = 28;
constexpr int ButtonY = 16;
constexpr int ShareBoxX = 10;
// The width the cell is drawn at before a table gives it one (its interface-file width).
constexpr int NaturalCellWidth = 300;
// Space between two items (section headers after the first).
constexpr int SectionGap = 15;

// The system font at a point size (a point is one logical pixel here, as on the phone).
using TextMeasure::systemFont;
QFont statusFont();
QFont titleFont();

// The parts of `fImage` split at ";" (none when it is unset).
QStringList imageLinks(const Feed &feed);
// "photos" when the item has two or more pictures, else its own type.
QString layoutType(const Feed &feed);
QString layoutType(const QString &type, qsizetype pictureCount);

// Height of a status text in the status font, 280 wide, wrapping anywhere; 0 for "".
qreal statusHeight(const QString &status);
// Size of the title line in the title font, 200 wide, wrapping as TextMeasure wraps.
QSizeF titleSize(const QString &title);

// The title label and the date line under it, for a title of the measured size.
QRect titleRect(const QSizeF &titleSize);
QRect dateRect(const QSizeF &titleSize, int cellWidth);
// How far a title too tall for the fixed header pushes the status, the content, the bar and the
// row down: 0 while the date line ends above `below`, where the first part under it starts.
int headerOverflow(const QSizeF &titleSize, int below);

// Height of the item's row, given its measured status height and header overflow.
qreal rowHeight(const Feed &feed, qreal measuredStatusHeight, int headerOverflow);
qreal rowHeight(const Feed &feed);

// Where the picture, strip or link preview starts.
qreal contentTop(bool hasStatus, qreal measuredStatusHeight, int headerOverflow);

// The like, comment and share buttons of the bar.
struct ButtonPlacement
{
    bool likeShown = false;
    bool commentShown = false;
    bool shareShown = false;
    qreal likeX = 0;
    qreal commentX = 0;
    qreal shareX = 0;
    bool operator==(const ButtonPlacement &) const = default;
};
// `cellWidth` W, `barWidth` B and `buttonWidth` w as in the cell; a single-picture
// "advancedphoto" has only like and share, side by side at the middle.
ButtonPlacement arrangeButtons(qreal cellWidth, qreal barWidth, qreal buttonWidth, bool likeEnabled,
                               bool commentEnabled, bool shareEnabled, const QString &layoutType);

// Which content view a layout type shows.
struct ContentViews
{
    bool photo = false;
    bool strip = false;
    bool linkImage = false;
    bool webContent = false;
    bool operator==(const ContentViews &) const = default;
};
ContentViews contentViewsFor(const QString &layoutType);

// The box of a shared item, by the shared item's type.
struct ShareBox
{
    enum class ContentX { Own, SubContent, Title };
    int height = 50;
    bool title = true;
    bool content = true;
    bool subContent = false;
    bool smallImage = false;
    bool largeImage = false;
    ContentX contentX = ContentX::Title;
    bool smallFrameBackground = true;
};
ShareBox shareBoxFor(const QString &sType);

// The setFrame rule: inset walls (profiles, pages, events) draw the row 10 in and 20 narrower.
bool isInsetHost(const QString &superViewName);
QRect frameForHost(const QRect &rowRect, const QString &superViewName);

}

// Everything a cell shows of an item that costs work to get (decoded texts, picture parts,
// measured sizes), computed once per item so filling and painting a row never parses or measures.
struct FeedPresentation
{
    QString layoutType;
    QStringList imageLinks;
    QString title; // decoded
    QString status; // decoded
    QString date; // decoded
    QString linkContent; // decoded
    QString shareTitle; // "<author> <info>", decoded
    QString shareContent;
    QString shareSubContent;
    qreal statusHeight = 0; // of the decoded status, as the label shows it; the row is sized from it too
    QSizeF titleSize;
    int headerOverflow = 0; // of the title and date, below the fixed header; the row grows by it
    qreal rowHeight = 0;

    static FeedPresentation make(const Feed &feed);
};

// Presentations by item identity (RowCache: a new item that takes a freed address never gets
// another item's layout).
class FeedPresentationCache
{
public:
    // The whole presentation is made when the table first asks for the row's height (the row
    // height needs the measured status anyway), so showing a row while scrolling measures nothing.
    qreal rowHeight(const std::shared_ptr<Feed> &feed);
    const FeedPresentation &presentationFor(const std::shared_ptr<Feed> &feed);
    void remove(const Feed *feed);
    void clear() { m_entries.clear(); }
    int size() const { return int(m_entries.size()); }

private:
    RowCache<Feed, FeedPresentation> m_entries;
};
