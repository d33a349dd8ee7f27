// The photo grid: an album of 2,000 photos, answered whole by the fixture site, four thumbnails
// to a row, every picture at an address of its own so that all of them arrive while the rows
// scroll.

#include "fixture-site/fixturesite.h"
#include "listcase.h"
#include "photos/listphotoviewcontroller.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/tableview.h"

#include <QJsonArray>
#include <QJsonObject>

namespace bench {

namespace {

// The album size; the case reports a quarter of it as rows, four thumbnails to a row.
constexpr int PhotoCount = 2000;

class PhotoGrid : public ListUnderTest
{
public:
    // Each photo gets a distinct address, a shape taken in turn from shapes, and album 77, which
    // matches the album set on the screen below.
    PhotoGrid(ListEnvironment &environment, int round)
    {
        // Landscape, portrait and square pictures, as members upload them.
        static const int shapes[3][2] = {{400, 300}, {300, 400}, {320, 320}};
        QJsonArray photos;
        for (int i = 0; i < PhotoCount; ++i) {
            // i % 3 picks the shape. Photo 4 takes shapes[1], so its address ends in
            // "?w=300&h=400".
            const int *shape = shapes[i % 3];
            const QString picture = environment.site.pictureUrl(QStringLiteral("grid-%1-%2").arg(round).arg(i)) +
                QStringLiteral("?w=%1&h=%2").arg(shape[0]).arg(shape[1]);
            // is_liked is the string "1" or an empty string, not a number. The only size offered
            // under photo_sizes is keyed "1024".
            photos.append(QJsonObject{{QStringLiteral("photo_id"), 500000 + i},
                                      {QStringLiteral("album_id"), 77},
                                      {QStringLiteral("total_like"), i % 9},
                                      {QStringLiteral("total_comment"), i % 4},
                                      {QStringLiteral("is_liked"), i % 3 == 0 ? QStringLiteral("1") : QString()},
                                      {QStringLiteral("photo_sizes"), QJsonObject{{QStringLiteral("1024"), picture}}}});
        }
        // The photos are scripted as the next accountapi.getPhotos reply before the screen asks.
        environment.onSite([&environment, photos] {
            environment.site.scriptNext(QStringLiteral("accountapi.getPhotos"), fixture::Response::output(photos));
        });
        m_screen = new ListPhotoViewController;
        // The album id set here must equal the album_id given to every photo above.
        m_screen->setCurrentAlbumID(77);
        m_screen->setCurrentAlbumName(QStringLiteral("Two thousand photos"));
        m_navigation = std::make_unique<NavigationController>(m_screen);
        m_navigation->setNavigationBarHidden(true);
        m_navigation->resize(ViewController::DefaultSize);
        m_navigation->show();
    }

    QAbstractScrollArea *list() override
    {
        // Readiness counts photos, not rows: null until all PhotoCount photos are present.
        return m_screen->currentPhotos().size() >= PhotoCount ? m_screen->photoTableView() : nullptr;
    }

private:
    ListPhotoViewController *m_screen = nullptr;
    std::unique_ptr<NavigationController> m_navigation;
};

}

ListCase photoGridList()
{
    // 2000 / 4 = 500 rows reported.
    return {QStringLiteral("photo grid, an album of %1 photos, every picture distinct").arg(PhotoCount), PhotoCount / 4,
            [](ListEnvironment &environment, int round) -> std::unique_ptr<ListUnderTest> {
                return std::make_unique<PhotoGrid>(environment, round);
            }};
}

}
