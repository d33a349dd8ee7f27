// The site's mobile pages that the web screens open: an item's page in its mobile form
// ("<site>mobile/blog/7/"; a doubled slash after the site address is served the same) and
// the mobile pages under "index.php?do=/mobile/..." that no other area serves. Each page names
// what it shows, never the login token the client appends.
#include "fixture-site/fixturesite.h"

#include <QStringList>

namespace fixture {

namespace {

// The words of a path: "/mobile/blog/7/&loginToken=x" gives "blog 7".
QStringList wordsOf(QString path)
{
    const qsizetype cut = path.indexOf(QLatin1Char('&'));
    if (cut >= 0)
        path.truncate(cut);
    QStringList words = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    words.removeAll(QStringLiteral("mobile"));
    words.removeAll(QStringLiteral("index.php"));
    return words;
}

// `more` is the address of the page's "More about" link, relative to the page.
Response mobilePage(const QStringList &words, const QString &more = QStringLiteral("more/"))
{
    const QString title = words.isEmpty() ? QStringLiteral("Home") : words.join(QLatin1Char(' ')).toHtmlEscaped();
    const QString heading = title.left(1).toUpper() + title.mid(1);
    const QString html =
        QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>%1</title>"
                       "<style>body{margin:0;font-family:sans-serif;background:#f2f2f2;color:#333}"
                       "header{background:#41a3d7;color:#fff;padding:14px 16px;font-size:17px;font-weight:bold}"
                       "main{margin:12px;padding:14px;background:#fff;border-radius:6px;line-height:1.5}"
                       "a{color:#41a3d7}</style></head><body><header>%2</header>"
                       "<main><p>This is the mobile page of <b>%1</b> on the demo site.</p>"
                       "<p><a href=\"%3\">More about %1</a></p></main></body></html>")
            .arg(title, heading, more.toHtmlEscaped());
    return Response::html(html.toUtf8());
}

void install(FixtureSite &site)
{
    const auto page = [](const Request &request) { return mobilePage(wordsOf(request.path)); };
    site.onPath(QStringLiteral("//mobile/*"), page);
    site.onPath(QStringLiteral("/mobile/*"), page);
    // Pages under "index.php?do=..." that no area has a handler for.
    site.onPath(QStringLiteral("/index.php"), [](const Request &request) {
        QString doPath = request.query.queryItemValue(QStringLiteral("do"), QUrl::FullyDecoded);
        // "more/" would resolve against "/index.php": the link names the "do" path itself.
        const qsizetype cut = doPath.indexOf(QLatin1Char('&'));
        const QString base = cut >= 0 ? doPath.left(cut) : doPath;
        const QString more = QStringLiteral("index.php?do=") + base +
            (base.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + QStringLiteral("more/");
        return mobilePage(wordsOf(doPath), more);
    });
}

AreaRegistration registration("popups", &install);

}

}
