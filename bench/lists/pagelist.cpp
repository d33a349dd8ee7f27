// The list of all pages: 1,000 pages on one answer, each with a picture at an address of its own,
// an entity-escaped title and a category. Titles are decoded once per answer; the pictures go
// through the feed's picture cache.

#include "fixture-site/fixturesite.h"
#include "listcase.h"
#include "people/pageviewcontroller.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/tableview.h"

#include <QJsonObject>

namespace bench {

namespace {

// The count of pages answered; ids run from 1 to Pages, not from 0.
constexpr int Pages = 1000;

class PageList : public ListUnderTest
{
public:
    PageList(ListEnvironment &environment, int round)
    {
        // Each page gets a title and category with entity escapes such as &amp; and an é, an
        // is_liked that alternates with i % 2, and total_like equal to its id. Page 7 gets "Corner
        // Shop &amp; Café 7", is liked, and has 7 likes.
        QJsonArray pages;
        for (int i = 1; i <= Pages; ++i) {
            pages.append(QJsonObject{
                {QStringLiteral("page_id"), i},
                {QStringLiteral("title"), QStringLiteral("Corner Shop &amp; Caf\u00e9 %1").arg(i)},
                {QStringLiteral("category_name"), QStringLiteral("Food &amp; Drink")},
                {QStringLiteral("user_image_path"),
                 environment.site.pictureUrl(QStringLiteral("page-%1-%2").arg(round).arg(i))},
                {QStringLiteral("is_liked"), i % 2},
                {QStringLiteral("total_like"), i},
                {QStringLiteral("total_comment"), 0},
            });
        }
        // The pages go out through Response::output, with no "api" total as in the marketplace and
        // song answers.
        environment.onSite([&environment, pages] {
            environment.site.scriptNext(QStringLiteral("accountapi.getAllPage"), fixture::Response::output(pages));
        });
        m_screen = new PageViewController;
        m_navigation = std::make_unique<NavigationController>(m_screen);
        m_navigation->setNavigationBarHidden(true);
        m_navigation->resize(ViewController::DefaultSize);
        m_navigation->show();
    }

    QAbstractScrollArea *list() override
    {
        // The readiness test is on newPages(), the list the screen fills from this answer. It is
        // null until all 1,000 pages are there.
        return m_screen->newPages().size() >= Pages ? m_screen->pageTableView() : nullptr;
    }

private:
    PageViewController *m_screen = nullptr;
    std::unique_ptr<NavigationController> m_navigation;
};

}

ListCase allPagesList()
{
    // One reported row per page.
    return {QStringLiteral("page list, %1 pages, every picture distinct").arg(Pages), Pages,
            [](ListEnvironment &environment, int round) -> std::unique_ptr<ListUnderTest> {
                return std::make_unique<PageList>(environment, round);
            }};
}

}
