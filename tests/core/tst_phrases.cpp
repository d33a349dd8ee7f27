/*
 * Tests the phrase layer: MultiLanguage writes and reads the site's phrase dictionary as a
 * property-list file in the documents directory, and Phrases looks keys up in the dictionary
 * currently set, falling back to the client's built-in English. init runs before every test, so
 * each test starts with no file and no dictionary. A save may finish after the call returns, so
 * the tests poll with QTRY_VERIFY or call flush before reading the file. One test also scans the
 * source tree named by QUORVIA_SOURCE_DIR.
 */
#include "core/englishphrases.h"
#include "core/phrases.h"
#include "platform/html.h"
#include "platform/paths.h"
#include "platform/propertylist.h"
#include "support/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

// Each test that ends in _data supplies the rows for the test of the same name; QtTest runs that
// test once per row.
class TestPhrases : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before every test function and before every data row.
    void init();

    void fileRoundTrip();
    void bothSpellingsNameOneFile();
    void valuesThatAreNoPhraseAreLeftOut();
    void unreadableFilesReadAsNothing_data();
    void unreadableFilesReadAsNothing();
    void savingNothingKeepsTheFile();
    void lookups_data();
    void lookups();
    void noDictionaryGivesTheClientsEnglish();
    void everyKeyTheClientUsesHasEnglish();
    void itemTypeNames_data();
    void itemTypeNames();
    void countsSayWhatTheyCount();

private:
    // The one path that every spelling of the file name must resolve to.
    QString phraseFile() const
    {
        return QDir(AppPaths::documentsDir()).filePath(QStringLiteral("Multilanguage.plist"));
    }
    // An unopenable file reads as an empty array, so a missing file and an empty file compare the
    // same; callers check for non-empty contents first where that matters.
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

void TestPhrases::init()
{
    // Flushing comes first so that a late write cannot recreate the file after the removal below.
    MultiLanguage::flush(); // nothing of the previous test is still being written
    QFile::remove(phraseFile());
    // With no dictionary set, every lookup falls back to the built-in English.
    Phrases::setPhraseDict(std::nullopt);
}

void TestPhrases::fileRoundTrip()
{
    // Reading returns nullopt, not an empty map, when there is no file.
    QVERIFY(!MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName)); // no file yet

    const QVariantMap phrases{
        {QStringLiteral("feed.like"), QStringLiteral("Like")},
        {QStringLiteral("accountapi.no_new_messages"), QStringLiteral("No new messages &amp; <b>no</b> mail")},
        {QStringLiteral("user.sign_up_for_ssitetitle"), QStringLiteral("Sign up — ünïcödé")}};
    // The stored values are raw: the comparison below expects the entity and the tags back
    // unchanged, so the file layer does no decoding, and non-ASCII text survives the round trip.
    MultiLanguage::saveMultiLanguagePhraseToFile(MultiLanguage::FileName, phrases);
    // The save may still be pending, so this polls until the file appears.
    QTRY_VERIFY(QFile::exists(phraseFile()));
    const std::optional<QVariantMap> read = MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName);
    QVERIFY(read);
    QCOMPARE(*read, phrases);

    // Replaced whole by a later save.
    MultiLanguage::saveMultiLanguagePhraseToFile(MultiLanguage::FileName,
                                                 QVariantMap{{QStringLiteral("feed.share"), QStringLiteral("Share")}});
    // The second save replaces the dictionary whole; nothing from the first save is merged in.
    QCOMPARE(MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName)->keys(),
             QStringList{QStringLiteral("feed.share")});
}

