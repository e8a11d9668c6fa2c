#pragma once

// zarnmod run in-process on the bundled example, for the command line's tests.
#include "cli/cli.h"
#include "test_support.h"

#include <sstream>
#include <string>
#include <vector>

namespace zarn::test {

inline const std::string kExamples = ZARN_EXAMPLES_DIR;
inline const std::string kPatch = kExamples + "/LongerNights/LongerNights.zarn";
inline const std::string kGame = kExamples + "/game";

struct CliRun {
    int status = -1;
    std::string out, err;
};

inline CliRun RunCli(const std::vector<std::string>& args, SettingsStore& settings) {
    std::ostringstream out, err;
    CliRun run;
    run.status = runCli(args, out, err, settings);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// With settings of its own, empty.
inline CliRun RunCli(const std::vector<std::string>& args) {
    MemorySettingsStore settings;
    return RunCli(args, settings);
}

} // namespace zarn::test
