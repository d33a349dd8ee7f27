/*
 * Feeds rows to adopt in slices of SliceRows: start runs the first slice at once, and a
 * zero-interval single-shot timer runs each later slice on a later turn, passing the running total
 * to shown.
 */
#include "platform/ui/slicedadoption.h"

#include <algorithm>

SlicedAdoption::SlicedAdoption(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &SlicedAdoption::step);
}

void SlicedAdoption::start(qsizetype count, Adopt adopt, Shown shown)
{
    stop();
    m_count = std::max<qsizetype>(0, count);
    m_adopted = 0;
    m_adopt = std::move(adopt);
    m_shown = std::move(shown);
    step();
}

void SlicedAdoption::stop()
{
    m_timer.stop();
}

void SlicedAdoption::step()
{
    // For 600 rows the slices end at 250, 500 and 600; the timer then stays off.
    const qsizetype to = std::min(m_count, m_adopted + SliceRows);
    if (m_adopt && to > m_adopted)
        m_adopt(m_adopted, to);
    m_adopted = to;
    if (m_shown)
        m_shown(m_adopted);
    if (m_adopted < m_count)
        m_timer.start();
}
