#pragma once

#include "platform/ui/viewcontroller.h"

class QScrollArea;

// A screen whose content sits in a scroll view as large as the screen, shorter while the keyboard
// is shown, so the content can be scrolled above it. Return in a field only ends editing.
class BaseViewController : public ViewController
{
    Q_OBJECT
public:
    explicit BaseViewController(QWidget *parent = nullptr);

    QScrollArea *containerScrollView() const { return m_containerScrollView; }
    // The widget holding the content (the scroll view's content, as large as the screen).
    QWidget *contentView() const { return m_content; }
    bool keyboardIsShown() const { return m_keyboardIsShown; }

protected:
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void keyboardDidShow(int keyboardHeight);
    void keyboardDidHide(int keyboardHeight);
    void resizeEvent(QResizeEvent *event) override;

private:
    // The scroll view takes the screen above the keyboard.
    void placeContainer();

    QScrollArea *m_containerScrollView;
    QWidget *m_content;
    bool m_keyboardIsShown = false;
    int m_keyboardHeight = 0;
};
