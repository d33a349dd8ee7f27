#include "platform/ui/webwarmup.h"

#include "platform/networkactivity.h"
#include "platform/ui/loadablelibrary.h"
#include "platform/ui/uilogging.h"
#include "platform/ui/weblibrary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>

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
        if (event->type() == QEvent::Paint) {
            m_painted = true;
            restart();
        }
        return QObject::eventFilter(watched, event);
    }

private:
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
            // The engine in a turn of its own, after the turn that made the library's root object.
            QTimer::singleShot(0, this, [this, root] {
                if (auto *library = qobject_cast<WebLibrary *>(root)) {
                    QElapsedTimer took;
                    took.start();
                    library->warmUp();
                    warm = true;
                    qCInfo(lcUi) << "web engine started ahead of the first web screen in" << took.elapsed() << "ms";
                }
                deleteLater();
            });
        });
    }

    QTimer m_rest;
    bool m_painted = false;
};

bool armed = false;
QPointer<RestWatch> watch;

}

void WebWarmUp::arm()
{
    armed = true;
}

void WebWarmUp::firstScreenShown()
{
    if (!armed || watch || warm)
        return;
    watch = new RestWatch;
}

bool WebWarmUp::isWarm()
{
    return warm;
}
