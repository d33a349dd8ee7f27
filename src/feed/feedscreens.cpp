/*
 * Registers makers for the comments screen, the status composer and the share screen with the
 * shared ScreenFactory. Each maker creates its screen and copies values from the route's map onto
 * it. A missing key becomes a null pointer, 0 or an empty string through QVariant's conversions.
 */
#include "feed/feedscreens.h"

#include "core/entities.h"
#include "core/routes.h"
#include "feed/commentviewcontroller.h"
#include "feed/shareviewcontroller.h"
#include "feed/statusviewcontroller.h"

#include <QVariantMap>

namespace {

template<class T> std::shared_ptr<T> entity(const QVariantMap &values, const QString &key)
{
    // A missing key, or a value of another stored type, yields a null pointer.
    return values.value(key).value<std::shared_ptr<T>>();
}

qint32 integer(const QVariantMap &values, const QString &key)
{
    // A missing or non-numeric value yields 0.
    return values.value(key).toInt();
}

QObject *makeCommentScreen(const QVariantMap &values)
{
    auto *screen = new CommentViewController;
    screen->setCurrentFeed(entity<Feed>(values, RouteKeys::CurrentFeed));
    screen->setItemID(integer(values, RouteKeys::ItemID));
    screen->setItemType(values.value(RouteKeys::ItemType).toString());
    return screen;
}

QObject *makeStatusScreen(const QVariantMap &values)
{
    auto *screen = new StatusViewController;
    // The status screen reads its own values from the map.
    StatusViewController::setWall(screen, values);
    return screen;
}

QObject *makeShareScreen(const QVariantMap &values)
{
    auto *screen = new ShareViewController;
    screen->setCurrentFeed(entity<Feed>(values, RouteKeys::CurrentFeed));
    const QVariantMap post = values.value(RouteKeys::CurrentPostObj).toMap();
    // The post is set only when a map was given, and its missing fields become 0 or empty.
    if (!post.isEmpty()) {
        screen->setCurrentPostObj(SharedForumPost{post.value(QStringLiteral("pPostID")).toInt(),
                                                  post.value(QStringLiteral("pTypeForReport")).toString(),
                                                  post.value(QStringLiteral("pThreadID")).toInt()});
    }
    // A missing flag reads as false.
    screen->setAutoPopView(values.value(RouteKeys::AutoPopView).toBool());
    return screen;
}

}

namespace FeedScreens {

void registerScreens()
{
    ScreenFactory &factory = ScreenFactory::shared();
    factory.registerScreen(ScreenNames::CommentViewController, &makeCommentScreen);
    factory.registerScreen(ScreenNames::StatusViewController, &makeStatusScreen);
    factory.registerScreen(ScreenNames::ShareViewController, &makeShareScreen);
}

}
