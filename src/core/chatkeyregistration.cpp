/*
 * Registers the chat key through Auth and retries, with a doubling delay, only failures that never
 * reached the chat server. retry starts the tries, schedule waits, and attempt reads the stored
 * key, secret and user id and sends them through a new Auth whose delegate is a one-shot Try. The
 * session number taken by retry makes timers and answers from an earlier session do nothing. A
 * refusal stores mail mode, and a success opens the chat socket and emits registered.
 */
#include "core/chatkeyregistration.h"

#include "core/apioperation.h"
#include "core/auth.h"
#include "core/chatsocket.h"
#include "core/logging.h"
#include "core/sessionstate.h"
#include "platform/secretstore.h"
#include "platform/settings.h"

#include <QTimer>

#include <algorithm>

namespace {

// One try's answer, back to the registration. An answer to a session that has ended never comes:
// the transport does not hand it over.
class Try : public QObject, public AuthDelegate
{
public:
    Try(std::function<void(int outcome, const QString &error)> done, QObject *parent)
        : QObject(parent)
        , m_done(std::move(done))
    {
    }
    enum { Registered, Refused, Unreachable };

    void getChatMessageKeySuccessfullyWithMessageKey(const std::optional<QString> &) override
    {
        finish(Registered, {});
    }
    void getChatMessageKeyError(const QString &error) override { finish(Refused, error); }
    void getChatMessageKeyUnreachable(const QString &error) override { finish(Unreachable, error); }

private:
    // Reports the outcome once, then deletes itself; Auth only holds a pointer to it, so the Auth
    // is also deleted in the callback.
    void finish(int outcome, const QString &error)
    {
        m_done(outcome, error);
        deleteLater();
    }

    std::function<void(int, const QString &)> m_done;
};

}

ChatKeyRegistration &ChatKeyRegistration::shared()
{
    static ChatKeyRegistration *registration = new ChatKeyRegistration;
    return *registration;
}

ChatKeyRegistration::ChatKeyRegistration(QObject *parent)
    : QObject(parent)
{
}

void ChatKeyRegistration::retry()
{
    // A second call in the same session does nothing. A call after the session changed starts
    // again with the failure count at 0.
    if (m_retrying && m_session == Api::currentSession())
        return;
    m_retrying = true;
    m_failures = 0;
    m_session = Api::currentSession();
    ChatSocket::waitForKey();
    schedule();
}

void ChatKeyRegistration::schedule()
{
    // Example with the defaults of 1000 and 8000: 0 failures wait 1000 ms, 1 waits 2000, 2 wait
    // 4000, and 3 or more wait 8000. Capping the shift at 16 keeps the shifted delay inside an
    // int.
    const int delay = std::min(m_backoff.maximumDelayMs, m_backoff.firstDelayMs << std::min(m_failures, 16));
    const quint64 session = m_session;
    QTimer::singleShot(delay, this, [this, session] {
        if (session == m_session && m_retrying)
            attempt();
    });
}

void ChatKeyRegistration::attempt()
{
    // The member signed out meanwhile: their key is nobody's business now.
    if (m_session != Api::currentSession()) {
        m_retrying = false;
        return;
    }
    const Settings &settings = Settings::standard();
    const QString chatServerKey = settings.stringForKey(QStringLiteral("chatServerKey")).value_or(QString());
    const QString secret = SecretStore::shared().value(SecretStore::ChatServerSecret).value_or(QString());
    const auto userId = qint32(settings.integerForKey(QStringLiteral("userID")));
    // A new Auth for each attempt is parented to this registration and deleted once its answer is
    // handled.
    auto *auth = new Auth(this);
    auto *answer = new Try(
        [this, auth](int outcome, const QString &error) {
            auth->deleteLater();
            if (outcome == Try::Unreachable) {
                ++m_failures;
                qCInfo(lcCore).noquote() << "The chat key could not be registered yet:" << error;
                schedule();
                return;
            }
            // Tries end here for both a refusal and a success, before the socket opens, so a retry
            // called from a registered handler starts afresh.
            m_retrying = false;
            SessionState &session = SessionState::shared();
            if (outcome == Try::Refused) {
                qCInfo(lcCore).noquote() << "The chat key was refused, conversations go through mail:" << error;
                // A refusal is stored as mail mode in Settings as well as the session, so
                // conversations go through mail after a relaunch too.
                session.isMailModuleExisted = true;
                Settings::standard().setBool(SessionState::MailModeSettingKey, true);
                Settings::standard().synchronize();
                return;
            }
            ChatSocket::open();
            session.isSocketOpened = true;
            emit registered();
        },
        this);
    auth->setDelegate(answer);
    auth->getChatMessageKeyWithChatServerKey(chatServerKey, userId, secret);
}
