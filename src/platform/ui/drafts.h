#pragma once

#include "platform/failurewords.h"
#include "platform/sessionbounds.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;
class ViewController;

// What a member typed or chose on a screen is theirs: every way off a screen holding a draft (a
// key, the Back button, a menu entry, a route that replaces the screens, a push, sign-out, closing
// the window) asks this one question first, and goes only when the member throws the draft away.
namespace Drafts {

// The question; the Discard button is 1.
inline const QString DiscardTitle = QStringLiteral("Discard your draft?");
inline const QString DiscardMessage = QStringLiteral("What you typed or chose here will be lost.");
inline const QString KeepButton = QStringLiteral("Keep");
inline const QString DiscardButton = QStringLiteral("Discard");

// Whether `field` (a text field or text area) holds text the member entered since it was last
// filled in: prefilled text and placeholders are no draft, and neither is a field the member
// emptied, one shown read-only, or one marked as no draft.
bool typedInto(const QWidget *field);
// Marks `field` as one whose text is no draft (a search query typed to find something).
void notADraft(QWidget *field);

// Whether `screen` keeps something the member made outside its fields (chosen pictures, the text
// of a panel that closed); a screen says so as it takes or lets go of it.
bool keepsDraft(const ViewController *screen);
void setKeepsDraft(ViewController *screen, bool keeps);

// Whether `scope` (a screen, a stack of screens, a window) or a screen in it holds a draft: a
// screen holds one when its holdsDraft() says so, unless the member has just thrown it away. A
// screen's holdsDraft() is, by default, whether a text field or text area of its own has text the
// member typed (typedInto), it keeps a draft aside (keepsDraft), or a screen inside it holds one.
bool heldIn(const QWidget *scope);
// The screen the question is asked over: the screen in `scope` whose own fields or pictures hold
// the draft, or null when nothing in `scope` holds one.
ViewController *holderIn(QWidget *scope);

// Runs `leave` at once and returns true when nothing in `scope` holds a draft. Otherwise asks the
// question over the screen holding it and returns false; `leave` runs when the member chose
// Discard (the drafts in `scope` count as thrown away while it runs, so the way off it takes does
// not ask again), and never when they chose Keep or `scope` went meanwhile. Asked again for `scope`
// while a question shows in its window (over whatever screen, from whatever way off), it asks
// nothing more: a window asks one question at a time, and Discard then takes the latest `leave`.
bool confirmLeaving(QWidget *scope, std::function<void()> leave);

// A form has three states: being written, being sent, sent. What a screen sends is no draft any
// more: from sendStarted until sendEnded, the text its fields hold at the start and the pictures
// it keeps aside are no draft (text typed afterwards is), so every way off leaves without the
// question. A way off does not end the send: the stack that lets go of a screen being sent keeps
// it, hidden (keepLeft), so its answer still reaches it and, through it, the list that opened it.
void sendStarted(ViewController *screen);
// The same for a screen whose form is a part of it (a conversation's message bar, an item's comment
// bar, the photo viewer's comment), with `sentText`, what this send carries. A failed send of such
// a screen left meanwhile is offered back by offerBack in the same screen opened again, rather
// than by showing the kept one (whose other contents may be out of date by then).
void sendStarted(ViewController *screen, const QString &sentText);
bool isSending(const ViewController *screen);
// A send of such a screen failed while the member was on it, and the screen still shows it to be
// sent again (a conversation's row marked not sent): should they leave before sending it again,
// `text` is kept as if it had failed after they left (told, and offered back by offerBack), with
// `why`. Sending the same text again from the screen takes it back.
void failedWhileShown(ViewController *screen, const QString &text, const QString &why);
// The site answered what `screen` sent. Returns whether the member is still on the screen; when
// they had left it, a kept screen that succeeded goes, and one that failed is told, with `why` (the
// site's refusal or the shared failure text), by a kept notice over the window they are in: a
// click on it shows the screen again, with what they typed and chose, on top of the stack they
// are in; its × throws the form away. Opening the same form again (keptFormLike) brings it back
// as well. Failed forms are kept by the member's session (never by a screen, a stack or a panel)
// within the table of bounds' "kept forms" (KeptFormsCeiling and KeptFormsBytesCeiling, over the
// text and pictures they hold: KeptPictures): the notice of the one that fills the set, by count
// or by bytes, says the next failure drops the oldest, and the notice of the one that drops any
// says how many. One past the byte ceiling on its own keeps its text and lets go of its pictures,
// and says so. `why` is cut where no notice could show it.
bool sendEnded(ViewController *screen, bool succeeded, const QString &why = {});
inline constexpr int KeptFormsCeiling = int(SessionBounds::of(SessionBounds::Held::KeptForms).count);
inline constexpr qint64 KeptFormsBytesCeiling = SessionBounds::of(SessionBounds::Held::KeptForms).bytes;
// Shown on the notice of a send that failed after the member left its screen.
inline const QString NotSentNotice =
    QStringLiteral("Not sent: ") + FailureWords::Shared + QStringLiteral(" Click here to see it again.");
inline const QString KeptFullNote = QStringLiteral("Unsent forms are full: the next failure drops the oldest.");
inline const QString KeptBytesFullNote =
    QStringLiteral("Unsent forms are nearly full: another failure this large drops the oldest.");
inline const QString DroppedNote = QStringLiteral("The oldest unsent form was dropped.");
// DroppedNote, or the same for `count` forms.
QString droppedNote(int count);
inline const QString PicturesNotKeptNote = QStringLiteral("Its pictures were too large to keep; its text is kept.");
// The notice's text for a send that failed for `why`: the site's own words of it, empty when it
// gave none (FailureWords::why; never the HTTP layer's description).
QString notSentText(const QString &why);
// The forms kept after a failed send, oldest first, and the bytes of what they hold of the
// member's: the text of their fields and their pictures as kept (KeptPictures).
QList<ViewController *> keptForms();
qint64 keptFormsBytes();
// For the stacks: the kept form that a screen about to be shown stands for (of its class, about
// the same formSubject), else null. The stack shows the kept one instead, then hands it back to
// the member by takeBack.
ViewController *keptFormLike(const ViewController *opening);
// For the screens whose form is a part of them: `opening` (of the class and formSubject of kept
// screens whose sends failed) takes back the text those sends carried, through its
// ViewController::takeUnsentText, and the kept screens go with their notices, so nothing of them
// can be sent twice. The member is told (OfferedBackNotice). Called as the screen loads, and again
// by a screen that knows its subject only later (an item screen once its item arrived). Returns
// whether anything came back.
bool offerBack(ViewController *opening);
// Puts `text` at the end of `field` (a text field or area) as if the member typed it there, so that
// it is their draft: a screen's takeUnsentText uses it.
void typeBack(QWidget *field, const QString &text);
// Shown over a screen opened again with what failed to go from it.
inline const QString OfferedBackNotice = QStringLiteral("This was not sent: it is back here to send again.");
// `screen`, kept after a failed send, is the member's again: its notice goes, its text and
// pictures are a draft once more.
void takeBack(ViewController *screen);
// For the containers: `screen`, being sent (or kept after a failed send), was taken out of
// `holder` (a stack, a panel, a screen it was shown in) or is about to go with it: the member's
// session keeps it, hidden in `holder`'s window, until its answer comes, and after a failure until
// the member opens it or throws it away; `holder` may go meanwhile. `showAgain` puts it back where
// it was; by default it goes on top of the stack in view. Returns false when `screen` is neither
// (the container deletes it as usual).
bool keepLeft(ViewController *screen, QWidget *holder, std::function<void()> showAgain = {});
// The member signed out: the screens kept out of sight go, with what was typed in them.
void forgetLeft();
// How many forms the member left unsent that the session keeps (being sent, or kept after a
// failed send) and, in `window`, how many screens show sends refused while the member was on them
// (failedWhileShown), still to send again.
int unsentForms(const QWidget *window = nullptr);

// Signing out or quitting ends the session and the window: what `window` holds of drafts and the
// forms the session keeps unsent are asked about at once, by the same question ("Discard your
// draft?", its message naming how many unsent forms go). As confirmLeaving otherwise: `leave` runs
// at once when there is nothing to lose, on Discard (the kept forms thrown away first), never on
// Keep.
bool confirmEnding(QWidget *window, std::function<void()> leave);
// The question's message when ending with an open draft or not and `unsent` forms kept.
QString endingMessage(bool openDraft, int unsent);

}
