// The sign-in screen worked by keys alone, as the client shows it on a cold start and after the
// menu's Logout: the keyboard is in the field the member types next (the password, when the
// address is kept), so Return after the password signs in with that address; Tab goes top to
// bottom through every control, "Forgot password?" among them; "Forgot password?" and "Sign Up"
// open their pages by Return and Space, and back from a page the keyboard is where it was.
#include "apptesting.h"
#include "keystesting.h"
#include "support/testsupport.h"

#include "application.h"
#include "core/phrases.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "platform/pushservice.h"
#include "platform/settings.h"
#include "platform/ui/animations.h"
#include "platform/ui/button.h"
#include "platform/ui/focusring.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/tableview.h"
#include "shell/appdelegate.h"
#include "shell/loginviewcontroller.h"
#include "shell/newleftviewcontroller.h"
#include "shell/webviewwithbackcontroller.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace apptesting;
using keystesting::focus;

namespace {

const QString CheckKey = QStringLiteral("/accountapi/checkkey/");
const QString FacebookSignIn = QStringLiteral("/accountapi/facebook");

enum class Start { ColdWithoutAddress, ColdWithAddress, AfterLogout };

// The client launched from its own start, on its sign-in screen.
struct SignedOutClient
{
    explicit SignedOutClient(fixture::FixtureSite &site, Start start)
        : site(site)
        , delegate(&service)
    {
        // The settings a member leaves: signed in, or signed out with or without an address kept.
        storeSignedInMember(start == Start::AfterLogout);
        if (start == Start::ColdWithoutAddress)
            Settings::standard().removeObject(QStringLiteral("accountName"));
        Settings::standard().setBool(QStringLiteral("display_fb"), true);
        Settings::standard().synchronize();
        delegate.didFinishLaunching();
    }

    // The sign-in screen on top, its slide ended; for a signed-in start, once the menu's Logout
    // brought it back.
    LoginViewController *signIn(Start start)
    {
        if (!QTest::qWaitForWindowExposed(delegate.window()))
            return nullptr;
        delegate.window()->activateWindow();
        if (start == Start::AfterLogout) {
            if (!testsupport::quietSite(site))
                return nullptr;
            auto *container =
                qobject_cast<SidePanelController *>(delegate.rootNavigationController()->topViewController());
            auto *menu = container ? qobject_cast<NewLeftViewController *>(container->leftPanel()) : nullptr;
            if (!menu) {
                qWarning("no menu");
                return nullptr;
            }
            container->showLeftPanel(false);
            container->finishTransition();
            if (!QTest::qWaitFor([menu] { return chooseLogout(menu); }, testsupport::EventTimeoutMs)) {
                qWarning("the menu shows no Logout row");
                return nullptr;
            }
        }
        LoginViewController *login = nullptr;
        const bool shown = QTest::qWaitFor(
            [&] {
                NavigationController *root = delegate.rootNavigationController();
                root->finishTransition();
                login = qobject_cast<LoginViewController *>(root->topViewController());
                return login && login->appearance() == ViewController::Appearance::Appeared;
            },
            testsupport::EventTimeoutMs);
        return shown ? login : nullptr;
    }

    // The menu's Logout row, chosen.
    static bool chooseLogout(NewLeftViewController *menu)
    {
        TableView *table = menu->sideBarTableView();
        const QString logout = Phrases::decodedPhrase(QStringLiteral("user.logout"));
        for (int section = table->numberOfSections() - 1; section >= 0; --section) {
            for (int row = table->numberOfRows(section) - 1; row >= 0; --row) {
                const IndexPath path{section, row};
                table->scrollToRow(path, TableView::ScrollPosition::None, false);
                QCoreApplication::processEvents();
                TableViewCell *cell = table->cellForRow(path);
                if (!cell)
                    continue;
                for (const QLabel *label : cell->findChildren<QLabel *>()) {
                    if (label->text() == logout) {
                        menu->didSelectRow(table, path);
                        return true;
                    }
                }
            }
        }
        return false;
    }

