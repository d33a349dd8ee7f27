/*
 * Runs a Facebook sign-in as a process-wide session: the access token lives in the shared secret
 * store, and the state moves from created through opening to open or closed, emitting stateChanged
 * with an error text where there is one. openActiveSession waits for the keyring, then opens from
 * a cached token or builds a token dialog address with a random state value and hands it to a
 * dialog presenter, whose callback leads to handleOpenURL. requestMe reads the profile from the
 * graph and drops the token when the graph refuses it. Service addresses come from settings, with
 * built-in fallbacks.
 */
#include "platform/facebooksession.h"

#include "platform/httpclient.h"
#include "platform/logging.h"
#include "platform/secretstore.h"
#include "platform/settings.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUrlQuery>

#include <utility>

// Settings keys whose values replace the built-in service addresses, read through settingUrl.
const QString FacebookSession::DialogUrlKey = QStringLiteral("facebookDialogUrl");
const QString FacebookSession::FeedDialogUrlKey = QStringLiteral("facebookFeedDialogUrl");
const QString FacebookSession::GraphUrlKey = QStringLiteral("facebookGraphUrl");
const QString FacebookSession::RedirectUrlKey = QStringLiteral("facebookRedirectUrl");
const QString FacebookSession::TokenSecretKey =
    QStringLiteral("facebookAccessToken"); // SecretStore::FacebookAccessToken

