#include "feed/liketoggle.h"

#include "feed/likecontroller.h"

#include <QTimer>

LikeToggle::LikeToggle(Mode mode, QObject *parent)
    : QObject(parent)
    , m_mode(mode)
{
    m_debounce = new QTimer(this);
    m_debounce->setSingleShot(true);
    m_debounce->setInterval(DebounceMs);
    connect(m_debounce, &QTimer::timeout, this, &LikeToggle::sendPending);
}

LikeToggle::~LikeToggle()
{
    sendUnheard();
}

void LikeToggle::sendUnheard()
{
    m_debounce->stop();
    // What the site will hold once the request on its way (if any) is taken.
    const bool siteWillHold = m_inFlight ? m_inFlightLike : m_siteLiked;
    if (!isAvailable() || m_liked == siteWillHold)
        return;
    // Nobody is left to hear the answer but the controller, which keeps the feed's rows in step.
    LikeController &controller = LikeController::shared();
    controller.sendItemLike(m_itemId, m_type, m_liked, &controller, {}, {}, m_telling);
}

void LikeToggle::setItem(qint32 itemId, const QString &type, bool liked, int count)
{
    // A press still waiting for the item shown before goes to it now.
    sendUnheard();
    // Answers still on their way speak for the item shown before.
    ++m_generation;
    m_inFlight = false;
    m_itemId = itemId;
    m_type = type;
    m_siteLiked = liked;
    m_siteCount = count;
    setBusy(false);
    show(liked, count);
}

void LikeToggle::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void LikeToggle::show(bool liked, int count)
{
    m_liked = liked;
    m_count = qMax(0, count);
    emit changed(m_liked, m_count);
}

bool LikeToggle::press()
{
    if (!isAvailable() || m_busy)
        return false;
    if (m_mode == Mode::Optimistic) {
        show(!m_liked, m_count + (m_liked ? -1 : 1));
        m_debounce->start();
        return true;
    }

    const bool like = !m_liked;
    const quint64 generation = m_generation;
    setBusy(true);
    LikeController::shared().sendItemLike(
        m_itemId, m_type, like, this,
        [this, like, generation](bool taken) {
            if (generation != m_generation)
                return;
            setBusy(false);
            // The site did not record the like (already liked there): nothing changes.
            if (!taken)
                return;
            m_siteLiked = like;
            m_siteCount = qMax(0, m_count + (like ? 1 : -1));
            show(m_siteLiked, m_siteCount);
        },
        [this, generation](const QString &error) {
            if (generation != m_generation)
                return;
            setBusy(false);
            emit failed(error);
        },
        m_telling);
    return true;
}

void LikeToggle::sendPending()
{
    // One request at a time: the answer on its way sends what the screen shows by then.
    if (m_inFlight || m_debounce->isActive() || m_liked == m_siteLiked)
        return;
    const bool like = m_liked;
    const int count = m_count;
    const quint64 generation = m_generation;
    m_inFlight = true;
    m_inFlightLike = like;
    // A refusal puts back what the site knew, unless a press since then has moved on.
    const auto refused = [this, like, count] {
        if (m_liked == like && m_count == count && !m_debounce->isActive())
            show(m_siteLiked, m_siteCount);
    };
    LikeController::shared().sendItemLike(
        m_itemId, m_type, like, this,
        [this, like, count, generation, refused](bool taken) {
            if (generation != m_generation)
                return;
            m_inFlight = false;
            if (taken) {
                m_siteLiked = like;
                m_siteCount = count;
            } else {
                // A like the site did not record.
                refused();
            }
            sendPending();
        },
        [this, generation, refused](const QString &error) {
            if (generation != m_generation)
                return;
            m_inFlight = false;
            refused();
            emit failed(error);
            sendPending();
        },
        m_telling);
}
