#pragma once

#include <QString>

namespace Html {
// Decodes named ("&amp;", "&eacute;", ...) and numeric ("&#39;", "&#x27;") character entities.
// Tags are left exactly as they are; unknown entities stay as written.
QString decodeEntities(const QString &text);
// Removes tags, comments and declarations, read where an HTML tokenizer reads them: a "<" that starts
// none ("1 < 2", "<3") or is never closed stays as text. Block elements and <br> become line breaks
// (white space around them is markup layout and goes), table cells are set apart by a space, script
// and style content goes, other white space stays as it is; the ends are trimmed.
QString flattenTags(const QString &html);
// Site text as the member reads it: tags flattened, then entities decoded, so an escaped "&lt;b&gt;"
// shows as the text "<b>". Every place that shows site text uses this; what goes back to the site
// is the text as it came. Text the member typed and the client shows before the site answers with
// it is kept in the site's form (QString::toHtmlEscaped), so it shows exactly as typed.
QString plainText(const QString &text);
// Text a member typed, as the site's answers hold it (comments, statuses, posts, listing and event
// fields): entities decoded and a <br> the site stored for a typed new line made a line break again;
// anything else shaped like a tag is what the member wrote and stays. Never flattened: "x<y and y>z"
// shows whole. Live chat text, which no site stored, takes only decodeEntities.
QString typedText(const QString &text);
// A widget's tip that shows `text` (already plain) as it is: Qt reads a tip that looks like markup
// as rich text, so an escaped "<h1>" in a title would show as a heading.
QString toolTip(const QString &text);
}