namespace {

// An empty, missing or invalid setting falls back to the given address; a valid one is used as it
// is.
QUrl settingUrl(const QString &key, const char *fallback)
{
    const QString text = Settings::standard().stringForKey(key).value_or(QString());
    const QUrl url(text.isEmpty() ? QString::fromLatin1(fallback) : text);
    return url.isValid() ? url : QUrl(QString::fromLatin1(fallback));
}

QString randomState()
{
    // 24 random bytes from the system generator become 32 URL-safe base64 characters, with no
    // padding since 24 is a multiple of 3.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The redirect's values, from its query and its fragment (the token comes in the fragment).
QUrlQuery redirectValues(const QUrl &url)
{
    // Fragment items are appended after the query's, so when a key is in both, queryItemValue
    // returns the query's first.
    QUrlQuery values(url.query(QUrl::FullyEncoded));
    const QUrlQuery fragment(url.fragment(QUrl::FullyEncoded));
    for (const auto &item : fragment.queryItems(QUrl::FullyEncoded))
        values.addQueryItem(item.first, item.second);
    return values;
}

QString valueOf(const QUrlQuery &values, const QString &key)
{
    return values.queryItemValue(key, QUrl::FullyDecoded);
}

}

FacebookSession &FacebookSession::activeSession()
{
    static FacebookSession session;
    return session;
}

FacebookSession::FacebookSession(QObject *parent)
    : QObject(parent)
{
    // The cached token is known once the keyring has answered the start-up read.
    SecretStore::shared().whenLoaded(this, [this] {
        // Only moves out of Created: a session already opening or open keeps its state, and no
        // signal is emitted.
        if (m_state == State::Created && SecretStore::shared().value(TokenSecretKey).has_value())
            m_state = State::CreatedTokenLoaded;
    });
}

FacebookSession::~FacebookSession() = default;

void FacebookSession::setDefaultAppId(const QString &appId)
{
    m_appId = appId;
}

QString FacebookSession::defaultAppId() const
{
    return m_appId;
}

QUrl FacebookSession::dialogUrl()
{
    return settingUrl(DialogUrlKey, "https://www.facebook.com/dialog/oauth");
}

QUrl FacebookSession::feedDialogUrl()
{
    return settingUrl(FeedDialogUrlKey, "https://www.facebook.com/dialog/feed");
}

QUrl FacebookSession::graphUrl()
{
    return settingUrl(GraphUrlKey, "https://graph.facebook.com/");
}

QUrl FacebookSession::redirectUrl()
{
    return settingUrl(RedirectUrlKey, "https://www.facebook.com/connect/login_success.html");
}

bool FacebookSession::openActiveSession(const QStringList &readPermissions, bool allowLoginUI)
{
    // The permissions are kept even when already open, and are the ones the call made after the
    // keyring loads uses.
    m_permissions = readPermissions;
    if (isOpen())
        return true;
    SecretStore &secrets = SecretStore::shared();
    if (!secrets.isLoaded()) {
        // Whether a token is cached is not known yet: the open goes on once the keyring answered.
        secrets.startLoading();
        // std::exchange lets only the first call made while loading register a callback; later
        // calls return false and rely on it, with the latest permissions but the first call's
        // allowLoginUI.
        if (!std::exchange(m_waitingForKeyring, true)) {
            secrets.whenLoaded(this, [this, allowLoginUI] {
                m_waitingForKeyring = false;
                if (openActiveSession(m_permissions, allowLoginUI))
                    return; // Open was reported
                // Without a login UI and without a token the open has failed; it is reported as a
                // state change, since the first call already returned false.
                if (!allowLoginUI)
                    setState(State::ClosedLoginFailed);
            });
        }
        return false;
    }
    const std::optional<QString> cached = SecretStore::shared().value(TokenSecretKey);
    if (cached && !cached->isEmpty()) {
        setState(State::Open);
        return true;
    }
    if (!allowLoginUI)
        return false;
    if (m_appId.isEmpty()) {
        // Reported on the next event-loop turn, after the caller has seen the false return, so a
        // handler connected right after the call still gets it.
        QTimer::singleShot(0, this, [this] {
            setState(State::ClosedLoginFailed, QStringLiteral("Facebook sign-in is not set up for this site"));
        });
        return false;
    }
    if (m_state == State::Opening)
        return false;

    // The random state ties the redirect to this attempt: handleOpenURL accepts only a redirect
    // carrying it, and a new attempt replaces it.
    m_pendingState = randomState();
    QUrl url = dialogUrl();
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("client_id"), QString::fromLatin1(QUrl::toPercentEncoding(m_appId)));
    query.addQueryItem(QStringLiteral("redirect_uri"),
                       QString::fromLatin1(QUrl::toPercentEncoding(redirectUrl().toString(QUrl::FullyEncoded))));
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("token"));
    query.addQueryItem(QStringLiteral("scope"),
                       QString::fromLatin1(QUrl::toPercentEncoding(readPermissions.join(QLatin1Char(',')))));
    query.addQueryItem(QStringLiteral("state"), m_pendingState);
    url.setQuery(query);
    // The service reports only where a login ends, not that one began.
    m_state = State::Opening;

    // A session without its own presenter falls back to the process-wide one set with
    // setDefaultDialogPresenter.
    if (!m_presenter)
        m_presenter = defaultPresenter();
    if (!m_presenter) {
        QTimer::singleShot(0, this, [this] {
            setState(State::ClosedLoginFailed, QStringLiteral("Facebook sign-in cannot be shown here"));
        });
        return false;
    }
    // The callback may come after the session is gone or after another attempt began; the QPointer
    // and the copied state make it do nothing then.
    QPointer<FacebookSession> self(this);
    const QString loginState = m_pendingState;
    m_presenter->present(url, redirectUrl(), [self, loginState](const std::optional<QUrl> &result) {
        if (!self || self->m_pendingState != loginState)
            return;
        self->finishLogin(result);
    });
    return false;
}

void FacebookSession::finishLogin(const std::optional<QUrl> &url)
{
    // No result means the dialog was cancelled; the state is cleared so a late redirect carrying
    // it is refused.
    if (!url) {
        m_pendingState.clear();
        setState(State::ClosedLoginFailed, QStringLiteral("The Facebook login was cancelled"));
        return;
    }
    // handleOpenURL returns false when the address is not the redirect or its state does not
    // match; a failure it reports itself returns true.
    if (!handleOpenURL(*url)) {
        m_pendingState.clear();
        setState(State::ClosedLoginFailed, QStringLiteral("The Facebook login returned an unexpected answer"));
    }
}

