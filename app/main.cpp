// quorvia: the client. Starts the application loop with the application delegate.
#include "application.h"

#include "platform/applifetime.h"
#include "platform/pushservice.h"
#include "platform/ui/appearance.h"
#include "shell/appdelegate.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    // The window system is Qt's choice (the session's: Wayland where it runs, X otherwise, and X
    // where Qt has no Wayland plugin), so the desktop's own scale applies to every window.
    Appearance::ApplicationArguments arguments(argc, argv);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(arguments.argc(), arguments.argv());
    Appearance::apply();
    QCoreApplication::setOrganizationName(QStringLiteral("quorvia"));
    QCoreApplication::setApplicationName(QStringLiteral("quorvia"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Quorvia"));
    AppLifetime::quitOnStopSignals();

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The desktop client of the social site."));
    parser.addHelpOption();
    const QCommandLineOption pushSocketOption(
        QStringLiteral("push-socket"), QStringLiteral("Where pushes are delivered (default: in the runtime folder)."),
        QStringLiteral("PATH"));
    const QCommandLineOption launchPushOption(QStringLiteral("launch-push"),
                                              QStringLiteral("Start as if this push (a JSON object) had been tapped."),
                                              QStringLiteral("JSON"));
    parser.addOptions({pushSocketOption, launchPushOption});
    parser.process(Appearance::ApplicationArguments::own(QCoreApplication::arguments()));

    // Diagnostics of the areas stay quiet unless asked for ("quorvia.core.debug=true").
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("quorvia.*.debug=false"));

    std::optional<QVariantMap> launchPush;
    if (parser.isSet(launchPushOption)) {
        const QJsonDocument payload = QJsonDocument::fromJson(parser.value(launchPushOption).toUtf8());
        if (payload.isObject())
            launchPush = payload.object().toVariantMap();
    }
    PushService &push = PushService::shared();
    if (!push.startListening(parser.value(pushSocketOption)) && push.anotherClientListens()) {
        // One client per desktop receives the pushes: the one running comes forward instead, and
        // opens the push this start was given.
        if (PushService::askRunningClientToShow(parser.value(pushSocketOption), launchPush))
            return 0;
        QMessageBox::information(nullptr, QGuiApplication::applicationDisplayName(),
                                 QStringLiteral("Another Quorvia client is running on this desktop."));
        return 1;
    }
    push.setLaunchPayload(launchPush);

    AppDelegate delegate;
    Application::start(delegate, push.launchPayload());
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate,
                     Qt::SingleShotConnection);
    const int status = app.exec();
    AppDelegate::saveSecretsBeforeExit();
    return status;
}
