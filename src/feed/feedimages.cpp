#include "feed/feedimages.h"

#include "core/global.h"
#include "platform/membersession.h"
#include "platform/sessionbounds.h"
#include "platform/ui/animations.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/imageview.h"
#include "platform/ui/pictures.h"
#include "shell/shellstyle.h"

#include <QCache>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace FeedImages {

namespace {

constexpr const char *WantedProperty = "_quorvia_feedPicture";

// Some thirty screens of row pictures.
constexpr int CacheLimitKiB = int(SessionBounds::of(SessionBounds::Held::RowPictures).bytes / SessionBounds::KiB);
// The placeholders and tinted icons rows are drawn with: a few dozen names and sizes.
constexpr int ArtworkLimitKiB = int(SessionBounds::of(SessionBounds::Held::RowArtwork).bytes / SessionBounds::KiB);

QCache<QString, QImage> &rowPictures()
{
    static QCache<QString, QImage> pictures(CacheLimitKiB);
    return pictures;
}

QCache<QString, QImage> &cache()
{
    // The member's pictures go with their session (sign-out): the next member finds none of them.
    static QPointer<QObject> session;
    if (QObject *now = MemberSession::context(); session != now) {
        session = now;
        QObject::connect(now, &QObject::destroyed, [] { rowPictures().clear(); });
    }
    return rowPictures();
}

// Kept apart from the fetched pictures, which would otherwise push them out as a list scrolls
// through new ones, and each row would draw its artwork again.
QCache<QString, QImage> &artwork()
{
    static QCache<QString, QImage> made(ArtworkLimitKiB);
    return made;
}

QString keyFor(const QString &kind, const QString &name, const QSize &size, qreal ratio)
{
    return kind + QLatin1Char('|') + QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height()) +
        QLatin1Char('@') + QString::number(ratio) + QLatin1Char('|') + name;
}

int costOf(const QImage &image)
{
    return int(qMax<qsizetype>(1, image.sizeInBytes() / 1024));
}

}

qreal pixelRatio(const QWidget *view)
{
    return view && view->devicePixelRatioF() >= 1.5 ? 2.0 : 1.0;
}

QImage placeholder(const QString &name, const QSize &size, qreal ratio)
{
    if (name.isEmpty() || size.isEmpty())
        return {};
    const QString key = keyFor(QStringLiteral("p"), name, size, ratio);
    if (const QImage *kept = artwork().object(key))
        return *kept;
    // Made at the view's own pixels, so a row waiting for its picture copies it instead of
    // scaling the artwork every time it is drawn.
    const QImage image = Pictures::imageAtRatio(name, size, ratio);
    artwork().insert(key, new QImage(image), costOf(image));
    return image;
}

QImage tinted(const QString &name, const QSize &size, const QColor &color, int degrees)
{
    const QString key =
        keyFor(QStringLiteral("t") + color.name(QColor::HexArgb) + QString::number(degrees), name, size, 2);
    if (const QImage *kept = artwork().object(key))
        return *kept;
    QImage image = Pictures::image(name, size);
    if (image.isNull())
        return {};
    const qreal ratio = image.devicePixelRatio();
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    if (degrees)
        image = image.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
    image.setDevicePixelRatio(ratio);
    artwork().insert(key, new QImage(image), costOf(image));
    return image;
}

