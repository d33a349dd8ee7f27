// Shots of the search overlay over the shell: the all-results tab with hits of every kind (some
// with a picture of their own), and the members tab.
#include "shots.h"

#include "people/newsearchviewcontroller.h"
#include "platform/ui/sidepanelcontroller.h"

#include <QLineEdit>

namespace {

NewSearchViewController *openSearch(ViewController *&root)
{
    auto *container = new SidePanelController;
    container->setCenterPanel(new ViewController);
    container->resize(ViewController::DefaultSize);
    auto *search = new NewSearchViewController;
    container->addOverlay(search);
    root = container;
    return search;
}

QWidget *searchShot(shots::Context &context, bool members, const QString &query)
{
    ViewController *root = nullptr;
    NewSearchViewController *search = openSearch(root);
    root->show();
    search->searchTextField()->setText(query);
    search->searchTextEdited(query);
    if (members)
        search->allMembersButtonPressed();
    search->searchWithString(query);
    context.waitUntil([search] { return search->selectedTableView()->isVisible(); });
    search->searchTextField()->clearFocus();
    context.settle(800);
    return root;
}

shots::Registration all(
    "search-all-results", [](shots::Context &context) { return searchShot(context, false, QStringLiteral("rowing")); },
    800);
shots::Registration members(
    "search-members", [](shots::Context &context) { return searchShot(context, true, QStringLiteral("an")); }, 800);

}
