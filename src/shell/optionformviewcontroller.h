#pragma once

#include "shell/chooseoptionvc.h"
#include "shell/forumbaseviewcontroller.h"

#include <QHash>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class Button;
class ModuleListViewController;
class CustomTextField;
class QLabel;
class QScrollArea;
class QVActivityIndicatorViewController;

// The base of the forms that post new content with choices made on the option chooser (a new
// listing, a new event). It gives them:
// - DONE on the bar, which runs the form's checks and shows the first failing one's alert, or
//   sends; while a send is under way (busy) DONE takes no taps, so nothing is sent twice, and the
//   form is no draft: leaving it asks nothing and the send goes on (Drafts::sendStarted);
// - the chooser, opened with the row chosen last in that list and reporting straight back here;
// - the keyboard manager, on while the form shows and off while anything covers it.
class OptionFormViewController : public ForumBaseViewController
{
    Q_OBJECT
public:
    explicit OptionFormViewController(QWidget *parent = nullptr);

    Button *doneButton() const { return m_doneButton; }
    QVActivityIndicatorViewController *activityIndicator() const { return m_activityIndicator; }

    // The DONE action.
    void doneButtonPressed();
    bool isBusy() const { return m_busy; }
    // A new listing or event: opening the form again brings back one whose send failed.
    QString formSubject() const override { return QStringLiteral("new"); }

    // Pushes a chooser of `kind` marked at the row chosen last in it; none while the form is busy.
    ChooseOptionVC *pushToOptionViewWithType(int kind);
    std::optional<IndexPath> rememberedRow(int kind) const { return m_rememberedRows.value(kind); }
    // The scrolling area under the bar that holds the form (none before installForm()).
    QScrollArea *scrollView() const { return m_scrollView; }
    void rememberRow(int kind, const std::optional<IndexPath> &row) { m_rememberedRows.insert(kind, row); }

    // Makes `list` start its shown tab over when `screen`, a form it opened, has added its content,
    // so the new item shows in the list it belongs to.
    static void reloadWhenAdded(ViewController *screen, ModuleListViewController *list);

signals:
    // The site took what the form sent.
    void contentAdded();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void resizeEvent(QResizeEvent *event) override;

    // The message of the first check that fails, or nothing when the form may be sent.
    virtual std::optional<QString> firstFailingCheck() const = 0;
    // Sends the form; it calls setBusy(true) for as long as the answer is awaited.
    virtual void send() = 0;
    // A choice made on a chooser this form opened (its row is already remembered): the button
    // bound to its kind takes the choice's name and the value its id.
    virtual void optionChosen(const OptionChoice &choice);
    void bindChoice(int kind, Button *button, std::function<void(const QVariant &id)> store);
    // Lays the form out under the bar in a scrolling area: a grey page `formHeight` high that
    // `build` fills; both privacy choices start at their first row.
    void installForm(int formHeight, Qt::ScrollBarPolicy verticalBar, const std::function<void(QWidget *form)> &build);

    // The site took the form: the member is told briefly (`notice`), the opener hears of it and the
    // form itself closes, whatever stands above it; a form the member left meanwhile goes.
    void added(const QString &notice);
    // The site did not take it: the form takes input again and the alert tells the member; a form
    // the member left meanwhile is offered again through the shared notice instead (Drafts).
    void sendFailed(const QString &title, const QString &message);

    // Busy: DONE is dimmed and takes no taps, the form takes no input and opens no chooser; with
    // `overlayText` the busy overlay covers the form. Going busy starts the send (Drafts): what the
    // form holds is no draft until added() or sendFailed().
    void setBusy(bool busy, const QString &overlayText = {});

    // The parts of a form, as every form of this kind draws them.
    static constexpr int FormMargin = 10;
    static CustomTextField *textField(QWidget *form, const QString &placeholder, const QRect &frame);
    // A choice button: the current choice (or what to choose) on a white row.
    static Button *choiceButton(QWidget *form, const QString &title, const QRect &frame);
    static QLabel *caption(QWidget *form, const QString &text, const QRect &frame);

private:
    Button *m_doneButton = nullptr;
    QScrollArea *m_scrollView = nullptr;
    QVActivityIndicatorViewController *m_activityIndicator = nullptr;
    QHash<int, std::optional<IndexPath>> m_rememberedRows;
    struct ChoiceBinding
    {
        Button *button = nullptr;
        std::function<void(const QVariant &)> store;
    };
    QHash<int, ChoiceBinding> m_choices;
    bool m_busy = false;
};
