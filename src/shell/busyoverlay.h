#pragma once

#include "platform/ui/viewcontroller.h"

class ActivityIndicator;
class QLabel;

// The full-screen busy overlay of sign-in and sign-out: a dimming mask with a rounded box that
// holds a large white spinner and one line of text. Hidden until started; stopping only hides it.
class BusyOverlay : public ViewController
{
    Q_OBJECT
public:
    explicit BusyOverlay(QWidget *parent = nullptr);

    QLabel *loadingLabel() const { return m_label; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_box;
    ActivityIndicator *m_spinner;
    QLabel *m_label;
};
