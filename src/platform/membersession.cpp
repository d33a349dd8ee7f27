#include "platform/membersession.h"

#include "platform/applifetime.h"
#include "platform/logging.h"

#include <QPointer>

#include <array>
#include <atomic>

namespace {

std::atomic<MemberSession::Id> sessionNow{0};

QPointer<QObject> &contextNow()
{
    static QPointer<QObject> context;
    return context;
}

// The session this thread works for (WorkingFor), if any.
thread_local bool workingForSome = false;
thread_local MemberSession::Id workingFor = 0;

// Results dropped per kind; a file lands on the worker that wrote it.
std::array<std::atomic<int>, 8> drops{};

} // namespace

MemberSession::Id MemberSession::current()
{
    return sessionNow.load();
}

bool MemberSession::goesOn(Id session)
{
    return session == sessionNow.load();
}

void MemberSession::end()
{
    ++sessionNow;
    // Watchers and requests it holds go with it: what they were waiting for reaches nobody.
    delete contextNow().data();
}

QObject *MemberSession::context()
{
    QPointer<QObject> &context = contextNow();
    if (!context) {
        context = new QObject;
        context->setObjectName(QStringLiteral("member session %1").arg(current()));
        // What it holds (watchers of workers, requests) goes while the application still exists.
        AppLifetime::deleteBeforeShutdown(context);
    }
    return context;
}

const QList<MemberSession::Work> &MemberSession::works()
{
    static const QList<Work> all{Work::EncodedPictures, Work::ParsedAnswer, Work::LoadedPicture, Work::WrittenFile,
                                 Work::HeardAnswer};
    return all;
}

QString MemberSession::name(Work work)
{
    switch (work) {
    case Work::EncodedPictures:
        return QStringLiteral("pictures encoded for an upload");
    case Work::ParsedAnswer:
        return QStringLiteral("an answer parsed aside");
    case Work::LoadedPicture:
        return QStringLiteral("a picture loaded");
    case Work::WrittenFile:
        return QStringLiteral("a file written");
    case Work::HeardAnswer:
        return QStringLiteral("an answer of the chat server");
    }
    return {};
}

bool MemberSession::lands(Work work, Id session)
{
    if (goesOn(session))
        return true;
    ++drops.at(size_t(work));
    qCInfo(lcPlatform).noquote() << "Of an ended session," << name(work) << "went nowhere";
    return false;
}

int MemberSession::dropped(Work work)
{
    return drops.at(size_t(work)).load();
}

MemberSession::WorkingFor::WorkingFor(Id session)
    : m_had(workingForSome)
    , m_previous(workingFor)
{
    workingForSome = true;
    workingFor = session;
}

MemberSession::WorkingFor::~WorkingFor()
{
    workingForSome = m_had;
    workingFor = m_previous;
}

bool MemberSession::stillWanted()
{
    return !workingForSome || goesOn(workingFor);
}
