/*
 * Checks the settings store and the app folders: where the standard file lives, how one stored
 * text reads as flag, integer and text, that an absent key differs from an empty one, that every
 * kind of value and each removal survives reopening the file, and where the documents, resources
 * and cache folders default to. The tests swap the file behind Settings::standard() with
 * Settings::useFile, and each row writes its own ini file in a temporary folder, so no test sees
 * another's keys. QtTest runs slots in the order they are declared, so the first test sees the
 * standard file before any useFile replaces it.
 */
#include "platform/paths.h"
#include "platform/settings.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

class TestSettings : public QObject
{
    Q_OBJECT

    QTemporaryDir m_folder;

    QString writeIni(const QByteArray &contents)
    {
        // The counter gives each call a new file (settings-1.ini, settings-2.ini and so on), so a
        // row never reads keys left by an earlier one.
        const QString path = m_folder.filePath(QStringLiteral("settings-%1.ini").arg(++m_files));
        QFile file(path);
        // A short write would leave a row testing a truncated file, so the whole run stops instead
        // of failing one check.
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    // Declared after writeIni but usable there, since members are visible throughout the class
    // body.
    int m_files = 0;

private slots:
    void standardFileLivesInTheConfigFolder()
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QCOMPARE(QFileInfo(Settings::standard().fileName()).absolutePath(), folder);
        Settings::standard().setString(QStringLiteral("accountName"), QStringLiteral("someone"));
        // flush puts the file on disk, and the exists check below depends on it.
        Settings::standard().flush();
        QVERIFY(QFile::exists(Settings::standard().fileName()));
    }

    // What a stored text reads as, the way the file holds it.
    void readsOfStoredText_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("flag");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<QString>("text");

