#pragma once

// A site's list answers made long: each list's rows repeated until the answer is past the size from
// which the client reads answers aside, for walks over every route of the catalogue.
#include "fixture-site/fixturesite.h"
#include "platform/httpclient.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <functional>

namespace longanswers {

using namespace Qt::StringLiterals;

// The rows of a list answer's "output": the output itself when it is an array, or the one array of
// records of a page of a list (an object of a few members: the rows and their count). A list of
// one row is how the site answers some reads of one item (a forum post): not a list.
inline QString rowsKey(const QJsonValue &output, bool *isList)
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

// `once` repeated until it is past the size read aside and holds at least `atLeastRows` rows.
inline QJsonArray repeated(const QJsonArray &once, qsizetype atLeastRows = 0)
{
    QJsonArray rows = once;
    const qsizetype target = HttpClient::LargeAnswerBytes * 5 / 4;
    const qsizetype perRound = std::max<qsizetype>(1, QJsonDocument(once).toJson(QJsonDocument::Compact).size());
    for (qsizetype size = perRound; size < target || rows.size() < atLeastRows; size += perRound) {
        for (const QJsonValue &row : once)
            rows.append(row);
    }
    return rows;
}

// The list answer `body` with its rows repeated (see `repeated`).
inline QByteArray lengthened(const QJsonObject &answer, const QString &key, qsizetype atLeastRows = 0)
{
    QJsonObject whole = answer;
    const QJsonValue output = whole.value("output"_L1);
    const QJsonArray rows =
        repeated(key.isEmpty() ? output.toArray() : output.toObject().value(key).toArray(), atLeastRows);
    if (key.isEmpty()) {
        whole.insert("output"_L1, rows);
    } else {
        QJsonObject page = output.toObject();
        page.insert(key, rows);
        whole.insert("output"_L1, page);
    }
    return QJsonDocument(whole).toJson(QJsonDocument::Compact);
}

// Every list answer the site's API gives is made long (see `lengthened`); `made` hears the method
// of each.
inline void lengthenEveryList(fixture::FixtureSite &site, std::function<void(const QString &method)> made,
                              qsizetype atLeastRows = 0)
{
    site.setShaper([made = std::move(made), atLeastRows](const fixture::Request &request, fixture::Response &response) {
        if (request.path != "/api.php"_L1 || response.status != 200)
            return;
        const QJsonDocument document = QJsonDocument::fromJson(response.body);
        bool isList = false;
        const QString key = rowsKey(document.object().value("output"_L1), &isList);
        if (!isList)
            return;
        response.body = lengthened(document.object(), key, atLeastRows);
        if (made)
            made(request.method());
    });
}

// Where the client parses each large answer, by method, as its core log says (at debug level, which
// this turns on while it lives). One at a time.
class ParsedWhere
{
public:
    ParsedWhere()
    {
        current() = this;
        QLoggingCategory::setFilterRules(u"quorvia.core.debug=true"_s);
        m_forwarded = qInstallMessageHandler(&ParsedWhere::listen);
    }
    ~ParsedWhere()
    {
        qInstallMessageHandler(m_forwarded);
        current() = nullptr;
    }
    ParsedWhere(const ParsedWhere &) = delete;
    ParsedWhere &operator=(const ParsedWhere &) = delete;

    // By method: "aside" or "on the main thread", once per answer.
    QHash<QString, QStringList> seen;
    // Told of each answer as it is about to be parsed.
    std::function<void(const QString &method, bool aside)> onParse;

private:
    static ParsedWhere *&current()
    {
        static ParsedWhere *where = nullptr;
        return where;
    }
    static void listen(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        static const QRegularExpression line(u"^(\\S+) of \\d+ bytes parsed (aside|on the main thread)$"_s);
        ParsedWhere *where = current();
        if (type == QtDebugMsg && qstrcmp(context.category, "quorvia.core") == 0) {
            const QRegularExpressionMatch match = line.match(message);
            if (match.hasMatch() && where) {
                where->seen[match.captured(1)] << match.captured(2);
                if (where->onParse)
                    where->onParse(match.captured(1), match.captured(2) == u"aside"_s);
            }
            return;
        }
        if (where && where->m_forwarded)
            where->m_forwarded(type, context, message);
    }

    QtMessageHandler m_forwarded = nullptr;
};

} // namespace longanswers
