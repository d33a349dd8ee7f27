#pragma once

#include <QList>
#include <QObject>
#include <QString>

// The member's session as every layer sees it: a number that changes when the member signs out.
// Work started for the member (a request, pictures encoded for it, an answer parsed aside, a
// picture loaded, a file written) takes the session of the moment the member acted and carries it
// along; where its result lands, `lands()` says whether that session still goes on. What lands
// after it ended goes nowhere: no request, no store or cache write, no file, no screen told.
namespace MemberSession {

using Id = quint64;

// The session of now; readable from any thread.
Id current();
bool goesOn(Id session);

// Ends the session of now (sign-out): from here on, work of it lands nowhere, and the context
// object below is destroyed with what it holds. Main thread only.
void end();

// An object that lives exactly as long as the session of now: the context of work done for the
// member that no screen owns (a manager's list, a picture encoded for an upload), so that it
// ends with the session rather than living on with the process. Main thread only.
QObject *context();

// The kinds of work started aside for a member, each checked where its result lands.
enum class Work {
    EncodedPictures, // pictures encoded for an upload, before its request exists
    ParsedAnswer, // an answer parsed on a worker, before its entities join the store
    LoadedPicture, // a picture or sticker read from disk or the network, decoded or shaped
    WrittenFile, // a file written on a worker (a picture kept in the disk cache)
    HeardAnswer, // an answer read outside the site's request funnel (the chat server's stickers)
};
// Every kind, in order: a kind added here is one more that every landing must check.
const QList<Work> &works();
QString name(Work work);

// Whether the result of `work` started in `session` may land. When it may not, the drop is
// logged and counted.
bool lands(Work work, Id session);
// How many results of `work` were dropped since the process started.
int dropped(Work work);

// Long work done aside for a session on this thread (a list parsed aside): while it lives, a loop
// of that work asks `stillWanted()` as it goes and stops once the session has ended, rather than
// going on for nobody. Nested scopes take the innermost session.
class WorkingFor
{
public:
    explicit WorkingFor(Id session);
    ~WorkingFor();
    WorkingFor(const WorkingFor &) = delete;
    WorkingFor &operator=(const WorkingFor &) = delete;

private:
    bool m_had;
    Id m_previous;
};
// False once the session of the work this thread does for it (WorkingFor) has ended; true on a
// thread doing no such work. Cheap enough for every record of a list.
bool stillWanted();

} // namespace MemberSession