    fixture::FixtureSite &site;
    PushService service;
    AppDelegate delegate;
};

QString nameOf(const QWidget *widget)
{
    if (const auto *button = qobject_cast<const Button *>(widget))
        return button->title();
    if (const auto *field = qobject_cast<const QLineEdit *>(widget))
        return field->placeholderText();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    return keystesting::nameOf(widget);
}

// "Forgot password?", found by its words whatever it is made of.
QWidget *forgotPassword(LoginViewController *login)
{
    const QString words = Phrases::decodedPhrase(QStringLiteral("user.forgot_password"));
    for (QWidget *widget : login->findChildren<QWidget *>()) {
        const auto *button = qobject_cast<const Button *>(widget);
        const auto *label = qobject_cast<const QLabel *>(widget);
        if ((button && button->title() == words) || (label && label->text() == words))
            return widget;
    }
    return nullptr;
}

// The controls of the sign-in screen top to bottom, as the member reads them.
QList<QWidget *> readingOrder(LoginViewController *login)
{
    return {login->faceLoginButton(), login->usernameField(), login->passwordField(),
            login->loginButton(),     forgotPassword(login),  login->signUpButton()};
}

}

Q_DECLARE_METATYPE(Start)

class TestSignInKeys : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

private slots:
    void initTestCase()
    {
        Animations::setDurationScale(0);
        m_site = testsupport::startSite();
        QVERIFY(m_site);
        Application::registerScreens();
    }
    void cleanupTestCase() { testsupport::stopSite(m_site); }
    void init()
    {
        QVERIFY(testsupport::quietSite(*m_site));
        m_site->clearRequests();
    }

    void theKeysGoWhereTheMemberTypesNext_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addRow("cold start, no address kept") << Start::ColdWithoutAddress;
        QTest::addRow("cold start, address kept") << Start::ColdWithAddress;
        QTest::addRow("after Logout") << Start::AfterLogout;
    }

    // The member types where the keyboard is: the password after the address kept, the address
    // when none is; Return after the password signs in with the address, never through Facebook.
    void theKeysGoWhereTheMemberTypesNext()
    {
        QFETCH(Start, start);
        SignedOutClient client(*m_site, start);
        LoginViewController *login = client.signIn(start);
        QVERIFY(login);
        const bool kept = start != Start::ColdWithoutAddress;
        QCOMPARE(login->usernameField()->text(), kept ? fixture::demoAccount().email : QString());
        QLineEdit *expected = kept ? login->passwordField() : login->usernameField();
        QVERIFY2(QTest::qWaitFor([expected] { return focus() == expected; }, testsupport::EventTimeoutMs),
                 qPrintable(QStringLiteral("the keys are on %1").arg(nameOf(focus()))));
        QVERIFY(testsupport::quietSite(*m_site));
        m_site->clearRequests();

        if (!kept) {
            QTest::keyClicks(focus(), fixture::demoAccount().email);
            QTest::keyClick(focus(), Qt::Key_Return);
            QCOMPARE(focus(), login->passwordField());
        }
        QTest::keyClicks(focus(), fixture::demoPassword());
        QTest::keyClick(focus(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(CheckKey).size(), 1, testsupport::EventTimeoutMs);
        QCOMPARE(m_site->requestsFor(CheckKey).first().param(QStringLiteral("email")), fixture::demoAccount().email);
        QTRY_VERIFY_WITH_TIMEOUT(
            qobject_cast<SidePanelController *>(client.delegate.rootNavigationController()->topViewController()),
            testsupport::EventTimeoutMs);
        QVERIFY(m_site->requestsFor(FacebookSignIn).isEmpty());
    }

    void tabGoesTopToBottom_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addRow("cold start") << Start::ColdWithoutAddress;
        QTest::addRow("after Logout") << Start::AfterLogout;
    }

    // Round the screen in reading order, every control a stop, from where the keyboard starts.
    void tabGoesTopToBottom()
    {
        QFETCH(Start, start);
        SignedOutClient client(*m_site, start);
        LoginViewController *login = client.signIn(start);
        QVERIFY(login);
        const QList<QWidget *> order = readingOrder(login);
        for (qsizetype i = 0; i + 1 < order.size(); ++i)
            QVERIFY(order.at(i)->mapTo(login, QPoint()).y() < order.at(i + 1)->mapTo(login, QPoint()).y());
        QVERIFY2(QTest::qWaitFor([&order] { return order.contains(focus()); }, testsupport::EventTimeoutMs),
                 qPrintable(QStringLiteral("the keys are on %1").arg(nameOf(focus()))));
        const qsizetype first = order.indexOf(focus());
        QStringList expected;
        QStringList reached;
        for (qsizetype i = 1; i <= order.size(); ++i) {
            expected << nameOf(order.at((first + i) % order.size()));
            QTest::keyClick(focus(), Qt::Key_Tab);
            reached << nameOf(focus());
        }
        QCOMPARE(reached, expected);
        // Shift+Tab goes back the same way.
        QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focus(), order.at((first + order.size() - 1) % order.size()));
    }

    void thePagesOpenByKeysAndGiveTheKeysBack_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addColumn<Qt::Key>("key");
        QTest::addRow("cold start, Return") << Start::ColdWithoutAddress << Qt::Key_Return;
        QTest::addRow("cold start, Space") << Start::ColdWithoutAddress << Qt::Key_Space;
        QTest::addRow("after Logout, Return") << Start::AfterLogout << Qt::Key_Return;
    }

    // By keys only: "Forgot password?", then "Sign Up", then the sign-in, in the order they sit;
    // the ring shows where the keys are at each stop.
    void thePagesOpenByKeysAndGiveTheKeysBack()
    {
        QFETCH(Start, start);
        QFETCH(Qt::Key, key);
        SignedOutClient client(*m_site, start);
        LoginViewController *login = client.signIn(start);
        QVERIFY(login);
        NavigationController *root = client.delegate.rootNavigationController();
        const QList<QPair<QWidget *, QString>> pages{
            {forgotPassword(login), LoginViewController::passwordRequestLink()},
            {login->signUpButton(), LoginViewController::signUpLink()},
        };
        for (const auto &[button, link] : pages) {
            keystesting::tabUntil(button);
            QVERIFY2(focus() == button, qPrintable(QStringLiteral("Tab never reaches %1").arg(nameOf(button))));
            QVERIFY(FocusRing::shown());
            QTest::keyClick(focus(), key);
            root->finishTransition();
            auto *page = qobject_cast<WebViewWithBackController *>(root->topViewController());
            QVERIFY2(page, qPrintable(nameOf(button) + QStringLiteral(" opened no page")));
            QCOMPARE(page->linkForWebView(), link);
            // Back by the desktop's Back key, the keys on the control that opened the page.
            QTRY_VERIFY(focus());
            QTest::keyClick(focus(), Qt::Key_Left, Qt::AltModifier);
            root->finishTransition();
            QTRY_COMPARE(root->topViewController(), login);
            QTRY_COMPARE(focus(), button);
        }
        // On to the sign-in: back up to the password, typed, and Return.
        QVERIFY(testsupport::quietSite(*m_site));
        m_site->clearRequests();
        for (int i = 0; i < 12 && focus() != login->passwordField(); ++i)
            QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focus(), login->passwordField());
        if (login->usernameField()->text().isEmpty()) {
            QTest::keyClick(focus(), Qt::Key_Backtab, Qt::ShiftModifier);
            QTest::keyClicks(focus(), fixture::demoAccount().email);
            QTest::keyClick(focus(), Qt::Key_Tab);
        }
        QTest::keyClicks(focus(), fixture::demoPassword());
        QTest::keyClick(focus(), Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(m_site->requestsFor(CheckKey).size(), 1, testsupport::EventTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<SidePanelController *>(root->topViewController()),
                                 testsupport::EventTimeoutMs);
        QVERIFY(m_site->requestsFor(FacebookSignIn).isEmpty());
    }
};

QUORVIA_TEST_MAIN(TestSignInKeys)
#include "tst_signinkeys.moc"
