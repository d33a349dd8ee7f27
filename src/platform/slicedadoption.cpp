#include "platform/slicedadoption.h"

#include <QElapsedTimer>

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
    ++m_run;
    m_count = std::max<qsizetype>(0, count);
    m_adopted = 0;
    m_adopt = std::move(adopt);
    m_shown = std::move(shown);
    m_stopped = false;
    step();
}

void SlicedAdoption::extend(qsizetype more)
{
    if (more <= 0)
        return;
    m_count += more;
    m_stopped = false;
    resume();
}

void SlicedAdoption::stop()
{
    m_timer.stop();
    m_stopped = true;
    ++m_run;
}

void SlicedAdoption::resume()
{
    if (isRunning() && !m_timer.isActive() && (!m_ready || m_ready()))
        m_timer.start();
}

void SlicedAdoption::step()
{
    if (m_stopped)
        return;
    if (m_ready && !m_ready() && m_adopted < m_count)
        return; // resume() goes on
    // The taker may start over or stop from its callbacks: the slice then ends there. A slice is
    // taken a part at a time, and ends early once the turn has lasted SliceMs: items that take
    // long each, or a busy machine, make smaller slices rather than longer turns.
    const quint64 run = m_run;
    const qsizetype end = std::min(m_count, m_adopted + SliceRows);
    QElapsedTimer spent;
    spent.start();
    while (m_adopted < end) {
        const qsizetype to = std::min(end, m_adopted + PartRows);
        if (m_adopt)
            m_adopt(m_adopted, to);
        if (run != m_run)
            return;
        m_adopted = to;
        if (spent.elapsed() >= SliceMs)
            break;
    }
    if (m_shown)
        m_shown(m_adopted);
    if (run == m_run)
        resume();
}
