// The song's audio download: only http(s) is fetched, redirects may not leave it, bodies too
// large or not audio are refused, a silent transfer times out while one that keeps coming is not
// cut by the time it takes, and a cancelled download says nothing more.

#include "fixture-site/area_music.h"
#include "fixture-site/fixturesite.h"
#include "music/songdownload.h"
#include "platform/httpclient.h"
#include "support/testsupport.h"

#include <QScopeGuard>
#include <QSignalSpy>

class TestSongDownload : public QObject
{
    Q_OBJECT

    std::unique_ptr<fixture::FixtureSite> m_site;

    QString address(const QString &path) const { return m_site->url() + path; }

private slots:
    void initTestCase() { m_site = testsupport::startSite(); }
    void cleanupTestCase()
    {
        m_site.reset();
        QTest::qWait(100);
    }
    void init() { QVERIFY(testsupport::quietSite(*m_site)); }

    void fetchesTheWholeFile()
    {
        SongDownload download;
        QSignalSpy finished(&download, &SongDownload::finished);
        QSignalSpy failed(&download, &SongDownload::failed);
        download.start(fixture::music::toneUrl(*m_site, 2));
        QVERIFY(download.isRunning());
        QVERIFY(finished.wait(testsupport::EventTimeoutMs));
        QCOMPARE(finished.first().first().toByteArray(), fixture::music::toneWav(2));
        QVERIFY(failed.isEmpty());
        QVERIFY(!download.isRunning());
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("address"); // "<site>" stands for the fixture site's address
        QTest::addColumn<qint64>("sizeLimit");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("reachesTheSite");
        const qint64 limit = SongDownload::DefaultSizeLimit;
        QTest::newRow("a local file") << "file:///etc/hostname" << limit << SongDownload::RefusedAddressText << false;
        QTest::newRow("a resource") << "qrc:/pictures/no-image.svg" << limit << SongDownload::RefusedAddressText
                                    << false;
        QTest::newRow("data") << "data:audio/wav;base64,UklGRg==" << limit << SongDownload::RefusedAddressText << false;
        QTest::newRow("no address") << "" << limit << SongDownload::RefusedAddressText << false;
        QTest::newRow("http without a host")
            << "http:///music/audio/tone-2.wav" << limit << SongDownload::RefusedAddressText << false;
        QTest::newRow("larger than the limit")
            << "<site>music/large.wav" << qint64(1024 * 1024) << SongDownload::TooLargeText << true;
        QTest::newRow("a page, not audio") << "<site>music/notaudio.wav" << limit << SongDownload::NotAudioText << true;
        QTest::newRow("not found") << "<site>music/audio/tone-0.wav" << limit << SongDownload::FailedText << true;
    }
    void refusals()
    {
        QFETCH(QString, address);
        QFETCH(qint64, sizeLimit);
        QFETCH(QString, message);
        QFETCH(bool, reachesTheSite);
        SongDownload download;
        download.setSizeLimit(sizeLimit);
        QSignalSpy finished(&download, &SongDownload::finished);
        QSignalSpy failed(&download, &SongDownload::failed);
        download.start(address.replace(QStringLiteral("<site>"), m_site->url()));
        QVERIFY(failed.wait(testsupport::EventTimeoutMs));
        QCOMPARE(failed.first().first().toString(), message);
        QTRY_COMPARE(failed.size(), 1);
        QTRY_COMPARE(!m_site->requests().isEmpty(), reachesTheSite);
        QTest::qWait(50);
        QCOMPARE(failed.size(), 1);
        QVERIFY(finished.isEmpty());
        QCOMPARE(!m_site->requests().isEmpty(), reachesTheSite);
    }

    void aRedirectOnTheSiteIsFollowed()
    {
        // A redirect on the site is followed. It is a standing answer, not a one-shot script: the
        // network layer may send a request again when the server closed a kept-alive connection.
        fixture::Response onSite = fixture::Response::text("", 302);
        onSite.extraHeaders.append({QByteArray("Location"), fixture::music::toneUrl(*m_site, 2).toUtf8()});
        m_site->onPath(QStringLiteral("/music/moved/tone-2.wav"),
                       [onSite](const fixture::Request &) { return onSite; });
        SongDownload followed;
        QSignalSpy finished(&followed, &SongDownload::finished);
        followed.start(address(QStringLiteral("music/moved/tone-2.wav")));
        QVERIFY(finished.wait(testsupport::EventTimeoutMs));
        QCOMPARE(finished.first().first().toByteArray(), fixture::music::toneWav(2));
    }

