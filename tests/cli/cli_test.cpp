#include "cli.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace zarn;

TEST(Cli, UsageErrorExitsTwo) {
    MemorySettingsStore settings;
    std::ostringstream out, err;
    EXPECT_EQ(runCli({}, out, err, settings), 2);
    EXPECT_EQ(runCli({"status"}, out, err, settings), 2);
}
