/*
 * A base screen for forms sent with a DONE button on the navigation bar. A subclass builds its
 * fields through installForm and the textField, choiceButton and caption helpers, and ties each
 * chooser button to a kind with bindChoice. pushToOptionViewWithType then opens a ChooseOptionVC
 * whose choice comes back through optionChosen into that binding. DONE runs firstFailingCheck and
 * then send. The send's outcome must end in added or sendFailed, and both clear the busy state
 * that setBusy(true) set. The keyboard manager is switched on only while the screen is visible.
 */
#include "shell/optionformviewcontroller.h"

#include "platform/ui/alert.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/drafts.h"
#include "platform/ui/keptpictures.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/notice.h"
#include "platform/ui/tableview.h"
#include "shell/customtextfield.h"
#include "shell/modulelistviewcontroller.h"
#include "shell/qvactivityindicatorviewcontroller.h"
#include "shell/shellstyle.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

namespace {

constexpr int DoneWidth = 60;

// The manager and its auto toolbar are always switched together. The toolbar tint setting is
// applied only when switching on.
void switchKeyboardManager(bool on)
{
    KeyboardManager &manager = KeyboardManager::sharedManager();
    manager.setEnable(on);
    manager.setEnableAutoToolbar(on);
    if (on)
        manager.setShouldToolbarUsesTextFieldTintColor(true);
}

}

OptionFormViewController::OptionFormViewController(QWidget *parent)
    : ForumBaseViewController(parent)
{
}

void OptionFormViewController::viewDidLoad()
{
    ForumBaseViewController::viewDidLoad();
    // The base screen's add button is hidden; DONE takes the right end of the bar instead.
    addButton()->hide();

    m_doneButton = new Button(navigationbarBackground());
    m_doneButton->setGeometry(navigationbarBackground()->width() - DoneWidth, 0, DoneWidth, BarHeight);
    m_doneButton->setBackgroundImage(QStringLiteral("blue_button_bg.png"), Button::Normal);
    m_doneButton->setBackgroundImage(QStringLiteral("black_button_bg.png"), Button::Selected);
    m_doneButton->setTitle(QStringLiteral("DONE"));
    m_doneButton->setTitleColor(Qt::white);
    m_doneButton->setFont(ShellStyle::systemFont(14));
    connect(m_doneButton, &Button::clicked, this, &OptionFormViewController::doneButtonPressed);

    // The overlay covers the whole screen, with its mask at 30% opacity, and is sized again on
    // every resize.
    m_activityIndicator = new QVActivityIndicatorViewController(this);
    m_activityIndicator->setGeometry(rect());
    m_activityIndicator->loadViewIfNeeded();
    Animations::setAlpha(m_activityIndicator->maskView(), 0.3);
}

void OptionFormViewController::resizeEvent(QResizeEvent *event)
{
    ForumBaseViewController::resizeEvent(event);
    // Each step is guarded because a resize can come before viewDidLoad or installForm has created
    // these views.
    if (m_doneButton)
        m_doneButton->move(navigationbarBackground()->width() - DoneWidth, 0);
    if (m_activityIndicator)
        m_activityIndicator->setGeometry(rect());
    if (m_scrollView) {
        const int barBottom = navigationbarBackground()->geometry().bottom() + 1;
        m_scrollView->setGeometry(0, barBottom, width(), height() - barBottom);
    }
}

void OptionFormViewController::installForm(int formHeight, Qt::ScrollBarPolicy verticalBar,
                                           const std::function<void(QWidget *form)> &build)
{
    // QRect::bottom() is inclusive, so 1 is added. A bar at y 0 that is 44 high has bottom 43, and
    // the scroll area starts at 44.
    const int barBottom = navigationbarBackground()->geometry().bottom() + 1;
    m_scrollView = new QScrollArea(this);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setVerticalScrollBarPolicy(verticalBar);
    m_scrollView->setGeometry(0, barBottom, width(), height() - barBottom);
    // The lists' thin bar, and a form that ends left of it, so no field runs under the bar.
    TableView::useThinScrollBar(m_scrollView);
    int barWidth = 0;
    if (verticalBar != Qt::ScrollBarAlwaysOff) {
        // The bar is polished before its size hint is read, so the width reflects the thin style
        // just applied. With the bar always off, the form takes the full width.
        m_scrollView->verticalScrollBar()->ensurePolished();
        barWidth = m_scrollView->verticalScrollBar()->sizeHint().width();
    }
    const QColor grey = ShellStyle::color(QStringLiteral("dddddd"));
    ShellStyle::setBackgroundColor(this, grey);

    auto *form = new QWidget;
    form->resize(width() - barWidth, formHeight);
    ShellStyle::setBackgroundColor(form, grey);
    build(form);
    m_scrollView->setWidget(form);
    m_scrollView->show();

    // Both privacy choosers open on their first row until the member picks another one.
    rememberRow(ChooseOptionVC::ListtingPrivacy, IndexPath{0, 0});
    rememberRow(ChooseOptionVC::CommentPrivacy, IndexPath{0, 0});
    // The scroll area was created after the overlay, so without this raise it would cover the
    // overlay.
    m_activityIndicator->raise();
}

void OptionFormViewController::viewWillAppear(bool animated)
{
    ForumBaseViewController::viewWillAppear(animated);
    switchKeyboardManager(true);
}

void OptionFormViewController::viewWillDisappear(bool animated)
{
    ForumBaseViewController::viewWillDisappear(animated);
    switchKeyboardManager(false);
}

