#pragma once

#include "platform/facebooksession.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// The application delegate's side of the Facebook session: opens it for the sign-in screen with
// the site's application id, passes every state change on as a notification, shows an "Error"
// alert when a change came with an error, hands returning login URLs to the session, and closes
// the session at the end.
class FacebookSessionController : public QObject
{
    Q_OBJECT
public:
    // "com.tamrix:FBSessionStateChangedNotification"
    static const QString FBSessionStateChangedNotification;
    // The read permissions asked for at sign-in, in this order.
    static const QStringList ReadPermissions;

    static FacebookSessionController &shared();
    // Serves `session` (the process-wide active session by default).
    explicit FacebookSessionController(FacebookSession &session, QObject *parent = nullptr);

    FacebookSession &session() const;

    // Sets the service's application id from the settings' "app_id" and opens the session.
    bool openSessionWithAllowLoginUI(bool allowLoginUI);
    void sessionStateChanged(FacebookSession::State state, const QString &error);
    // The URL the login returned with; false when the session does not recognise it.
    bool openURL(const QUrl &url);
    // Closes the session and clears its cached token.
    void closeSession();
    // At termination: closes the session, keeping its cached token.
    void applicationWillTerminate();

    using AlertPresenter = std::function<void(const QString &title, const QString &message)>;
    // The shell shows alerts; without a presenter the alert is only logged.
    void setAlertPresenter(AlertPresenter presenter);

private:
    FacebookSession &m_session;
    AlertPresenter m_alert;
};
