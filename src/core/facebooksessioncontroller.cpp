/*
 * Wraps one FacebookSession for the application's lifetime. Opening first sets the application id
 * from the settings, then asks for the read permissions. Every state change the session reports
 * goes to sessionStateChanged, which clears the cached token on a closed or failed-login state,
 * posts the notification with the session as its object, and hands any error text to the alert
 * presenter or, without one, to the log. At termination the handler is detached around the close,
 * so that close keeps the token.
 */
#include "core/facebooksessioncontroller.h"

#include "core/logging.h"
#include "platform/notificationcenter.h"
#include "platform/settings.h"

const QString FacebookSessionController::FBSessionStateChangedNotification =
    QStringLiteral("com.tamrix:FBSessionStateChangedNotification");
const QStringList FacebookSessionController::ReadPermissions = {QStringLiteral("user_location"),
                                                                QStringLiteral("user_birthday"),
                                                                QStringLiteral("user_likes"), QStringLiteral("email")};

FacebookSessionController &FacebookSessionController::shared()
{
    // Built on the first call and bound to the process-wide active session; the controller holds
    // only a reference, so that session must outlive it.
    static FacebookSessionController controller(FacebookSession::activeSession());
    return controller;
}

FacebookSessionController::FacebookSessionController(FacebookSession &session, QObject *parent)
    : QObject(parent)
    , m_session(session)
{
    connect(&m_session, &FacebookSession::stateChanged, this, &FacebookSessionController::sessionStateChanged);
}

FacebookSession &FacebookSessionController::session() const
{
    return m_session;
}

bool FacebookSessionController::openSessionWithAllowLoginUI(bool allowLoginUI)
{
    // A missing "app_id" sets an empty id rather than keeping whatever id the session had before.
    m_session.setDefaultAppId(Settings::standard().stringForKey(QStringLiteral("app_id")).value_or(QString()));
    return m_session.openActiveSession(ReadPermissions, allowLoginUI);
}

void FacebookSessionController::sessionStateChanged(FacebookSession::State state, const QString &error)
{
    // The token is cleared before the notification is posted, so observers are told only after the
    // clear.
    if (state == FacebookSession::State::Closed || state == FacebookSession::State::ClosedLoginFailed)
        m_session.closeAndClearTokenInformation();
    NotificationCenter::defaultCenter().post(FBSessionStateChangedNotification, &m_session);
    // An empty error means the change came without one; then nothing is shown or logged.
    if (!error.isEmpty()) {
        if (m_alert)
            m_alert(QStringLiteral("Error"), error);
        else
            qCWarning(lcCore).noquote() << "Facebook:" << error;
    }
}

bool FacebookSessionController::openURL(const QUrl &url)
{
    return m_session.handleOpenURL(url);
}

void FacebookSessionController::closeSession()
{
    m_session.closeAndClearTokenInformation();
}

void FacebookSessionController::applicationWillTerminate()
{
    // Closing reports Closed, whose handling would clear the token that must outlive the process.
    disconnect(&m_session, &FacebookSession::stateChanged, this, &FacebookSessionController::sessionStateChanged);
    m_session.close();
    // Reconnecting keeps the controller handling state changes if the session is opened again
    // later.
    connect(&m_session, &FacebookSession::stateChanged, this, &FacebookSessionController::sessionStateChanged);
}

void FacebookSessionController::setAlertPresenter(AlertPresenter presenter)
{
    m_alert = std::move(presenter);
}
