#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

// Shows a page of the Facebook service (the login dialog, the feed dialog) and reports where it
// ended: `finished(url)` with the first address under `redirectPrefix` the page went to, or
// `finished(std::nullopt)` when the member closed it first. The client's default presenter is a
// window with a web view (platform/ui/facebookdialog.h); tests install one that follows the
// redirect without a window.
class FacebookDialogPresenter
{
public:
    virtual ~FacebookDialogPresenter() = default;
    virtual void present(const QUrl &url, const QUrl &redirectPrefix,
                         std::function<void(const std::optional<QUrl> &)> finished) = 0;
};

// The Facebook sign-in service: one active session, opened with read permissions through the
// desktop login flow (the login dialog in a web view, an OAuth "state" that the redirect must
// carry back, the access token taken from the redirect), the "me" request to the Graph API and
// the feed dialog. Every Facebook address is a setting whose default is the real service, so
// tests can point them at a local site. The access token is kept in the credential store only.
class FacebookSession : public QObject
{
    Q_OBJECT
public:
    enum class State { Created, CreatedTokenLoaded, Opening, Open, OpenTokenExtended, ClosedLoginFailed, Closed };
    Q_ENUM(State)

    // Settings keys of the service's addresses, and their defaults.
    static const QString DialogUrlKey; // "facebookDialogUrl": https://www.facebook.com/dialog/oauth
    static const QString FeedDialogUrlKey; // "facebookFeedDialogUrl": https://www.facebook.com/dialog/feed
    static const QString GraphUrlKey; // "facebookGraphUrl": https://graph.facebook.com/
    static const QString RedirectUrlKey; // "facebookRedirectUrl": https://www.facebook.com/connect/login_success.html
    // The credential-store key of the cached access token.
    static const QString TokenSecretKey; // "facebookAccessToken"

    static FacebookSession &activeSession();
    explicit FacebookSession(QObject *parent = nullptr);
    ~FacebookSession() override;

    void setDefaultAppId(const QString &appId);
    QString defaultAppId() const;

    // Opens the session. With a cached token it opens at once (state Open reported through
    // `stateChanged`) and returns true. Otherwise, when `allowLoginUI` is true, it shows the login
    // dialog and returns false; the outcome is reported through `stateChanged` later. Without an
    // application id, or with the login UI not allowed and no cached token, it returns false
    // (the former reports ClosedLoginFailed with an error). Asked before the keyring has answered
    // the start-up read, it returns false and goes on once it has, reporting through
    // `stateChanged` as above.
    bool openActiveSession(const QStringList &readPermissions, bool allowLoginUI);

    State state() const;
    bool isOpen() const;
    // The access token of the open session, or of the cache; empty when there is none.
    QString accessToken() const;
    QStringList permissions() const;

    // Closes the session; the cached token stays for the next open.
    void close();
    // Closes the session and forgets the cached token.
    void closeAndClearTokenInformation();

    // The address the login dialog returned to. Consumed (true) only when it is under the
    // redirect address and carries the state of the login in progress; anything else is false.
    bool handleOpenURL(const QUrl &url);

    // The "me" request: {"id", "name", "email", "gender", "birthday"} of the open session's
    // member, or an error text. `context` bounds the callback's life. An answer past the ceiling
    // or not whole by the deadline fails, and so does one that carries an "error" (whatever its
    // HTTP status) or names no member id. A refusal (an "error" in the answer, or HTTP 400 or 401)
    // also forgets the cached token and closes the session.
    static constexpr qint64 MaximumGraphAnswerBytes = 256 * 1024;
    static constexpr int GraphDeadlineMs = 30 * 1000;
    void requestMe(QObject *context, std::function<void(const QVariantMap &me, const QString &error)> done);

    // Opens the feed dialog with "name", "link" and "description"; the result is not reported.
    void presentFeedDialog(const QVariantMap &params);

    // The presenter of this session; none set: the process-wide default.
    void setDialogPresenter(std::shared_ptr<FacebookDialogPresenter> presenter);
    // The presenter of every session that has none of its own. Without one, a login that needs
    // the dialog fails at once.
    static void setDefaultDialogPresenter(std::shared_ptr<FacebookDialogPresenter> presenter);

    // The address of each service page, from the settings or the default.
    static QUrl dialogUrl();
    static QUrl feedDialogUrl();
    static QUrl graphUrl();
    static QUrl redirectUrl();

signals:
    // Every change of state; `error` is empty when none came with it. The text never holds a token.
    void stateChanged(FacebookSession::State state, const QString &error);

private:
    void setState(State state, const QString &error = {});
    void finishLogin(const std::optional<QUrl> &url);
    static bool isUnder(const QUrl &url, const QUrl &prefix);
    static std::shared_ptr<FacebookDialogPresenter> &defaultPresenter();

    State m_state = State::Created;
    QString m_appId;
    QStringList m_permissions;
    QString m_pendingState; // the OAuth state of the login in progress
    bool m_waitingForKeyring = false; // an open asked for before the cached token could be read
    std::shared_ptr<FacebookDialogPresenter> m_presenter;
};
