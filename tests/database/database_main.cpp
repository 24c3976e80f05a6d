// The database tests share one PostgreSQL server of their own for the whole run, started
// before the first test and stopped after the last (PgServer.h).
#include <gtest/gtest.h>

#include "PgServer.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new PgServerEnvironment);
    return RUN_ALL_TESTS();
}
