#pragma once

#include "core/entities.h"

#include <QMetaType>
#include <QString>
#include <QVariantMap>

#include <memory>

// Where a tap on a feed item leads, as a plain value: the screen (by class name) with the values
// to set on it before it is pushed. Screens of other modules register with the screen registry;
// until a screen has registered, a route falls back to the item's site page in the web screen.
struct FeedRoute
{
    QString screen; // class name, e.g. "CommentViewController"
    QVariantMap values; // setter name without "set": {"eventID": 7}
    bool hidesNavigationBar = false; // the item screen draws its own bar
    QString fallbackLink; // shown in the web screen while `screen` is not registered
    bool overlay = false; // laid over the opening screen instead of pushed

    bool isValid() const { return !screen.isEmpty(); }
    bool operator==(const FeedRoute &other) const = default;
};

namespace FeedRoutes {

inline const QString WebScreen = QStringLiteral("WebViewWithBackController");
inline const QString WebLinkKey = QStringLiteral("linkForWebView");
inline const QString CurrentFeedKey = QStringLiteral("currentFeed"); // a std::shared_ptr<Feed>
inline const QString CurrentUserKey = QStringLiteral("currentUser"); // a std::shared_ptr<User>

// The row tap, by the item's type (the first matching line of the table wins).
FeedRoute forRow(const std::shared_ptr<Feed> &feed);

// The cell's actions.
FeedRoute forComments(const std::shared_ptr<Feed> &feed);
FeedRoute forShare(const std::shared_ptr<Feed> &feed);
FeedRoute forProfile(qint32 userId);
// A link preview: the mobile form of the link, with the login token only when it is a site link.
FeedRoute forLinkImage(const QString &link);
FeedRoute forReport(const Feed &feed);
FeedRoute forStatusComposer(const std::shared_ptr<User> &member);
FeedRoute forPhotoComposer(const std::shared_ptr<User> &member);

// The photo viewer over the feed, on picture `index` of `images`, with the item's photos in the
// order of its pictures. Its maker receives "imageLinks" (QStringList), "imageIndex" (int),
// "photoInfos" (std::vector<std::shared_ptr<Photo>>), "currentFeed" and, as a QObject*, the
// opening screen under "photoViewerActionDelegate" (a PhotoViewerActionDelegate). The viewer shows
// the item's counts itself.
FeedRoute forPhotoViewer(const std::shared_ptr<Feed> &feed, const QStringList &images, int index, QObject *opener);

// A web screen route on `link`.
FeedRoute forWebLink(const QString &link);

// The site page of an item as the web screen opens it: the mobile form of its link (the site URL
// followed by "/mobile/"), with the login token for site links only.
QString sitePage(const Feed &feed);

// The photo viewer pairs the picture at `index` with the item's Photo at the same place, so it
// may open only when that Photo exists.
bool canOpenPhotoViewer(const Feed &feed, qsizetype index);

}
