// Preparing the rows of a module list: 2,000 listings turned into rows whose texts are decoded and
// whose heights are measured once (what an answer costs before the table shows it), against plain
// Qt measuring the same descriptions with QFontMetrics; then the table's heights of all rows, read
// from the rows. Targets: the heights of all rows within 10 ms, preparing within 2.0 times the bare
// measuring.

#include "harness.h"
#include "marketplace/marketplacecell.h"
#include "platform/html.h"
#include "platform/ui/textmeasure.h"

#include <QApplication>
#include <QFontMetricsF>

namespace {

constexpr int Listings = 2000;
constexpr int Rounds = 7;

ListingList listings()
{
    static const char *const texts[] = {
        "Light aluminium frame, new tyres. Ridden two summers, serviced in May &amp; ready to go.",
        "Belt drive, original lid. Collection only.",
        "All in good condition; picture books for ages 3&ndash;6, thirty titles in a box, some with stickers "
        "inside the cover, none torn.",
        "Comes with a soft case and a spare set of strings.",
    };
    ListingList list;
    for (int i = 0; i < Listings; ++i) {
        ListingMarket listing;
        listing.lListtingID = 50000 + i;
        listing.lTitle = QStringLiteral("Listing %1 &amp; more").arg(i);
        // Distinct texts, so no measuring cache answers for another row.
        listing.lText = QString::fromUtf8(texts[i % 4]) + QStringLiteral(" Ref %1.").arg(i);
        listing.lFullname = QStringLiteral("Member %1").arg(i % 50);
        listing.lTimeStamp = QStringLiteral("%1 days ago").arg(i % 30);
        list.append(listing);
    }
    return list;
}

}

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const ListingList source = listings();

    QList<std::shared_ptr<ListingRow>> rows;
    double measured = 0;
    const bench::Round ours = [&] { return bench::timeEach(1, [&] { rows = ListingRow::prepare(source); }); };
    const bench::Round bare = [&] {
        return bench::timeEach(1, [&] {
            const QFontMetricsF metrics(TextMeasure::systemFont(13));
            double sum = 0;
            for (const ListingMarket &listing : source)
                sum += metrics.boundingRect(QRectF(0, 0, 300, 40000), Qt::TextWordWrap, listing.lText).height();
            measured = sum;
        });
    };
    bench::report("module rows: 2,000 listings decoded and measured, against QFontMetrics measuring the texts",
                  bench::compare(Rounds, ours, bare), "ms", 2.0);

    double total = 0;
    const std::vector<double> heights = bench::timeEach(Rounds, [&] {
        for (const auto &row : rows)
            total += row->height;
    });
    const bench::Figures all = bench::Figures::of(heights);
    std::printf("module rows: heights of all %d rows, median %.3f ms, worst %.3f ms (%.0f points; bare %.0f)\n",
                Listings, all.median, all.worst, total / Rounds, measured);
    bench::budget("heights of all rows", all.worst, 10, " ms");
    return bench::finish("bench_module_rows");
}
