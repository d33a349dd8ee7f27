#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

// What an alert or an action sheet asks. Button indices follow the phone: in an alert the cancel
// button is 0 and the others follow; in an action sheet the others are 0..n-1 and cancel comes after.
struct AlertRequest
{
    enum class Kind { Alert, ActionSheet };
    Kind kind = Kind::Alert;
    QString title;
    QString message;
    QString cancelButton;
    QStringList otherButtons;
    // A question whose other button throws something away: Return answers with the cancel button.
    bool returnCancels = false;
    // The other buttons of an action sheet that destroy something (a delete): never where the
    // keyboard starts.
    QStringList destructiveButtons;

    QStringList buttonTitles() const;
    int cancelIndex() const;
    // The button Return answers with: in an alert the first of the other buttons (the cancel
    // button when `returnCancels`), or else its cancel button; in an action sheet its first button
    // that destroys nothing, or else its cancel button. -1: none.
    int defaultIndex() const;
};

using AlertCompletion = std::function<void(int buttonIndex)>;

// Shows alerts. The application's presenter draws them over the window; tests install a
// RecordingAlertPresenter, so nothing waits for a click.
class AlertPresenter
{
public:
    virtual ~AlertPresenter() = default;
    virtual void present(const AlertRequest &request, QWidget *parent, AlertCompletion completion) = 0;
};

namespace Alert {
// Title, message and buttons (one "OK" unless told otherwise). The completion runs with the index
// of the tapped button, and only while `parent` (when given) still exists.
void show(const QString &title, const QString &message, QWidget *parent = nullptr,
          const QString &cancelButton = QStringLiteral("OK"), const QStringList &otherButtons = {},
          AlertCompletion completion = {});
// The same for a question whose other buttons throw something away (a draft): Return keeps it.
void showCautious(const QString &title, const QString &message, QWidget *parent, const QString &cancelButton,
                  const QStringList &otherButtons, AlertCompletion completion);
// An action sheet opens with the keyboard on its first button that destroys nothing (those named
// in `destructiveButtons`, among `otherButtons`), so Return at once picks that one, and Tab never
// starts on a destructive button.
void showActionSheet(const QString &title, const QString &cancelButton, const QStringList &otherButtons,
                     QWidget *parent, AlertCompletion completion, const QStringList &destructiveButtons = {});
// Null restores the application's presenter.
void setPresenter(AlertPresenter *presenter);
AlertPresenter &presenter();
}

// Records every alert instead of showing it; installed while it lives.
class RecordingAlertPresenter : public AlertPresenter
{
public:
    struct Shown
    {
        AlertRequest request;
        QPointer<QWidget> parent;
        AlertCompletion completion;
        bool answered = false;
    };

    RecordingAlertPresenter();
    ~RecordingAlertPresenter() override;

    void present(const AlertRequest &request, QWidget *parent, AlertCompletion completion) override;

    const QList<Shown> &shown() const { return m_shown; }
    int count() const { return int(m_shown.size()); }
    const AlertRequest &last() const { return m_shown.last().request; }
    // Answers the latest alert not yet answered as if the member tapped that button.
    void tap(int buttonIndex);
    void tapButton(const QString &title);
    void clear() { m_shown.clear(); }

private:
    QList<Shown> m_shown;
    AlertPresenter *m_previous = nullptr;
};

// The application's alert: a dimmed veil over the parent's window (over its phone screen when the
// window draws one at its scale) with a centred box (alert) or buttons sliding up from the bottom
// (action sheet). It never blocks the event loop. It keeps the keyboard until it is answered, so
// Escape and the Back key (Alt+Left) cancel it as a desktop dialog would: whatever takes the focus
// in its window meanwhile (a screen pushed or arriving, a form's first field) hands it straight
// back and gets it once the alert is answered; Tab goes round its buttons, and no key reaches what
// lies under it. An action sheet's keyboard starts on its default button
// (AlertRequest::defaultIndex).
class AlertOverlay : public QWidget
{
    Q_OBJECT
public:
    AlertOverlay(const AlertRequest &request, QWidget *window, AlertCompletion completion);
    ~AlertOverlay() override;

    // The alert that holds `window`'s keyboard: the one shown over it last, or null.
    static AlertOverlay *askingIn(const QWidget *window);
    // Answers with the cancel button, as Escape does; nothing when there is none.
    void cancel();

signals:
    void answered(int buttonIndex);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Escape answers with the cancel button, when there is one; Return with the button that has
    // the focus, or else the default one.
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void layoutBox();
    void choose(int index);
    void keepKeyboard(QWidget *now);

    AlertRequest m_request;
    AlertCompletion m_completion;
    QWidget *m_box = nullptr;
    // What had the keyboard when the alert came, given it back when the alert goes.
    QPointer<QWidget> m_focusBefore;
    // Where the keyboard starts in the alert, and comes back to when something else took it.
    QPointer<QWidget> m_keysStart;
    // A sheet's buttons in the order Tab takes them: its destructive ones last.
    QList<QWidget *> m_tabOrder;
    // Watches the application's focus; let go before QWidget's destructor moves the focus away,
    // when this is no longer an alert.
    QMetaObject::Connection m_focusWatch;
    bool m_answered = false;
};
