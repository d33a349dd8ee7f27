#pragma once

#include <QString>

namespace Html {
// Decodes named ("&amp;", "&eacute;", ...) and numeric ("&#39;", "&#x27;") character entities.
// Tags are left exactly as they are; unknown entities stay as written.
QString decodeEntities(const QString &text);
// Removes every "<...>" run (a "<" without a ">" after it stays) and trims the ends.
QString flattenTags(const QString &html);
// Site text as the member reads it: tags flattened, then entities decoded, so an escaped "&lt;b&gt;"
// shows as the text "<b>". Every place that shows site text uses this; what goes back to the site
// is the text as it came.
QString plainText(const QString &text);
}
