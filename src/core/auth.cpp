/*
 * Signs a member in by e-mail or Facebook, fetches the chat message key from the chat server, and
 * signs out, each as one Api::Operation sent through Api::call. Both sign-ins share sendLogin: its
 * success closure first saves any phrases, then takes a missing string "token" as a refusal.
 * Otherwise it records the token on the Auth if that object still exists, writes the session
 * settings and secrets, and only then tells the delegate. Every request captures its delegate when
 * sent and answers in the shared HTTP client's context, so stored settings change even after the
 * Auth is gone. Sign-out sends its request before ending the session and deleting the stored
 * secrets.
 */
#include "core/auth.h"

#include "core/apioperation.h"
#include "core/config.h"
#include "core/jsonread.h"
#include "core/logging.h"
#include "core/phrases.h"
#include "platform/httpclient.h"
#include "platform/secretstore.h"
#include "platform/settings.h"

#include <QPointer>
#include <QUrlQuery>
#include <QUuid>

namespace {

// The settings key of the signed-in flag: a sign-in with a token writes it true, and any failed
// sign-in writes it false through storeSignedOut.
const QString IsUserLoginCompleted = QStringLiteral("isUserLoginCompleted");

// Answers outlive the Auth that asked: the settings are written either way.
QObject *requestContext()
{
    return &HttpClient::shared();
}

// Percent-encodes every character outside the unreserved set, so a '/', '?' or '&' inside a key,
// secret or hash cannot start a new path segment or query field in chatKeyUrl.
QString encoded(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The phrase dictionary of a sign-in answer, or nothing when "phrases" is not an object. Its texts
// are kept as the site sent them, as every other answer's are: a lookup decodes them, once.
std::optional<QVariantMap> phrasesOf(const QJsonObject &answer)
{
    const QJsonValue value = answer.value(QStringLiteral("phrases"));
    if (!value.isObject())
        return std::nullopt;
    return value.toObject().toVariantMap();
}

// The parser for sign-in and chat-key answers hands over the whole decoded object, so the closures
// read "token", "phrases" and the chat fields at its top level.
QJsonObject wholeAnswer(const Api::Answer &answer)
{
    return answer.document.object();
}

// The write is flushed at once, so the stored flag no longer reads signed in even if the app stops
// right after a failed sign-in.
void storeSignedOut()
{
    Settings &settings = Settings::standard();
    settings.setBool(IsUserLoginCompleted, false);
    settings.synchronize();
}

}

Auth::Auth(QObject *parent)
    : QObject(parent)
{
}

void Auth::setDelegate(AuthDelegate *delegate)
{
    m_delegate.set(delegate);
}

AuthDelegate *Auth::delegate() const
{
    return m_delegate.get();
}

bool Auth::loggedIn() const
{
    return m_loggedIn;
}

QString Auth::tokenKey() const
{
    return m_tokenKey;
}

void Auth::loginWith(const QString &email, const QString &password)
{
    const QUrl url(Config::siteUrl() + QStringLiteral("index.php?do=/accountapi/checkkey/"));
    sendLogin(Kind::Email, url, {{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}, email);
}

void Auth::loginWithFacebookAccount(const QString &fullName, const QString &email, const QString &gender,
                                    const QString &birthday, const QString &uid, const QString &accessToken)
{
    const QUrl url(Config::siteUrl() + QStringLiteral("accountapi/facebook"));
    // Only the exact text "male" maps to "1"; "Male", "female" or an empty gender are all sent as
    // "2".
    const QString genderCode = gender == QLatin1String("male") ? QStringLiteral("1") : QStringLiteral("2");
    sendLogin(Kind::Facebook, url,
              {{QStringLiteral("fullname"), fullName},
               {QStringLiteral("email"), email},
               {QStringLiteral("gender"), genderCode},
               {QStringLiteral("birthday"), birthday},
               {QStringLiteral("uid"), uid},
               {QStringLiteral("accessToken"), accessToken}},
              email);
}

// Example: a 404, or any error the transport marked refused, counts as a refusal; a 500 does not,
// and reaches the delegate as getChatMessageKeyUnreachable.
bool Auth::isRefusal(const ApiRequest::Error &error)
{
    return error.refused || (error.status >= 400 && error.status < 500);
}

QString Auth::chatServerUrlFrom(const QJsonObject &answer)
{
    const std::optional<QString> host = JsonRead::text(answer, QStringLiteral("chat_server_url"));
    if (!host || host->isEmpty())
        return QString();
    QString url = QStringLiteral("http://") + *host;
    url.remove(QStringLiteral(":8000"));
    return url;
}

void Auth::sendLogin(Kind kind, const QUrl &url, const ApiParams &fields, const QString &email)
{
    // The delegate is captured at send time, so an answer reaches the delegate set now, not one
    // set later; the QPointer lets the closure skip a destroyed Auth while still writing the
    // settings.
    const DelegateSlot<AuthDelegate>::Target delegate = m_delegate.capture();
    QPointer<Auth> self(this);

    auto success = [kind, email, delegate, self](const QJsonObject &answer) {
        // The phrases are kept before the token test, so a failed sign-in still updates them.
        if (const std::optional<QVariantMap> phrases = phrasesOf(answer))
            MultiLanguage::saveMultiLanguagePhraseToFile(MultiLanguage::FileName, phrases);

        // A token that is absent, null or a number is treated as a refused sign-in, even though
        // the transport already took the answer as a success.
        const QJsonValue tokenValue = answer.value(QStringLiteral("token"));
        if (!tokenValue.isString()) {
            qCWarning(lcCore) << "Failed logging in";
            storeSignedOut();
            if (AuthDelegate *target = delegate->get())
                target->failedLoggingIn(QStringLiteral("Wrong email or password"));
            return;
        }

        const QString token = tokenValue.toString();
        if (self) {
            self->m_loggedIn = true;
            self->m_tokenKey = token;
            self->m_memberEmail = email;
        }
        // The token and chat secret go to SecretStore, the rest to Settings. "accountName" is
        // written only for an e-mail sign-in, so a Facebook sign-in keeps the address typed
        // earlier.
        Settings &settings = Settings::standard();
        SecretStore &secrets = SecretStore::shared();
        settings.setBool(IsUserLoginCompleted, true);
        secrets.setValue(SecretStore::Token, token);
        if (kind == Kind::Email)
            settings.setString(QStringLiteral("accountName"), email);
        const qint32 userId = JsonRead::id(answer, QLatin1StringView("user_id"));

        // Without "chat_server_key", all three stay empty and are still written below, which
        // clears any key, secret or URL stored by an earlier member.
        QString chatKey, chatSecret, chatUrl;
        const std::optional<QString> key = JsonRead::text(answer, QStringLiteral("chat_server_key"));
        if (key) {
            chatKey = *key;
            chatSecret = JsonRead::text(answer, QStringLiteral("chat_server_secret"), QString()).value_or(QString());
            chatUrl = chatServerUrlFrom(answer);
        }
        settings.setInteger(QStringLiteral("userID"), userId);
        settings.setString(QStringLiteral("chatServerKey"), chatKey);
        secrets.setValue(SecretStore::ChatServerSecret, chatSecret);
        settings.setString(QStringLiteral("chatServerUrl"), chatUrl);
        settings.synchronize();

        // The delegate hears last, so loggedIn finds every setting stored; the Auth pointer it
        // gets is null when the Auth was destroyed meanwhile.
        if (AuthDelegate *target = delegate->get())
            target->loggedIn(self.data());
    };

    auto failure = [delegate](const Api::Error &error) {
        // The flag is down before the delegate hears of it, for both kinds of sign-in.
        storeSignedOut();
        qCWarning(lcCore) << "Sign-in failed:" << error.description;
        if (AuthDelegate *target = delegate->get())
            target->failedLoggingIn(QStringLiteral("Error when connecting to server"));
    };

    Api::Operation<QJsonObject> operation(QString(), fields, Api::WithoutOutput::Success, wholeAnswer);
    // A refused sign-in answers without a token, which the success path reads as refused.
    operation.at(url).sentAs(Api::Form::Post).readingItsOwnRefusal();
    // A Facebook sign-in names the member by their Facebook id: without one it would sign in nobody.
    if (kind == Kind::Facebook && fields.value(QStringLiteral("uid")).trimmed().isEmpty())
        operation.about(0);
    Api::call<QJsonObject>(operation, requestContext(), success, failure);
}

// The first call makes an uppercase UUID without braces and stores it under "identifierForVendor";
// later calls return that same value. A stored empty value is replaced as if none existed.
QString Auth::identifierForVendor()
{
    Settings &settings = Settings::standard();
    const QString key = QStringLiteral("identifierForVendor");
    QString identifier = settings.stringForKey(key).value_or(QString());
    if (identifier.isEmpty()) {
        identifier = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        settings.setString(key, identifier);
        settings.synchronize();
    }
    return identifier;
}

QUrl Auth::chatKeyUrl(const QString &chatServerUrl, const QString &chatServerKey, const QString &secret, qint32 userId,
                      const QString &hash)
{
    QUrl url(chatServerUrl);
    QString path = url.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    path += encoded(chatServerKey) + QStringLiteral("/register/");
    url.setPath(path, QUrl::StrictMode);
    url.setQuery(QStringLiteral("secret=") + encoded(secret) + QStringLiteral("&user_id=") + QString::number(userId) +
                     QStringLiteral("&hash=") + encoded(hash),
                 QUrl::StrictMode);
    return url;
}

void Auth::getChatMessageKeyWithChatServerKey(const QString &chatServerKey, qint32 userId, const QString &secretKey)
{
    // When "chatServerUrl" was never stored, the URL is empty and the request fails with the
    // not-configured text given to at() below.
    const QString chatServerUrl =
        Settings::standard().stringForKey(QStringLiteral("chatServerUrl")).value_or(QString());
    const QUrl url = chatKeyUrl(chatServerUrl, chatServerKey, secretKey, userId, identifierForVendor());
    const DelegateSlot<AuthDelegate>::Target delegate = m_delegate.capture();

    auto success = [delegate](const QJsonObject &answer) {
        const std::optional<QString> message = JsonRead::text(answer, QStringLiteral("message"));
        SecretStore &secrets = SecretStore::shared();
        // An answer without "message" removes any stored key, so a key from an earlier
        // registration is not kept; the delegate then gets an empty optional.
        if (message)
            secrets.setValue(SecretStore::MessageKey, *message);
        else
            secrets.remove(SecretStore::MessageKey);
        Settings::standard().synchronize();
        if (AuthDelegate *target = delegate->get())
            target->getChatMessageKeySuccessfullyWithMessageKey(message);
    };
    auto failure = [delegate](const Api::Error &error) {
        qCWarning(lcCore) << "Chat key request failed:" << error.description;
        AuthDelegate *target = delegate->get();
        if (!target)
            return;
        // This splits the failures for a caller that retries: refusals stop the tries, while
        // transport and 5xx failures are worth another try.
        if (isRefusal(error))
            target->getChatMessageKeyError(error.description);
        else
            target->getChatMessageKeyUnreachable(error.description);
    };
    Api::Operation<QJsonObject> operation(QString(), {}, Api::WithoutOutput::Success, wholeAnswer);
    Api::call<QJsonObject>(operation.at(url, QStringLiteral("The chat server address is not configured.")),
                           requestContext(), success, failure);
}

void Auth::logout()
{
    Api::Operation<Api::Done> operation(QStringLiteral("accountapi.logOut"),
                                        {{QStringLiteral("devive"), QStringLiteral("1")}}, Api::WithoutOutput::Success,
                                        Api::nothing);
    const DelegateSlot<AuthDelegate>::Target delegate = m_delegate.capture();
    Api::call<Api::Done>(
        operation.sentAs(Api::Form::Post).endingSession(), requestContext(),
        [delegate](const Api::Done &) {
            if (AuthDelegate *target = delegate->get())
                target->logoutSuccessfully();
        },
        [delegate](const Api::Error &error) {
            qCWarning(lcCore) << "Sign-out failed:" << error.description;
            if (AuthDelegate *target = delegate->get())
                target->logoutError(error.fullDescription);
        });

    // The request holds the token by now; nothing may use these once the member has left, and
    // nothing else made in their session goes out or is heard from now on.
    Api::endSession();
    // These three secrets are removed whatever the answer says. The signed-in flag, "userID" and
    // "chatServerKey" in Settings are left as they are.
    SecretStore &secrets = SecretStore::shared();
    secrets.remove(SecretStore::Token);
    secrets.remove(SecretStore::ChatServerSecret);
    secrets.remove(SecretStore::MessageKey);
}
