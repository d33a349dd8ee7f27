// The first web page's baseline of bench_stalls: in a fresh process linked with Qt WebEngine
// Widgets only, a shown window, then a bare QWebEngineView made in it and loading the address
// given until the page has loaded. Prints "<cpu ms> <clock ms>" of the main thread's longest turn
// meanwhile.

#include "../longestturn.h"

#include <QApplication>
#include <QUrl>
#include <QWebEngineView>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc < 2)
        return 2;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    const QUrl url(QString::fromLocal8Bit(argv[1]));
    QWidget window;
    window.resize(320, 568);
    window.show();
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    bool loaded = false;
    bool ok = false;
    const bench::Stall stall = bench::longestTurn(
        [&] {
            auto *view = new QWebEngineView(&window);
            view->setGeometry(window.rect());
            QObject::connect(view, &QWebEngineView::loadFinished, view, [&](bool finished) {
                loaded = true;
                ok = finished;
            });
            view->load(url);
            view->show();
        },
        [&] { return loaded; }, 60000);
    std::printf("%.2f %.2f\n", stall.cpu, stall.clock);
    return ok ? 0 : 1;
}