void TestPhrases::bothSpellingsNameOneFile()
{
    // A leading slash and the bare name resolve to the same file.
    QCOMPARE(MultiLanguage::pathForFile(QStringLiteral("/Multilanguage.plist")), phraseFile());
    QCOMPARE(MultiLanguage::pathForFile(QStringLiteral("Multilanguage.plist")), phraseFile());
    MultiLanguage::saveMultiLanguagePhraseToFile(QStringLiteral("/Multilanguage.plist"),
                                                 QVariantMap{{QStringLiteral("a.b"), QStringLiteral("c")}});
    // Saved under one spelling and read under the other.
    QVERIFY(MultiLanguage::readMultiLanguagePhraseFromFile(QStringLiteral("Multilanguage.plist")));
}

void TestPhrases::valuesThatAreNoPhraseAreLeftOut()
{
    // As the site sends it: one null among the phrases must not cost the others.
    const QVariantMap fromSite = QJsonDocument::fromJson(R"({"feed.like": "Like", "feed.share": null, "core.count": 3,
                                    "feed": {"comment": "Comment"}, "core.list": ["a"], "core.flag": true})")
                                     .object()
                                     .toVariantMap();
    // Only text and numbers are kept: the null, the nested object, the list and the boolean are
    // dropped, and the number 3 comes back as the text "3".
    MultiLanguage::saveMultiLanguagePhraseToFile(MultiLanguage::FileName, fromSite);
    const std::optional<QVariantMap> read = MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName);
    QVERIFY(read);
    QCOMPARE(*read,
             (QVariantMap{{QStringLiteral("feed.like"), QStringLiteral("Like")},
                          {QStringLiteral("core.count"), QStringLiteral("3")}}));
}

void TestPhrases::unreadableFilesReadAsNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addRow("empty file") << QByteArray();
    QTest::addRow("not a property list") << QByteArray("feed.like = Like\n");
    // A well-formed property list whose top level is not a dictionary is still rejected.
    QTest::addRow("an array") << PropertyList::serialize(QVariantList{QStringLiteral("feed.like")});
    QTest::addRow("a text") << PropertyList::serialize(QStringLiteral("Like"));
    // The first 60 bytes of a valid dictionary, so the parse fails part way through.
    QTest::addRow("cut short")
        << PropertyList::serialize(QVariantMap{{QStringLiteral("feed.like"), QStringLiteral("Like")}}).left(60);
}

void TestPhrases::unreadableFilesReadAsNothing()
{
    QFETCH(QByteArray, content);
    // The bytes are written directly, bypassing the save path, so the reader sees exactly this
    // content.
    QFile file(phraseFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QVERIFY(!MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName));
}

void TestPhrases::savingNothingKeepsTheFile()
{
    MultiLanguage::saveMultiLanguagePhraseToFile(MultiLanguage::FileName,
                                                 QVariantMap{{QStringLiteral("feed.like"), QStringLiteral("Like")}});
    MultiLanguage::flush();
    const QByteArray before = contents(phraseFile());
    // The file must really have content, or the byte comparison below would pass on two empty
    // reads.
    QVERIFY(!before.isEmpty());
    // Saving nullopt leaves the existing file byte for byte as it was.
    MultiLanguage::saveMultiLanguagePhraseToFile(MultiLanguage::FileName, std::nullopt);
    MultiLanguage::flush();
    QCOMPARE(contents(phraseFile()), before);

    QFile::remove(phraseFile());
    MultiLanguage::saveMultiLanguagePhraseToFile(MultiLanguage::FileName, std::nullopt);
    MultiLanguage::flush();
    QVERIFY(!QFile::exists(phraseFile())); // nor makes one

    // An empty dictionary is a dictionary: it is written.
    MultiLanguage::saveMultiLanguagePhraseToFile(MultiLanguage::FileName, QVariantMap());
    // An empty map reads back as a present, empty dictionary, which is distinct from nullopt.
    QCOMPARE(MultiLanguage::readMultiLanguagePhraseFromFile(MultiLanguage::FileName),
             std::optional<QVariantMap>(QVariantMap()));
}

