#pragma once

// Two members on one desktop: the first signed in under their token, the second signing in after
// the first signed out.
#include "apptesting.h"
#include "core/auth.h"
#include "core/entitystore.h"
#include "fixture-site/fixturesite.h"
#include "support/testsupport.h"

#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace membersessions {

inline const QString FirstToken = QStringLiteral("first-member-token-a1");
inline const QString SecondToken = QStringLiteral("second-member-token-b2");
inline const QString CheckKey = QStringLiteral("/accountapi/checkkey/");

// Hears how a sign-in or a sign-out ended.
class SignedOut : public QObject, public AuthDelegate
{
public:
    bool done = false;
    bool in = false;
    void logoutSuccessfully() override { done = true; }
    void logoutError(const QString &) override { done = true; }
    void loggedIn(Auth *) override { in = true; }
};

// The second member signs in with e-mail and password, answered with their token.
inline bool signInSecond(fixture::FixtureSite &site, QObject *parent)
{
    site.scriptNext(CheckKey,
                    fixture::Response::json(QJsonObject{{QStringLiteral("token"), SecondToken},
                                                        {QStringLiteral("user_id"), QStringLiteral("2")}}));
    SignedOut delegate;
    auto *auth = new Auth(parent);
    auth->setDelegate(&delegate);
    auth->loginWith(QStringLiteral("second@example.com"), QStringLiteral("second-password"));
    return QTest::qWaitFor([&delegate] { return delegate.in; }, testsupport::EventTimeoutMs);
}

// Rows of `table` in the store file once what waits is written; -1 when it cannot be written. A
// save gives up after a short wait for the writer's work under way (a sign-out's removal of the
// file among it), which a loaded machine can outlast: it is tried until it goes through.
inline int storedRows(const QString &table)
{
    if (!QTest::qWaitFor([] { return EntityStore::shared().save(); }, testsupport::EventTimeoutMs))
        return -1;
    const QString connection = QStringLiteral("member-sessions-check");
    int rows = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(EntityStore::shared().filePath());
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM ") + table) && query.next())
                rows = query.value(0).toInt();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return rows;
}

} // namespace membersessions
