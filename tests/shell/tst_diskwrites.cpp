// The settings and the phrase file are written off the window's thread: a lock another process
// holds, a slow disk or fsync never hold the window up, a burst of changes ends in a few writes of
// the latest values, reads come from memory, and whatever was written is on disk once the client
// has quit.

#include "support/testsupport.h"

#include "core/config.h"
#include "core/phrases.h"
#include "fixture-site/fixturesite.h"
#include "platform/paths.h"
#include "platform/propertylist.h"
#include "platform/pushservice.h"
#include "platform/settings.h"
#include "platform/ui/animations.h"
#include "shell/appdelegate.h"

#include <QApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <functional>

namespace {

// Bytes this thread (or the whole process) has passed to write() or read(), as the kernel counts
// them: the window's thread shows whether it wrote or read a file itself.
qint64 ioCount(const char *file, const QByteArray &field)
{
    QFile io(QString::fromLatin1(file));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith(QByteArray(field + ':')))
            return line.mid(field.size() + 1).trimmed().toLongLong();
    }
    return -1;
}
qint64 threadWritten()
{
    return ioCount("/proc/thread-self/io", "wchar");
}
qint64 threadRead()
{
    return ioCount("/proc/thread-self/io", "rchar");
}
qint64 processWritten()
{
    return ioCount("/proc/self/io", "wchar");
}

// A dictionary the size of a large site's: about a megabyte in the file.
QVariantMap manyPhrases(const QString &mark, int count = 20000)
{
    QVariantMap phrases;
    for (int i = 0; i < count; ++i)
        phrases.insert(QStringLiteral("module.phrase_%1").arg(i),
                       QStringLiteral("%1: words of phrase number %2, as a site writes them").arg(mark).arg(i));
    return phrases;
}

// A value large enough that writing the settings file shows in the counts.
QString largeText(QChar fill)
{
    return QString(200000, fill);
}

// Whether the settings file holds `key=value` (read as bytes: Qt's settings objects of one process
// wait for each other).
bool storedSetting(const QString &file, const QString &key, const QString &value)
{
    QFile stored(file);
    return stored.open(QIODevice::ReadOnly) && stored.readAll().contains((u'\n' + key + u'=' + value + u'\n').toUtf8());
}

std::optional<QVariantMap> storedPhrases()
{
    const std::optional<QVariant> content = PropertyList::readFile(MultiLanguage::pathForFile(MultiLanguage::FileName));
    return content && content->typeId() == QMetaType::QVariantMap ? std::optional(content->toMap()) : std::nullopt;
}

// The member's side of one path that writes: what it does, and whether the disk holds it yet.
struct WritePath
{
    std::function<void()> act;
    std::function<bool()> stored;
    std::function<bool()> readBack; // what the client reads right after, from memory
    qint64 fileBytes = 0;
};

// What the child process does: writes settings and phrases while the parent holds the settings'
// lock, then quits the way the client does, and ends without running any destructor.
int writeThenQuit(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    AppPaths::setDocumentsDir(folder);
    Settings::useFile(folder + QStringLiteral("/settings.ini"));
    AppDelegate delegate;
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &AppDelegate::applicationWillTerminate);
    Settings::standard().setString(QStringLiteral("accountName"), QStringLiteral("kept@quorvia.test"));
    Settings::standard().setInteger(QStringLiteral("userID"), 4242);
    Settings::standard().synchronize();
    MultiLanguage::saveMultiLanguagePhraseToFile(MultiLanguage::FileName, manyPhrases(QStringLiteral("kept")));
    QTimer::singleShot(0, &app, [] {
        std::printf("quitting\n");
        std::fflush(stdout);
        QCoreApplication::quit();
    });
    const int status = app.exec();
    std::_Exit(status); // no destructor gets a last chance to write
}

}

