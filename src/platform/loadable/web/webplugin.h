#pragma once

#include "platform/ui/weblibrary.h"

#include <QObject>

// The web library's root object. Built as a library of its own, linked with the web engine and
// nothing of the client's, and loaded on first use (platform/ui/loadablelibrary.h).
class WebPlugin : public QObject, public WebLibrary
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QuorviaWebLibrary_iid)
    Q_INTERFACES(WebLibrary)
public:
    std::unique_ptr<WebContent> createContent(QWidget *parent, WebProfile profile, WebContent::Events events) override;
    void presentRedirectWindow(const QString &title, const QUrl &url, const QUrl &redirectPrefix,
                               std::function<void(const std::optional<QUrl> &)> finished) override;
    void forgetSiteSession() override;
    bool warmUp() override;
};
