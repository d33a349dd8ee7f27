#pragma once

#include "platform/sessionbounds.h"
#include "platform/ui/focusring.h"

#include <QLabel>

#include <functional>

// A short word that something the member did has finished ("Posted", "Shared"): a dark rounded
// label near the bottom of the window that fades and goes by itself. It takes no focus, so nothing
// waits on it, and no clicks unless it was given something to do on one.
//
// A window shows one passing notice at a time; one asked for while another shows waits its turn
// (within the table of bounds' "notices waiting"; past it the oldest waiting word goes unsaid, a
// newer one being due). A kept notice (a send that failed) never goes by itself and is never replaced: it stays,
// below the passing ones, until the member opens it (a click on its text) or dismisses it (a
// click on its ×). A member on keys reaches it too: it is a stop of the window's Tab chain, after
// every control of the screens (its own place in the chain is kept last, whatever is made after
// it), draws the focus ring while it has the keyboard, and takes Return or Space to open it and
// Delete (or Backspace) to dismiss it. A passing notice never takes the keyboard. While a question
// asks in its window, a notice lies under the question's veil and takes neither click nor key.
class Notice : public QLabel
{
    Q_OBJECT
public:
    static constexpr int ShownMs = 2000;
    static constexpr int FadeMs = 300;
    static constexpr int WaitingCeiling = int(SessionBounds::of(SessionBounds::Held::NoticesWaiting).count);
    static constexpr qint64 WaitingBytesCeiling = SessionBounds::of(SessionBounds::Held::NoticesWaiting).bytes;

    // Shows `text` over the window of `anchor`, or queues it behind the passing notice showing
    // there; null when there is no window to show it on.
    static Notice *showOver(const QString &text, QWidget *anchor);
    // A kept notice: a left click on its text runs `opened`, one on its × runs `dismissed`; either
    // takes it away.
    static Notice *keepOver(const QString &text, QWidget *anchor, std::function<void()> opened,
                            std::function<void()> dismissed);
    // The notice last asked for over `anchor`'s window and not gone yet (it may still be waiting
    // its turn), if any.
    static Notice *current(QWidget *anchor);
    // Every notice over `anchor`'s window, showing or waiting, oldest first.
    static QList<Notice *> allOver(QWidget *anchor);
    // The notices waiting their turn over `anchor`'s window, oldest first.
    static QList<Notice *> waitingOver(QWidget *anchor);

    bool isKept() const { return m_kept; }
    // Where a click dismisses a kept notice, in its own coordinates.
    QRect dismissArea() const;
    // What a click on its text, and one on its ×, do: the keys do the same.
    void open();
    void dismiss();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Notice(const QString &text, QWidget *window, bool kept);
    void showNow();
    QSize sizeWithin(int maxWidth) const;
    static void arrange(QWidget *window);
    static void showNextWaiting(QWidget *window);
    // Puts the kept notices of `window` at the end of its Tab chain, oldest first.
    static void placeLastInTabChain(QWidget *window);
    void answer(bool opened);

    std::function<void()> m_opened;
    std::function<void()> m_dismissed;
    bool m_kept = false;
    bool m_waiting = false;
    FocusRing::KeyActivation m_keyActivation;
};
