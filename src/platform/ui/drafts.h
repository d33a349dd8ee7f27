#pragma once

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
// while its question shows, it asks nothing more: Discard then takes the latest `leave`.
bool confirmLeaving(QWidget *scope, std::function<void()> leave);

}
