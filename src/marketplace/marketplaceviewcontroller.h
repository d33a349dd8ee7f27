#pragma once

#include "marketplace/marketplacecell.h"
#include "shell/modulelistviewcontroller.h"

// The marketplace's home screen: all listings, the member's own and friends' listings, in the
// three bottom tabs; a row opens the listing, the add button on the bar the listing form, and a
// listing added there starts the tab shown over so it is listed.
class MarketPlaceViewController : public ModuleList<ListingRow>
{
    Q_OBJECT
public:
    static inline const QString NoListingsText = QStringLiteral("No marketplace listings found");

    explicit MarketPlaceViewController(QWidget *parent = nullptr);

    // The list kind each tab asks for: "all", "my", "friend".
    static QString kindOfTab(int tab);

    // The bottom buttons' and the add button's actions.
    void getAllListting() { switchToTab(0); }
    void getMyListting() { switchToTab(1); }
    void getFriendListting() { switchToTab(2); }
    void createListtingAction() { openBarScreen(); }

protected:
    void barScreenOpened(ViewController *screen) override;

private:
    static Declaration declaration();
};
