#pragma once

#include <QList>
#include <QPointer>
#include <QSize>
#include <QWidget>

class NavigationController;
class SidePanelController;

// The base of every screen. The screen is its own view: a widget whose content is built lazily by
// viewDidLoad() the first time it is about to be shown. The appearance hooks are fired by the
// containers (navigation stack, side panels, a top-level window) in this order:
//   incoming viewDidLoad (once) -> outgoing viewWillDisappear -> incoming viewWillAppear
//   -> (transition) -> outgoing viewDidDisappear -> incoming viewDidAppear
class ViewController : public QWidget
{
    Q_OBJECT
public:
    // The smallest phone screen: a screen lays itself out against its own size, not against this.
    static constexpr QSize DefaultSize{320, 568};
    // The band at the top that the phone's status bar covers; bars built in code start below it.
    static constexpr int StatusBarHeight = 20;
    // Height of a top bar.
    static constexpr int BarHeight = 44;

    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    explicit ViewController(QWidget *parent = nullptr);
    ~ViewController() override;

    // Builds the content (viewDidLoad) unless that has happened already.
    void loadViewIfNeeded();
    bool isViewLoaded() const { return m_viewLoaded; }

    Appearance appearance() const { return m_appearance; }
    // Between viewWillAppear and viewWillDisappear.
    bool isOnScreen() const { return m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared; }

    // Whether the screen was in a navigation stack and no longer is: the member went back from it
    // (it may live on a moment while it slides away).
    bool hasLeftStack() const;

    // The nearest navigation stack or side-panel container holding this screen (or a parent of it).
    NavigationController *navigationController() const;
    SidePanelController *sidePanelController() const;

    ViewController *parentViewController() const { return m_parentViewController; }
    const QList<QPointer<ViewController>> &childViewControllers() const { return m_children; }

    // Makes `child` a child screen whose widget lives in `host` (this screen when null). When this
    // screen is on screen the child appears at once.
    void addChildViewController(ViewController *child, QWidget *host = nullptr);
    // Detaches the screen from its parent; it disappears first when it was on screen. The widget
    // is deleted later unless `keep` is set.
    void removeFromParentViewController(bool keep = false);

    // Used by containers to drive the hooks; each call is ignored when it would repeat a state.
    void beginAppearanceTransition(bool appearing, bool animated);
    void endAppearanceTransition();

    void setTitle(const QString &title);
    QString title() const { return m_title; }

    // Whether leaving now would throw away what the member made here (typed text, chosen
    // pictures): every way off asks first. By default, whether one of its fields was typed into since
    // it was last filled, it keeps something aside, or a screen shown inside holds a draft (Drafts).
    virtual bool holdsDraft() const;
    // Closes a small list or menu open on the screen, if any, and says whether it did: Escape
    // does that before it goes Back. By default, what the screen registered with
    // KeyActions::escapeCloses and shows, else a screen shown inside is asked.
    virtual bool closeOpenList();
    // What a form here is about (the item commented on, the wall posted to), so that opening the
    // same form again brings back one whose send failed after the member left it (Drafts). Forms
    // of one class about the same thing are one form. Null by default: not offered back so.
    virtual QString formSubject() const { return {}; }
    // A form whose send failed after the member left it is kept out of sight (true) until the
    // member has it back (false): meanwhile it may hold its pictures as the files they came from.
    virtual void formKept(bool kept) { Q_UNUSED(kept); }
    // A screen whose form is a part of it (a message bar, a comment bar) puts `text`, which failed
    // to go from another screen of its class about the same formSubject after the member left it,
    // where the member types, and says whether it took it (Drafts::offerBack). By default it does
    // not: the whole screen is the form, and the kept one is shown instead.
    virtual bool takeUnsentText(const QString &text)
    {
        Q_UNUSED(text);
        return false;
    }

signals:
    void titleChanged(const QString &title);

protected:
    virtual void viewDidLoad() { }
    virtual void viewWillAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidAppear(bool animated) { Q_UNUSED(animated); }
    virtual void viewWillDisappear(bool animated) { Q_UNUSED(animated); }
    virtual void viewDidDisappear(bool animated) { Q_UNUSED(animated); }

    // The child screens that appear and disappear with this one. Containers narrow it to the
    // panels actually in view.
    virtual QList<ViewController *> appearanceChildren() const;

    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Tab stays among the screen's controls where it was told to (FocusRing::keepTabWithin).
    bool focusNextPrevChild(bool next) override;

private:
    friend class NavigationController;
    friend class SidePanelController;
    void setParentViewController(ViewController *parent);
    void forgetChild(ViewController *child);

    bool m_viewLoaded = false;
    bool m_stacked = false;
    bool m_animatedTransition = false;
    Appearance m_appearance = Appearance::Disappeared;
    QPointer<ViewController> m_parentViewController;
    QList<QPointer<ViewController>> m_children;
    QString m_title;
};
