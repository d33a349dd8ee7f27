// Long lists let go are freed a slice per turn of the event loop, every item in the end, whatever
// holds them (shared rows or rows by value); short lists, and lists let go off the window's thread,
// are freed at once.
#include "platform/slicedadoption.h"
#include "platform/slicedrelease.h"
#include "support/testsupport.h"

#include <QCoreApplication>
#include <QList>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

// An item that counts the live ones; a moved-from item no longer counts.
struct Tracked
{
    static inline qsizetype alive = 0;
    bool counts = true;

    Tracked() { ++alive; }
    Tracked(const Tracked &) { ++alive; }
    Tracked(Tracked &&other) noexcept
        : counts(std::exchange(other.counts, false))
    {
    }
    Tracked &operator=(const Tracked &) = default;
    Tracked &operator=(Tracked &&other) noexcept
    {
        if (counts)
            --alive;
        counts = std::exchange(other.counts, false);
        return *this;
    }
    ~Tracked()
    {
        if (counts)
            --alive;
    }
};

enum class Holder { SharedRows, RowsByValue };

void letGoOf(Holder holder, qsizetype count)
{
    if (holder == Holder::SharedRows) {
        QList<std::shared_ptr<Tracked>> rows;
        for (qsizetype i = 0; i < count; ++i)
            rows.append(std::make_shared<Tracked>());
        SlicedRelease::letGo(std::move(rows));
    } else {
        std::vector<Tracked> rows(static_cast<size_t>(count));
        SlicedRelease::letGo(std::move(rows));
    }
}

}

Q_DECLARE_METATYPE(Holder)

class TestSlicedRelease : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(testsupport::waitForSteps([] { return SlicedRelease::waiting() == 0; },
                                          [] { return qint64(SlicedRelease::waiting()); }));
        QCOMPARE(Tracked::alive, 0);
    }

    void longListsGoASlicePerTurn_data()
    {
        QTest::addColumn<Holder>("holder");
        QTest::addColumn<QList<qsizetype>>("lists");
        const qsizetype longList = 20 * SlicedAdoption::SliceRows;
        for (const auto &[name, holder] :
             {std::pair{"shared rows", Holder::SharedRows}, std::pair{"rows by value", Holder::RowsByValue}}) {
            QTest::addRow("%s, one long list", name) << holder << QList<qsizetype>{longList};
            QTest::addRow("%s, one just long enough", name) << holder << QList<qsizetype>{SlicedRelease::SlicedFrom};
            // The second joins the slices of the first, still under way.
            QTest::addRow("%s, two in one turn", name) << holder << QList<qsizetype>{longList, longList + 7};
        }
    }

    void longListsGoASlicePerTurn()
    {
        QFETCH(Holder, holder);
        QFETCH(QList<qsizetype>, lists);
        qsizetype total = 0;
        for (const qsizetype count : std::as_const(lists)) {
            letGoOf(holder, count);
            total += count;
        }
        // The turn that let go freed none: its own work is enough for it.
        QCOMPARE(Tracked::alive, total);
        QCOMPARE(SlicedRelease::waiting(), Tracked::alive);
        // What each pass of the event loop freed, read by a timer of no interval, which runs once
        // a pass; the slices are waited for a step at a time, however long a busy machine takes.
        qsizetype most = 0;
        qsizetype seen = Tracked::alive;
        QTimer perTurn;
        perTurn.setInterval(0);
        connect(&perTurn, &QTimer::timeout, this, [&] {
            most = std::max(most, seen - Tracked::alive);
            seen = Tracked::alive;
        });
        perTurn.start();
        QVERIFY(testsupport::waitForSteps([] { return Tracked::alive == 0; }, [] { return qint64(Tracked::alive); }));
        perTurn.stop();
        QCOMPARE(Tracked::alive, 0);
        QCOMPARE(SlicedRelease::waiting(), 0);
        QVERIFY2(most > 0 && most <= SlicedAdoption::SliceRows, qPrintable(QString::number(most)));
    }

    void shortListsGoAtOnce_data()
    {
        QTest::addColumn<Holder>("holder");
        QTest::addRow("shared rows") << Holder::SharedRows;
        QTest::addRow("rows by value") << Holder::RowsByValue;
    }

    void shortListsGoAtOnce()
    {
        QFETCH(Holder, holder);
        letGoOf(holder, SlicedRelease::SlicedFrom - 1);
        QCOMPARE(Tracked::alive, 0);
        QCOMPARE(SlicedRelease::waiting(), 0);
    }

    // No slices run off the window's thread: a list let go there is freed there, at once.
    void aListLetGoOffTheWindowsThreadGoesAtOnce()
    {
        std::unique_ptr<QThread> worker(
            QThread::create([] { letGoOf(Holder::SharedRows, 4 * SlicedRelease::SlicedFrom); }));
        worker->start();
        QVERIFY(worker->wait(testsupport::EventTimeoutMs));
        QCOMPARE(Tracked::alive, 0);
        QCOMPARE(SlicedRelease::waiting(), 0);
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestSlicedRelease)
#include "tst_slicedrelease.moc"
