// A member's wall on the member's profile: 1,000 items of every kind of the demo feed on one page
// under the profile header, every picture at an address of its own. The wall shares the home
// feed's cell and cached row layout.

#include "fixture-site/fixturesite.h"
#include "listcase.h"
#include "people/friendprofileviewcontroller.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/tableview.h"

namespace bench {

namespace {

constexpr int WallItems = 1000;
// A friend of the demo member, with a cover.
constexpr int WallOwner = 2;

class MemberWall : public ListUnderTest
{
public:
    MemberWall(ListEnvironment &environment, int round)
    {
        const QJsonArray items = distinctFeedItems(environment.site, WallItems, QStringLiteral("wall-%1-").arg(round));
        environment.onSite([&environment, items] {
            environment.site.scriptNext(QStringLiteral("accountapi.getFeed"), fixture::Response::output(items));
        });
        m_screen = new FriendProfileViewController;
        m_screen->setCurrentUserId(WallOwner);
        m_navigation = std::make_unique<NavigationController>(m_screen);
        m_navigation->setNavigationBarHidden(true);
        m_navigation->resize(ViewController::DefaultSize);
        m_navigation->show();
    }

    QAbstractScrollArea *list() override
    {
        return m_screen->wall() && m_screen->wall()->currentFeeds().size() >= WallItems
            ? m_screen->profileFeedTableView()
            : nullptr;
    }

private:
    FriendProfileViewController *m_screen = nullptr;
    std::unique_ptr<NavigationController> m_navigation;
};

}

ListCase memberWallList()
{
    return {QStringLiteral("member wall, %1 items under the profile header, every picture distinct").arg(WallItems),
            WallItems + 1, [](ListEnvironment &environment, int round) -> std::unique_ptr<ListUnderTest> {
                return std::make_unique<MemberWall>(environment, round);
            }};
}

}