        // The rows fix the reading rules. The flag is true for a leading y or t in either case, or
        // for a nonzero number (Yes, T, -1, 0.5, 00y), and false otherwise. The integer is the
        // leading whole number, or 0 when there is none (12abc gives 12, 0.5 gives 0). The text
        // comes back unchanged.
        QTest::addRow("empty") << QByteArray("") << false << qint64(0) << "";
        QTest::addRow("true") << QByteArray("true") << true << qint64(0) << "true";
        QTest::addRow("false") << QByteArray("false") << false << qint64(0) << "false";
        QTest::addRow("Yes") << QByteArray("Yes") << true << qint64(0) << "Yes";
        QTest::addRow("y") << QByteArray("y") << true << qint64(0) << "y";
        QTest::addRow("T") << QByteArray("T") << true << qint64(0) << "T";
        QTest::addRow("no") << QByteArray("no") << false << qint64(0) << "no";
        QTest::addRow("1") << QByteArray("1") << true << qint64(1) << "1";
        QTest::addRow("0") << QByteArray("0") << false << qint64(0) << "0";
        QTest::addRow("000") << QByteArray("000") << false << qint64(0) << "000";
        QTest::addRow("-1") << QByteArray("-1") << true << qint64(-1) << "-1";
        // The quotes keep the leading blanks through the ini reader. The text comes back without
        // the quotes, and the integer read skips the blanks, the plus sign and the zeros to give
        // 7.
        QTest::addRow("blanks, sign, zeros") << QByteArray("\"  +007\"") << true << qint64(7) << "  +007";
        QTest::addRow("zeros then y") << QByteArray("00y") << true << qint64(0) << "00y";
        QTest::addRow("0.5") << QByteArray("0.5") << true << qint64(0) << "0.5";
        QTest::addRow("0.0") << QByteArray("0.0") << false << qint64(0) << "0.0";
        QTest::addRow("12abc") << QByteArray("12abc") << true << qint64(12) << "12abc";
        QTest::addRow("abc") << QByteArray("abc") << false << qint64(0) << "abc";
        // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so this row passes
        // only if the integer is read without going through a double.
        QTest::addRow("large") << QByteArray("9007199254740993") << true << qint64(9007199254740993LL)
                               << "9007199254740993";
    }

    void readsOfStoredText()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, flag);
        QFETCH(qint64, integer);
        QFETCH(QString, text);

        // useFile points the standard settings at this row's fresh file, so the reads below see
        // only its key.
        Settings::useFile(writeIni("[General]\nkey=" + stored + "\n"));
        Settings &settings = Settings::standard();
        QVERIFY(settings.contains(QStringLiteral("key")));
        QCOMPARE(settings.boolForKey(QStringLiteral("key")), flag);
        QCOMPARE(settings.integerForKey(QStringLiteral("key")), integer);
        QCOMPARE(settings.stringForKey(QStringLiteral("key")), std::optional<QString>(text));
    }

    void absentKeyIsNotEmpty()
    {
        Settings::useFile(writeIni("[General]\nempty=\n"));
        Settings &settings = Settings::standard();
        QVERIFY(!settings.contains(QStringLiteral("missing")));
        // An absent key gives no text at all, while the empty key below gives an empty text; this
        // is how callers tell the two apart.
        QCOMPARE(settings.stringForKey(QStringLiteral("missing")), std::nullopt);
        QCOMPARE(settings.boolForKey(QStringLiteral("missing")), false);
        QCOMPARE(settings.integerForKey(QStringLiteral("missing")), 0);
        QVERIFY(!settings.objectForKey(QStringLiteral("missing")).isValid());

        QVERIFY(settings.contains(QStringLiteral("empty")));
        QCOMPARE(settings.stringForKey(QStringLiteral("empty")), std::optional<QString>(QString()));
    }

    // Every kind of value comes back from the file in a new process' reading, and removals stick.
    void valuesSurviveReopening()
    {
        const QString path = m_folder.filePath(QStringLiteral("roundtrip.ini"));
        const QVariantMap map{{QStringLiteral("a"), 1}, {QStringLiteral("b"), QStringLiteral("two")}};
        {
            Settings::useFile(path);
            Settings &settings = Settings::standard();
            settings.setBool(QStringLiteral("isUserLoginCompleted"), true);
            settings.setBool(QStringLiteral("isFullSizeBannerShow"), false);
            settings.setInteger(QStringLiteral("userID"), -42);
            settings.setInteger(QStringLiteral("big"), Q_INT64_C(1) << 40);
            settings.setString(QStringLiteral("chatServerKey"), QString());
            // The value holds a non-ASCII letter and the @, ; and = characters, which the ini
            // format treats specially.
            settings.setString(QStringLiteral("accountName"), QStringLiteral("Zoë @home; a=b"));
            settings.setObject(QStringLiteral("map"), map);
            // A text shaped like the ini format's own encoding of variants must come back as that
            // same text, not decoded.
            settings.setString(QStringLiteral("looksEncoded"), QStringLiteral("@Variant(\\0\\0\\0\\x1)"));
            settings.setString(QStringLiteral("gone"), QStringLiteral("x"));
            settings.removeObject(QStringLiteral("gone"));
            settings.setString(QStringLiteral("cleared"), QStringLiteral("x"));
            // Setting an invalid variant removes the key, as the last contains check shows.
            settings.setObject(QStringLiteral("cleared"), QVariant());
            settings.synchronize();
        }
        // Switching to another file and back makes the settings open path afresh, so the checks
        // read what synchronize wrote and not values kept in memory.
        Settings::useFile(m_folder.filePath(QStringLiteral("other.ini")));
        Settings::useFile(path);
        Settings &settings = Settings::standard();
        QCOMPARE(settings.boolForKey(QStringLiteral("isUserLoginCompleted")), true);
        QCOMPARE(settings.boolForKey(QStringLiteral("isFullSizeBannerShow")), false);
        QVERIFY(settings.contains(QStringLiteral("isFullSizeBannerShow")));
        QCOMPARE(settings.integerForKey(QStringLiteral("userID")), -42);
        QCOMPARE(settings.integerForKey(QStringLiteral("big")), Q_INT64_C(1) << 40);
        QCOMPARE(settings.stringForKey(QStringLiteral("chatServerKey")), std::optional<QString>(QString()));
        QCOMPARE(settings.stringForKey(QStringLiteral("accountName")), QStringLiteral("Zoë @home; a=b"));
        QCOMPARE(settings.stringForKey(QStringLiteral("looksEncoded")), QStringLiteral("@Variant(\\0\\0\\0\\x1)"));
        QCOMPARE(settings.objectForKey(QStringLiteral("map")).toMap(), map);
        // A stored map is an object, not a text, so stringForKey gives nothing for it.
        QCOMPARE(settings.stringForKey(QStringLiteral("map")), std::nullopt);
        QVERIFY(!settings.contains(QStringLiteral("gone")));
        QVERIFY(!settings.contains(QStringLiteral("cleared")));
    }

    // A group removed and filled again in one turn keeps every key filed after the removal, and
    // none from before it, whatever order the changes are handed to the writer in.
    void aGroupRemovedThenFilledKeepsItsNewKeys()
    {
        const QString path = m_folder.filePath(QStringLiteral("refilled.ini"));
        constexpr int Keys = 20;
        {
            Settings::useFile(path);
            Settings &settings = Settings::standard();
            settings.setInteger(QStringLiteral("group/old"), 1);
            // This sync puts group/old in the file, so the removal below has to clear it from the
            // stored group and not just from the pending changes.
            settings.synchronize();
            settings.removeObject(QStringLiteral("group"));
            for (int i = 0; i < Keys; ++i)
                settings.setInteger(QStringLiteral("group/k%1").arg(i), i);
            settings.synchronize();
        }
        Settings::useFile(m_folder.filePath(QStringLiteral("other.ini")));
        Settings::useFile(path);
        Settings &settings = Settings::standard();
        QVERIFY(!settings.contains(QStringLiteral("group/old")));
        for (int i = 0; i < Keys; ++i)
            QCOMPARE(settings.integerForKey(QStringLiteral("group/k%1").arg(i)), i);
    }

    void folders()
    {
        const QString documents = m_folder.filePath(QStringLiteral("docs/nested"));
        // The nested folder does not exist yet; setting it creates it, as the isDir check
        // requires.
        AppPaths::setDocumentsDir(documents);
        QCOMPARE(AppPaths::documentsDir(), documents);
        QVERIFY(QFileInfo(documents).isDir());

        // An empty folder name restores the default, which is created if it is missing.
        AppPaths::setDocumentsDir(QString());
        QCOMPARE(AppPaths::documentsDir(), QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        QVERIFY(QFileInfo(AppPaths::documentsDir()).isDir());

        AppPaths::setResourcesDir(QString());
        QCOMPARE(AppPaths::resourcesDir(), QCoreApplication::applicationDirPath() + QStringLiteral("/resources"));
        AppPaths::setResourcesDir(m_folder.path());
        QCOMPARE(AppPaths::resourcesDir(), m_folder.path());

        QCOMPARE(AppPaths::cacheDir(), QStandardPaths::writableLocation(QStandardPaths::CacheLocation));
        QVERIFY(QFileInfo(AppPaths::cacheDir()).isDir());
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
