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
    if (!m_debounce->isActive() || m_liked == m_siteLiked || !isAvailable())
        return;
    // Nobody is left to hear the answer but the controller, which keeps the feed's rows in step.
    LikeController &controller = LikeController::shared();
    controller.sendItemLike(m_itemId, m_type, m_liked, &controller, {}, {});
}

void LikeToggle::setItem(qint32 itemId, const QString &type, bool liked, int count)
{
    if (m_debounce->isActive()) {
        m_debounce->stop();
        sendPending();
    }
    // Answers still on their way speak for the item shown before.
    ++m_generation;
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
        });
    return true;
}

void LikeToggle::sendPending()
{
    if (m_liked == m_siteLiked)
        return;
    const bool like = m_liked;
    const int count = m_count;
    const quint64 generation = m_generation;
    LikeController::shared().sendItemLike(
        m_itemId, m_type, like, this,
        [this, like, count, generation](bool) {
            if (generation != m_generation)
                return;
            m_siteLiked = like;
            m_siteCount = count;
        },
        [this, like, count, generation](const QString &error) {
            if (generation != m_generation)
                return;
            // A press since then has its own request coming; this one no longer speaks for it.
            if (m_liked == like && m_count == count && !m_debounce->isActive())
                show(m_siteLiked, m_siteCount);
            emit failed(error);
        });
}
