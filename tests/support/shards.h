#pragma once

// A suite split into shards (quorvia_tests' SHARDS) runs as several ctest entries, each its own
// process with QUORVIA_TEST_SHARD="k/n". Its init() begins with QUORVIA_SKIP_OUTSIDE_SHARD(), so
// each process runs every n-th test function or data row: rows go to the shards in turn, and each
// shard takes some of every kind. Without the variable every row runs.
#include <QTest>

namespace testsupport {

// Whether the test function or data row about to run is this shard's; asked once a row.
bool rowInShard();
// How many shards the suite's rows are split into (1 when it runs whole): a count over the whole
// table that a suite checks at its end is this shard's share of it.
int shardCount();

}

#define QUORVIA_SKIP_OUTSIDE_SHARD()                                                                                   \
    do {                                                                                                               \
        if (!testsupport::rowInShard())                                                                                \
            QSKIP("another shard's row");                                                                              \
    } while (false)
