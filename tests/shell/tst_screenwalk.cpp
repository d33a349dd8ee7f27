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
#include <QPointer>
#include <QScrollBar>
#include <QTest>

Q_DECLARE_METATYPE(Route)

class TestScreenWalk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = looktesting::startDemo();
        QVERIFY(m_site);
        m_calls = std::make_unique<looktesting::ApiCalls>(m_site.get());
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
    bool answersArrive() { return m_calls->arrive(); }

    std::unique_ptr<fixture::FixtureSite> m_site;
    std::unique_ptr<looktesting::ApiCalls> m_calls;
};

QUORVIA_TEST_MAIN(TestScreenWalk)
#include "tst_screenwalk.moc"
