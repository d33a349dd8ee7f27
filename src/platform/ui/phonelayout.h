#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

class QScreen;
class QWidget;

// Draws a top-level window laid out for a fixed size (the phone screen's points) at the scale of
// the window: when the member makes the window larger, Qt's own device-pixel scale of the window's
// screen grows with it, so every widget, font, picture and web page keeps its layout in points and
// is drawn larger, and input, text fields and web views keep working as they are. The window's
// size (in the screen's own pixels) and whether it was maximised are kept under `settingsKey` and
// given back by restore().
class WindowScale : public QObject
{
    Q_OBJECT
public:
    WindowScale(QWidget *window, QSize layoutSize, const QString &settingsKey);
    ~WindowScale() override;

    // The size kept from the last run, if any (a maximised window is shown maximised). Call before
    // the window is shown.
    void restore();
    // How much larger than the screen's own scale the window is drawn (1 at the layout's size).
    qreal scale() const { return m_scale; }
    // Where the layout sits in the window: its size, centred; the window's aspect may differ.
    QRect layoutRect() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fit();
    void keep();
    qreal baseFactor(QScreen *screen);

    QPointer<QWidget> m_window;
    QSize m_layoutSize;
    QString m_settingsKey;
    qreal m_scale = 1.0;
    bool m_fitting = false;
    QHash<QString, qreal> m_baseFactors;
};
