#pragma once

#include "feed/likecontroller.h"

#include <QObject>
#include <QString>

class QTimer;

// The like state of one item on a module screen (a listing, a video, a song, a blog entry): liked
// or not, and its count, kept as a boolean rather than read back from the button's title. The
// requests go through the LikeController, so the feed's rows of the same item follow.
//
// Two ways to press:
// - Confirmed: the request goes at once and the state changes only when the site took it; the
//   control is busy (refuses presses) until the answer, so one request runs at a time.
// - Optimistic: the state turns over at once; presses within the debounce time only turn it back
//   and forth, and one request for the final state goes when they stop (none when it ends where it
//   started). One request runs at a time: presses while it is on its way are sent after its
//   answer when they leave the screen other than what the site then holds. A refusal (no answer,
//   the site's refusal, a like it did not record) puts back what the site knew, unless a later
//   press has moved on.
// An item without an id (0) offers no like: presses do nothing.
class LikeToggle : public QObject
{
    Q_OBJECT
public:
    enum class Mode { Confirmed, Optimistic };
    static constexpr int DebounceMs = 500;
    static inline const QString FailureText = LikeController::FailureText;

    explicit LikeToggle(Mode mode, QObject *parent = nullptr);
    // A press still waiting for its pause is sent all the same: the member left the screen at once.
    ~LikeToggle() override;

    // How a failure is told to the member (by the LikeController); nothing is told without it.
    void setTelling(const LikeController::Telling &telling) { m_telling = telling; }

    // The item shown; a press still waiting for the previous item is sent for it now.
    void setItem(qint32 itemId, const QString &type, bool liked, int count);
    qint32 itemId() const { return m_itemId; }
    bool isLiked() const { return m_liked; }
    int count() const { return m_count; }
    bool isAvailable() const { return m_itemId != 0; }
    bool isBusy() const { return m_busy; }

    // The member pressed; false when the press was refused.
    bool press();

signals:
    // The state on screen changed.
    void changed(bool liked, int count);
    void busyChanged(bool busy);
    // The request failed or was refused; the member has been told.
    void failed(const QString &error);

private:
    void setBusy(bool busy);
    void show(bool liked, int count);
    void sendPending();
    void sendUnheard();

    Mode m_mode;
    LikeController::Telling m_telling;
    qint32 m_itemId = 0;
    QString m_type;
    bool m_liked = false;
    int m_count = 0;
    // What the site knew last, for a rollback.
    bool m_siteLiked = false;
    int m_siteCount = 0;
    bool m_busy = false;
    // The optimistic request on its way, and the state it asks for.
    bool m_inFlight = false;
    bool m_inFlightLike = false;
    quint64 m_generation = 0;
    QTimer *m_debounce = nullptr;
};
