#pragma once

#include "core/apioperation.h"
#include "core/delegateslot.h"
#include "core/entities.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <vector>

using ModuleList = std::vector<std::shared_ptr<Module>>;

class ModuleDelegate
{
public:
    virtual ~ModuleDelegate() = default;
    virtual void getModuleInfoFromWebserviceSuccessfullyWith(const ModuleList &modules) { Q_UNUSED(modules) }
    virtual void getModuleInfoFromWebserviceError(const QString &error) { Q_UNUSED(error) }
    virtual void getModulePagesInfoSuccessfullyWith(const ModuleList &pages) { Q_UNUSED(pages) }
    virtual void getModulePagesInfoError(const QString &error) { Q_UNUSED(error) }
};

// The member's module entries and sidebar pages as plain Module entities, from the member answer.
// The menu in use reads the same entries through UserManager; this serves the older menu.
class ModuleManager
{
public:
    static ModuleManager &defaultManager();

    void setDelegate(ModuleDelegate *delegate);
    ModuleDelegate *delegate() const;

    void moduleInfoFromWebServiceWith(qint32 userId);
    void modulePagesInfoFromWebServiceWith(qint32 userId);

    // The member request read as module entries or as sidebar pages.
    static Api::Operation<ModuleList> modulesOperation(qint32 userId, bool pages);

    // "output"."appMod" entries: mName from "module", mLink from "link", mImage from "icon"; a
    // missing or null key gives the key's own name.
    static ModuleList modulesFrom(const QJsonObject &answer);
    // "output"."sidebar_item" elements: mPageName from "title", mPageImage from "icon_image".
    static ModuleList pagesFrom(const QJsonObject &answer);

private:
    ModuleManager() = default;
    void request(qint32 userId, bool pages);
    DelegateSlot<ModuleDelegate> m_delegate;
};
