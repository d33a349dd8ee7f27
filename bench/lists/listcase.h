#pragma once

// One list of the client in the list benchmark (bench_lists): how to make it, filled with its rows,
// for one round. Every list is scrolled from top to bottom while its pictures arrive and again with
// them at hand, beside a bare QListView of the same size, row count and scroll distance in the
// same picture state, and held to the same budgets. A module adds its list
// by writing a function that returns a ListCase (in bench/lists/) and naming it in
// bench_lists.cpp.

#include <QAbstractScrollArea>
#include <QJsonArray>
#include <QString>

#include <functional>
#include <memory>

namespace fixture {
class FixtureSite;
}

namespace bench {

// What every list shares: the fixture site (on a thread of its own, so the frames measure only
// the client), with the demo data, the signed-in member, the phrases and the configuration set.
struct ListEnvironment
{
    fixture::FixtureSite &site;
    // Runs `work` on the site's thread and waits for it (scripting answers, arranging data).
    std::function<void(const std::function<void()> &work)> onSite;
};

// The environment of a list benchmark: `site` runs on a thread of its own (SiteOnThread); the
// member 1 is signed in, without a chat server.
ListEnvironment listEnvironment(fixture::FixtureSite &site);

// A list made for one round. `list()` is null until its rows are in place (a screen may first
// ask the site for them); the harness waits for it.
class ListUnderTest
{
public:
    virtual ~ListUnderTest() = default;
    virtual QAbstractScrollArea *list() = 0;
};

// Waits at most `limitMs` for `made`'s rows to be in place and measured (a table measures a long
// list a slice per turn) and gives its scroll area, or null.
QAbstractScrollArea *shownList(ListUnderTest &made, int limitMs);

struct ListCase
{
    QString name;
    int rows = 0;
    // Makes the list for round `round`; its pictures must be new to that round (distinct
    // addresses), so every round scrolls while pictures arrive.
    std::function<std::unique_ptr<ListUnderTest>(ListEnvironment &environment, int round)> make;
};

// `count` items of the demo feed (repeated as needed), every picture at an address of its own
// that starts with `prefix`.
QJsonArray distinctFeedItems(const fixture::FixtureSite &site, int count, const QString &prefix);

// The home feed of `items` items.
ListCase homeFeedList(int items = 1000);
ListCase memberWallList();
ListCase allPagesList();
ListCase marketplaceList();
ListCase eventList();
ListCase plainTableList();
ListCase photoGridList();
ListCase songList();
ListCase inboxList();

}
