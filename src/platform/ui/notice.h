#pragma once

#include <QLabel>

#include <functional>

// A short word that something the member did has finished ("Posted", "Shared"): a dark rounded
// label near the bottom of the window that fades and goes by itself. One shows per window at a
// time (a new one replaces it); it takes no focus, so nothing waits on it, and no clicks unless it
// was given something to do on one.
class Notice : public QLabel
{
    Q_OBJECT
public:
    static constexpr int ShownMs = 2000;
    static constexpr int FadeMs = 300;

    // Shows `text` over the window of `anchor`; null when there is no window to show it on.
    static Notice *showOver(const QString &text, QWidget *anchor);
    // The same, shown longer, and a left click on it runs `clicked` and takes it away.
    static constexpr int ClickableShownMs = 6000;
    static Notice *showOver(const QString &text, QWidget *anchor, std::function<void()> clicked);
    // The notice showing over `anchor`'s window, if any.
    static Notice *current(QWidget *anchor);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Notice(const QString &text, QWidget *window);
    void place();

    std::function<void()> m_clicked;
};
