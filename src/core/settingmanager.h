#pragma once

#include "core/apioperation.h"
#include "core/delegateslot.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVariantMap>

class SettingManagerDelegate
{
public:
    virtual ~SettingManagerDelegate() = default;
    // {"display_fb": bool, "app_id": text (only when given), "phrases": map (only when given)}.
    virtual void getSettingDictSuccessfullyWithDict(const QVariantMap &settings) { Q_UNUSED(settings) }
    // The error's full description.
    virtual void getSettingDictError(const QString &error) { Q_UNUSED(error) }
};

// The site's settings before anybody signs in: the phrases and whether, and with which
// application id, Facebook sign-in is offered.
class SettingManager
{
public:
    static SettingManager &defaultManager();

    void setSettingManagerDelegate(SettingManagerDelegate *delegate);
    SettingManagerDelegate *settingManagerDelegate() const;

    // GET "index.php?do=/accountapi/setting/" with no parameters and no token.
    void getSettingDictFromServer();

    // The operation behind it.
    static Api::Operation<QVariantMap> settingsOperation();

    // The settings dictionary of one answer.
    static QVariantMap settingsFromAnswer(const QJsonObject &answer);

private:
    SettingManager() = default;
    DelegateSlot<SettingManagerDelegate> m_delegate;
};
