#pragma once

#include <QString>

namespace Html {
// Decodes named ("&amp;", "&eacute;", ...) and numeric ("&#39;", "&#x27;") character entities.
// Tags are left exactly as they are; unknown entities stay as written.
QString decodeEntities(const QString &text);
}
