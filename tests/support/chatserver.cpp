/*
 * Runs the chat server script as a child process for one test and talks to it over its standard
 * streams. start() launches it with options turned into command-line flags, then waits for the
 * port it writes into a file in a fresh temporary directory. Each line the server prints is parsed
 * as a JSON record; readOutput() files replies to control commands apart from all other records.
 * command() writes one sequenced JSON line to the server's input and waits, while Qt events run,
 * for the reply with the same sequence number.
 */
#include "support/chatserver.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

namespace testsupport {

ChatServer::ChatServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &ChatServer::readOutput);
}

ChatServer::~ChatServer()
{
    stop();
}

bool ChatServer::start(const Options &options)
{
    // Stopping first ends any earlier server, and replacing the temporary directory deletes its
    // old port file, so the wait below sees only this run's file.
    stop();
    m_options = options;
    m_dir = std::make_unique<QTemporaryDir>();
    const QString portFile = m_dir->filePath(QStringLiteral("port"));
    const QString source = qEnvironmentVariable("QUORVIA_SOURCE_DIR");
    const QString program = source + QStringLiteral("/tools/chat-server/start");
    if (source.isEmpty() || !QFile::exists(program)) {
        qWarning("chat server: %s not found (QUORVIA_SOURCE_DIR unset?)", qPrintable(program));
        return false;
    }
    QStringList arguments{QStringLiteral("--control"),
                          QStringLiteral("--port"),
                          QString::number(options.port),
                          QStringLiteral("--port-file"),
                          portFile,
                          QStringLiteral("--heartbeat-interval"),
                          QString::number(options.heartbeatInterval),
                          QStringLiteral("--heartbeat-timeout"),
                          QString::number(options.heartbeatTimeout),
                          QStringLiteral("--close-timeout"),
                          QString::number(options.closeTimeout),
                          QStringLiteral("--polling-duration"),
                          QString::number(options.pollingDuration),
                          QStringLiteral("--key"),
                          options.key,
                          QStringLiteral("--secret"),
                          options.secret};
    if (options.demoData)
        arguments << QStringLiteral("--demo-data");
    if (options.replies)
        arguments << QStringLiteral("--replies");
    if (!options.sitePortFile.isEmpty())
        arguments << QStringLiteral("--site-port-file") << options.sitePortFile;
    if (!options.transports.isEmpty())
        arguments << QStringLiteral("--transports") << options.transports.join(QLatin1Char(','));
    // Only standard output is read as records; the server's error output goes straight to the
    // test's own.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(testsupport::EventTimeoutMs)) {
        qWarning("chat server: cannot start %s", qPrintable(program));
        return false;
    }
    // The wait also ends when the process exits, so a server that fails at once does not hold the
    // test for the full timeout.
    const bool ready =
        QTest::qWaitFor([&] { return QFile::exists(portFile) || m_process.state() == QProcess::NotRunning; },
                        testsupport::EventTimeoutMs);
    QFile file(portFile);
    if (!ready || !file.open(QIODevice::ReadOnly)) {
        qWarning("chat server: no port file (is Node installed? scripts/setup installs it)");
        stop();
        return false;
    }
    // Text that is not a number gives 0, which makes start() return false.
    m_port = file.readAll().trimmed().toUShort();
    return m_port != 0;
}

void ChatServer::stop()
{
    if (m_process.state() != QProcess::NotRunning) {
        // The server ends itself when its standard input closes.
        m_process.closeWriteChannel();
        // If the process has not ended within 3 seconds of closing its input, it is killed, with
        // another 3 seconds to finish.
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
    m_port = 0;
}

QString ChatServer::url() const
{
    return QStringLiteral("http://127.0.0.1:") + QString::number(m_port);
}

void ChatServer::readOutput()
{
    // Output can arrive in pieces, so bytes after the last newline stay buffered until the rest of
    // the line comes.
    m_buffer += m_process.readAllStandardOutput();
    qsizetype newline;
    while ((newline = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(newline);
        m_buffer.remove(0, newline + 1);
        const QJsonObject record = QJsonDocument::fromJson(line).object();
        // A line that is not a JSON object parses to an empty object and is skipped without a
        // signal.
        if (record.isEmpty())
            continue;
        // Replies are kept only for command() and never appear in records(); both kinds still emit
        // recorded().
        if (record.value(QLatin1String("record")).toString() == QLatin1String("reply"))
            m_replies.append(record);
        else
            m_records.append(record);
        emit recorded(record);
    }
}

QJsonObject ChatServer::command(QJsonObject command)
{
    // Sequence numbers start at 1 and rise with each command, so each wait matches only its own
    // reply.
    const int sequence = ++m_sequence;
    command.insert(QStringLiteral("seq"), sequence);
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    QJsonObject reply;
    const auto arrived = [&] {
        for (const QJsonObject &candidate : std::as_const(m_replies)) {
            if (candidate.value(QLatin1String("seq")).toInt() == sequence) {
                reply = candidate;
                return true;
            }
        }
        return false;
    };
    // qWaitFor runs the event loop, which lets readOutput() add the reply while this waits.
    if (!QTest::qWaitFor(arrived, testsupport::EventTimeoutMs))
        return QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("no reply")}};
    return reply;
}

QString ChatServer::keyFor(int member)
{
    // Gives an empty string when no reply came or the reply has no key.
    return command({{QStringLiteral("cmd"), QStringLiteral("keyFor")}, {QStringLiteral("member"), member}})
        .value(QLatin1String("key"))
        .toString();
}

QList<QJsonObject> ChatServer::records(const QString &kind) const
{
    if (kind.isEmpty())
        return m_records;
    QList<QJsonObject> result;
    for (const QJsonObject &record : m_records) {
        if (record.value(QLatin1String("record")).toString() == kind)
            result.append(record);
    }
    return result;
}

QList<QJsonObject> ChatServer::events(const QString &name) const
{
    QList<QJsonObject> result;
    // Only "packet" records whose type is "event" count, so other packet types are left out.
    for (const QJsonObject &record : records(QStringLiteral("packet"))) {
        if (record.value(QLatin1String("type")).toString() != QLatin1String("event"))
            continue;
        if (name.isEmpty() || record.value(QLatin1String("name")).toString() == name)
            result.append(record);
    }
    return result;
}

void ChatServer::clearRecords()
{
    // Replies are not cleared, so command() still finds its answers afterwards.
    m_records.clear();
}

}
