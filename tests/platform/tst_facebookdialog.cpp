// The Facebook login dialog in its web view, against the fixture site's dialog stand-in.
#include "fixture-site/area_session.h"
#include "fixture-site/fixturesite.h"
#include "platform/facebooksession.h"
#include "platform/secretstore.h"
#include "platform/settings.h"
#include "platform/ui/facebookdialog.h"
#include "support/facebookstandin.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

namespace {

// Gathers the visible top-level web views; the tests take each one as an open login dialog, so an
// empty list means none is showing. Hidden views are left out.
QList<QWebEngineView *> dialogs()
{
    QList<QWebEngineView *> views;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *view = qobject_cast<QWebEngineView *>(widget); view && view->isVisible())
            views << view;
    }
    return views;
}

}

class TestFacebookDialog : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole class: the presenter must be installed before any session asks for a
    // dialog, and the one site started here serves every test.
    void initTestCase()
    {
        // The client's presenter, as the application installs it at start.
        FacebookDialog::install();
        m_site = testsupport::startSite();
        testsupport::useFacebookStandIns(m_site->url());
    }

    // Runs before each test: the site must report quiet, the stored token is removed so each test
    // starts without one, and the dialog address goes back to the oauth page, which
    // closingTheWindowCancels replaces.
    void init()
    {
        QVERIFY(testsupport::quietSite(*m_site));
        SecretStore::shared().remove(FacebookSession::TokenSecretKey);
        Settings::standard().setString(FacebookSession::DialogUrlKey,
                                       m_site->url() + QStringLiteral("facebook/dialog/oauth"));
    }

    void loginThroughTheWebView()
    {
        FacebookSession session;
        session.setDefaultAppId(fixture::session::FacebookAppId);
        QSignalSpy changes(&session, &FacebookSession::stateChanged);
        // The call itself returns false; the open state arrives later as the single stateChanged
        // the spy waits for.
        QVERIFY(!session.openActiveSession({QStringLiteral("email")}, true));
        QTRY_VERIFY_WITH_TIMEOUT(changes.size() == 1, testsupport::EventTimeoutMs);
        QCOMPARE(changes.constFirst().constFirst().value<FacebookSession::State>(), FacebookSession::State::Open);
        QCOMPARE(session.accessToken(), fixture::session::FacebookAccessToken);
        // The window closes itself once the redirect was caught. The token travels in the
        // fragment, which never reaches a server.
        QTRY_VERIFY(dialogs().isEmpty());
        // Every request the site recorded is checked, and none may carry the token in its raw
        // target.
        for (const fixture::Request &request : m_site->requests())
            QVERIFY2(!request.rawTarget.contains(fixture::session::FacebookAccessToken), qPrintable(request.rawTarget));
    }

    void closingTheWindowCancels()
    {
        // A dialog page that waits for the member.
        Settings::standard().setString(FacebookSession::DialogUrlKey,
                                       m_site->url() + QStringLiteral("facebook/dialog/feed"));
        FacebookSession session;
        session.setDefaultAppId(fixture::session::FacebookAppId);
        QSignalSpy changes(&session, &FacebookSession::stateChanged);
        session.openActiveSession({QStringLiteral("email")}, true);
        // Closing waits until the window is shown and the site has been asked for the feed page,
        // so the close lands on a dialog whose page was already requested.
        QTRY_COMPARE(dialogs().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!m_site->requestsFor(QStringLiteral("/facebook/dialog/feed")).isEmpty(),
                                 testsupport::EventTimeoutMs);
        QWebEngineView *window = dialogs().constFirst();
        // The guarded pointer turns null when the page is deleted, which lets the next check prove
        // the close removed it at once.
        QPointer<QWebEnginePage> page = window->page();
        QVERIFY(page);
        window->close();
        // Its page went with the close itself.
        QVERIFY(page.isNull());
        QTRY_COMPARE(changes.size(), 1);
        QCOMPARE(changes.constFirst().constFirst().value<FacebookSession::State>(),
                 FacebookSession::State::ClosedLoginFailed);
        QCOMPARE(changes.constFirst().at(1).toString(), QStringLiteral("The Facebook login was cancelled"));
        QVERIFY(!session.isOpen());
    }

private:
    std::unique_ptr<fixture::FixtureSite> m_site;
};

QUORVIA_TEST_MAIN(TestFacebookDialog)
#include "tst_facebookdialog.moc"
