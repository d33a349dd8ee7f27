// quorvia-fixture-site: the demo site on loopback, for the demo run and for manual checks.
#include "fixture-site/demodata.h"
#include "fixture-site/demostore.h"
#include "fixture-site/fixturesite.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>

#include <memory>

#include <cstdio>

namespace fixture {
int sendPush(const QStringList &arguments); // area_notifications.cpp
}

namespace {

// The exit status of a demo site whose data folder another running demo site holds.
constexpr int DataDirInUse = 3;

// How late a refusal asked for with --refuse-next comes: long enough to send and leave the form.
constexpr int RefusalDelayMs = 5000;

// The demo's "now" a data folder keeps: the demo data counts its ages back from it, so a restarted
// demo's items go on ageing alongside what the member posted since. One ISO 8601 UTC line, written on
// the first start; a file that says no moment is written anew.
QDateTime keptDemoNow(const QDir &folder)
{
    const QString path = folder.filePath(QStringLiteral("demo-now.txt"));
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const QDateTime kept = QDateTime::fromString(QString::fromLatin1(file.readAll().trimmed()), Qt::ISODateWithMs);
        if (kept.isValid())
            return kept.toUTC();
        std::fprintf(stderr, "fixture site: %s says no moment; the demo starts its ages from now again\n",
                     qPrintable(path));
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QSaveFile written(path);
    if (!written.open(QIODevice::WriteOnly) || written.write(now.toString(Qt::ISODateWithMs).toLatin1() + '\n') < 0 ||
        !written.commit())
        std::fprintf(stderr, "fixture site: cannot keep the demo's time in %s\n", qPrintable(path));
    return now;
}

// `quorvia-fixture-site [serve] [options]`: listens until killed.
int serve(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Plays the social site on 127.0.0.1 for tests and the demo."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: a free one)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption demoOption(QStringLiteral("demo"), QStringLiteral("Install the demo data."));
    const QCommandLineOption portFileOption(QStringLiteral("port-file"),
                                            QStringLiteral("Write the chosen port to this file once listening."),
                                            QStringLiteral("PATH"));
    const QCommandLineOption configDirOption(QStringLiteral("config-dir"),
                                             QStringLiteral("Write a config.plist naming the site into this folder."),
                                             QStringLiteral("DIR"));
    const QCommandLineOption verboseOption(QStringLiteral("verbose"),
                                           QStringLiteral("Print each request's verb and route."));
    const QCommandLineOption chatServerOption(
        QStringLiteral("chat-server"),
        QStringLiteral("The chat server a sign-in names (\"host:port\"; \"\" for none)."), QStringLiteral("HOST:PORT"));
    const QCommandLineOption chatSecretOption(
        QStringLiteral("chat-secret"),
        QStringLiteral("The chat secret a sign-in hands out (what that chat server expects)."),
        QStringLiteral("SECRET"));
    const QCommandLineOption dataDirOption(
        QStringLiteral("data-dir"),
        QStringLiteral("With --demo: keep what the member does, and the moment the demo's ages count from, in this "
                       "folder, and have them back on the next start. One demo site at a time uses a folder: a "
                       "second one ends with status 3."),
        QStringLiteral("DIR"));
    const QCommandLineOption refuseOption(
        QStringLiteral("refuse-next"),
        QStringLiteral("Refuse the next request of this API method (e.g. accountapi.updateStatus), the refusal "
                       "coming a few seconds late, so a member can see what the client does with a send refused "
                       "after they left its form. May be given more than once."),
        QStringLiteral("METHOD"));
    parser.addOptions({portOption, demoOption, portFileOption, configDirOption, verboseOption, chatServerOption,
                       chatSecretOption, dataDirOption, refuseOption});
    parser.process(arguments);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "fixture site: bad port \"%s\"\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    auto *site = new fixture::FixtureSite(QCoreApplication::instance());
    // Only the demo keeps posts: a site without demo data has no areas to play them back into.
    // Two sites writing one folder would each miss what the other kept, and both sets would come
    // back on the next start: the folder is this site's while it runs.
    const bool keeping = parser.isSet(demoOption) && parser.isSet(dataDirOption);
    const QDir folder(parser.value(dataDirOption));
    std::unique_ptr<QLockFile> dataLock;
    if (keeping) {
        if (!QDir().mkpath(folder.absolutePath())) {
            std::fprintf(stderr, "fixture site: cannot make the data folder %s\n", qPrintable(folder.absolutePath()));
            return 1;
        }
        dataLock = std::make_unique<QLockFile>(folder.filePath(QStringLiteral("site.lock")));
        if (!dataLock->tryLock(0)) {
            qint64 pid = 0;
            QString host;
            QString application;
            dataLock->getLockInfo(&pid, &host, &application);
            std::fprintf(stderr,
                         "fixture site: another demo site (process %lld) uses the data folder %s; give this one "
                         "a folder of its own with --data-dir\n",
                         static_cast<long long>(pid), qPrintable(folder.absolutePath()));
            return DataDirInUse;
        }
        // Before the demo data is made: its items count back from this moment.
        fixture::DemoStore::of(*site).setStartedAt(keptDemoNow(folder));
    }
    if (parser.isSet(demoOption))
        site->installDemoData();
    if (keeping) {
        const QString file = folder.filePath(QStringLiteral("posts.jsonl"));
        if (!site->keepPosts(file, fixture::demoPostMethods())) {
            std::fprintf(stderr, "fixture site: cannot keep posts in %s\n", qPrintable(file));
            return 1;
        }
    }
    for (const QString &method : parser.values(refuseOption)) {
        fixture::Response refusal = fixture::Response::json(
            QJsonObject{{QStringLiteral("error"), QStringLiteral("Posting is paused for a moment. Try again later.")}});
        refusal.delayMs = RefusalDelayMs;
        // A refused post is not kept, so it does not come back on the next start.
        refusal.changedNothing = true;
        site->scriptNext(method, refusal);
    }
    if (parser.isSet(chatServerOption))
        site->setProperty("chatServer", parser.value(chatServerOption));
    if (parser.isSet(chatSecretOption))
        site->setProperty("chatServerSecret", parser.value(chatSecretOption));
    if (!site->listen(static_cast<quint16>(port))) {
        std::fprintf(stderr, "fixture site: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    if (parser.isSet(verboseOption)) {
        // Verb and route only: a query, or what some pages take after "&" in the path, may carry a
        // login token.
        QObject::connect(site, &fixture::FixtureSite::requestReceived, site, [](const fixture::Request &request) {
            const QString route = fixture::FixtureSite::keyFor(request).section(QLatin1Char('&'), 0, 0);
            std::fprintf(stderr, "%s %s\n", request.verb.constData(), qPrintable(route));
        });
    }
    if (parser.isSet(configDirOption) && site->writeConfig(parser.value(configDirOption)).isEmpty()) {
        std::fprintf(stderr, "fixture site: cannot write config.plist into %s\n",
                     qPrintable(parser.value(configDirOption)));
        return 1;
    }
    if (parser.isSet(portFileOption)) {
        QSaveFile file(parser.value(portFileOption));
        if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray::number(site->port()) + '\n') < 0 ||
            !file.commit()) {
            std::fprintf(stderr, "fixture site: cannot write the port file\n");
            return 1;
        }
    }
    std::printf("fixture site listening on %s\n", qPrintable(site->url()));
    std::fflush(stdout);
    return QCoreApplication::exec();
}

}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorvia-fixture-site"));

    // Sub-commands by their first argument; anything else (an option or nothing) serves.
    using Command = int (*)(const QStringList &);
    const QList<QPair<QString, Command>> commands{
        {QStringLiteral("serve"), &serve},
        {QStringLiteral("push"), &fixture::sendPush},
    };
    QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        for (const auto &[name, command] : commands) {
            if (arguments.at(1) == name) {
                arguments.removeAt(1);
                return command(arguments);
            }
        }
    }
    return serve(arguments);
}