namespace {

// How a fetched picture is made to fit its view, away from the main thread.
using Shape = QImage (*)(const QImage &image, const QSize &size, qreal ratio);

QImage cropped(const QImage &image, const QSize &size, qreal ratio)
{
    return Pictures::opaqueWhereItCan(Global::defaultGlobal().imageAfterCrop(image, size, ratio));
}

QImage fitted(const QImage &image, const QSize &size, qreal ratio)
{
    const QSize pixels = (QSizeF(size) * ratio).toSize();
    // Never enlarged: a view that shows a small picture scales it when it paints.
    if (image.width() <= pixels.width() && image.height() <= pixels.height())
        return image;
    QImage result = image.scaled(pixels, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    result.setDevicePixelRatio(ratio);
    return Pictures::opaqueWhereItCan(result);
}

// Fetches under way, by picture key, with the views waiting for each. A fetch belongs to its
// picture, not to the view that asked first: a row reused for another item before its picture
// came still keeps that picture for when the item scrolls back, instead of asking again and
// flashing its placeholder.
struct PendingPicture
{
    QObject *owner = nullptr;
    std::vector<std::pair<QPointer<ImageView>, Appearance>> views;
};

QHash<QString, PendingPicture> &pending()
{
    static QHash<QString, PendingPicture> fetches;
    // The fetches of a member who signed out land nowhere (the loader drops what they bring):
    // they go, so the next member's views ask for their pictures afresh instead of waiting for
    // them for good.
    static MemberSession::Id session = MemberSession::current();
    if (session != MemberSession::current()) {
        session = MemberSession::current();
        for (const PendingPicture &fetch : std::as_const(fetches))
            fetch.owner->deleteLater();
        fetches.clear();
    }
    return fetches;
}

void landed(const QString &key, const QImage &image, bool afterReturn)
{
    const PendingPicture fetch = pending().take(key);
    if (fetch.owner)
        fetch.owner->deleteLater();
    if (image.isNull())
        return;
    cache().insert(key, new QImage(image), costOf(image));
    for (const auto &[view, appearance] : fetch.views) {
        if (!view || view->property(WantedProperty).toString() != key)
            continue;
        view->setImage(image);
        if (appearance == Appearance::FadeIn && afterReturn)
            Animations::animate(QStringLiteral("Show Image"), view, Animations::ViewState::zoom(0, 0.1),
                                Animations::ViewState::zoom(1, 1));
    }
}

// Shows the picture of `link` shaped for the view's size, from the cache or once it is fetched
// and shaped. Until then the view shows the placeholder, or keeps its picture when `keepShown` is
// set and it has one.
void loadShaped(ImageView *view, const QString &link, const QString &kind, Shape shape, const QString &placeholderName,
                bool keepShown, Appearance appearance)
{
    if (!view)
        return;
    const QSize size = view->size();
    const qreal ratio = pixelRatio(view);
    const QString key = keyFor(kind, link, size, ratio);
    // The last picture asked for is the one a late shaping may still show.
    view->setProperty(WantedProperty, key);
    Animations::setAlpha(view, 1);
    Animations::setScale(view, 1);
    ImageLoader::shared().cancel(view);
    if (const QImage *kept = cache().object(key)) {
        view->setImage(*kept);
        return;
    }
    if (!keepShown || view->image().isNull())
        view->setImage(placeholder(placeholderName, size, ratio));
    const auto waiting = pending().find(key);
    if (waiting != pending().end()) {
        // A view asking again while the picture is on its way (a row shown again and again on a
        // slow site) waits once, and views gone are forgotten.
        std::erase_if(waiting->views, [view](const auto &earlier) { return !earlier.first || earlier.first == view; });
        waiting->views.emplace_back(view, appearance);
        return;
    }
    auto *owner = new QObject(&ImageLoader::shared());
    pending().insert(key, PendingPicture{owner, {{QPointer<ImageView>(view), appearance}}});
    auto returned = std::make_shared<bool>(false);
    // The picture is decoded and cropped away from the main thread; when it lands it is only kept
    // and shown.
    const ImageLoader::Variant shaped{keyFor(kind, QString(), size, ratio),
                                      [size, ratio, shape](const QImage &image) { return shape(image, size, ratio); }};
    ImageLoader::shared().load(
        QUrl(link), owner, [key, returned](const QImage &image) { landed(key, image, *returned); }, shaped);
    *returned = true;
}

}

void load(ImageView *view, const QString &link, const QString &placeholderName, Appearance appearance)
{
    loadShaped(view, link, QStringLiteral("c"), &cropped, placeholderName, false, appearance);
}

void loadFitted(ImageView *view, const QString &link, const QString &placeholderName)
{
    loadShaped(view, link, QStringLiteral("f"), &fitted, placeholderName, true, Appearance::Plain);
}

bool isFittedAtHand(const QString &link, const QSize &size, qreal ratio)
{
    return cache().contains(keyFor(QStringLiteral("f"), link, size, ratio));
}

bool isAtHand(const QString &link, const QSize &size, qreal ratio)
{
    return cache().contains(keyFor(QStringLiteral("c"), link, size, ratio));
}

qsizetype viewsWaiting()
{
    qsizetype waiting = 0;
    for (const PendingPicture &fetch : std::as_const(pending()))
        waiting += qsizetype(fetch.views.size());
    return waiting;
}

void clearCache()
{
    cache().clear();
    artwork().clear();
}

int cacheCost()
{
    return int(cache().totalCost() + artwork().totalCost());
}

int pictureCost()
{
    return int(cache().totalCost());
}

int artworkCost()
{
    return int(artwork().totalCost());
}

int cacheLimit()
{
    return CacheLimitKiB + ArtworkLimitKiB;
}

QLabel *captionedCount(QWidget *parent, const QString &picture, const QPoint &at, int labelWidth)
{
    const QColor grey = ShellStyle::color(QStringLiteral("828282"));
    auto *icon = new ImageView(parent);
    icon->setObjectName(picture);
    icon->setImage(tinted(picture, QSize(14, 13), grey));
    icon->setGeometry(at.x(), at.y() + 3, 14, 13);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    return ShellStyle::plainLabel(parent, ShellStyle::systemFont(12), grey, QRect(at.x() + 18, at.y(), labelWidth, 20));
}

}
