#pragma once

#include "core/config.h"
#include "core/phrases.h"
#include "fixture-site/demodata.h"
#include "fixture-site/fixturesite.h"
#include "platform/paths.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace bench {

// The fixture site with its demo data, on a thread of its own (it makes its pictures there, off
// the thread being measured), with the client's configuration and phrases pointed at it.
class SiteOnThread
{
public:
    // False (and a line on stderr) when the site cannot listen.
    bool start()
    {
        site.moveToThread(&m_thread);
        m_thread.start();
        bool listening = false;
        QMetaObject::invokeMethod(
            &site,
            [this, &listening] {
                site.installDemoData();
                listening = site.listen();
            },
            Qt::BlockingQueuedConnection);
        if (!listening) {
            std::fprintf(stderr, "fixture site cannot listen\n");
            return false;
        }
        Config::getInstance().loadFrom(site.writeConfig(AppPaths::resourcesDir()));
        Phrases::setPhraseDict(fixture::demoPhrases().toVariantMap());
        return true;
    }

    ~SiteOnThread()
    {
        std::fflush(stdout);
        if (m_thread.isRunning()) {
            QMetaObject::invokeMethod(
                &site, [this] { site.moveToThread(QCoreApplication::instance()->thread()); },
                Qt::BlockingQueuedConnection);
            m_thread.quit();
            m_thread.wait();
        }
    }

    fixture::FixtureSite site;

private:
    QThread m_thread;
};

}
