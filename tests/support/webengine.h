#pragma once

// The web engine behind a web view, for suites that drive its page directly. Inline only: a suite
// that does not include this links no web engine, so it can show that the client starts without it.
#include "platform/ui/webview.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

namespace testsupport {

// The engine's page behind `view`, or null when the web library is not there.
inline QWebEnginePage *enginePage(const WebView *view)
{
    auto *engine = qobject_cast<QWebEngineView *>(view ? view->engineView() : nullptr);
    return engine ? engine->page() : nullptr;
}

// The engine's profile the web views of `profile` run in.
inline QWebEngineProfile *engineProfile(WebProfile profile)
{
    WebView probe(nullptr, profile);
    QWebEnginePage *page = enginePage(&probe);
    return page ? page->profile() : nullptr;
}

}
