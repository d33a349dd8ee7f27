#pragma once

#include "support/testsupport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVariant>

namespace testsupport {

// Records the calls a test's delegate receives, in order, each with its arguments. A delegate class
// derives from it and, in each method it implements, calls `record` (or `recordFailure` for an
// error method). The calls read back as lines, "name" or "name:arguments" ("feeds:10",
// "likeError:<text>", "deleted"), so a test compares them with one list.
class DelegateRecorder
{
public:
    struct Call
    {
        QString name;
        QVariantList arguments;
        bool failure = false;

        // A failure's only argument is its text.
        QString text() const { return failure && !arguments.isEmpty() ? arguments.first().toString() : QString(); }
        QString line() const
        {
            if (arguments.isEmpty() && !failure)
                return name;
            QStringList texts;
            for (const QVariant &argument : arguments)
                texts << argument.toString();
            return name + QLatin1Char(':') + texts.join(QLatin1Char(','));
        }
    };

    virtual ~DelegateRecorder() = default;

    void record(const QString &name, const QVariantList &arguments = {})
    {
        m_calls.append(Call{name, arguments, false});
        if (m_journal)
            m_journal->append(m_calls.constLast().line());
    }
    void recordFailure(const QString &name, const QString &text)
    {
        m_calls.append(Call{name, {text}, true});
        if (m_journal)
            m_journal->append(m_calls.constLast().line());
    }

    // Every line also goes to `journal`, where a test interleaves it with other events.
    void setJournal(QStringList *journal) { m_journal = journal; }

    const QList<Call> &records() const { return m_calls; }
    QStringList calls() const
    {
        QStringList lines;
        for (const Call &call : m_calls)
            lines << call.line();
        return lines;
    }
    // The calls' names alone.
    QStringList names() const
    {
        QStringList names;
        for (const Call &call : m_calls)
            names << call.name;
        return names;
    }
    qsizetype count() const { return m_calls.size(); }
    void clear() { m_calls.clear(); }

    // Waits until at least `count` calls have arrived; false when `timeoutMs` passed first.
    bool waitFor(qsizetype count, int timeoutMs = testsupport::EventTimeoutMs) const
    {
        return QTest::qWaitFor([&] { return m_calls.size() >= count; }, timeoutMs);
    }

private:
    QList<Call> m_calls;
    QStringList *m_journal = nullptr;
};

}
