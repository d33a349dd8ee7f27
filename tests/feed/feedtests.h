#pragma once

// Helpers shared by the feed suites.

#include "fixture-site/fixturesite.h"
#include "platform/secretstore.h"
#include "support/testsupport.h"

#include <QMap>
#include <QString>
#include <QTest>

#include <memory>

namespace feedtests {

using Params = QMap<QString, QString>;

// A recorded delegate call against its expectation. An expectation ending in ':' names an error
// callback: the call must carry a text after it, and that text must not hold the login token.
inline void verifyCall(const QString &call, const QString &expected, const QString &token)
{
    if (!expected.endsWith(QLatin1Char(':'))) {
        QCOMPARE(call, expected);
        return;
    }
    QVERIFY2(call.startsWith(expected) && call.size() > expected.size(), qPrintable(call));
    QVERIFY2(!call.contains(token), qPrintable(call));
}

}
