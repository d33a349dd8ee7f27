#pragma once

#include <QPointer>
#include <QString>

class QWidget;

// A one-off action of the member's on a screen (a friend request, an answer to an invitation, a
// like, a new profile picture) is no form to keep, yet its failure is never silent. Its request is
// sent with the session's context (MemberSession::context()) rather than the screen's, so its
// answer is heard after the member left; taken as they act, an ActionOutcome then says where a
// failure is told. While they are on the screen, the screen tells it its own way and shows what
// to do again; once they left it, a kept notice over the window they are in names what did not go
// and why (the site's own words, else the shared failure text: FailureWords), until they dismiss
// it. A window keeps one such notice: a later failure takes its place and counts the earlier ones.
// Sign-out takes it away with the session.
class ActionOutcome
{
public:
    // Taken as the member acts on `screen` (a screen, or a part of one).
    explicit ActionOutcome(QWidget *screen);

    // The screen while the member is still on it (shown, and no screen holding it left its stack;
    // a window while it exists), else null.
    QWidget *shown() const;
    // The action failed, the site saying `siteWords` (empty when it gave none: Api::siteWords).
    // While the member is on the screen, returns it, to tell the failure its own way; otherwise
    // tells `what` ("your friend request to Ann") and why over the window they are in and returns
    // null.
    QWidget *failed(const QString &what, const QString &siteWords = {}) const;

    // The kept notice's text for `what` and the site's words, and for `earlier` failures told
    // before it and not dismissed.
    static QString notTakenText(const QString &what, const QString &siteWords = {}, int earlier = 0);

private:
    QPointer<QWidget> m_screen;
    QPointer<QWidget> m_window;
};
