#include "platform/ui/webwarmup.h"

#include "platform/networkactivity.h"
#include "platform/ui/focusring.h"
#include "platform/ui/loadablelibrary.h"
#include "platform/ui/uilogging.h"
#include "platform/ui/weblibrary.h"
#include "platform/ui/webview.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPaintEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {

bool warm = false;

// Waits for the window's first paint and then for a rest, restarted by every paint and request.
class RestWatch : public QObject
{
public:
    RestWatch()
        : QObject(QCoreApplication::instance())
    {
        m_rest.setSingleShot(true);
        m_rest.setInterval(WebWarmUp::RestMs);
        connect(&m_rest, &QTimer::timeout, this, &RestWatch::rested);
        connect(&NetworkActivity::shared(), &NetworkActivity::busyChanged, this, [this] { restart(); });
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A field's blinking cursor paints twice a second for as long as it has the keys: that is a
        // window at rest, not one the member is using.
        if (event->type() == QEvent::Paint &&
            !(m_painted && isCursorBlink(watched, static_cast<QPaintEvent *>(event)))) {
            m_painted = true;
            restart();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // A paint of nothing but the place of the text cursor of the field that has the keys: the field,
    // and what shows through it there (the screen behind a field without a background).
    static bool isCursorBlink(QObject *watched, const QPaintEvent *paint)
    {
        QWidget *field = QApplication::focusWidget();
        if (!field || !watched->isWidgetType() || !FocusRing::isTypingField(field))
            return false;
        auto *painted = static_cast<QWidget *>(watched);
        if (painted->window() != field->window())
            return false;
        const QRect cursor = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        if (!cursor.isValid())
            return false;
        // Both in the window's coordinates, with the margin the field repaints around its cursor.
        const QRect around = QRect(field->mapTo(field->window(), cursor.topLeft()), cursor.size())
                                 .adjusted(-CursorMargin, -CursorMargin, CursorMargin, CursorMargin);
        const QRect repainted(painted->mapTo(painted->window(), paint->rect().topLeft()), paint->rect().size());
        return around.contains(repainted);
    }
    static constexpr int CursorMargin = 6;

    void restart()
    {
        if (m_painted && !NetworkActivity::shared().isBusy())
            m_rest.start();
        else
            m_rest.stop();
    }

    void rested()
    {
        QCoreApplication::instance()->removeEventFilter(this);
        const QString web = QString::fromLatin1(WebLibrary::BaseName);
        if (LoadableLibrary::isLoaded(web)) {
            // A web screen came first and started the engine itself.
            warm = true;
            deleteLater();
            return;
        }
        LoadableLibrary::loadAside(web, this, [this](QObject *root) {
            // The engine in turns of its own, after the turn that made the library's root object.
            QTimer::singleShot(0, this, [this, root] { warmUpStep(qobject_cast<WebLibrary *>(root)); });
        });
    }

    // One step of the engine's start per turn, then the windows shown made ready for its OpenGL
    // content, one per turn: the first web screen's turn then makes no window again.
    void warmUpStep(WebLibrary *library)
    {
        QElapsedTimer took;
        took.start();
        if (library && library->warmUp()) {
            qCDebug(lcUi) << "a step of the web engine's start took" << took.elapsed() << "ms";
            QTimer::singleShot(0, this, [this, library] { warmUpStep(library); });
            return;
        }
        m_windows.clear();
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible() && window->windowType() == Qt::Window)
                m_windows.append(window);
        }
        prepareNextWindow(library != nullptr);
    }

    void prepareNextWindow(bool started)
    {
        while (!m_windows.isEmpty()) {
            const QPointer<QWidget> window = m_windows.takeFirst();
            if (window && WebView::prepareWindow(window)) {
                QTimer::singleShot(0, this, [this, started] { prepareNextWindow(started); });
                return;
            }
        }
        if (started) {
            warm = true;
            qCInfo(lcUi) << "web engine started ahead of the first web screen";
        }
        deleteLater();
    }

    QList<QPointer<QWidget>> m_windows;

    QTimer m_rest;
    bool m_painted = false;
};

bool armed = false;
bool screenShown = false;
QPointer<RestWatch> watch;

void watchForRest()
{
    if (!armed || !screenShown || watch || warm)
        return;
    watch = new RestWatch;
}

}

void WebWarmUp::arm()
{
    armed = true;
    // Whichever comes first: a first screen already shown starts the watch now.
    watchForRest();
}

void WebWarmUp::firstScreenShown()
{
    screenShown = true;
    watchForRest();
}

bool WebWarmUp::isWarm()
{
    return warm;
}
