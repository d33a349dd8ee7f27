// Every list the client reads is parsed off the window's thread once its answer is large, whatever
// screen asks for it. The walk opens every route of the catalogue against the demo site, whose
// every list answer is made long (its rows repeated past the size from which answers are read
// aside); each such answer that reaches its parser must be parsed on a worker, never on the
// window's thread. A screen or list operation added later is walked without editing this test.
#include "apptesting.h"
#include "catalogueroutes.h"
#include "looktesting.h"
#include "support/testsupport.h"

#include "core/routes.h"
#include "fixture-site/fixturesite.h"
#include "platform/httpclient.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

Q_DECLARE_METATYPE(Route)

using namespace Qt::StringLiterals;

namespace {

// Where the client parsed each large answer, by method, as its core log says.
QHash<QString, QStringList> parsedWhere;
QtMessageHandler forwarded = nullptr;

void listen(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    static const QRegularExpression line(u"^(\\S+) of \\d+ bytes parsed (aside|on the main thread)$"_s);
    if (type == QtDebugMsg && qstrcmp(context.category, "quorvia.core") == 0) {
        const QRegularExpressionMatch match = line.match(message);
        if (match.hasMatch())
            parsedWhere[match.captured(1)] << match.captured(2);
        return;
    }
    forwarded(type, context, message);
}

// The rows of a list answer's "output": the output itself when it is an array, or the one array of
// records of a page of a list (an object of a few members: the rows and their count). A list of
// one row is how the site answers some reads of one item (a forum post): not a list.
QString rowsKey(const QJsonValue &output, bool *isList)
{
    *isList = false;
    if (output.isArray()) {
        *isList = output.toArray().size() > 1;
        return {};
    }
    const QJsonObject object = output.toObject();
    if (object.size() > 3)
        return {};
    QString key;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it->isObject())
            return {};
        if (it->isArray() && it->toArray().size() > 1 && it->toArray().first().isObject()) {
            if (!key.isEmpty())
                return {};
            key = it.key();
        }
    }
    *isList = !key.isEmpty();
    return key;
}

// The list answer `body` with its rows repeated until it is past the size read aside.
QByteArray lengthened(const QJsonObject &answer, const QString &key)
{
    QJsonObject whole = answer;
    const QJsonValue output = whole.value("output"_L1);
    QJsonArray rows = key.isEmpty() ? output.toArray() : output.toObject().value(key).toArray();
    const QJsonArray once = rows;
    const qsizetype target = HttpClient::LargeAnswerBytes * 5 / 4;
    const qsizetype perRound = std::max<qsizetype>(1, QJsonDocument(once).toJson(QJsonDocument::Compact).size());
    for (qsizetype size = perRound; size < target; size += perRound) {
        for (const QJsonValue &row : once)
            rows.append(row);
    }
    if (key.isEmpty()) {
        whole.insert("output"_L1, rows);
    } else {
        QJsonObject page = output.toObject();
        page.insert(key, rows);
        whole.insert("output"_L1, page);
    }
    return QJsonDocument(whole).toJson(QJsonDocument::Compact);
}

}

class TestLargeLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        m_site = looktesting::startDemo();
        QVERIFY(m_site);
        QLoggingCategory::setFilterRules(u"quorvia.core.debug=true"_s);
        forwarded = qInstallMessageHandler(&listen);
        m_site->setShaper([this](const fixture::Request &request, fixture::Response &response) {
            if (request.path != "/api.php"_L1 || response.status != 200)
                return;
            const QJsonDocument document = QJsonDocument::fromJson(response.body);
            bool isList = false;
            const QString key = rowsKey(document.object().value("output"_L1), &isList);
            if (!isList)
                return;
            response.body = lengthened(document.object(), key);
            m_lengthened.insert(request.method());
            m_walked.insert(request.method());
        });
        m_calls = std::make_unique<looktesting::ApiCalls>(m_site.get());
    }

    void cleanupTestCase()
    {
        QStringList walked = m_walked.values();
        walked.sort();
        qInfo().noquote() << "Long lists walked:" << walked.join(u", "_s);
        qInstallMessageHandler(forwarded);
        testsupport::stopSite(m_site);
    }

    void everyLongListIsParsedAside_data()
    {
        QTest::addColumn<Route>("route");
        for (const auto &[name, route] : catalogueroutes::everyRoute(m_site->url()))
            QTest::addRow("%s", qPrintable(name)) << route;
    }

    void everyLongListIsParsedAside()
    {
        QFETCH(Route, route);
        m_lengthened.clear();
        parsedWhere.clear();
        looktesting::Frame frame;
        QVERIFY(QTest::qWaitForWindowExposed(frame.container.get()));
        QPointer<ViewController> screen = frame.open(route);
        QVERIFY2(screen, "the route opens nothing");
        QVERIFY(m_calls->arrive());
        // Every long list the screen was sent reaches its parser, and each is parsed aside.
        QTRY_VERIFY2_WITH_TIMEOUT(parsedAll(), qPrintable(missing()), testsupport::EventTimeoutMs);
        QStringList onMain;
        for (auto it = parsedWhere.cbegin(); it != parsedWhere.cend(); ++it) {
            if (m_lengthened.contains(it.key()) && it->contains(u"on the main thread"_s))
                onMain << it.key();
        }
        QVERIFY2(onMain.isEmpty(), qPrintable(u"parsed on the window's thread: "_s + onMain.join(u", "_s)));
        frame.container.reset();
        apptesting::settle();
        QVERIFY(m_calls->arrive());
    }

private:
    bool parsedAll() const
    {
        return std::all_of(m_lengthened.cbegin(), m_lengthened.cend(),
                           [](const QString &method) { return parsedWhere.contains(method); });
    }
    QString missing() const
    {
        QStringList methods;
        for (const QString &method : m_lengthened) {
            if (!parsedWhere.contains(method))
                methods << method;
        }
        return u"long lists never parsed: "_s + methods.join(u", "_s);
    }
    std::unique_ptr<fixture::FixtureSite> m_site;
    QSet<QString> m_lengthened; // the methods whose list answers were made long for this row
    QSet<QString> m_walked; // and for every row
    std::unique_ptr<looktesting::ApiCalls> m_calls;
};

QUORVIA_TEST_MAIN(TestLargeLists)
#include "tst_largelists.moc"
