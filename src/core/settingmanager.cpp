/*
 * Fetches the site's settings from before sign-in and turns the answer into the dictionary the
 * delegate receives. settingsOperation builds a request with no parameters; its parser logs only
 * the answer's keys and passes the object to settingsFromAnswer. getSettingDictFromServer sends
 * that operation under the member session's context. It reports success, or the error's full
 * description, to the delegate captured at that moment.
 */
#include "core/settingmanager.h"

#include "core/apioperation.h"
#include "core/config.h"
#include "core/jsonread.h"
#include "core/logging.h"
#include "platform/httpclient.h"

#include <QJsonDocument>

SettingManager &SettingManager::defaultManager()
{
    static SettingManager manager;
    return manager;
}

void SettingManager::setSettingManagerDelegate(SettingManagerDelegate *delegate)
{
    m_delegate.set(delegate);
}

SettingManagerDelegate *SettingManager::settingManagerDelegate() const
{
    return m_delegate.get();
}

QVariantMap SettingManager::settingsFromAnswer(const QJsonObject &answer)
{
    QVariantMap settings;
    // A null or non-object "phrases" is left out, so it can never replace the dictionary.
    const QJsonValue phrases = answer.value(QStringLiteral("phrases"));
    if (phrases.isObject())
        settings.insert(QStringLiteral("phrases"), phrases.toObject().toVariantMap());
    // display_fb goes into every dictionary, whatever JsonRead::truth makes of a missing or null
    // key. Delegates can read it without checking that it is there.
    settings.insert(QStringLiteral("display_fb"), JsonRead::truth(answer, QStringLiteral("display_fb")));
    const QJsonValue appId = answer.value(QStringLiteral("app_id"));
    // A numeric id is turned into text, so delegates see one type: 1234 becomes "1234". Null, a
    // bool or any other kind leaves app_id out.
    if (appId.isString())
        settings.insert(QStringLiteral("app_id"), appId.toString());
    else if (appId.isDouble())
        settings.insert(QStringLiteral("app_id"), QString::number(appId.toInteger()));
    return settings;
}

Api::Operation<QVariantMap> SettingManager::settingsOperation()
{
    // Asked before anybody signs in: no parameters and no token.
    return Api::Operation<QVariantMap>(QString(), {}, Api::WithoutOutput::Success,
                                       [](const Api::Answer &answer) {
                                           const QJsonObject object = answer.document.object();
                                           // The keys only: the whole answer (every phrase) would flood the log.
                                           qCDebug(lcCore).noquote()
                                               << "setting keys:" << object.keys().join(QLatin1Char(','));
                                           return settingsFromAnswer(object);
                                       })
        .at(QUrl(Config::siteUrl() + QStringLiteral("index.php?do=/accountapi/setting/")));
}

void SettingManager::getSettingDictFromServer()
{
    // Success and failure both go to the delegate captured here; on failure it gets the full
    // description rather than the short one.
    Api::send<SettingManagerDelegate, QVariantMap>(settingsOperation(), MemberSession::context(), m_delegate.capture(),
                                                   &SettingManagerDelegate::getSettingDictSuccessfullyWithDict,
                                                   Api::fullDescription(&SettingManagerDelegate::getSettingDictError));
}
