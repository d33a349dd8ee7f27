/*
 * Turns the member answer of accountapi.getUserInfo into Module entities created through the
 * shared EntityStore. request builds the operation with modulesOperation and sends it with the
 * member session's context. The pages flag picks both the parser (pagesFrom or modulesFrom) and
 * which pair of delegate callbacks gets the result or the error. Results go to the delegate that
 * m_delegate captured when the request was sent.
 */
#include "core/modulemanager.h"

#include "core/apioperation.h"
#include "core/entitystore.h"
#include "core/jsonread.h"
#include "core/logging.h"
#include "platform/httpclient.h"

namespace {

QString textOrName(const QJsonObject &object, const QString &key)
{
    // The key is both the null value and the fallback, so a missing, null or unreadable member
    // reads as the key's own name: "icon": null reads "icon".
    return JsonRead::text(object, key, key).value_or(key);
}

QJsonObject outputOf(const QJsonObject &answer)
{
    // A missing or non-object "output" gives an empty object, so both parsers then return an empty
    // list.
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
    // Entries come in QJsonObject's order, which is sorted by key rather than the order the site
    // sent them. Members that are not objects are skipped.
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
    // "sidebar_item" is walked as an array; any other value gives no pages.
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

Api::Operation<ModuleList> ModuleManager::modulesOperation(qint32 userId, bool pages)
{
    // Both readings send the same request with "login" set to "true"; only the parser chosen by
    // `pages` differs.
    return {QStringLiteral("accountapi.getUserInfo"),
            {{QStringLiteral("user_id"), QString::number(userId)}, {QStringLiteral("login"), QStringLiteral("true")}},
            Api::WithoutOutput::Success,
            [pages](const Api::Answer &answer) {
                const QJsonObject object = answer.document.object();
                return pages ? pagesFrom(object) : modulesFrom(object);
            }};
}

void ModuleManager::request(qint32 userId, bool pages)
{
    // Each reply calls only the callback pair chosen by `pages`, so the module and page requests
    // can share one delegate.
    Api::send<ModuleDelegate, ModuleList>(
        modulesOperation(userId, pages), MemberSession::context(), m_delegate.capture(),
        [pages](ModuleDelegate &target, const ModuleList &result) {
            if (pages)
                target.getModulePagesInfoSuccessfullyWith(result);
            else
                target.getModuleInfoFromWebserviceSuccessfullyWith(result);
        },
        [pages](ModuleDelegate &target, const Api::Error &error) {
            // The module request reports before it logs, the page request after.
            if (pages) {
                qCWarning(lcCore).noquote() << error.description;
                target.getModulePagesInfoError(error.description);
            } else {
                target.getModuleInfoFromWebserviceError(error.description);
                qCWarning(lcCore).noquote() << error.description;
            }
        });
}
