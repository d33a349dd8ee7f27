// The plain table: 2,000 rows of mixed heights, each with a picture of the image loader and a
// wrapped text label, the smallest use of TableView with pictures.

#include "fixture-site/fixturesite.h"
#include "listcase.h"
#include "platform/ui/imageloader.h"
#include "platform/ui/imageview.h"
#include "platform/ui/pictures.h"
#include "platform/ui/tableview.h"

#include <QLabel>

namespace bench {

namespace {

// Row count and the number of distinct picture addresses they share. Row r and row r + 300 use the
// same address.
constexpr int RowCount = 2000;
constexpr int DistinctPictures = 300;

class PlainTable : public ListUnderTest, public TableViewDataSource, public TableViewDelegate
{
public:
    // The table is wired to this object as both data source and delegate before reloadData asks
    // for rows.
    PlainTable(fixture::FixtureSite &site, int round)
        : m_site(site)
        , m_round(round)
    {
        m_table.setDataSource(this);
        m_table.setDelegate(this);
        // 320 x 504 is also ListShape's default size for the bare list it is compared with.
        m_table.resize(320, 504);
        m_table.show();
        m_table.reloadData();
    }

    QAbstractScrollArea *list() override { return &m_table; }

    int numberOfRows(TableView *, int) override { return RowCount; }
    qreal heightForRow(TableView *, const IndexPath &p) override
    {
        // (row * 7) % 5 walks all five heights in every five rows: rows 0 to 4 get 60, 159, 360,
        // 90 and 220.
        static const int heights[] = {60, 90, 159, 220, 360};
        return heights[(p.row * 7) % 5];
    }
    TableViewCell *cellForRow(TableView *table, const IndexPath &p) override
    {
        // A reused cell already has its picture and label. A new one gets them here, named so the
        // findChild calls below find them in either case.
        TableViewCell *cell = table->dequeueReusableCell(QStringLiteral("row"));
        if (!cell) {
            cell = new TableViewCell(QStringLiteral("row"));
            auto *picture = new ImageView(cell->contentView());
            picture->setObjectName(QStringLiteral("picture"));
            picture->setContentMode(ImageView::ContentMode::AspectFill);
            auto *text = new QLabel(cell->contentView());
            text->setObjectName(QStringLiteral("text"));
            text->setTextFormat(Qt::PlainText);
            text->setWordWrap(true);
        }
        const int height = int(heightForRow(table, p));
        auto *picture = cell->findChild<ImageView *>(QStringLiteral("picture"));
        // The picture is the row height less 8 above and below, at most 120 wide. At height 360,
        // side is 344, so the picture is 120 x 344 and the text starts at x 136, 164 wide. At
        // height 60, both are 44 and the text gets 240.
        const int side = height - 16;
        picture->setGeometry(8, 8, qMin(side, 120), side);
        // The placeholder stands in until the loader sets the picture fetched from the round's
        // address.
        ImageLoader::shared().setImage(
            picture, QUrl(m_site.pictureUrl(QStringLiteral("table-%1-%2").arg(m_round).arg(p.row % DistinctPictures))),
            m_placeholder);
        auto *text = cell->findChild<QLabel *>(QStringLiteral("text"));
        text->setGeometry(qMin(side, 120) + 16, 8, 300 - qMin(side, 120) - 16, side);
        text->setText(QStringLiteral("Row %1 of mixed height %2: a status line long enough to wrap over "
                                     "more than one line of the row.")
                          .arg(p.row)
                          .arg(height));
        return cell;
    }

private:
    // The site is held by reference and must outlive the table.
    fixture::FixtureSite &m_site;
    int m_round;
    QImage m_placeholder = Pictures::image(QStringLiteral("photo-placeholder.png"));
    // Declared last, so it is destroyed before the placeholder and the round it reads through this
    // object's callbacks.
    TableView m_table;
};

}

ListCase plainTableList()
{
    // Reports RowCount rows, one table row per row.
    return {QStringLiteral("plain table, %1 rows of mixed heights, %2 distinct pictures")
                .arg(RowCount)
                .arg(DistinctPictures),
            RowCount, [](ListEnvironment &environment, int round) -> std::unique_ptr<ListUnderTest> {
                return std::make_unique<PlainTable>(environment.site, round);
            }};
}

}
