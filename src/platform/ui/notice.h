#pragma once

#include <QLabel>

// A short word that something the member did has finished ("Posted", "Shared"): a dark rounded
// label near the bottom of the window that fades and goes by itself. One shows per window at a
// time (a new one replaces it); it takes no clicks and no focus, so nothing waits on it.
class Notice : public QLabel
{
    Q_OBJECT
public:
    static constexpr int ShownMs = 2000;
    static constexpr int FadeMs = 300;

    // Shows `text` over the window of `anchor`; null when there is no window to show it on.
    static Notice *showOver(const QString &text, QWidget *anchor);
    // The notice showing over `anchor`'s window, if any.
    static Notice *current(QWidget *anchor);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit Notice(const QString &text, QWidget *window);
    void place();
};
