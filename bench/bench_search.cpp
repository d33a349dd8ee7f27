// The search overlay: typing a 12-letter query one key at a time (the main thread's time per key,
// the one-second wait excluded), and the time from an answer of 100 hits to the rows painted.
// Beside each, in the same process, a plain-Qt baseline: a bare line edit that restarts a timer
// on every edit, and a bare list widget given the same 100 titles and painted. Targets: 1 ms per
// key, 16 ms to paint.
#include "benchprocess.h"
#include "benchsite.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "harness.h"
#include "people/newsearchviewcontroller.h"
#include "platform/ui/sidepanelcontroller.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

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

    // The overlay over the shell, as the menu opens it.
    SidePanelController shell;
    shell.setCenterPanel(new ViewController);
    shell.resize(ViewController::DefaultSize);
    shell.show();
    auto *search = new NewSearchViewController;
    shell.addOverlay(search);
    QCoreApplication::processEvents();

    // The baseline: a bare field that restarts a one-second timer on every edit.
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
    bareWindow.show();
    QCoreApplication::processEvents();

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
    bench::budget("answer to rows painted (worst round)", answer.ours.worst, 16.0, " ms");

    shell.hide();
    bareWindow.hide();
    std::fflush(stdout);
    return bench::finish("bench_search");
}
