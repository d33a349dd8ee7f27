#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

// Keeps a top-level window laid out for a phone screen: the phone's width in points, centred
// between margins, and the window's height, at least the phone's (`layoutSize` is the smallest
// phone). A taller window is a taller phone: its screens lay out against it and show more rows.
// On a screen with less room than the phone the window takes the room there is, and its owner
// lets the phone scroll within it (the window keeps room for that scroll bar beside the phone).
// It is drawn at the scale the desktop gives the window's screen (a Wayland output's scale,
// QT_SCALE_FACTOR, QT_SCREEN_SCALE_FACTORS), like every other window of the process. The window's
// size in points and whether it was maximised are kept under `settingsKey` and given back by
// restore().
class PhoneLayout : public QObject
{
    Q_OBJECT
public:
    // By how many pixels the desktop may miss the size a window had when it comes back from
    // maximised.
    static constexpr int RestoreTolerance = 4;

    PhoneLayout(QWidget *window, QSize layoutSize, const QString &settingsKey);

    // The size kept from the last run, if any (a maximised window is shown maximised). Call before
    // the window is shown.
    void restore();
    // Where the layout sits in the window: the phone's width, centred, and the window's height
    // (the phone's at least, from the top).
    QRect layoutRect() const;
    // The phone's screen in `window`: its layout where it keeps one, else the whole window. What
    // is laid over the phone's screen (an alert, a notice) goes there, not over the margins.
    static QRect rectIn(const QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The minimum size and the size bounded to the room the window's screen has.
    void fitScreen();
    void keep();
    void sizeChanged();
    void stateChanged(Qt::WindowStates before);
    // Maximised, full screen or minimised.
    bool notNormalState() const;

    QPointer<QWidget> m_window;
    QSize m_layoutSize;
    QString m_settingsKey;
    // The size the window had before it was maximised.
    QSize m_normalSize;
    // Back from maximised, until a size of its own comes: a size a few pixels off the normal one
    // is the desktop's miscount (its border counted in) and is put right.
    bool m_restoring = false;
    // The maximised size, which may still arrive after the window left that state.
    QSize m_largeSize;
};