bool FacebookSession::isUnder(const QUrl &url, const QUrl &prefix)
{
    // Compares scheme, host, port and path only, so the query and fragment the service adds do not
    // matter.
    return url.isValid() && url.scheme() == prefix.scheme() && url.host() == prefix.host() &&
        url.port() == prefix.port() && url.path() == prefix.path();
}

bool FacebookSession::handleOpenURL(const QUrl &url)
{
    if (m_pendingState.isEmpty() || !isUnder(url, redirectUrl()))
        return false;
    const QUrlQuery values = redirectValues(url);
    if (valueOf(values, QStringLiteral("state")) != m_pendingState)
        return false;
    // Cleared before the outcome is known, so the same redirect handled a second time is refused.
    m_pendingState.clear();

    const QString token = valueOf(values, QStringLiteral("access_token"));
    if (!token.isEmpty()) {
        SecretStore::shared().setValue(TokenSecretKey, token);
        setState(State::Open);
        return true;
    }
    QString error = valueOf(values, QStringLiteral("error_description"));
    if (error.isEmpty())
        error = valueOf(values, QStringLiteral("error"));
    if (error.isEmpty())
        error = QStringLiteral("The Facebook login gave no access token");
    setState(State::ClosedLoginFailed, error);
    // True here means the redirect belonged to this login, although the login failed.
    return true;
}

FacebookSession::State FacebookSession::state() const
{
    return m_state;
}

bool FacebookSession::isOpen() const
{
    return m_state == State::Open || m_state == State::OpenTokenExtended;
}

QString FacebookSession::accessToken() const
{
    // Read from the secret store on each call, so a token removed there is gone here too; empty
    // when there is none.
    return SecretStore::shared().value(TokenSecretKey).value_or(QString());
}

QStringList FacebookSession::permissions() const
{
    return m_permissions;
}

void FacebookSession::close()
{
    m_pendingState.clear();
    // A closed or failed session emits nothing more; any other state becomes Closed.
    if (m_state != State::Closed && m_state != State::ClosedLoginFailed)
        setState(State::Closed);
}

void FacebookSession::closeAndClearTokenInformation()
{
    // The token goes before close(), so a stateChanged handler already finds no token.
    SecretStore::shared().remove(TokenSecretKey);
    close();
}

void FacebookSession::setState(State state, const QString &error)
{
    // The same state emits again only when it carries an error, so each failure is reported.
    if (state == m_state && error.isEmpty())
        return;
    m_state = state;
    emit stateChanged(state, error);
}

