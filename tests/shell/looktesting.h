#pragma once

// A screen as the member sees it: every row of every list in view painted in the window's own
// pixels, and every line of text whole, wrapped, or ending in "…", never cut at a label's edge.
#include "apptesting.h"
#include "support/onscreen.h"
#include "support/testsupport.h"

#include "application.h"
#include "fixture-site/fixturesite.h"
#include "platform/httpclient.h"
#include "platform/ui/animations.h"

#include "core/routes.h"
#include "platform/ui/navigationcontroller.h"
#include "platform/ui/plainlabel.h"
#include "platform/ui/sidepanelcontroller.h"
#include "platform/ui/tableview.h"
#include "shell/popupcell.h"
#include "shell/routeopener.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QStringList>
#include <QTest>
#include <QtMath>

#include <algorithm>

namespace looktesting {

// The demo site, with the demo account's sign-in stored, every screen registered and animations
// that end at once.
inline std::unique_ptr<fixture::FixtureSite> startDemo()
{
    Animations::setDurationScale(0);
    apptesting::storeSignedInMember();
    std::unique_ptr<fixture::FixtureSite> site = testsupport::startSite();
    Application::registerScreens();
    return site;
}

// The shell's frame, fresh for each screen: a side-panel container whose centre is a navigation
// stack, shown, so pushes, overlays and both panels open as they do in the client.
struct Frame
{
    ViewController *root = new ViewController;
    NavigationController *centre = new NavigationController(root);
    std::unique_ptr<SidePanelController> container = std::make_unique<SidePanelController>();

    Frame()
    {
        centre->setNavigationBarHidden(true);
        container->setCenterPanel(centre);
        container->resize(ViewController::DefaultSize);
        container->show();
    }

    // Opens `route` as the shell opens it, its slide ended.
    QPointer<ViewController> open(const Route &route)
    {
        QPointer<ViewController> screen = RouteOpener::open(root, route);
        if (route.presentation == Route::Presentation::Right)
            container->showRightPanel(false);
        container->finishTransition();
        centre->finishTransition();
        return screen;
    }
};

// The site's API calls asked and answered: a screen has its answers once both agree.
class ApiCalls
{
public:
    explicit ApiCalls(fixture::FixtureSite *site)
    {
        QObject::connect(site, &fixture::FixtureSite::requestReceived, &m_context,
                         [this](const fixture::Request &request) {
                             if (isApiCall(request.path))
                                 ++m_asked;
                         });
        QObject::connect(HttpClient::shared().networkAccessManager(), &QNetworkAccessManager::finished, &m_context,
                         [this](QNetworkReply *reply) {
                             if (isApiCall(reply->url().path()))
                                 ++m_answered;
                         });
    }

    // Until every API call the client sent has reached the site and been answered to the client,
    // and nothing new was asked while the events of the answers ran. A call on its way counts
    // from when the client made it: on a loaded machine it reaches the site later than the
    // answers' events take to run, and a screen judged before its list came leaves that list to
    // land in the next row.
    bool arrive()
    {
        int asked = -1;
        for (int round = 0; asked != m_asked && round < 50; ++round) {
            asked = m_asked;
            if (!QTest::qWaitFor([this] { return m_answered >= m_asked && !clientCalling(); },
                                 testsupport::EventTimeoutMs))
                return false;
            QTest::qWait(20);
        }
        return true;
    }

private:
    static bool isApiCall(const QString &path) { return path == QLatin1String("/api.php"); }
    // Whether an API call of the client has not been answered yet, whether or not the site has it.
    static bool clientCalling()
    {
        const auto replies =
            HttpClient::shared().networkAccessManager()->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
        return std::any_of(replies.cbegin(), replies.cend(), [](const QNetworkReply *reply) {
            return !reply->isFinished() && isApiCall(reply->url().path());
        });
    }

    QObject m_context;
    int m_asked = 0;
    int m_answered = 0;
};

inline const QChar Ellipsis(0x2026);

// The labels of `screen` in view whose one line of text is wider than the label and does not end
// in "…": the member reads it cut mid-word. Each is named by the text it holds. (A TextLabel and a
// Button end a line too long for them in "…" themselves; a WrappingLabel wraps.)
inline QStringList cutLabels(const QWidget *screen)
{
    QStringList cut;
    const auto check = [&cut](const QWidget *label, const QString &shown, const QString &whole, qreal room) {
        if (shown.isEmpty() || shown.contains(QLatin1Char('\n')) || shown.contains(QChar::LineSeparator))
            return;
        const qreal width = QFontMetricsF(label->font()).horizontalAdvance(shown);
        if (width > room + 1 && !shown.endsWith(Ellipsis))
            cut << QStringLiteral("%1 \"%2\" (%3 wide in %4)")
                       .arg(QString::fromLatin1(label->metaObject()->className()), whole)
                       .arg(qCeil(width))
                       .arg(qFloor(room));
    };
    for (const QLabel *label : screen->findChildren<QLabel *>()) {
        if (!label->isVisible() || label->wordWrap() || label->textFormat() != Qt::PlainText ||
            qobject_cast<const WrappingLabel *>(label))
            continue;
        const auto *plain = qobject_cast<const PlainLabel *>(label);
        const QString shown = plain ? plain->shownText() : label->text();
        check(label, shown, label->text(), label->contentsRect().width() - 2 * label->margin());
    }
    return cut;
}

// The rows in view of every list of `screen` that the member does not see painted.
inline QStringList unpaintedRows(const QWidget *screen)
{
    QStringList missing;
    for (const TableView *table : screen->findChildren<TableView *>()) {
        for (const QString &row : onscreen::unpaintedRows(table))
            missing << (table->objectName().isEmpty() ? QString::fromLatin1(table->metaObject()->className())
                                                      : table->objectName()) +
                    QLatin1Char(' ') + row;
    }
    return missing;
}

}
