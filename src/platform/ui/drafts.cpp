#include "platform/ui/drafts.h"

#include "platform/failurewords.h"
#include "platform/membersession.h"
#include "platform/ui/alert.h"
#include "platform/ui/keptpictures.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/notice.h"
#include "platform/ui/viewcontroller.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace Drafts {
namespace {

const char *const NotADraftProperty = "quorviaNotADraft";
const char *const KeepsDraftProperty = "quorviaKeepsDraft";
// Set while the way off a screen whose draft the member threw away is under way.
const char *const DiscardedProperty = "quorviaDraftDiscarded";
// On a screen from sendStarted to sendEnded.
const char *const SendingProperty = "quorviaSending";
// On a field of a screen being sent: the text it held when the send started.
const char *const SentTextProperty = "quorviaSentText";
// On a screen the member left while it was being sent, kept hidden until they see it again.
const char *const LeftProperty = "quorviaLeftWhileSending";
// On a screen left while it was being sent, when one of its sends failed.
const char *const FailedProperty = "quorviaFailedWhileLeft";
// Beside it: why the site did not take it.
const char *const FailedWhyProperty = "quorviaFailedWhy";
// On a screen whose form is a part of it: the texts of its sends on their way, oldest first (a
// send of no text, a sticker, holds an empty one), and those that failed after the member left.
const char *const OnTheWayProperty = "quorviaTextsOnTheWay";
const char *const UnsentProperty = "quorviaUnsentTexts";
// Beside them: the texts of its sends that failed while the member was on it and that it still
// shows to send again, and why the last of them failed.
const char *const FailedHereProperty = "quorviaFailedWhileShown";
const char *const FailedHereWhyProperty = "quorviaFailedWhileShownWhy";
const char *const FormPartProperty = "quorviaFormIsPart";

// The question showing in a window (a child of it, so it goes with it), the scope it was last
// asked for and the way off its Discard takes. A way off asked for while the question still shows
// (a second push, the window's close button over a key's question) takes the earlier one's place
// instead of asking again: one question, and the latest way off.
class PendingQuestion : public QObject
{
public:
    using QObject::QObject;
    std::function<void()> leave;
    QPointer<QWidget> scope;
    QPointer<QWidget> over;
    bool ending = false;
};

PendingQuestion *pendingIn(QWidget *window)
{
    for (QObject *child : window->children()) {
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

// The forms the member's session keeps out of sight (the table of bounds' "kept forms"): screens
// left while they were being sent, and those of them whose send failed. They belong to the session,
// not to the screen, stack or panel they were left from: no menu choice, push, route or change of
// the centre lets go of them, and they go when the session ends (or the window they are told over
// closes, which ends the client). Each waits, hidden, on a shelf of its window, so that what it
// still says as its answer comes ("Posted", an alert) shows over that window.
class SessionForms : public QObject
{
public:
    using QObject::QObject;
    ~SessionForms() override
    {
        for (const QPointer<ViewController> &screen : std::as_const(left)) {
            if (screen)
                screen->deleteLater();
        }
    }
    // Left out of sight, oldest first, and those whose send failed, oldest first.
    QList<QPointer<ViewController>> left;
    QList<QPointer<ViewController>> failed;
};

SessionForms &sessionForms()
{
    QObject *session = MemberSession::context();
    auto *forms = session->findChild<SessionForms *>(QString(), Qt::FindDirectChildrenOnly);
    if (!forms)
        forms = new SessionForms(session);
    const auto gone = [](const QPointer<ViewController> &screen) { return !screen; };
    forms->left.removeIf(gone);
    forms->failed.removeIf(gone);
    return *forms;
}

// The screens kept out of sight, for a sign-out to let go of.
QList<QPointer<ViewController>> &keptScreens()
{
    return sessionForms().left;
}

// Where the kept forms of `window` wait: a hidden widget of the window (never a screen of it).
QWidget *shelfOf(QWidget *window)
{
    const QString name = QStringLiteral("quorviaKeptForms");
    if (auto *shelf = window->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly))
        return shelf;
    auto *shelf = new QWidget(window);
    shelf->setObjectName(name);
    shelf->hide();
    return shelf;
}

// How a screen left while it was being sent is shown again, and the notice that offers it (a child
// of the screen, so the notice goes with the form).
class LeftBehind : public QObject
{
public:
    using QObject::QObject;
    ~LeftBehind() override
    {
        if (notice) {
            notice->hide();
            notice->deleteLater();
        }
    }
    std::function<void()> showAgain;
    QPointer<Notice> notice;
};

// The forms kept after a failed send, oldest first.
QList<QPointer<ViewController>> &failedForms()
{
    return sessionForms().failed;
}

LeftBehind *leftBehindOf(QObject *screen)
{
    for (QObject *child : screen->children()) {
        if (auto *left = dynamic_cast<LeftBehind *>(child))
            return left;
    }
    return nullptr;
}

QString textOf(const QWidget *field)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(field))
        return line->text();
    if (const auto *area = qobject_cast<const QTextEdit *>(field))
        return area->toPlainText();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(field))
        return plain->toPlainText();
    return {};
}

