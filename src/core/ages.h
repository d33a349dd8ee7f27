#pragma once

#include <QDateTime>
#include <QString>

// The site words an age once, as of its answer ("3 hours ago", "A few seconds", "by Dana, a few
// seconds"). A screen that shows it later shows it as of then: the phrase, said at `said`, is
// worded again from the moment it stands for. A phrase of another shape ("Yesterday", a date) and
// one said at no known moment stay as they are.
namespace Ages {

QString asOf(const QString &phrase, const QDateTime &said, const QDateTime &now = QDateTime::currentDateTimeUtc());
// The phrase of an age of `minutes`, in the site's words ("A few seconds", "1 minute ago",
// "3 hours ago", "2 days ago").
QString phraseFor(qint64 minutes);

}
