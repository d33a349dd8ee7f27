// Pictures of the photo viewer: large and small forms of a named picture, and one that arrives
// late. Likes, unlikes and comments of photos are served by the feed area.

#include "fixture-site/area_photos.h"

#include "fixture-site/fixturesite.h"

namespace fixture::photos {

namespace {

QString sized(const FixtureSite &site, const QString &name, int width, int height)
{
    return site.pictureUrl(name) + QStringLiteral("?w=%1&h=%2").arg(width).arg(height);
}

void install(FixtureSite &site)
{
    site.onPath(QStringLiteral("/slow-pictures/*"), [](const Request &request) {
        QString name = request.path.mid(QStringLiteral("/slow-pictures/").size());
        if (!name.endsWith(QLatin1StringView(".png")) || name.size() <= 4)
            return Response::text("no such picture", 404);
        name.chop(4);
        Response response = Response::png(FixtureSite::makePicture(name, LargeWidth, LargeHeight));
        response.delayMs = SlowDelayMs;
        return response;
    });
}

AreaRegistration photosArea("photos", &install);

}

QString largePictureUrl(const FixtureSite &site, const QString &name)
{
    return sized(site, name, LargeWidth, LargeHeight);
}

QString smallPictureUrl(const FixtureSite &site, const QString &name)
{
    return sized(site, name, SmallWidth, SmallHeight);
}

QString slowPictureUrl(const FixtureSite &site, const QString &name)
{
    return site.url() + QStringLiteral("slow-pictures/") + name + QStringLiteral(".png");
}

}