void FacebookSession::requestMe(QObject *context, std::function<void(const QVariantMap &, const QString &)> done)
{
    const QString token = accessToken();
    if (!isOpen() || token.isEmpty()) {
        // Deferred, so done never runs inside requestMe; with no context the session is the
        // receiver.
        QTimer::singleShot(0, context ? context : this,
                           [done] { done({}, QStringLiteral("The Facebook session is not open")); });
        return;
    }
    QUrl url = graphUrl().resolved(QUrl(QStringLiteral("me")));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("fields"), QStringLiteral("id,name,email,gender,birthday"));
    url.setQuery(query);
    HttpClient::Options options;
    options.maximumAnswerBytes = MaximumGraphAnswerBytes;
    options.deadline = GraphDeadlineMs;
    // The token goes in a header, never in the address.
    options.headers = {{QByteArrayLiteral("Authorization"), "Bearer " + token.toUtf8()}};
    HttpClient::Callbacks callbacks;
    // A token the graph refuses (expired, revoked) is of no more use: it goes, and the session
    // closes, so the next sign-in asks Facebook again instead of sending it once more.
    const QPointer<FacebookSession> self(this);
    // The QPointer lets a reply that comes after the session is gone leave the token alone.
    const auto refused = [self] {
        if (!self)
            return;
        SecretStore::shared().remove(TokenSecretKey);
        self->close();
    };
    callbacks.failure = [done, refused](const HttpError &error) {
        // Only statuses 400 and 401 drop the token; other statuses and connection failures keep
        // it, and all are still reported through done.
        if (error.kind == HttpError::Kind::Status && (error.status == 400 || error.status == 401))
            refused();
        if (error.kind == HttpError::Kind::NotJson) {
            done({}, QStringLiteral("The Facebook profile answer is not readable"));
            return;
        }
        // The message names the status number, "no connection", or the client's own description
        // for other kinds.
        const QString why = error.kind == HttpError::Kind::Status ? QStringLiteral("HTTP status %1").arg(error.status)
            : error.kind == HttpError::Kind::Connection           ? QStringLiteral("no connection")
                                                                  : error.description;
        done({}, QStringLiteral("The Facebook profile could not be loaded (%1)").arg(why));
    };
    callbacks.success = [done, refused](const HttpResponse &response) {
        const QJsonDocument &document = response.json;
        if (!document.isObject()) {
            done({}, QStringLiteral("The Facebook profile answer is not readable"));
            return;
        }
        QVariantMap me;
        const QJsonObject object = document.object();
        // The graph refuses inside a 200 too ("error" with its own message and code): no profile.
        const QJsonValue error = object.value(QLatin1String("error"));
        // Any error value other than absent, null, false or an empty string counts as a refusal; a
        // numeric code is named in the message.
        if (!error.isUndefined() && !error.isNull() && error != QJsonValue(false) && error != QJsonValue(QString())) {
            const QJsonValue code = error.toObject().value(QLatin1String("code"));
            refused();
            done({},
                 code.isDouble() ? QStringLiteral("The Facebook profile was refused (code %1)").arg(code.toInteger())
                                 : QStringLiteral("The Facebook profile was refused"));
            return;
        }
        // Only string and number values are kept, numbers as integer text: an id sent as 1234
        // becomes "1234"; other types are left out.
        for (const char *key : {"id", "name", "email", "gender", "birthday"}) {
            const QJsonValue value = object.value(QLatin1String(key));
            if (value.isString())
                me.insert(QLatin1String(key), value.toString());
            else if (value.isDouble())
                me.insert(QLatin1String(key), QString::number(value.toInteger()));
        }
        // A profile without an id names nobody to sign in as.
        const QString id = me.value(QStringLiteral("id")).toString();
        // A missing id and "0" are both refused.
        if (id.isEmpty() || id == QLatin1String("0")) {
            done({}, QStringLiteral("The Facebook profile names no member"));
            return;
        }
        done(me, QString());
    };
    HttpClient::shared().get(url, context ? context : this, std::move(callbacks), HttpClient::Expect::Json, options);
}

void FacebookSession::presentFeedDialog(const QVariantMap &params)
{
    QUrl url = feedDialogUrl();
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("app_id"), QString::fromLatin1(QUrl::toPercentEncoding(m_appId)));
    // Only name, link and description are taken from params; empty values are left out.
    for (const char *key : {"name", "link", "description"}) {
        const QString value = params.value(QLatin1String(key)).toString();
        if (!value.isEmpty())
            query.addQueryItem(QLatin1String(key), QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    query.addQueryItem(QStringLiteral("redirect_uri"),
                       QString::fromLatin1(QUrl::toPercentEncoding(redirectUrl().toString(QUrl::FullyEncoded))));
    url.setQuery(query);
    if (!m_presenter)
        m_presenter = defaultPresenter();
    // Without any presenter the dialog is not shown, and its result is ignored either way.
    if (m_presenter)
        m_presenter->present(url, redirectUrl(), [](const std::optional<QUrl> &) {});
}

void FacebookSession::setDialogPresenter(std::shared_ptr<FacebookDialogPresenter> presenter)
{
    m_presenter = std::move(presenter);
}

std::shared_ptr<FacebookDialogPresenter> &FacebookSession::defaultPresenter()
{
    // One presenter slot per process, shared by every session that has none of its own; empty
    // until setDefaultDialogPresenter is called.
    static std::shared_ptr<FacebookDialogPresenter> presenter;
    return presenter;
}

void FacebookSession::setDefaultDialogPresenter(std::shared_ptr<FacebookDialogPresenter> presenter)
{
    defaultPresenter() = std::move(presenter);
}
