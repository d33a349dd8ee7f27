// The second start-up floor of bench_launch: the bare window's 10-row list, in a program that also
// links and loads what a signed-in client cannot start without. Before its list is shown it reads
// the login token from the keyring (Qt6Keychain over the session bus), opens an SQLite file (the
// driver plugin loaded, a table made) and fetches the home feed from the site with that token (the
// network module, the answer read as JSON). Run as "bench-loaded-window <start ns> <site url>
// <folder>"; prints "<ms from the start time given> <MiB resident> <ms of CPU time>" at the list's
// first paint, or nothing (and fails) when a step fails.

#include "../floorwindow.h"

#include <QApplication>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QUrlQuery>

#include <cstdio>

#include <qt6keychain/keychain.h>

int main(int argc, char *argv[])
{
    if (argc < 4)
        return 2;
    const qint64 started = QByteArray(argv[1]).toLongLong();
    const QString site = QString::fromLocal8Bit(argv[2]);
    const QString folder = QString::fromLocal8Bit(argv[3]);
    QApplication app(argc, argv);

    bench::FloorWindow window(started);

    const auto fail = [&](const char *what) {
        std::fprintf(stderr, "bench-loaded-window: %s\n", what);
        app.exit(1);
    };

    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("floor"));
        db.setDatabaseName(folder + QStringLiteral("/floor.sqlite"));
        if (!db.open() || !QSqlQuery(db).exec(QStringLiteral("CREATE TABLE IF NOT EXISTS floor (id INTEGER)"))) {
            std::fprintf(stderr, "bench-loaded-window: the SQLite file cannot be opened\n");
            return 1;
        }
    }

    QNetworkAccessManager network;
    auto *read = new QKeychain::ReadPasswordJob(QStringLiteral("quorvia"));
    read->setKey(QStringLiteral("token"));
    read->setInsecureFallback(false);
    QObject::connect(read, &QKeychain::Job::finished, &app, [&](QKeychain::Job *job) {
        if (job->error() != QKeychain::NoError)
            return fail("the token cannot be read from the keyring");
        QUrl url(site + QStringLiteral("api.php"));
        url.setQuery(QUrlQuery{{QStringLiteral("method"), QStringLiteral("accountapi.getFeed")},
                               {QStringLiteral("token"), static_cast<QKeychain::ReadPasswordJob *>(job)->textData()}});
        QNetworkReply *reply = network.get(QNetworkRequest(url));
        QObject::connect(reply, &QNetworkReply::finished, &app, [&, reply] {
            reply->deleteLater();
            if (reply->error() != QNetworkReply::NoError || !QJsonDocument::fromJson(reply->readAll()).isObject())
                return fail("the feed cannot be fetched");
            window.show();
        });
    });
    read->start();

    QTimer::singleShot(30000, &app, [&] { fail("no first paint in 30 s"); });
    const int status = app.exec();
    QSqlDatabase::removeDatabase(QStringLiteral("floor"));
    return status;
}
