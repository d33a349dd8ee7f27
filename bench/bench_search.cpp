// The search overlay, opened from the menu of the signed-in shell once the home feed shows its
// rows (the state a member opens it in: the feed has loaded the fonts, the picture formats and
// the picture loader). Three figures, each beside a plain-Qt baseline in the same process:
// - opening: the menu's search tapped, and the turns of the event loop for a second after it,
//   against a bare window of a line edit and a list shown; the overlay readies its rows (fonts,
//   placeholders, a screenful of row widgets) in a turn of its own then, so that turn is counted
//   here (target: every turn within a 16 ms frame);
// - typing a 12-letter query one key at a time (the main thread's time per key, the one-second
//   wait excluded), against a bare line edit that restarts a timer on every edit (target: 1 ms);
// - an answer of 100 hits to the rows painted, against the bare list given the same 100 titles
//   and painted (target: 16 ms, the first answer included).
#include "benchprocess.h"
#include "benchsite.h"
#include "core/routes.h"
#include "feed/centerviewcontroller.h"
#include "feed/feedscreens.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "harness.h"
#include "people/newsearchviewcontroller.h"
#include "people/searchscreens.h"
#include "platform/settings.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/tableview.h"
#include "shell/newleftviewcontroller.h"
#include "shell/sidepanelshell.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace {

constexpr int Rounds = 7;
constexpr int Hits = 100;
const QString Query = QStringLiteral("harbourclubs"); // 12 letters

// One key typed into `field`, and what the key asks of the event loop (the field's repaint).
void typeKey(QWidget *field, QChar letter)
{
    const int key = Qt::Key_A + (letter.toLower().unicode() - 'a');
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(letter));
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(letter));
    QApplication::sendEvent(field, &press);
    QApplication::sendEvent(field, &release);
    QCoreApplication::processEvents();
}

