#pragma once

#include "platform/secretstore.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace testsupport {

// Stands in for the system keyring, which answers a start-up's reads a while later: here, when
// the test says so (and its changes too, once `holdChanges` is set). It keeps its values as the
// memory backend does; reads of a keyring that `fails` end in failure.
class LateKeyring : public SecretStore::Backend
{
public:
    LateKeyring(const QHash<QString, QString> &values, bool fails)
        : m_fails(fails)
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            m_values->write(it.key(), it.value(), [](bool) {});
    }

    void read(const QString &key, ReadDone done) override { m_reads.push_back({key, std::move(done)}); }
    void write(const QString &key, const QString &value, Done done) override
    {
        change([=, this](Done done) { m_values->write(key, value, std::move(done)); }, std::move(done));
    }
    void remove(const QString &key, Done done) override
    {
        change([=, this](Done done) { m_values->remove(key, std::move(done)); }, std::move(done));
    }

    void holdChanges() { m_holdsChanges = true; }
    qsizetype waitingChanges() const { return qsizetype(m_changes.size()); }
    void answerChanges()
    {
        for (auto &[apply, done] : std::exchange(m_changes, {}))
            apply(std::move(done));
    }
    std::optional<QString> stored(const QString &key) const
    {
        std::optional<QString> value;
        m_values->read(key, [&](const std::optional<QString> &read, bool) { value = read; });
        return value;
    }

    qsizetype waitingReads() const { return qsizetype(m_reads.size()); }
    void answer()
    {
        for (auto &[key, done] : std::exchange(m_reads, {})) {
            if (m_fails)
                done(std::nullopt, false);
            else
                m_values->read(key, std::move(done));
        }
    }

private:
    void change(std::function<void(Done)> apply, Done done)
    {
        if (m_holdsChanges)
            m_changes.push_back({std::move(apply), std::move(done)});
        else
            apply(std::move(done));
    }

    std::unique_ptr<SecretStore::Backend> m_values = SecretStore::memoryBackend();
    bool m_fails;
    bool m_holdsChanges = false;
    std::vector<std::pair<QString, ReadDone>> m_reads;
    std::vector<std::pair<std::function<void(Done)>, Done>> m_changes;
};

}
