#pragma once

#include "platform/ui/viewcontroller.h"

#include <functional>

class QLabel;
class QVariantAnimation;
class Button;

// A stack of screens, the top one in view. Screens taken off the stack are deleted once their
// disappearance has finished (pointers to them stay valid until control returns to the event loop),
// except a screen being sent, which stays hidden until its answer comes (Drafts::keepLeft).
class NavigationController : public ViewController
{
    Q_OBJECT
public:
    // Duration of the slide of a push or pop.
    static constexpr int TransitionDuration = 300;

    explicit NavigationController(ViewController *root = nullptr, QWidget *parent = nullptr);
    ~NavigationController() override;

    void pushViewController(ViewController *controller, bool animated);
    // Returns the screen taken off, or null when only the root is left.
    ViewController *popViewController(bool animated);
    QList<ViewController *> popToRootViewController(bool animated);
    // Takes exactly `controller` off the stack, wherever it stands: the top one slides away as a
    // pop does, one under the top goes quietly. A screen closing itself when its answer comes uses
    // this, so a screen the member already left (by Back) never takes the one under it along.
    // Returns false when `controller` is not on the stack (or is the root).
    bool removeViewController(ViewController *controller, bool animated);
    // Replaces the whole stack (also used to insert a screen at the bottom). Only a change of the
    // top screen fires appearance hooks; screens left out are deleted.
    void setViewControllers(const QList<ViewController *> &controllers, bool animated = false);
    void insertViewController(ViewController *controller, int index);

    QList<ViewController *> viewControllers() const;
    ViewController *topViewController() const;

    void setNavigationBarHidden(bool hidden, bool animated = false);
    bool isNavigationBarHidden() const { return m_barHidden; }
    QRect contentRect() const;

    // Ends a running push or pop at once (its hooks run now).
    void finishTransition();

protected:
    QList<ViewController *> appearanceChildren() const override;
    void resizeEvent(QResizeEvent *event) override;

private:
    enum class Direction { Push, Pop, None };
    void transition(ViewController *from, ViewController *to, Direction direction, bool animated,
                    std::function<void()> afterwards);
    void adopt(ViewController *controller);
    void discard(ViewController *controller);
    void updateBar();

    QList<QPointer<ViewController>> m_stack;
    QWidget *m_bar = nullptr;
    QLabel *m_barTitle = nullptr;
    Button *m_barBack = nullptr;
    bool m_barHidden = false;
    QPointer<QVariantAnimation> m_running;
};