// Turns the event loop until `done`, for at most a minute; false when it never came.
bool waitFor(const std::function<bool()> &done)
{
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The main thread's time of `open`, then of each turn of the event loop for a second after it
// (the opening's paint, and what the screen does in turns of its own while the member types).
std::vector<double> openingTurns(const std::function<void()> &open)
{
    std::vector<double> turns = bench::timeEach(1, open);
    QElapsedTimer since;
    since.start();
    while (since.elapsed() < 1000) {
        turns.push_back(bench::timeEach(1, [] { QCoreApplication::processEvents(); }).front());
        QThread::msleep(1);
    }
    return turns;
}

// Hits of every kind, half of them with a picture of their own, at the site's addresses.
SearchResults hits(const fixture::FixtureSite &site, int round)
{
    static const char *const types[] = {"user", "pages", "user_status", "photo", "link", "blog"};
    SearchResults results;
    for (int i = 0; i < Hits; ++i) {
        SearchResult hit;
        hit.sTitle = QStringLiteral("Harbour club &amp; friends, hit %1 of round %2").arg(i).arg(round);
        hit.sType = QString::fromLatin1(types[i % 6]);
        hit.sDate = fixture::timePhrase(5 + i);
        hit.sItemID = QString::number(1000 + i);
        hit.sUserID = QString::number(1 + i % 12);
        hit.sUserImageUrl = site.pictureUrl(QStringLiteral("bench-member-%1-%2").arg(round).arg(i));
        hit.sImageUrl = i % 2 ? site.pictureUrl(QStringLiteral("bench-hit-%1-%2").arg(round).arg(i)) : QString();
        hit.sLink = site.url() + QStringLiteral("item/%1/").arg(i);
        results.append(hit);
    }
    return results;
}

}

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    bench::prepareProcess(home.path());
    QApplication app(argc, argv);
    bench::prepareApplication(app, home.path());

    bench::SiteOnThread siteOnThread;
    if (!siteOnThread.start())
        return 1;
    fixture::FixtureSite &site = siteOnThread.site;

    // The signed-in shell, its home feed showing rows and its menu open.
    Settings::standard().setBool(QStringLiteral("isUserLoginCompleted"), true);
    Settings::standard().setInteger(QStringLiteral("userID"), fixture::demoAccount().id);
    ScreenFactory::shared().registerScreen(ScreenNames::CenterViewController,
                                           [](const QVariantMap &) { return new CenterViewController; });
    FeedScreens::registerScreens();
    SearchScreens::registerScreens();
    const SidePanelShell shell = SidePanelShell::build();
    NavigationController root(shell.container);
    root.setNavigationBarHidden(true);
    root.resize(ViewController::DefaultSize);
    root.show();
    const auto feedRows = [&shell] {
        for (const TableView *table : shell.center->findChildren<TableView *>()) {
            if (table->isVisible() && !table->visibleCells().isEmpty())
                return true;
        }
        return false;
    };
    shell.container->showLeftPanel(false);
    auto *menu = qobject_cast<NewLeftViewController *>(shell.container->leftPanel());
    if (!menu || !waitFor(feedRows) || !waitFor([menu] { return menu->isUserInfoUpdated(); })) {
        std::printf("search: the shell did not show its feed and menu\n  OVER BUDGET: no figures\n");
        return bench::finish("bench_search");
    }
    // The feed's and the menu's pictures land meanwhile.
    QElapsedTimer settling;
    settling.start();
    waitFor([&settling] { return settling.elapsed() > 1000; });

    // The baseline: a bare field that restarts a one-second timer on every edit, and a bare list.
    QWidget bareWindow;
    bareWindow.resize(ViewController::DefaultSize);
    auto *bareField = new QLineEdit(&bareWindow);
    bareField->setGeometry(68, 25, 235, 30);
    QTimer bareTimer;
    bareTimer.setSingleShot(true);
    bareTimer.setInterval(NewSearchViewController::SearchDelayMs);
    QObject::connect(bareField, &QLineEdit::textEdited, &bareTimer, [&bareTimer] { bareTimer.start(); });
    auto *bareList = new QListWidget(&bareWindow);
    bareList->setGeometry(0, 104, 320, 464);

    // One opening each, in turn: the first is the only one that pays for what the overlay readies.
    NewSearchViewController *search = nullptr;
    double oursOpeningTotal = 0;
    double bareOpeningTotal = 0;
    const auto sum = [](const std::vector<double> &turns) { return std::accumulate(turns.begin(), turns.end(), 0.0); };
    const bench::Round oursOpening = [&] {
        const std::vector<double> turns = openingTurns([&] {
            menu->searchImageTapped();
            search = shell.container->findChild<NewSearchViewController *>();
        });
        oursOpeningTotal = sum(turns);
        return turns;
    };
    const bench::Round bareOpening = [&] {
        const std::vector<double> turns = openingTurns([&] { bareWindow.show(); });
        bareOpeningTotal = sum(turns);
        return turns;
    };
    const bench::Comparison opening = bench::compare(1, oursOpening, bareOpening);
    if (!search || !search->isVisible()) {
        std::printf("search: the menu did not open the overlay\n  OVER BUDGET: no figures\n");
        return bench::finish("bench_search");
    }
    std::printf("search: opening from the menu and a second after, against a bare window of a line edit and a "
                "list shown\n");
    std::printf("  ours:     %9.3f ms in all, worst turn %9.3f ms\n", oursOpeningTotal, opening.ours.worst);
    std::printf("  baseline: %9.3f ms in all, worst turn %9.3f ms\n", bareOpeningTotal, opening.baseline.worst);
    std::printf("  ratio of totals: %.2f\n", bareOpeningTotal > 0 ? oursOpeningTotal / bareOpeningTotal : 0.0);
    bench::budget("opening, worst turn", opening.ours.worst, 16.0, " ms");

    const auto typing = [](QLineEdit *field, const std::function<void()> &clear) {
        return [field, clear] {
            std::vector<double> perKey;
            for (const QChar letter : Query) {
                const std::vector<double> one = bench::timeEach(1, [&] { typeKey(field, letter); });
                perKey.push_back(one.front());
            }
            clear();
            return perKey;
        };
    };
    const bench::Round oursTyping = typing(search->searchTextField(), [search] {
        // Every key reached the overlay's query and left a search waiting.
        if (search->currentSearchString() != Query || !search->isSearchPending())
            std::printf("  the overlay did not take the keys (%s)\n",
                        qPrintable(search->currentSearchString().value_or(QStringLiteral("nothing"))));
        search->searchTextField()->clear();
        search->searchTextEdited(QString()); // no search leaves
    });
    const bench::Round bareTyping = typing(bareField, [bareField, &bareTimer] {
        bareField->clear();
        bareTimer.stop();
    });
    const bench::Comparison keys = bench::compare(Rounds, oursTyping, bareTyping);
    bench::report("search: typing a 12-letter query, main-thread time per key, against a bare line edit and timer",
                  keys, "ms", 3.0);
    bench::budget("time per key (worst of all keys)", keys.ours.worst, 1.0, " ms");

    int round = 0;
    const bench::Round oursAnswer = [&] {
        const SearchResults results = hits(site, round++);
        return bench::timeEach(1, [&] {
            search->getSearchInfoFromWebserviceSuccessfullyWith(results);
            search->repaint();
        });
    };
    const bench::Round bareAnswer = [&] {
        QStringList titles;
        for (int i = 0; i < Hits; ++i)
            titles << QStringLiteral("Harbour club & friends, hit %1 of round %2").arg(i).arg(round);
        return bench::timeEach(1, [&] {
            bareList->clear();
            bareList->addItems(titles);
            bareWindow.repaint();
        });
    };
    const bench::Comparison answer = bench::compare(Rounds, oursAnswer, bareAnswer);
    bench::report("search: an answer of 100 hits to the rows painted, against a bare list widget of the titles", answer,
                  "ms", 3.0);
    // The first answer builds the rows the overlay did not ready; the later ones reuse them.
    const std::vector<double> &perRound = answer.oursWorstPerRound;
    std::printf("  ours: first answer %.3f ms, worst later answer %.3f ms\n", perRound.front(),
                *std::max_element(perRound.begin() + 1, perRound.end()));
    bench::budget("answer to rows painted (worst round)", answer.ours.worst, 16.0, " ms");

    root.hide();
    bareWindow.hide();
    std::fflush(stdout);
    return bench::finish("bench_search");
}
