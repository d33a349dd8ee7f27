#pragma once

#include "platform/ui/viewcontroller.h"

class ActivityIndicator;
class QLabel;

// The busy overlay: a dark mask over the covered area and a rounded box with a large white spinner
// and one line of text. The caller adds it as a child over the area, sets the text and starts it;
// stopping only hides it.
class QVActivityIndicatorViewController : public ViewController
{
    Q_OBJECT
public:
    static constexpr int BoxSide = 100;
    static constexpr int BoxPadding = 10;

    explicit QVActivityIndicatorViewController(QWidget *parent = nullptr);

    QWidget *maskView();
    QWidget *loadingView();
    ActivityIndicator *activityIndicator();
    QLabel *loadingLabel();

    void startAnimating();
    void stopAnimating();
    void updateLoadingLabelWithString(const QString &text);

protected:
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutOverlay();

    QWidget *m_mask = nullptr;
    QWidget *m_box = nullptr;
    ActivityIndicator *m_spinner = nullptr;
    QLabel *m_label = nullptr;
};