QList<QWidget *> textFieldsIn(ViewController *screen)
{
    QList<QWidget *> fields;
    for (QWidget *widget : screen->findChildren<QWidget *>()) {
        if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QTextEdit *>(widget) ||
            qobject_cast<QPlainTextEdit *>(widget))
            fields.append(widget);
    }
    return fields;
}

// What `screen`, kept, holds of the member's: the text of its fields and its pictures put aside.
qint64 keptBytesOf(ViewController *screen)
{
    qint64 bytes = KeptPictures::bytesOf(screen);
    for (const QWidget *field : textFieldsIn(screen))
        bytes += textOf(field).size() * 2;
    for (const QString &unsent : screen->property(UnsentProperty).toStringList())
        bytes += unsent.size() * 2;
    return bytes;
}

// The stack in view in `window` that a screen shown again goes on top of: the innermost one
// shown (the centre of a side-panel shell rather than the root stack holding the shell).
NavigationController *stackInView(QWidget *window)
{
    NavigationController *innermost = qobject_cast<NavigationController *>(window);
    for (NavigationController *stack : window->findChildren<NavigationController *>()) {
        if (stack->isVisible() && (!innermost || innermost->isAncestorOf(stack)))
            innermost = stack;
    }
    return innermost;
}

}

bool keepsDraft(const ViewController *screen)
{
    return screen && !isSending(screen) && screen->property(KeepsDraftProperty).toBool();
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
    // Text being sent is the site's now.
    if (const QVariant sent = field->property(SentTextProperty); sent.isValid() && sent.toString() == textOf(field))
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
    // A screen left while it was being sent is out of the member's way until they see it again.
    if (const auto *screen = qobject_cast<const ViewController *>(scope))
        return !screen->property(DiscardedProperty).toBool() && !screen->property(LeftProperty).toBool() &&
            screen->holdsDraft();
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

// Asks the question over `over` for the way off `leave` from `scope`; `ending` (a sign-out, the
// window's close) throws the kept forms away as well on Discard.
static bool ask(QWidget *scope, QWidget *over, const QString &message, std::function<void()> leave, bool ending)
{
    QWidget *window = scope->window();
    if (PendingQuestion *showing = pendingIn(window)) {
        showing->leave = std::move(leave);
        showing->scope = scope;
        showing->ending = showing->ending || ending;
        return false;
    }
    auto *question = new PendingQuestion(window);
    question->leave = std::move(leave);
    question->scope = scope;
    question->over = over;
    question->ending = ending;
    QPointer<PendingQuestion> guardedQuestion(question);
    Alert::showCautious(DiscardTitle, message, over, KeepButton, {DiscardButton}, [guardedQuestion](int index) {
        std::function<void()> leave;
        QPointer<QWidget> guardedScope;
        bool ending = false;
        if (guardedQuestion) {
            leave = std::move(guardedQuestion->leave);
            guardedScope = guardedQuestion->scope;
            ending = guardedQuestion->ending;
            delete guardedQuestion.data();
        }
        if (index != 1 || !guardedScope)
            return;
        discardIn(guardedScope);
        if (ending) {
            forgetLeft();
            // And what its screens showed to send again.
            for (ViewController *screen : guardedScope->findChildren<ViewController *>())
                screen->setProperty(FailedHereProperty, QVariant());
        }
        if (leave)
            leave();
    });
    // A question about a screen that goes meanwhile (it closed itself on its answer) goes with it:
    // nothing is left to discard.
    const QList<AlertOverlay *> overlays = window->findChildren<AlertOverlay *>(Qt::FindDirectChildrenOnly);
    if (!overlays.isEmpty() && over != window) {
        QPointer<AlertOverlay> overlay(overlays.last());
        QObject::connect(over, &QObject::destroyed, overlay, [overlay] {
            if (overlay)
                overlay->deleteLater();
        });
    }
    return false;
}

bool confirmLeaving(QWidget *scope, std::function<void()> leave)
{
    ViewController *holder = holderIn(scope);
    if (!holder) {
        if (leave)
            leave();
        return true;
    }
    return ask(scope, holder, DiscardMessage, std::move(leave), false);
}

int unsentForms(const QWidget *window)
{
    const QList<QPointer<ViewController>> &left = keptScreens();
    int unsent = int(std::count_if(left.cbegin(), left.cend(), [](const QPointer<ViewController> &screen) {
        return screen && screen->property(LeftProperty).toBool();
    }));
    if (window) {
        const QList<ViewController *> shown = window->findChildren<ViewController *>();
        unsent += int(std::count_if(shown.cbegin(), shown.cend(), [](const ViewController *screen) {
            return !screen->property(LeftProperty).toBool() && !screen->property(FailedHereProperty).isNull();
        }));
    }
    return unsent;
}

QString endingMessage(bool openDraft, int unsent)
{
    if (unsent <= 0)
        return DiscardMessage;
    const QString forms = unsent == 1 ? QStringLiteral("1 unsent form") : QStringLiteral("%1 unsent forms").arg(unsent);
    return openDraft ? QStringLiteral("What you typed or chose here and %1 will be lost.").arg(forms)
                     : QStringLiteral("%1 will be lost.").arg(forms);
}

bool confirmEnding(QWidget *window, std::function<void()> leave)
{
    const int unsent = unsentForms(window);
    if (unsent == 0)
        return confirmLeaving(window, std::move(leave));
    ViewController *holder = holderIn(window);
    return ask(window, holder ? static_cast<QWidget *>(holder) : window, endingMessage(holder != nullptr, unsent),
               std::move(leave), true);
}

// `screen`, left, had a send fail: it stays left (no draft in the member's way) until they ask to
// see it again, told by a kept notice, within the table of bounds' kept forms.
static void keepFailed(ViewController *screen)
{
    screen->setProperty(LeftProperty, true);
    QList<QPointer<ViewController>> &keptSet = failedForms();
    keptSet.removeAll(screen);
    QString text = notSentText(screen->property(FailedWhyProperty).toString());
    screen->setProperty(FailedWhyProperty, QVariant());
    // Its pictures wait as their files from now on: what it holds is counted so.
    screen->formKept(true);
    qint64 bytes = keptBytesOf(screen);
    // A form past the ceiling on its own (a photo taken, held as its pixels) would push every other
    // one out and still not fit: it keeps its text, and the member is told its pictures went.
    if (bytes > KeptFormsBytesCeiling && KeptPictures::letGo(screen) > 0) {
        bytes = keptBytesOf(screen);
        text += QLatin1Char(' ') + PicturesNotKeptNote;
    }
    // Room for it: the oldest go, and this one's notice says so. The notice of the form that left
    // the set full (by count or by bytes) said beforehand that the next failure would do this.
    int dropped = 0;
    while (!keptSet.isEmpty() &&
           (keptSet.size() >= KeptFormsCeiling || keptFormsBytes() + bytes > KeptFormsBytesCeiling)) {
        if (ViewController *oldest = keptSet.takeFirst()) {
            oldest->hide();
            oldest->deleteLater();
        }
        ++dropped;
    }
    if (dropped > 0) {
        text += QLatin1Char(' ') + droppedNote(dropped);
    } else if (keptSet.size() + 1 == KeptFormsCeiling) {
        text += QLatin1Char(' ') + KeptFullNote;
    } else if (keptFormsBytes() + 2 * bytes > KeptFormsBytesCeiling) {
        // Another failure as large as this one would not fit beside it.
        text += QLatin1Char(' ') + KeptBytesFullNote;
    }
    keptSet.append(screen);
    QPointer<ViewController> kept(screen);
    const auto open = [kept] {
        if (!kept)
            return;
        LeftBehind *left = leftBehindOf(kept);
        const std::function<void()> showAgain = left ? std::move(left->showAgain) : nullptr;
        // (Still left while it goes back: a stack ending the slide that took it away keeps it.)
        if (showAgain)
            showAgain();
        // Where it was shown went meanwhile (a menu choice replaced the centre): over the screens
        // the member is on now.
        if (NavigationController *stack = kept && kept->isHidden() ? stackInView(kept->window()) : nullptr)
            stack->pushViewController(kept, true);
        if (kept)
            takeBack(kept);
    };
    const auto dismiss = [kept] {
        if (!kept)
            return;
        failedForms().removeAll(kept);
        kept->deleteLater();
    };
    Notice *notice = Notice::keepOver(text, screen, open, dismiss);
    if (LeftBehind *left = leftBehindOf(screen))
        left->notice = notice;
    else
        (new LeftBehind(screen))->notice = notice;
}

void sendStarted(ViewController *screen)
{
    if (!screen)
        return;
    // Counted: a conversation has several messages on their way at once.
    screen->setProperty(SendingProperty, screen->property(SendingProperty).toInt() + 1);
    for (QWidget *field : textFieldsIn(screen))
        field->setProperty(SentTextProperty, textOf(field));
}

void sendStarted(ViewController *screen, const QString &sentText)
{
    if (!screen)
        return;
    screen->setProperty(FormPartProperty, true);
    screen->setProperty(OnTheWayProperty, screen->property(OnTheWayProperty).toStringList() << sentText);
    // Sent again: no longer waiting on the screen.
    if (QStringList failedHere = screen->property(FailedHereProperty).toStringList(); failedHere.removeOne(sentText))
        screen->setProperty(FailedHereProperty, failedHere.isEmpty() ? QVariant() : QVariant(failedHere));
    sendStarted(screen);
}

void failedWhileShown(ViewController *screen, const QString &text, const QString &why)
{
    if (!screen || text.isEmpty())
        return;
    screen->setProperty(FailedHereProperty, screen->property(FailedHereProperty).toStringList() << text);
    screen->setProperty(FailedHereWhyProperty, why);
}

bool isSending(const ViewController *screen)
{
    return screen && screen->property(SendingProperty).toInt() > 0;
}

bool keepLeft(ViewController *screen, QWidget *holder, std::function<void()> showAgain)
{
    // Kept while it is being sent, after a failure until the member asks to see it again, and
    // when it shows sends that failed while the member was on it: leaving does not throw them away.
    const QStringList failedHere = screen ? screen->property(FailedHereProperty).toStringList() : QStringList();
    if (!screen || !holder || (!isSending(screen) && !screen->property(LeftProperty).toBool() && failedHere.isEmpty()))
        return false;
    screen->hide();
    // Out of the container's way, which may go before the answer comes: the session keeps it.
    if (QWidget *shelf = shelfOf(holder->window()); screen->parentWidget() != shelf)
        screen->setParent(shelf);
    screen->setProperty(LeftProperty, true);
    // A screen whose send failed while it slid away keeps the notice that offers it.
    LeftBehind *left = leftBehindOf(screen);
    if (!left)
        left = new LeftBehind(screen);
    left->showAgain = std::move(showAgain);
    if (!keptScreens().contains(screen))
        keptScreens().append(screen);
    if (!failedHere.isEmpty()) {
        // As if they had failed after the member left: offered back when the screen is opened
        // again, and told now (or once its other sends are answered).
        screen->setProperty(UnsentProperty, screen->property(UnsentProperty).toStringList() + failedHere);
        screen->setProperty(FailedProperty, true);
        screen->setProperty(FailedWhyProperty, screen->property(FailedHereWhyProperty));
        screen->setProperty(FailedHereProperty, QVariant());
        screen->setProperty(FailedHereWhyProperty, QVariant());
        if (!isSending(screen)) {
            screen->setProperty(FailedProperty, QVariant());
            keepFailed(screen);
        }
    }
    return true;
}

void forgetLeft()
{
    failedForms().clear();
    const QList<QPointer<ViewController>> kept = std::exchange(keptScreens(), {});
    for (const QPointer<ViewController> &screen : kept) {
        if (screen && screen->property(LeftProperty).toBool()) {
            // Its notice goes now, the form once control returns to the event loop.
            delete leftBehindOf(screen);
            screen->deleteLater();
        }
    }
}

bool sendEnded(ViewController *screen, bool succeeded, const QString &why)
{
    if (!screen)
        return false;
    // Left: kept out of sight, or still sliding away from its stack.
    const bool left = screen->property(LeftProperty).toBool() || screen->hasLeftStack();
    if (!succeeded && left) {
        screen->setProperty(FailedProperty, true);
        screen->setProperty(FailedWhyProperty, why);
    }
    // Its answers come in the order the sends went.
    if (QStringList onTheWay = screen->property(OnTheWayProperty).toStringList(); !onTheWay.isEmpty()) {
        const QString text = onTheWay.takeFirst();
        screen->setProperty(OnTheWayProperty, onTheWay.isEmpty() ? QVariant() : QVariant(onTheWay));
        if (!succeeded && left && !text.isEmpty())
            screen->setProperty(UnsentProperty, screen->property(UnsentProperty).toStringList() << text);
    }
    if (const int sending = screen->property(SendingProperty).toInt(); sending > 1) {
        screen->setProperty(SendingProperty, sending - 1);
        return !left;
    }
    screen->setProperty(SendingProperty, QVariant());
    for (QWidget *field : textFieldsIn(screen))
        field->setProperty(SentTextProperty, QVariant());
    if (!left)
        return true;
    const bool failed = screen->property(FailedProperty).toBool();
    screen->setProperty(FailedProperty, QVariant());
    if (!failed) {
        // A kept screen goes now; one still sliding away goes at the end of its slide, as usual.
        if (screen->property(LeftProperty).toBool())
            screen->deleteLater();
        return false;
    }
    keepFailed(screen);
    return false;
}

QString droppedNote(int count)
{
    return count <= 1 ? DroppedNote : QStringLiteral("The %1 oldest unsent forms were dropped.").arg(count);
}

QString notSentText(const QString &why)
{
    return QStringLiteral("Not sent: ") + FailureWords::why(why) + QStringLiteral(" Click here to see it again.");
}

qint64 keptFormsBytes()
{
    qint64 bytes = 0;
    for (const QPointer<ViewController> &screen : failedForms())
        bytes += keptBytesOf(screen);
    return bytes;
}

QList<ViewController *> keptForms()
{
    QList<ViewController *> forms;
    for (const QPointer<ViewController> &screen : failedForms())
        forms.append(screen);
    return forms;
}

ViewController *keptFormLike(const ViewController *opening)
{
    if (!opening)
        return nullptr;
    const QString subject = opening->formSubject();
    for (const QPointer<ViewController> &screen : failedForms()) {
        if (screen == opening)
            return screen;
        // A screen that names no subject is not a form offered back on opening, and one whose
        // form is a part of it gives its text to the screen opened (offerBack).
        if (screen && !subject.isNull() && !screen->property(FormPartProperty).toBool() &&
            screen->metaObject() == opening->metaObject() && screen->formSubject() == subject)
            return screen;
    }
    return nullptr;
}

void typeBack(QWidget *field, const QString &text)
{
    if (text.isEmpty())
        return;
    // Inserted, not set: an edit the field can undo is what counts as typed.
    if (auto *line = qobject_cast<QLineEdit *>(field)) {
        line->end(false);
        line->insert(line->text().isEmpty() ? text : QLatin1Char(' ') + text);
        return;
    }
    QTextDocument *document = nullptr;
    if (auto *area = qobject_cast<QTextEdit *>(field))
        document = area->document();
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        document = plain->document();
    if (!document)
        return;
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(document->isEmpty() ? text : QLatin1Char('\n') + text);
    if (auto *area = qobject_cast<QTextEdit *>(field))
        area->setTextCursor(cursor);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        plain->setTextCursor(cursor);
}

bool offerBack(ViewController *opening)
{
    const QString subject = opening ? opening->formSubject() : QString();
    if (subject.isNull())
        return false;
    QStringList texts;
    QList<ViewController *> given;
    for (const QPointer<ViewController> &screen : failedForms()) {
        // (One still sending keeps its answer's way back.)
        if (!screen || screen == opening || isSending(screen) || screen->metaObject() != opening->metaObject() ||
            screen->formSubject() != subject)
            continue;
        const QStringList unsent = screen->property(UnsentProperty).toStringList();
        if (unsent.isEmpty())
            continue;
        texts += unsent;
        given.append(screen);
    }
    if (texts.isEmpty() || !opening->takeUnsentText(texts.join(QLatin1Char('\n'))))
        return false;
    // Its text lives on in the screen opened: the kept one, with its notice and whatever it would
    // send again (a conversation's retry row), goes.
    for (ViewController *screen : std::as_const(given)) {
        failedForms().removeAll(screen);
        keptScreens().removeAll(screen);
        delete leftBehindOf(screen);
        screen->hide();
        screen->deleteLater();
    }
    // Told once the screen is in its window (an overlay loads before it is laid over it).
    QTimer::singleShot(0, opening, [opening] { Notice::showOver(OfferedBackNotice, opening); });
    return true;
}

void takeBack(ViewController *screen)
{
    if (!screen)
        return;
    // What failed shows in the screen itself (its field, a conversation's rows).
    screen->setProperty(UnsentProperty, QVariant());
    failedForms().removeAll(screen);
    keptScreens().removeAll(screen);
    screen->setProperty(LeftProperty, QVariant());
    delete leftBehindOf(screen);
    screen->formKept(false);
}

}
