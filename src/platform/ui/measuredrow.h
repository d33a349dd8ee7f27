#pragma once

#include <QList>

#include <memory>

// A list row that works out what its cell shows (texts decoded, elided and measured) the first
// time the list reads it for the table, never when its answer lands. A table measures a long list
// a slice per turn of the event loop (`TableView`), so an answer of any length joins its list
// without a turn spent on every row, and the rows below the view are worked out as they join.
//
// A row type derives from `MeasuredRow<Row>`, keeps its record (and what a row cheaply reads from
// it: its id, its counts) as it is given, and does the rest in `void measure()`; a list reads the
// row through `measured()`, which calls it once.
template<class Row> class MeasuredRow
{
public:
    // The row with what its cell shows worked out.
    Row &measured()
    {
        if (!m_measured) {
            m_measured = true;
            static_cast<Row *>(this)->measure();
        }
        return static_cast<Row &>(*this);
    }
    bool isMeasured() const { return m_measured; }
    // `row`, worked out now (a row shown alone, not in a long list).
    static std::shared_ptr<Row> measuredNow(std::shared_ptr<Row> row)
    {
        if (row)
            row->measured();
        return row;
    }

    // Rows made from `records` with `make(record)`, none measured yet.
    template<class Records, class Make> static QList<std::shared_ptr<Row>> unmeasured(const Records &records, Make make)
    {
        QList<std::shared_ptr<Row>> rows;
        rows.reserve(qsizetype(records.size()));
        for (const auto &record : records) {
            if (std::shared_ptr<Row> row = make(record))
                rows.append(std::move(row));
        }
        return rows;
    }

private:
    bool m_measured = false;
};
