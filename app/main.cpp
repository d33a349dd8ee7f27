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

int main(int argc, char *argv[])
{
    // The X server when there is one; otherwise the platform plugin's own choice.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    Appearance::prepareWebEngine();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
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
    parser.process(app);

    // Diagnostics of the areas stay quiet unless asked for ("quorvia.core.debug=true").
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("quorvia.*.debug=false"));

    Application::registerScreens();
    PushService &push = PushService::shared();
    push.startListening(parser.value(pushSocketOption));
    if (parser.isSet(launchPushOption)) {
        const QJsonDocument payload = QJsonDocument::fromJson(parser.value(launchPushOption).toUtf8());
        if (payload.isObject())
            push.setLaunchPayload(payload.object().toVariantMap());
    }

    AppDelegate delegate;
    delegate.didFinishLaunching(push.launchPayload());
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    return app.exec();
}