void TestPhrases::lookups_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shown");
    QTest::addRow("flat key") << "feed.like"
                              << "Like";
    // The dictionary is not flattened: "feed.comment" is not a key in it, so the built-in English
    // is used.
    QTest::addRow("nested object is not a dotted key: the client's English") << "feed.comment"
                                                                             << "Comment";
    QTest::addRow("absent key: the client's English") << "feed.unlike"
                                                      << "Unlike";
    // An empty value counts as absent, so the built-in "Login" is shown.
    QTest::addRow("empty text: the client's English") << "user.login_button"
                                                      << "Login";
    QTest::addRow("absent key the client has no English for") << "feed.unheard_of"
                                                              << "";
    // "feed" holds a map, not a phrase, and there is no built-in English for it, so the result is
    // empty.
    QTest::addRow("part of a key") << "feed"
                                   << "";
    // "&amp;" and "&#33;" are decoded to "&" and "!", while the markup tags stay as they are.
    QTest::addRow("entities decoded, tags kept") << "mail.send"
                                                 << "Send & <b>go</b>!";
    // Decoding is a single pass: "&amp;lt;" becomes "&lt;", not "<".
    QTest::addRow("decoded once") << "mail.subject"
                                  << "&lt;3 &amp; more";
    QTest::addRow("number as text") << "core.count"
                                    << "3";
}

// Every lookup gives the phrase as the member reads it, whichever name the screen calls it by.
void TestPhrases::lookups()
{
    QFETCH(QString, key);
    QFETCH(QString, shown);
    Phrases::setPhraseDict(QVariantMap{
        {QStringLiteral("feed.like"), QStringLiteral("Like")},
        {QStringLiteral("feed"), QVariantMap{{QStringLiteral("comment"), QStringLiteral("Comment")}}},
        {QStringLiteral("mail.send"), QStringLiteral("Send &amp; <b>go</b>&#33;")},
        {QStringLiteral("mail.subject"), QStringLiteral("&amp;lt;3 &amp;amp; more")},
        {QStringLiteral("core.count"), 3},
        {QStringLiteral("user.login_button"), QString()},
    });
    QVERIFY(Phrases::phraseDict());
    // phrase and decodedPhrase must agree for every row, so phrase decodes entities as well.
    QCOMPARE(Phrases::phrase(key), shown);
    QCOMPARE(Phrases::decodedPhrase(key), shown);
}

void TestPhrases::noDictionaryGivesTheClientsEnglish()
{
    QVERIFY(!Phrases::phraseDict());
    QCOMPARE(Phrases::phrase(QStringLiteral("feed.like")), QStringLiteral("Like"));
    QCOMPARE(Phrases::decodedPhrase(QStringLiteral("blog.friends_blogs")), QStringLiteral("Friends' Blogs"));
    QCOMPARE(Phrases::phrase(QStringLiteral("feed.unheard_of")), QString());

    // With a dictionary set, its numeric entity "&#039;" is decoded to an apostrophe.
    Phrases::setPhraseDict(QVariantMap{{QStringLiteral("feed.like"), QStringLiteral("J&#039;aime")}});
    QCOMPARE(Phrases::decodedPhrase(QStringLiteral("feed.like")), QStringLiteral("J'aime"));
    Phrases::setPhraseDict(std::nullopt); // replaced whole, by nothing
    QCOMPARE(Phrases::phrase(QStringLiteral("feed.like")), QStringLiteral("Like"));
}

