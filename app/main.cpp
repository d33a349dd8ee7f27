#include <QApplication>
#include <QLabel>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("quorvia"));
    QCoreApplication::setApplicationName(QStringLiteral("quorvia"));

    // The screens are not built yet: a plain window says so.
    QLabel window(QStringLiteral("Quorvia: the screens are not built yet."));
    window.setAlignment(Qt::AlignCenter);
    window.resize(320, 568);
    window.show();
    return app.exec();
}
