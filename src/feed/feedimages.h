#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QString>

class ImageView;

// Pictures of feed rows: each is cropped to its view once and kept in a bounded cache, and the
// placeholders and tinted icons in a small one of their own that new pictures never push out, so
// a row that scrolls into view shows its picture or artwork without scaling or drawing anything.
class QLabel;
class QWidget;

namespace FeedImages {

enum class Appearance { Plain, FadeIn };

// Shows `placeholderName` (none when empty) in `view`, then the picture of `link` cropped to the
// view's size. With FadeIn a picture that had to be fetched appears with the "Show Image"
// animation; one already at hand is shown at once. A picture still arrives and is kept when the
// view asked for another one meanwhile (a reused row).
void load(ImageView *view, const QString &link, const QString &placeholderName,
          Appearance appearance = Appearance::FadeIn);
// Whether the cropped picture for that view size is in the cache.
bool isAtHand(const QString &link, const QSize &size, qreal ratio = 1);
// The views waiting for pictures on their way: one per view alive and picture.
qsizetype viewsWaiting();

// Shows the picture of `link` scaled to fit `view` whole (never enlarged), for views that show a
// picture uncropped. Until it is ready the view keeps the picture it shows, or shows the
// placeholder when it shows none; asking again at a new size (a zoom) keeps the old one meanwhile.
void loadFitted(ImageView *view, const QString &link, const QString &placeholderName);
// Whether the fitted picture for that view size is in the cache.
bool isFittedAtHand(const QString &link, const QSize &size, qreal ratio = 1);

// Pixels per point the pictures of `view` are made at (1 or 2).
qreal pixelRatio(const QWidget *view);

// A named picture rendered for `size` at `ratio` pixels per point (a view's pixelRatio()), from
// the cache.
QImage placeholder(const QString &name, const QSize &size, qreal ratio = 1);

// A named picture rendered for `size` in one colour (the white artwork on light rows), turned by
// `degrees`, from the cache.
QImage tinted(const QString &name, const QSize &size, const QColor &color, int degrees = 0);

// A count with its caption, as list rows show likes and comments: the small grey picture
// `picture` ("photo_like", "photo_comment") and the number's label beside it, at `at` in `parent`.
QLabel *captionedCount(QWidget *parent, const QString &picture, const QPoint &at, int labelWidth = 40);

// Drops every kept picture (tests, memory warnings).
void clearCache();
// Kept pictures and artwork, in KiB, and the most that is kept.
int cacheCost();
// Kept pictures, and kept artwork, in KiB.
int pictureCost();
int artworkCost();
int cacheLimit();

}
