// zarnmod make when the new mod-patch cannot be made: the first open below the output folder fails
// with "Permission denied" (fault_shim preloaded), as in a folder the user may not write to, which
// the tests cannot make when they run as root. The message names that reason.
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

using namespace zarn::test;
namespace fs = std::filesystem;

TEST(MakeFault, AnOutputThatCannotBeMadeIsReportedWithTheSystemsReason) {
    TempDir dir;
    const std::string manifest =
        dir.Write("manifest.json", R"({"entries": [{"mode": "copy", "path": "P"}]})");
    fs::create_directories(dir.path() / "out");
    const std::string out = (dir.path() / "out" / "mod.zarn").string();
    const fs::path err = dir.path() / "err.txt";
    pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("LD_PRELOAD", ZARN_FAULT_SHIM, 1);
        ::setenv("ZARN_FAULT_ROOT", (dir.path() / "out").c_str(), 1);
        ::setenv("ZARN_FAULT_KIND", "open", 1);
        ::setenv("ZARN_FAULT_AT", "1", 1);
        ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0:exitcode=86", 1);
        ::setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(e, 2);
        ::execl(ZARNMOD, ZARNMOD, "make", manifest.c_str(), "-o", out.c_str(), nullptr);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(ReadBytes(err), "zarnmod: cannot write " + out + ": Permission denied\n");
    EXPECT_TRUE(fs::is_empty(dir.path() / "out"));
}
