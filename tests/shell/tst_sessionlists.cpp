// A list parsed aside belongs to the member's session of the moment it was asked for. The walk
// opens every route of the catalogue against the demo site, every list answer made long, and ends
// the member's session as the screen's first long list goes to its parser: what the parse yields
// goes nowhere (the session counts it dropped, none of its entities join the store, nobody is
// told). A screen or list operation added later is walked without editing this test.
#include "apptesting.h"
#include "catalogueroutes.h"
#include "longanswers.h"
#include "looktesting.h"
#include "support/testsupport.h"

#include "core/apioperation.h"
#include "core/routes.h"
#include "fixture-site/fixturesite.h"
#include "platform/membersession.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>
#include <QTest>

Q_DECLARE_METATYPE(Route)

using namespace Qt::StringLiterals;

class TestSessionLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = looktesting::startDemo();
        QVERIFY(m_site);
        longanswers::lengthenEveryList(*m_site, {});
        m_parsedWhere = std::make_unique<longanswers::ParsedWhere>();
        m_parsedWhere->onParse = [this](const QString &method, bool aside) {
            if (!aside || !m_endAtNextParse)
                return;
            m_endAtNextParse = false;
            m_ended << method;
            // Once the parse is on its way, before its result comes back.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { Api::endSession(); }, Qt::QueuedConnection);
        };
        m_calls = std::make_unique<looktesting::ApiCalls>(m_site.get());
    }

    void cleanupTestCase()
    {
        qInfo().noquote() << "Lists parsed for a session that ended:" << m_walked.join(u", "_s);
        m_parsedWhere.reset();
        testsupport::stopSite(m_site);
    }

    void listParsedForAnEndedSessionGoesNowhere_data()
    {
        QTest::addColumn<Route>("route");
        for (const auto &[name, route] : catalogueroutes::everyRoute(m_site->url()))
            QTest::addRow("%s", qPrintable(name)) << route;
    }

    void listParsedForAnEndedSessionGoesNowhere()
    {
        QFETCH(Route, route);
        m_ended.clear();
        m_endAtNextParse = true;
        const int droppedBefore = MemberSession::dropped(MemberSession::Work::ParsedAnswer);
        {
            looktesting::Frame frame;
            QVERIFY(QTest::qWaitForWindowExposed(frame.container.get()));
            QPointer<ViewController> screen = frame.open(route);
            QVERIFY2(screen, "the route opens nothing");
            QVERIFY(m_calls->arrive());
            m_endAtNextParse = false;
            if (!m_ended.isEmpty()) {
                QTRY_VERIFY2(MemberSession::dropped(MemberSession::Work::ParsedAnswer) > droppedBefore,
                             qPrintable(m_ended.join(u", "_s) + u" was taken after its session ended"_s));
                m_walked << m_ended;
            }
        }
        apptesting::settle();
        QVERIFY(m_calls->arrive());
        if (m_ended.isEmpty())
            QSKIP("the screen reads no long list");
    }

private:
    std::unique_ptr<fixture::FixtureSite> m_site;
    std::unique_ptr<longanswers::ParsedWhere> m_parsedWhere;
    std::unique_ptr<looktesting::ApiCalls> m_calls;
    bool m_endAtNextParse = false;
    QStringList m_ended; // the list whose session ended as it was parsed, in this row
    QStringList m_walked; // and in every row
};

QUORVIA_TEST_MAIN(TestSessionLists)
#include "tst_sessionlists.moc"
