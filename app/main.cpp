// quorvia: the client. Starts the application loop with the application delegate.
#include "application.h"

#include "platform/pushservice.h"
#include "shell/appdelegate.h"

#include <QApplication>
#include <QGuiApplication>

int main(int argc, char *argv[])
{
    // Use the X server when there is one; the platform plugin otherwise picks its default.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("quorvia"));
    QCoreApplication::setApplicationName(QStringLiteral("quorvia"));

    Application::registerScreens();
    // Pushes arrive over the user's private socket.
    PushService::shared().startListening();

    AppDelegate delegate;
    delegate.didFinishLaunching(PushService::shared().launchPayload());
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    return app.exec();
}
