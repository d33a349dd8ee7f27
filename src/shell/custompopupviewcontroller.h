#pragma once

#include "platform/ui/viewcontroller.h"
#include "shell/popupdelegates.h"

#include "core/weakdelegate.h"

class ImageView;
class QLabel;

// The pop-up a badge button drops under the top bar: a dimmed veil over the area under the bar,
// an arrow pointing up at the button, a white title strip and a white content area 400 points
// high that holds the content screen (added as the pop-up's child). A tap on the veil, Escape or
// Alt+Left closes it and tells the delegate; dismissPopUp() alone does not. A closed pop-up is never
// shown again. While it is open it has the keyboard: Tab goes round its controls, and the keyboard
// goes back where it was when it closes.
class CustomPopUpViewController : public ViewController
{
    Q_OBJECT
public:
    static constexpr int ArrowWidth = 23;
    static constexpr int ArrowHeight = 12;
    static constexpr int HeaderHeight = 30;
    static constexpr int ContentHeight = 400;
    static constexpr int DismissDuration = 200;

    explicit CustomPopUpViewController(QWidget *parent = nullptr);

    // The views, built on first use.
    QWidget *backgroundView();
    ImageView *arrowUpImageView();
    QWidget *headerView();
    QLabel *titleLabel();
    ImageView *lineBreakImageView();
    QWidget *contentView();

    void setPopupViewDelegate(PopUpViewDelegate *delegate) { m_delegate = delegate; }
    PopUpViewDelegate *popupViewDelegate() const { return m_delegate.get(); }

    // Points the arrow at a button of the bar (only the x of its frame is used) and grows the
    // pop-up into view.
    void showPopUpForView(const QRect &buttonFrame);
    // Shrinks the pop-up away; at the end its view leaves the screen and the pop-up is deleted.
    void dismissPopUp();
    // The veil's tap.
    void tapOutsideContent();

    bool isDismissing() const { return m_dismissing; }

    // Gives the keyboard to the content: its list, once it shows one.
    void takeKeyboard();

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_backgroundView = nullptr;
    ImageView *m_arrowUpImageView = nullptr;
    QWidget *m_headerView = nullptr;
    QLabel *m_titleLabel = nullptr;
    ImageView *m_lineBreakImageView = nullptr;
    QWidget *m_contentView = nullptr;
    WeakDelegate<PopUpViewDelegate> m_delegate;
    QPointer<QWidget> m_focusBefore;
    bool m_dismissing = false;
};
