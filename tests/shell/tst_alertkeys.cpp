// An alert keeps the keyboard until it is answered, over every screen the route catalogue opens:
// raised while the screen comes in, it keeps the keys from the screen's first field, from a panel
// slid open and from the screen's own arrival; Escape answers it. Each screen from a fresh client.
#include "apptesting.h"
#include "catalogueroutes.h"
#include "keystesting.h"
#include "support/testsupport.h"

#include "platform/ui/alert.h"
#include "platform/ui/keyactions.h"
#include "platform/ui/tableview.h"

#include <QScopeGuard>
#include <QTest>

Q_DECLARE_METATYPE(Route)

using namespace apptesting;
using namespace keystesting;

namespace {

bool insideAlert(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const AlertOverlay *>(w))
            return true;
    }
    return false;
}

}

class TestAlertKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = startClientSite();
        QVERIFY(m_site);
    }

    void cleanupTestCase() { testsupport::stopSite(m_site); }

    // An alert raised while a screen comes keeps the keyboard until it is answered: neither the
    // screen's first field nor a panel slid open takes it, what is typed goes nowhere under it, Tab
    // goes round its buttons, and Escape answers it with its cancel button, after which the
    // keyboard is where the screen put it.
    void anAlertKeepsTheKeys_data()
    {
        QTest::addColumn<Route>("route");
        for (const auto &[name, route] : catalogueroutes::everyRoute(m_site->url()))
            QTest::addRow("%s", qPrintable(name)) << route;
    }

    void anAlertKeepsTheKeys()
    {
        QFETCH(Route, route);
        Client client(*m_site);
        // Alerts as the member sees them, over the window.
        Alert::setPresenter(nullptr);
        const auto restore = qScopeGuard([&client] { Alert::setPresenter(&client.alerts); });
        QWidget *window = client.delegate.window();
        QList<int> answers;
        const QString title = QStringLiteral("Could not mark as read");
        QVERIFY(client.open(route, [&] {
            Alert::show(title, QStringLiteral("Try again later."), window, QStringLiteral("OK"),
                        {QStringLiteral("Retry")}, [&answers](int button) { answers.append(button); });
        }));
        ViewController *top = KeyActions::screenOnTop(window).screen;
        QVERIFY(top);
        QVERIFY(AlertOverlay::askingIn(window));
        QVERIFY2(insideAlert(focus()), qPrintable(QStringLiteral("the keyboard is in %1").arg(nameOf(focus()))));

        QList<QWidget *> fields = tabStopsIn(top);
        fields.removeIf([](const QWidget *stop) { return !isTypingField(stop); });
        QStringList texts;
        for (const QWidget *field : fields)
            texts.append(textOf(field));
        QTest::keyClicks(focus(), QStringLiteral("typed"));
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(focus(), Qt::Key_Tab);
            QVERIFY2(insideAlert(focus()), qPrintable(QStringLiteral("Tab went to %1").arg(nameOf(focus()))));
        }
        for (qsizetype i = 0; i < fields.size(); ++i)
            QCOMPARE(textOf(fields.at(i)), texts.at(i));

        // Escape answers the alerts shown, the screen's own (if it raised one) and then this one.
        int escapes = 0;
        for (; escapes < 5 && AlertOverlay::askingIn(window); ++escapes)
            QTest::keyClick(focus(), Qt::Key_Escape);
        QVERIFY(!AlertOverlay::askingIn(window));
        QCOMPARE(answers, QList<int>{0});
        // The Escape that answered went no further (the screen's own alert may close it).
        if (escapes == 1)
            QCOMPARE(KeyActions::screenOnTop(window).screen, top);
        // A form's first field has it (a panel slid open puts it where it chose).
        if (!fields.isEmpty() && route.presentation != Route::Presentation::Right)
            QTRY_COMPARE(focus(), fields.first());
        QVERIFY(testsupport::quietSite(*m_site));
    }

private:
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestAlertKeys)
#include "tst_alertkeys.moc"
