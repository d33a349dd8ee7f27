#include "core/modulemanager.h"

#include "core/apirequest.h"
#include "core/entitystore.h"
#include "core/jsonread.h"
#include "core/logging.h"
#include "platform/httpclient.h"

#include <QJsonDocument>

namespace {

QString textOrName(const QJsonObject &object, const QString &key)
{
    return JsonRead::text(object, key, key).value_or(key);
}

QJsonObject outputOf(const QJsonObject &answer)
{
    return answer.value(QStringLiteral("output")).toObject();
}

}

ModuleManager &ModuleManager::defaultManager()
{
    static ModuleManager manager;
    return manager;
}

void ModuleManager::setDelegate(ModuleDelegate *delegate)
{
    m_delegate.set(delegate);
}

ModuleDelegate *ModuleManager::delegate() const
{
    return m_delegate.get();
}

ModuleList ModuleManager::modulesFrom(const QJsonObject &answer)
{
    ModuleList modules;
    const QJsonObject entries = outputOf(answer).value(QStringLiteral("appMod")).toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!it.value().isObject())
            continue;
        const QJsonObject entry = it.value().toObject();
        auto module = EntityStore::shared().create<Module>();
        module->mName = textOrName(entry, QStringLiteral("module"));
        module->mLink = textOrName(entry, QStringLiteral("link"));
        module->mImage = textOrName(entry, QStringLiteral("icon"));
        modules.push_back(module);
    }
    return modules;
}

ModuleList ModuleManager::pagesFrom(const QJsonObject &answer)
{
    ModuleList pages;
    for (const QJsonObject &element : JsonRead::objects(outputOf(answer).value(QStringLiteral("sidebar_item")))) {
        auto page = EntityStore::shared().create<Module>();
        page->mPageName = textOrName(element, QStringLiteral("title"));
        page->mPageImage = textOrName(element, QStringLiteral("icon_image"));
        pages.push_back(page);
    }
    return pages;
}

void ModuleManager::moduleInfoFromWebServiceWith(qint32 userId)
{
    request(userId, false);
}

void ModuleManager::modulePagesInfoFromWebServiceWith(qint32 userId)
{
    request(userId, true);
}

void ModuleManager::request(qint32 userId, bool pages)
{
    const ApiParams params = ApiRequest::params(
        QStringLiteral("accountapi.getUserInfo"),
        {{QStringLiteral("user_id"), QString::number(userId)}, {QStringLiteral("login"), QStringLiteral("true")}});
    const auto delegate = m_delegate.capture();
    ApiRequest::sendRaw(
        ApiRequest::Form::Get, params, &HttpClient::shared(),
        [delegate, pages](const QJsonDocument &document) {
            const QJsonObject answer = document.object();
            ModuleDelegate *target = delegate->get();
            if (pages) {
                const ModuleList result = pagesFrom(answer);
                if (target)
                    target->getModulePagesInfoSuccessfullyWith(result);
            } else {
                const ModuleList result = modulesFrom(answer);
                if (target)
                    target->getModuleInfoFromWebserviceSuccessfullyWith(result);
            }
        },
        [delegate, pages](const ApiRequest::Error &error) {
            ModuleDelegate *target = delegate->get();
            // The module request reports before it logs, the page request after.
            if (pages) {
                qCWarning(lcCore).noquote() << error.description;
                if (target)
                    target->getModulePagesInfoError(error.description);
            } else {
                if (target)
                    target->getModuleInfoFromWebserviceError(error.description);
                qCWarning(lcCore).noquote() << error.description;
            }
        });
}
