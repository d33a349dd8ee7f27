/*
 * Casts the loaded media library's root object to MediaLibrary, else null.
 */
#include "platform/ui/medialibrary.h"

#include "platform/ui/loadablelibrary.h"

MediaLibrary *MediaLibrary::instance()
{
    return qobject_cast<MediaLibrary *>(LoadableLibrary::load(QString::fromLatin1(BaseName)));
}