class TestDiskWrites : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;
    QThread m_siteThread;
    std::unique_ptr<fixture::FixtureSite> m_site;
    PushService m_push;
    std::unique_ptr<AppDelegate> m_delegate;
    QString settingsFile() const { return m_folder.filePath(QStringLiteral("settings.ini")); }

    WritePath writePath(const QString &path)
    {
        const QString settings = settingsFile();
        if (path == u"settings") {
            const QString text = largeText(QLatin1Char('s'));
            return {[text] {
                        Settings::standard().setString(QStringLiteral("accountName"), text);
                        Settings::standard().synchronize();
                    },
                    [settings, text] { return storedSetting(settings, QStringLiteral("accountName"), text); },
                    [text] { return Settings::standard().stringForKey(QStringLiteral("accountName")) == text; },
                    text.size()};
        }
        if (path == u"the site's settings at start") {
            // The client starts signed out: the splash asks the site for its settings and stores
            // the answer, the settings and then the phrases.
            const QString appId = largeText(QLatin1Char('7'));
            const QVariantMap phrases = manyPhrases(QStringLiteral("splash"));
            const QJsonObject answer{{QStringLiteral("display_fb"), 1},
                                     {QStringLiteral("app_id"), appId},
                                     {QStringLiteral("phrases"), QJsonObject::fromVariantMap(phrases)}};
            return {[this, answer] {
                        QMetaObject::invokeMethod(
                            m_site.get(),
                            [this, answer] {
                                m_site->scriptNext(QStringLiteral("/accountapi/setting/"),
                                                   fixture::Response::json(QJsonDocument(answer)));
                            },
                            Qt::BlockingQueuedConnection);
                        m_delegate = std::make_unique<AppDelegate>(&m_push);
                        m_delegate->didFinishLaunching();
                    },
                    [settings, appId, phrases] {
                        return storedSetting(settings, QStringLiteral("app_id"), appId) && storedPhrases() == phrases;
                    },
                    [appId, phrases] {
                        return Settings::standard().stringForKey(QStringLiteral("app_id")) == appId &&
                            MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName) == phrases;
                    },
                    appId.size() + qint64(PropertyList::serialize(phrases).size())};
        }
        const QVariantMap phrases = manyPhrases(QStringLiteral("saved"));
        return {
            [phrases] { MultiLanguage::saveMultiLanguagePhraseToFile(MultiLanguage::FileName, phrases); },
            [phrases] { return storedPhrases() == phrases; },
            [phrases] { return MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName) == phrases; },
            PropertyList::serialize(phrases).size()};
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(threadWritten() >= 0, "the kernel counts no thread's input and output here");
        Animations::setDurationScale(0);
        // The site answers from a thread of its own: what the window's thread writes is the client's.
        m_site = std::make_unique<fixture::FixtureSite>();
        m_site->moveToThread(&m_siteThread);
        m_siteThread.start();
        bool listening = false;
        QMetaObject::invokeMethod(
            m_site.get(), [this, &listening] { listening = m_site->listen(); }, Qt::BlockingQueuedConnection);
        QVERIFY(listening);
        Config::getInstance().loadFrom(m_site->writeConfig(AppPaths::resourcesDir()));
        AppPaths::setDocumentsDir(m_folder.path());
    }

    // Each row starts from files on disk and nothing on its way there.
    void init()
    {
        MultiLanguage::flush();
        Settings::useFile(settingsFile());
        Settings::standard().flush();
    }

    void cleanupTestCase()
    {
        QMetaObject::invokeMethod(
            m_site.get(), [this] { m_site->moveToThread(QCoreApplication::instance()->thread()); },
            Qt::BlockingQueuedConnection);
        m_siteThread.quit();
        m_siteThread.wait();
        m_site.reset();
    }

    void cleanup()
    {
        m_delegate.reset();
        MultiLanguage::flush();
        Settings::standard().flush();
    }

    // While the disk cannot take the write (another holder of the settings' lock), the window's
    // loop keeps turning and reads see the new values; the write lands once the lock is free, and
    // the window's thread wrote none of it.
    void writesLeaveTheWindowsThread_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("holdSettingsLock");
        QTest::addRow("settings") << QStringLiteral("settings") << true;
        QTest::addRow("the site's settings at start") << QStringLiteral("the site's settings at start") << true;
        QTest::addRow("phrase file") << QStringLiteral("phrase file") << false;
    }

    void writesLeaveTheWindowsThread()
    {
        QFETCH(QString, path);
        QFETCH(bool, holdSettingsLock);
        const WritePath write = writePath(path);
        QLockFile lock(settingsFile() + QStringLiteral(".lock"));
        if (holdSettingsLock)
            QVERIFY(lock.tryLock(0));

        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(1);
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        ticker.start();
        const qint64 writtenBefore = threadWritten();
        write.act();
        QTRY_VERIFY(write.readBack()); // at once, or once the site's answer came
        const int ticksAfterAct = ticks;
        // The loop turns on while the write waits.
        QTRY_VERIFY(ticks >= ticksAfterAct + 50);
        if (holdSettingsLock) {
            QVERIFY2(!write.stored(), "written while the settings' lock was held elsewhere");
            QVERIFY(write.readBack());
            lock.unlock();
        }
        QTRY_VERIFY(write.stored());
        const qint64 written = threadWritten() - writtenBefore;
        QVERIFY2(written < write.fileBytes / 4,
                 qPrintable(
                     QStringLiteral("the window's thread wrote %1 of the %2 bytes").arg(written).arg(write.fileBytes)));
    }

    // A burst of changes, each handed over at once, ends in a few writes holding the last values.
    void burstEndsInFewWritesOfTheLatest_data()
    {
        QTest::addColumn<bool>("phrases");
        QTest::addRow("settings: 100 changes, each synchronized") << false;
        QTest::addRow("phrase file: 20 saves") << true;
    }

    void burstEndsInFewWritesOfTheLatest()
    {
        QFETCH(bool, phrases);
        const qint64 before = processWritten();
        qint64 fileBytes = 0;
        if (phrases) {
            QList<QVariantMap> saves;
            for (int i = 0; i < 20; ++i)
                saves << manyPhrases(QStringLiteral("save %1").arg(i), 5000);
            for (const QVariantMap &save : saves)
                MultiLanguage::saveMultiLanguagePhraseToFile(MultiLanguage::FileName, save);
            const QVariantMap &last = saves.constLast();
            QCOMPARE(MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName), last);
            fileBytes = PropertyList::serialize(last).size();
            MultiLanguage::flush();
            QCOMPARE(storedPhrases(), last);
        } else {
            Settings &settings = Settings::standard();
            settings.setString(QStringLiteral("accountName"), largeText(QLatin1Char('b')));
            for (int i = 0; i < 100; ++i) {
                settings.setInteger(QStringLiteral("userID"), i);
                settings.synchronize();
                QCOMPARE(settings.integerForKey(QStringLiteral("userID")), i);
            }
            fileBytes = largeText(QLatin1Char('b')).size();
            settings.flush();
            QVERIFY(storedSetting(settingsFile(), QStringLiteral("userID"), QStringLiteral("99")));
        }
        const qint64 writes = (processWritten() - before) / fileBytes;
        QVERIFY2(writes <= 5, qPrintable(QStringLiteral("%1 files' worth written").arg(writes)));
    }

    // The phrase file is parsed once: reads after the reading at start (aside) or after a save
    // come from memory; a file something else changed is read again.
    void phrasesAreReadOnce_data()
    {
        QTest::addColumn<bool>("loadedAtStart");
        QTest::addRow("read at start, aside") << true;
        QTest::addRow("saved") << false;
    }

    void phrasesAreReadOnce()
    {
        QFETCH(bool, loadedAtStart);
        const QString file = MultiLanguage::pathForFile(MultiLanguage::FileName);
        const QVariantMap phrases = manyPhrases(QStringLiteral("once"));
        const qint64 fileBytes = PropertyList::serialize(phrases).size();
        // Written by another process, as the last session's file is.
        QVERIFY(PropertyList::writeFile(file, QVariantMap{{QStringLiteral("feed.like"), QStringLiteral("Like")}}));
        QVERIFY(PropertyList::writeFile(file, phrases));

        const qint64 before = threadRead();
        if (loadedAtStart)
            MultiLanguage::loadAside(MultiLanguage::FileName);
        else
            MultiLanguage::saveMultiLanguagePhraseToFile(MultiLanguage::FileName, phrases);
        // What every load of the home feed does.
        for (int load = 0; load < 10; ++load) {
            QCOMPARE(MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName), phrases);
            MultiLanguage::flush();
        }
        const qint64 read = threadRead() - before;
        QVERIFY2(
            read < fileBytes / 4,
            qPrintable(QStringLiteral("the window's thread read %1 bytes of a %2-byte file").arg(read).arg(fileBytes)));

        // Something else replaces the file: the next read finds its dictionary.
        const QVariantMap replaced{{QStringLiteral("feed.share"), QStringLiteral("Share")}};
        QVERIFY(PropertyList::writeFile(file, replaced));
        QCOMPARE(MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName), replaced);
        QVERIFY(QFile::remove(file));
        QCOMPARE(MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName), std::nullopt);
    }

    // The client quits while its settings' write waits for the lock: the process waits for the
    // write, after its window is gone, and the next start reads every value back.
    void quitKeepsWhatWasWritten()
    {
        QTemporaryDir folder;
        const QString settings = folder.filePath(QStringLiteral("settings.ini"));
        QLockFile lock(settings + QStringLiteral(".lock"));
        QVERIFY(lock.tryLock(0));
        QProcess client;
        client.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--write-then-quit"), folder.path()});
        QVERIFY(client.waitForStarted());
        QByteArray said;
        connect(&client, &QProcess::readyReadStandardOutput, this,
                [&client, &said] { said += client.readAllStandardOutput(); });
        QTRY_VERIFY(said.contains("quitting") || client.state() == QProcess::NotRunning);
        QCOMPARE(client.state(), QProcess::Running);
        // It has quit, and waits on its own writer: nothing ends it while the lock is held.
        QVERIFY(!client.waitForFinished(500));
        lock.unlock();
        QVERIFY(client.waitForFinished(testsupport::EventTimeoutMs));
        QCOMPARE(client.exitStatus(), QProcess::NormalExit);
        QCOMPARE(client.exitCode(), 0);

        // The next start.
        AppPaths::setDocumentsDir(folder.path());
        Settings::useFile(settings);
        QCOMPARE(Settings::standard().stringForKey(QStringLiteral("accountName")), QStringLiteral("kept@quorvia.test"));
        QCOMPARE(Settings::standard().integerForKey(QStringLiteral("userID")), 4242);
        QCOMPARE(MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName),
                 manyPhrases(QStringLiteral("kept")));
        AppPaths::setDocumentsDir(m_folder.path());
    }
};

int main(int argc, char *argv[])
{
    if (argc == 3 && QByteArray(argv[1]) == "--write-then-quit") {
        testsupport::isolate();
        return writeThenQuit(argc, argv);
    }
    QUORVIA_TEST_MAIN_BODY(TestDiskWrites)
}

#include "tst_diskwrites.moc"
