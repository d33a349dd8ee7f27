/*
 * Reaches the web library through the loader, which loads it on the first instance() call;
 * forgetSiteSessionIfLoaded checks first and never loads it.
 */
#include "platform/ui/weblibrary.h"

#include "platform/ui/loadablelibrary.h"

WebLibrary *WebLibrary::instance()
{
    return qobject_cast<WebLibrary *>(LoadableLibrary::load(QString::fromLatin1(BaseName)));
}

void WebLibrary::forgetSiteSessionIfLoaded()
{
    if (!LoadableLibrary::isLoaded(QString::fromLatin1(BaseName)))
        return;
    if (WebLibrary *library = instance())
        library->forgetSiteSession();
}
