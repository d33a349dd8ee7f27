#include "platform/ui/drafts.h"

#include "platform/ui/alert.h"
#include "platform/ui/viewcontroller.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace Drafts {
namespace {

const char *const NotADraftProperty = "quorviaNotADraft";
const char *const KeepsDraftProperty = "quorviaKeepsDraft";
// Set while the way off a screen whose draft the member threw away is under way.
const char *const DiscardedProperty = "quorviaDraftDiscarded";

// The question showing for a scope (a child of it, so it goes with it) and the way off its Discard
// takes. A way off asked for while the question still shows (a second push) takes the earlier
// one's place instead of asking again: one question, and the latest way off.
class PendingQuestion : public QObject
{
public:
    using QObject::QObject;
    std::function<void()> leave;
    QPointer<ViewController> over;
};

PendingQuestion *pendingIn(QWidget *scope)
{
    for (QObject *child : scope->children()) {
        if (auto *question = dynamic_cast<PendingQuestion *>(child)) {
            if (question->over)
                return question;
            // Its screen went without an answer: nothing shows any more.
            delete question;
            return nullptr;
        }
    }
    return nullptr;
}

// The member chose to throw away the drafts of `scope` and the screens in it: the way off under
// way goes without asking again, until control returns to the event loop (a screen that stays
// after all asks again next time).
void discardIn(QWidget *scope)
{
    QList<ViewController *> screens = scope->findChildren<ViewController *>();
    if (auto *screen = qobject_cast<ViewController *>(scope))
        screens.append(screen);
    for (ViewController *screen : std::as_const(screens)) {
        screen->setProperty(DiscardedProperty, true);
        QTimer::singleShot(0, screen, [screen] { screen->setProperty(DiscardedProperty, QVariant()); });
    }
}

}

bool keepsDraft(const ViewController *screen)
{
    return screen && screen->property(KeepsDraftProperty).toBool();
}

void setKeepsDraft(ViewController *screen, bool keeps)
{
    if (screen)
        screen->setProperty(KeepsDraftProperty, keeps ? QVariant(true) : QVariant());
}

bool typedInto(const QWidget *field)
{
    if (!field || field->property(NotADraftProperty).toBool())
        return false;
    // Setting a field's text (prefilling it, or emptying it after a send) starts its undo history
    // afresh: text the field can undo is text the member entered since.
    if (const auto *line = qobject_cast<const QLineEdit *>(field))
        return !line->isReadOnly() && line->isUndoAvailable() && !line->text().trimmed().isEmpty();
    const QTextDocument *document = nullptr;
    bool readOnly = true;
    if (const auto *area = qobject_cast<const QTextEdit *>(field)) {
        document = area->document();
        readOnly = area->isReadOnly();
    } else if (const auto *plain = qobject_cast<const QPlainTextEdit *>(field)) {
        document = plain->document();
        readOnly = plain->isReadOnly();
    }
    return document && !readOnly && document->isUndoAvailable() && !document->toPlainText().trimmed().isEmpty();
}

void notADraft(QWidget *field)
{
    if (field)
        field->setProperty(NotADraftProperty, true);
}

bool heldIn(const QWidget *scope)
{
    if (!scope)
        return false;
    if (const auto *screen = qobject_cast<const ViewController *>(scope))
        return !screen->property(DiscardedProperty).toBool() && screen->holdsDraft();
    const QList<ViewController *> screens = scope->findChildren<ViewController *>();
    return std::any_of(screens.cbegin(), screens.cend(), [](const ViewController *screen) { return heldIn(screen); });
}

ViewController *holderIn(QWidget *scope)
{
    if (!heldIn(scope))
        return nullptr;
    QList<ViewController *> screens = scope->findChildren<ViewController *>();
    if (auto *screen = qobject_cast<ViewController *>(scope))
        screens.prepend(screen);
    // The innermost screen holding it: the one its question is about.
    ViewController *holder = nullptr;
    for (ViewController *screen : std::as_const(screens)) {
        if (heldIn(screen) && (!holder || holder->isAncestorOf(screen)))
            holder = screen;
    }
    return holder;
}

bool confirmLeaving(QWidget *scope, std::function<void()> leave)
{
    ViewController *holder = holderIn(scope);
    if (!holder) {
        if (leave)
            leave();
        return true;
    }
    if (PendingQuestion *showing = pendingIn(scope)) {
        showing->leave = std::move(leave);
        return false;
    }
    auto *question = new PendingQuestion(scope);
    question->leave = std::move(leave);
    question->over = holder;
    QPointer<PendingQuestion> guardedQuestion(question);
    QPointer<QWidget> guardedScope(scope);
    Alert::showCautious(DiscardTitle, DiscardMessage, holder, KeepButton, {DiscardButton},
                        [guardedScope, guardedQuestion](int index) {
                            std::function<void()> leave;
                            if (guardedQuestion) {
                                leave = std::move(guardedQuestion->leave);
                                delete guardedQuestion.data();
                            }
                            if (index != 1 || !guardedScope)
                                return;
                            discardIn(guardedScope);
                            if (leave)
                                leave();
                        });
    return false;
}

}
