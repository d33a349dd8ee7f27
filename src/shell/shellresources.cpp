#include "shell/shellresources.h"

#include <QtGlobal>

// Outside any namespace, as Q_INIT_RESOURCE requires; the resource lives in a static library.
void initShellPictures()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(shellpictures);
        return true;
    }();
    Q_UNUSED(done);
}