void OptionFormViewController::doneButtonPressed()
{
    // A form brought back after a failed send goes with its pictures, once they are read again.
    if (m_busy || KeptPictures::readingBack(this))
        return;
    // The first failing check stops the send and is shown in an alert with no title.
    if (const std::optional<QString> failure = firstFailingCheck()) {
        Alert::show(QString(), *failure, this);
        return;
    }
    send();
}

void OptionFormViewController::setBusy(bool busy, const QString &overlayText)
{
    // Drafts hears of a send only on the change from idle to busy, so calling setBusy(true) twice
    // reports once.
    if (busy && !m_busy)
        Drafts::sendStarted(this);
    m_busy = busy;
    if (m_doneButton)
        m_doneButton->setActive(!busy);
    // What is being sent stays as sent: no field changes and no chooser opens over the request.
    if (m_scrollView && m_scrollView->widget())
        m_scrollView->widget()->setEnabled(!busy);
    if (!m_activityIndicator)
        return;
    // Busy with an empty text disables the form but leaves the overlay as it was. Only a non-empty
    // text shows it, for example setBusy(true, "Sending") shows "Sending" over the screen.
    if (busy && !overlayText.isEmpty()) {
        m_activityIndicator->loadingLabel()->setText(overlayText);
        m_activityIndicator->startAnimating();
    } else if (!busy) {
        m_activityIndicator->stopAnimating();
    }
}

ChooseOptionVC *OptionFormViewController::pushToOptionViewWithType(int kind)
{
    // Returns null while a send is in progress, or (below) when there is no navigation stack. In
    // the second case the chooser is deleted rather than leaked.
    if (m_busy)
        return nullptr;
    Keyboard::dismiss(this);
    // The keyboard comes back to the row the choice fills when the chooser goes (the stack
    // remembers where it was).
    if (Button *row = m_choices.value(kind).button)
        row->setFocus(Qt::OtherFocusReason);
    auto *chooser = new ChooseOptionVC;
    chooser->setTypeOption(kind);
    // The chooser opens on the row last chosen for this kind, or on a default IndexPath for a kind
    // never chosen.
    chooser->setIndexPathSelected(m_rememberedRows.value(kind));
    // Only this form hears the choice, and only while it exists.
    connect(chooser, &ChooseOptionVC::optionChosen, this, [this, kind](const OptionChoice &choice) {
        // Choices of any other kind are ignored, so a chooser only fills the binding it was opened
        // for.
        if (choice.kind != kind)
            return;
        m_rememberedRows.insert(kind, choice.indexPath);
        optionChosen(choice);
    });
    NavigationController *navigation = navigationController();
    if (!navigation) {
        delete chooser;
        return nullptr;
    }
    navigation->pushViewController(chooser, true);
    return chooser;
}

void OptionFormViewController::bindChoice(int kind, Button *button, std::function<void(const QVariant &)> store)
{
    // Binding a kind again replaces its earlier button and store.
    m_choices.insert(kind, ChoiceBinding{button, std::move(store)});
}

void OptionFormViewController::optionChosen(const OptionChoice &choice)
{
    // An unbound kind is ignored. Either half of a binding may be empty: a null button keeps no
    // title, and an empty store keeps no id.
    const auto binding = m_choices.constFind(choice.kind);
    if (binding == m_choices.constEnd())
        return;
    if (binding->button)
        binding->button->setTitle(choice.name);
    if (binding->store)
        binding->store(choice.id);
}

CustomTextField *OptionFormViewController::textField(QWidget *form, const QString &placeholder, const QRect &frame)
{
    auto *field = new CustomTextField(form);
    field->awakeFromNib();
    field->setPlaceholderText(placeholder);
    field->setGeometry(frame);
    return field;
}

Button *OptionFormViewController::choiceButton(QWidget *form, const QString &title, const QRect &frame)
{
    auto *button = new Button(form);
    button->setGeometry(frame);
    button->setBackgroundColor(Qt::white);
    button->setTitle(title);
    button->setTitleColor(ShellStyle::color(QStringLiteral("232323")));
    button->setFont(ShellStyle::systemFont(13));
    button->setContentAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    button->setContentEdgeInsets(QMargins(FormMargin, 0, FormMargin, 0));
    return button;
}

QLabel *OptionFormViewController::caption(QWidget *form, const QString &text, const QRect &frame)
{
    auto *label = new QLabel(text, form);
    label->setTextFormat(Qt::PlainText);
    label->setFont(ShellStyle::systemFont(13));
    ShellStyle::setLabelColors(label, ShellStyle::color(QStringLiteral("828282")));
    label->setGeometry(frame);
    return label;
}

void OptionFormViewController::added(const QString &notice)
{
    // The order matters: the busy state is cleared, the notice is shown, listeners are told, and
    // the screen leaves the stack before Drafts hears the send succeeded.
    setBusy(false);
    Notice::showOver(notice, this);
    emit contentAdded();
    if (NavigationController *navigation = navigationController())
        navigation->removeViewController(this, true);
    Drafts::sendEnded(this, true);
}

void OptionFormViewController::sendFailed(const QString &title, const QString &message)
{
    setBusy(false);
    // Told after the member left with the site's words of the failure their form's delegate is
    // hearing, never the HTTP layer's.
    if (Drafts::sendEnded(this, false, Api::siteWordsOfFailureHeard()))
        Alert::show(title, message, this);
}

void OptionFormViewController::reloadWhenAdded(ViewController *screen, ModuleListViewController *list)
{
    // Only option forms are connected; any other screen is ignored. Qt drops the connection when
    // either the form or the list is destroyed.
    if (auto *form = qobject_cast<OptionFormViewController *>(screen))
        connect(form, &OptionFormViewController::contentAdded, list, &ModuleListViewController::reloadList);
}
