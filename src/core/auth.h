#pragma once

#include "core/apihandler.h"
#include "core/apirequest.h"
#include "core/delegateslot.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

class Auth;

// What an account operation reports. Every method has an empty default, so a delegate
// implements only what it needs.
class AuthDelegate
{
public:
    virtual ~AuthDelegate() = default;
    // A sign-in answer carried a token; every session setting is stored by now.
    virtual void loggedIn(Auth *auth) { Q_UNUSED(auth) }
    virtual void failedLoggingIn(const QString &message) { Q_UNUSED(message) }
    // The chat server answered; no key when its answer had none.
    virtual void getChatMessageKeySuccessfullyWithMessageKey(const std::optional<QString> &messageKey)
    {
        Q_UNUSED(messageKey)
    }
    // The chat server refused the key (an error in its answer, a 4xx status).
    virtual void getChatMessageKeyError(const QString &error) { Q_UNUSED(error) }
    // The chat key did not reach the chat server (no connection, no answer, a server error): worth
    // trying again. A delegate that does not say otherwise hears it as an error.
    virtual void getChatMessageKeyUnreachable(const QString &error) { getChatMessageKeyError(error); }
    virtual void logoutSuccessfully() { }
    virtual void logoutError(const QString &error) { Q_UNUSED(error) }
};

// One object per account operation: e-mail or Facebook sign-in, the chat key, sign-out. Each
// request answers the delegate set when it was sent, if that object still exists. The session
// settings are written whether or not the Auth or its delegate still exist.
class Auth : public QObject
{
    Q_OBJECT
public:
    explicit Auth(QObject *parent = nullptr);

    void setDelegate(AuthDelegate *delegate);
    AuthDelegate *delegate() const;

    bool loggedIn() const;
    QString tokenKey() const;
    // The e-mail address of the member this sign-in signed in: the one typed, or the one Facebook
    // gave; "" when there was none. Never an earlier member's (the stored "accountName", which the
    // sign-in screen offers again, is kept across a Facebook sign-in).
    QString memberEmail() const { return m_memberEmail; }

    void loginWith(const QString &email, const QString &password);
    void loginWithFacebookAccount(const QString &fullName, const QString &email, const QString &gender,
                                  const QString &birthday, const QString &uid, const QString &accessToken);
    void getChatMessageKeyWithChatServerKey(const QString &chatServerKey, qint32 userId, const QString &secretKey);
    // Sends "accountapi.logOut", then deletes the login token, the chat secret and the message key.
    void logout();

    // The chat-key address: <chatServerUrl>/<key>/register/?secret=&user_id=&hash=, every path
    // segment and value percent-encoded.
    static QUrl chatKeyUrl(const QString &chatServerUrl, const QString &chatServerKey, const QString &secret,
                           qint32 userId, const QString &hash);
    // Whether the chat server turned the key down (it answered with an error, or with a 4xx
    // status), as opposed to a failure on the way to it.
    static bool isRefusal(const ApiRequest::Error &error);
    // "http://" + the answer's host with every ":8000" removed, or "" when there is none.
    static QString chatServerUrlFrom(const QJsonObject &answer);
    // The per-installation identifier sent as the chat key's "hash", made once and kept.
    static QString identifierForVendor();

private:
    enum class Kind { Email, Facebook };
    void sendLogin(Kind kind, const QUrl &url, const ApiParams &fields, const QString &email);

    DelegateSlot<AuthDelegate> m_delegate;
    bool m_loggedIn = false;
    QString m_tokenKey;
    QString m_memberEmail;
};
