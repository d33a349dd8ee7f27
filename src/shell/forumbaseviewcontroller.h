#pragma once

#include "platform/ui/viewcontroller.h"

#include <QRect>

class Button;

// The base of pushed screens with a back bar: a "Back" button that pops the screen and an add
// button that derived screens wire to their own action or hide.
class ForumBaseViewController : public ViewController
{
    Q_OBJECT
public:
    explicit ForumBaseViewController(QWidget *parent = nullptr);

    QRect frameForIOS7() const { return m_frameForIOS7; }
    QWidget *navigationbarBackground() const { return m_navigationbarBackground; }
    Button *addButton() const { return m_addButton; }
    Button *backButton() const { return m_backButton; }

    // Pops the screen from its navigation stack, animated.
    virtual void backButtonPressed();
    // A title of the back button other than "Back" (the screen's name); the button grows with a
    // longer one up to the add button, and a title longer than that ends in an ellipsis.
    void setBackTitle(const QString &title);
    // For a screen whose bar button opens the menu rather than going back: the button shows the
    // menu button's picture, and `title` names the screen beside it.
    void setOpensMenu(const QString &title);

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRect m_frameForIOS7;
    QWidget *m_navigationbarBackground = nullptr;
    Button *m_backButton = nullptr;
    Button *m_addButton = nullptr;
    QString m_backTitle;
};
