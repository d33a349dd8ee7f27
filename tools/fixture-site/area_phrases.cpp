// The demo site's English phrases. The settings page that delivers them belongs to the session
// area; this file only owns the dictionary.
#include "core/englishphrases.h"
#include "fixture-site/demodata.h"

#include <QJsonObject>

namespace fixture {

QJsonObject demoPhrases()
{
    // The site's English is the client's own, sent the way the site sends text: with "&", "<",
    // quotes and apostrophes as entities. Only the sign-up line names the site.
    QJsonObject dictionary;
    for (const Phrases::BuiltInPhrase &phrase : Phrases::builtInEnglish) {
        QString text = QString::fromUtf8(phrase.english).toHtmlEscaped();
        text.replace(QLatin1Char('\''), QStringLiteral("&#039;"));
        dictionary.insert(QString::fromLatin1(phrase.key), text);
    }
    dictionary.insert(QStringLiteral("user.sign_up_for_ssitetitle"),
                      QStringLiteral("Sign Up for Quorvia &amp; Friends"));
    return dictionary;
}

}
