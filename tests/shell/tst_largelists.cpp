// Every list the client reads is parsed off the window's thread once its answer is large, whatever
// screen asks for it. The walk opens every route of the catalogue against the demo site, whose
// every list answer is made long (its rows repeated past the size from which answers are read
// aside); each such answer that reaches its parser must be parsed on a worker, never on the
// window's thread. A screen or list operation added later is walked without editing this test.
#include "apptesting.h"
#include "catalogueroutes.h"
#include "longanswers.h"
#include "looktesting.h"
#include "support/testsupport.h"

#include "core/routes.h"
#include "fixture-site/fixturesite.h"
#include "platform/httpclient.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

Q_DECLARE_METATYPE(Route)

using namespace Qt::StringLiterals;

class TestLargeLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = looktesting::startDemo();
        QVERIFY(m_site);
        m_parsedWhere = std::make_unique<longanswers::ParsedWhere>();
        longanswers::lengthenEveryList(*m_site, [this](const QString &method) {
            m_lengthened.insert(method);
            m_walked.insert(method);
        });
        m_calls = std::make_unique<looktesting::ApiCalls>(m_site.get());
    }

    void cleanupTestCase()
    {
        QStringList walked = m_walked.values();
        walked.sort();
        qInfo().noquote() << "Long lists walked:" << walked.join(u", "_s);
        m_parsedWhere.reset();
        testsupport::stopSite(m_site);
    }

    void everyLongListIsParsedAside_data()
    {
        QTest::addColumn<Route>("route");
        for (const auto &[name, route] : catalogueroutes::everyRoute(m_site->url()))
            QTest::addRow("%s", qPrintable(name)) << route;
    }

    void everyLongListIsParsedAside()
    {
        QFETCH(Route, route);
        m_lengthened.clear();
        m_parsedWhere->seen.clear();
        looktesting::Frame frame;
        QVERIFY(QTest::qWaitForWindowExposed(frame.container.get()));
        QPointer<ViewController> screen = frame.open(route);
        QVERIFY2(screen, "the route opens nothing");
        QVERIFY(m_calls->arrive());
        // Every long list the screen was sent reaches its parser, and each is parsed aside.
        QTRY_VERIFY2_WITH_TIMEOUT(parsedAll(), qPrintable(missing()), testsupport::EventTimeoutMs);
        QStringList onMain;
        for (auto it = m_parsedWhere->seen.cbegin(); it != m_parsedWhere->seen.cend(); ++it) {
            if (m_lengthened.contains(it.key()) && it->contains(u"on the main thread"_s))
                onMain << it.key();
        }
        QVERIFY2(onMain.isEmpty(), qPrintable(u"parsed on the window's thread: "_s + onMain.join(u", "_s)));
        frame.container.reset();
        apptesting::settle();
        QVERIFY(m_calls->arrive());
    }

private:
    bool parsedAll() const
    {
        return std::all_of(m_lengthened.cbegin(), m_lengthened.cend(),
                           [this](const QString &method) { return m_parsedWhere->seen.contains(method); });
    }
    QString missing() const
    {
        QStringList methods;
        for (const QString &method : m_lengthened) {
            if (!m_parsedWhere->seen.contains(method))
                methods << method;
        }
        return u"long lists never parsed: "_s + methods.join(u", "_s);
    }
    std::unique_ptr<fixture::FixtureSite> m_site;
    QSet<QString> m_lengthened; // the methods whose list answers were made long for this row
    QSet<QString> m_walked; // and for every row
    std::unique_ptr<looktesting::ApiCalls> m_calls;
    std::unique_ptr<longanswers::ParsedWhere> m_parsedWhere;
};

QUORVIA_TEST_MAIN(TestLargeLists)
#include "tst_largelists.moc"