// Every key the client looks up has English of its own, and that English is plain text.
void TestPhrases::everyKeyTheClientUsesHasEnglish()
{
    // The test needs this variable to point at the source tree; the check below fails otherwise.
    const QDir sources(qEnvironmentVariable("QUORVIA_SOURCE_DIR") + QStringLiteral("/src"));
    QVERIFY(sources.exists());
    // Matches only calls whose argument is a QStringLiteral holding a dotted key, such as
    // Phrases::phrase(QStringLiteral("feed.like")), which captures "feed.like". Keys passed in
    // variables are not seen.
    const QRegularExpression lookup(QStringLiteral(
        R"re(Phrases::(?:phrase|decodedPhrase|decodedPhraseOr)\(QStringLiteral\("([a-z_]+\.[a-z0-9_]+)"\))re"));
    QStringList missing;
    int seen = 0;
    QDirIterator files(sources.path(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = lookup.globalMatch(text); match.hasNext();) {
            const QString key = match.next().captured(1);
            // Repeated uses of a key are counted each time.
            ++seen;
            if (Phrases::builtInPhrase(key).isEmpty())
                missing << key;
        }
    }
    // Guards against the scan silently matching nothing, for example because the directory is
    // wrong or the call pattern changed.
    QVERIFY(seen > 50);
    // Each missing key is listed only once in the failure message.
    missing.removeDuplicates();
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    for (const Phrases::BuiltInPhrase &entry : Phrases::builtInEnglish) {
        const QString english = QString::fromUtf8(entry.english);
        // Built-in English must contain no entity text, so decoding it changes nothing.
        QCOMPARE(Html::decodeEntities(english), english);
    }
}

QUORVIA_TEST_GUILESS_MAIN(TestPhrases)
#include "tst_phrases.moc"

void TestPhrases::itemTypeNames_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("withSitePhrases");
    QTest::addColumn<QString>("withoutDictionary");
    // The type "user_status" is looked up under the site's key "feed.status".
    QTest::addRow("status, the site's phrase") << "user_status"
                                               << "Statut"
                                               << "Status";
    // "photo" uses "user.photo", and the value is decoded from "&amp;" to "&".
    QTest::addRow("photo, the site's phrase decoded") << "photo"
                                                      << "Photo & co"
                                                      << "Photo";
    QTest::addRow("page, no phrase of its own") << "pages"
                                                << "Page"
                                                << "Page";
    QTest::addRow("link") << "link"
                          << "Link"
                          << "Link";
    QTest::addRow("song") << "music_song"
                          << "Song"
                          << "Song";
    QTest::addRow("member") << "user"
                            << "Member"
                            << "Member";
    // A type with no name of its own gets its underscores turned into spaces and its first letter
    // capitalised.
    QTest::addRow("unknown type made readable") << "quiz_result"
                                                << "Quiz result"
                                                << "Quiz result";
    QTest::addRow("nothing") << ""
                             << ""
                             << "";
}

void TestPhrases::itemTypeNames()
{
    QFETCH(QString, type);
    QFETCH(QString, withSitePhrases);
    QFETCH(QString, withoutDictionary);
    // init has cleared the dictionary, so this first check sees only the built-in names.
    QCOMPARE(Phrases::itemTypeName(type), withoutDictionary);
    // A phrase the site sends empty counts as none.
    Phrases::setPhraseDict(QVariantMap{{QStringLiteral("feed.status"), QStringLiteral("Statut")},
                                       {QStringLiteral("user.photo"), QStringLiteral("Photo &amp; co")},
                                       {QStringLiteral("blog.blog"), QString()}});
    QCOMPARE(Phrases::itemTypeName(type), withSitePhrases);
    // This runs in every row, whatever that row's type; the empty "blog.blog" falls back to the
    // built-in "Blog".
    QCOMPARE(Phrases::itemTypeName(QStringLiteral("blog")), QStringLiteral("Blog"));
}

void TestPhrases::countsSayWhatTheyCount()
{
    const QString one = QStringLiteral("post");
    const QString many = QStringLiteral("posts");
    // Only a count of exactly 1 takes the singular; 0 takes the plural like any other count, and
    // the number comes first, followed by a space.
    QCOMPARE(Phrases::counted(0, one, many), QStringLiteral("0 posts"));
    QCOMPARE(Phrases::counted(1, one, many), QStringLiteral("1 post"));
    QCOMPARE(Phrases::counted(33, one, many), QStringLiteral("33 posts"));
}
