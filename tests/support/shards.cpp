/*
 * Reads "k/n" from QUORVIA_TEST_SHARD once and counts rowInShard calls to hand rows out to shards
 * in turn.
 */
#include "support/shards.h"

#include <QStringList>

namespace testsupport {

namespace {

struct Shard
{
    int index = 0; // 1-based; 0 when the suite runs whole
    int count = 1;
};

const Shard &shard()
{
    static const Shard kept = [] {
        const QStringList parts = qEnvironmentVariable("QUORVIA_TEST_SHARD").split(QLatin1Char('/'));
        Shard read;
        if (parts.size() == 2) {
            read.index = parts.at(0).toInt();
            read.count = parts.at(1).toInt();
        }
        if (read.index < 1 || read.count < 1 || read.index > read.count)
            return Shard{};
        return read;
    }();
    return kept;
}

}

bool rowInShard()
{
    static qint64 asked = 0;
    const qint64 row = asked++;
    // With "2/3", calls 1, 4, 7 (0-based) return true.
    return shard().index == 0 || row % shard().count == shard().index - 1;
}

int shardCount()
{
    return shard().count;
}

}
