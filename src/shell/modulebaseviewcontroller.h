#pragma once

#include "shell/topbarviewcontroller.h"

// The base of the module list screens: the top bar with its badge pop-ups (titled in fixed
// English) and a black 40-point bar of three buttons at the bottom, which derived screens use as
// their All / My / Friends tabs (titles, the blue picture on the selected tab, actions).
class ModuleBaseViewController : public TopBarViewController
{
    Q_OBJECT
public:
    static constexpr int BottomBarHeight = 40;

    explicit ModuleBaseViewController(QWidget *parent = nullptr);

    QWidget *bottomView() const { return m_bottomView; }
    Button *leftBottomButton() const { return m_leftBottomButton; }
    Button *centerBottomButton() const { return m_centerBottomButton; }
    Button *rightButtonButton() const { return m_rightButtonButton; }

    // Gives the tab at `index` (0, 1, 2) the blue picture and the others the black one.
    void selectBottomTab(int index);

    // Does nothing; kept for screens that name it.
    void pushToNotificationDetail() { }

protected:
    PopupTitles popupTitles() const override;
    void viewDidLoad() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutBottomBar();

    QWidget *m_bottomView = nullptr;
    Button *m_leftBottomButton = nullptr;
    Button *m_centerBottomButton = nullptr;
    Button *m_rightButtonButton = nullptr;
};
