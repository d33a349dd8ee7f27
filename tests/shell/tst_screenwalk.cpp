// The whole client in one process: every route of the catalogue opened against the demo site the
// way the shell opens it, its first answer painted and looked at as the member sees it (every row
// in view on the screen, no line of text cut at its label's edge), scrolled to the end and back,
// and closed.
// Every module's screens run side by side here, so the sanitized twin of this suite is where two
// modules' code that cannot live in one program (two types of one name) shows.
#include "apptesting.h"
#include "catalogueroutes.h"
#include "looktesting.h"
#include "support/testsupport.h"

#include "application.h"
#include "core/routes.h"
#include "fixture-site/fixturesite.h"
#include "platform/httpclient.h"
#include "platform/ui/animations.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "shell/routeopener.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

Q_DECLARE_METATYPE(Route)

namespace {

bool isApiCall(const QString &path)
{
    return path == QLatin1String("/api.php");
}

}

class TestScreenWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = looktesting::startDemo();
        QVERIFY(m_site);
        // The site's API calls asked and answered: a screen has its answers once both agree.
        connect(m_site.get(), &fixture::FixtureSite::requestReceived, this, [this](const fixture::Request &request) {
            if (isApiCall(request.path))
                ++m_asked;
        });
        connect(HttpClient::shared().networkAccessManager(), &QNetworkAccessManager::finished, this,
                [this](QNetworkReply *reply) {
                    if (isApiCall(reply->url().path()))
                        ++m_answered;
                });
    }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    void everyScreenOpensPaintsScrollsAndCloses_data()
    {
        QTest::addColumn<Route>("route");
        for (const auto &[name, route] : catalogueroutes::everyRoute(m_site->url()))
            QTest::addRow("%s", qPrintable(name)) << route;
    }

    void everyScreenOpensPaintsScrollsAndCloses()
    {
        QFETCH(Route, route);
        looktesting::Frame frame;
        QVERIFY(QTest::qWaitForWindowExposed(frame.container.get()));
        QPointer<ViewController> screen = frame.open(route);
        QVERIFY2(screen, "the route opens nothing");
        const std::unique_ptr<SidePanelController> &container = frame.container;

        // Its first answer, painted.
        QVERIFY(answersArrive());
        QVERIFY(screen);
        QVERIFY(!container->grab().isNull());
        // As the member sees it.
        QTRY_VERIFY2_WITH_TIMEOUT(looktesting::unpaintedRows(container.get()).isEmpty(),
                                  qPrintable(looktesting::unpaintedRows(container.get()).join(QStringLiteral(", "))),
                                  testsupport::EventTimeoutMs);
        const QStringList cut = looktesting::cutLabels(container.get());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));

        // Scrolled to the end (a list may ask for its next page there) and back.
        for (QAbstractScrollArea *area : screen->findChildren<QAbstractScrollArea *>()) {
            QScrollBar *bar = area->verticalScrollBar();
            if (!area->isVisible() || bar->maximum() == 0)
                continue;
            bar->setValue(bar->maximum());
            QCoreApplication::processEvents();
            container->grab();
            QVERIFY(answersArrive());
            if (!area->isVisible())
                continue;
            bar->setValue(bar->minimum());
            container->grab();
        }

        // Closed, with whatever it still waits for arriving after it is gone.
        frame.container.reset();
        apptesting::settle();
        QVERIFY(answersArrive());
    }

private:
    // Until every API call the site received has been answered to the client, and nothing new
    // was asked while the events of the answers ran.
    bool answersArrive()
    {
        int asked = -1;
        for (int round = 0; asked != m_asked && round < 50; ++round) {
            asked = m_asked;
            if (!QTest::qWaitFor([this] { return m_answered >= m_asked; }, testsupport::EventTimeoutMs))
                return false;
            QTest::qWait(20);
        }
        return true;
    }

    std::unique_ptr<fixture::FixtureSite> m_site;
    int m_asked = 0;
    int m_answered = 0;
};

QUORVIA_TEST_MAIN(TestScreenWalk)
#include "tst_screenwalk.moc"