    void aRedirectMayNotLeaveHttp()
    {
        fixture::Response redirect = fixture::Response::text("", 302);
        redirect.extraHeaders.append({QByteArray("Location"), QByteArray("file:///etc/hostname")});
        m_site->onPath(QStringLiteral("/music/moved/tone-3.wav"),
                       [redirect](const fixture::Request &) { return redirect; });
        SongDownload download;
        QSignalSpy failed(&download, &SongDownload::failed);
        download.start(address(QStringLiteral("music/moved/tone-3.wav")));
        QVERIFY(failed.wait(testsupport::EventTimeoutMs));
        QCOMPARE(failed.first().first().toString(), SongDownload::RefusedAddressText);
    }

    void aSilentTransferTimesOut()
    {
        SongDownload download;
        download.setTimeout(300);
        QSignalSpy failed(&download, &SongDownload::failed);
        download.start(address(QStringLiteral("music/slow/tone-2.wav")));
        QVERIFY(failed.wait(testsupport::EventTimeoutMs));
        QCOMPARE(failed.first().first().toString(), SongDownload::TimedOutText);
    }

    // A song whose bytes keep coming is bounded by its progress and its size, not by its total
    // time: here it goes on well past the client's deadline until it passes its size limit.
    void aSongThatKeepsComingIsNotCutByTheDeadline()
    {
        fixture::Response steady = fixture::Response::text("ID3", 200, "audio/mpeg");
        steady.endless = true;
        steady.dripEveryMs = 50;
        steady.dripBytes = 32 * 1024;
        const QString path = QStringLiteral("/music/steady.mp3");
        m_site->onPath(path, [steady](const fixture::Request &) { return steady; });
        const auto restore = qScopeGuard([this, path] {
            HttpClient::shared().setDeadline(HttpClient::DefaultDeadline);
            m_site->onPath(path, [](const fixture::Request &) { return fixture::Response::text("", 404); });
        });
        // A deadline of seconds, thirty times as long as a step of progress takes: the site's drip
        // runs on this thread, so only a stall of that length, not a slow machine, would cut it.
        HttpClient::shared().setDeadline(6000);
        SongDownload download;
        // Twice the deadline of the drip above.
        download.setSizeLimit(8 * 1024 * 1024);
        QSignalSpy failed(&download, &SongDownload::failed);
        download.start(address(path.mid(1)));
        QVERIFY(failed.wait(testsupport::EventTimeoutMs));
        QCOMPARE(failed.first().first().toString(), SongDownload::TooLargeText);
        QTRY_COMPARE(m_site->endlessAnswersOpen(), 0);
    }

    void cancelledOrDestroyedSaysNothing()
    {
        SongDownload download;
        QSignalSpy finished(&download, &SongDownload::finished);
        QSignalSpy failed(&download, &SongDownload::failed);
        download.start(address(QStringLiteral("music/slow/tone-2.wav")));
        QTest::qWait(100);
        download.cancel();
        QVERIFY(!download.isRunning());

        // A refusal queued before the cancel is dropped too.
        download.start(QStringLiteral("file:///etc/hostname"));
        download.cancel();

        auto *gone = new SongDownload;
        QSignalSpy goneFinished(gone, &SongDownload::finished);
        gone->start(address(QStringLiteral("music/slow/tone-2.wav")));
        QTest::qWait(100);
        delete gone;

        QTest::qWait(fixture::music::SlowDelayMs + 500);
        QVERIFY(finished.isEmpty());
        QVERIFY(failed.isEmpty());
    }

    void looksLikeAudio_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("audio");
        const QByteArray wav = fixture::music::toneWav(1).left(512);
        const QByteArray id3 = QByteArray("ID3\x03\x00\x00\x00\x00\x00\x21", 10) + QByteArray(502, '\0');
        const QByteArray unknown = QByteArray::fromHex("8a7c11f00e") + QByteArray(507, '\x5a');
        QTest::newRow("a WAV, whatever it is called") << QByteArray("text/plain") << wav << true;
        QTest::newRow("an MP3 with its tag") << QByteArray("application/octet-stream") << id3 << true;
        QTest::newRow("unknown bytes called audio") << QByteArray("audio/mpeg") << unknown << true;
        QTest::newRow("unknown bytes called anything else")
            << QByteArray("application/octet-stream") << unknown << false;
        QTest::newRow("a page called audio")
            << QByteArray("audio/mpeg") << QByteArray("<!DOCTYPE html><html>") << false;
        QTest::newRow("JSON") << QByteArray("application/json") << QByteArray(R"({"error":"no"})") << false;
    }
    void looksLikeAudio()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, head);
        QFETCH(bool, audio);
        QCOMPARE(SongDownload::looksLikeAudio(contentType, head), audio);
    }
};

QUORVIA_TEST_GUILESS_MAIN(TestSongDownload)
#include "tst_songdownload.moc"
