#pragma once

#include "platform/ui/viewcontroller.h"

class QVariantAnimation;

// The shell's container: a centre panel that slides aside to reveal the left panel (the module
// menu) or the right panel (the chat list), plus overlays that cover the whole container. A side
// panel's content is built the first time it is shown. Replaced panels are deleted.
class SidePanelController : public ViewController
{
    Q_OBJECT
public:
    enum class Visible { Center, Left, Right };
    // Width of the revealed side; the menu's table is laid out for it.
    static constexpr int PanelWidth = 255;
    static constexpr int SlideDuration = 250;
    static constexpr int ReplaceDuration = 200;

    explicit SidePanelController(QWidget *parent = nullptr);

    void setLeftPanel(ViewController *panel);
    void setCenterPanel(ViewController *panel);
    void setRightPanel(ViewController *panel);
    ViewController *leftPanel() const { return m_left; }
    ViewController *centerPanel() const { return m_center; }
    ViewController *rightPanel() const { return m_right; }

    void showLeftPanel(bool animated);
    void showRightPanel(bool animated);
    void showCenterPanel(bool animated);
    Visible visiblePanel() const { return m_visible; }

    // A child screen over the whole container (search, busy overlays). It leaves with
    // removeFromParentViewController().
    void addOverlay(ViewController *overlay);

    // Ends a running slide at once.
    void finishTransition();

protected:
    QList<ViewController *> appearanceChildren() const override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reveal(Visible target, bool animated, int duration);
    ViewController *panelFor(Visible side) const;
    QRect centerGeometry(Visible visible) const;
    QRect sideGeometry(Visible side) const;
    void replacePanel(QPointer<ViewController> &slot, ViewController *panel, Visible side);
    void layoutPanels();

    QPointer<ViewController> m_left;
    QPointer<ViewController> m_center;
    QPointer<ViewController> m_right;
    QWidget *m_tapCatcher = nullptr;
    Visible m_visible = Visible::Center;
    QPointer<QVariantAnimation> m_running;
};
