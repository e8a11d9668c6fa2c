// Faults of the file layer during a whole install and un-install: zarnmod runs as a child process
// with fault_shim preloaded, and the n-th open, read, write, fsync, rename or close below the
// temporary folder fails, for every n that the clean run reaches. After each run: no crash, every game file
// old or new (never torn, empty or a temporary left behind), the completion message only when the job was
// done, a message and a failing exit status otherwise, and clicking the button again once the fault has
// cleared finishes the job.
#include "common/hash64.h"
#include "core/install_record.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace zarn::test;
namespace fs = std::filesystem;

namespace {

const char* const kKinds[] = {"open", "read", "write", "fsync", "rename", "close"};

constexpr const char* kRecord = "game/.zarnmod/record.txt";

// The game tree with its folders and the install record: a folder's path ends with "/".
Tree Snapshot(const fs::path& root) {
    return ReadTree(root, true, true);
}

// The tree without the programs' own folder.
Tree GameOnly(const Tree& tree) {
    Tree out;
    for (const auto& [rel, content] : tree)
        if (rel.rfind("game/.zarnmod/", 0) != 0)
            out.emplace(rel, content);
    return out;
}

// The install record, when there is one, is whole and in step with the files it names: every file it
// says the programs wrote last holds what they wrote; no temporary is left beside it. (Other files of
// the folder belong to other parts of the programs.)
template <typename Problem> void CheckRecord(const Tree& tree, Problem problem) {
    for (const auto& [rel, content] : tree)
        if (rel.rfind("game/.zarnmod/", 0) == 0 && rel.find(".zarntmp.") != std::string::npos)
            problem("temporary left in the programs' folder: " + rel);
    auto record = tree.find(kRecord);
    if (record == tree.end())
        return;
    zarn::InstallRecord parsed;
    std::string why;
    if (!zarn::ParseRecord(record->second, parsed, why)) {
        problem("the install record is damaged: " + why);
        return;
    }
    for (const zarn::RecordedState& state : parsed.states) {
        auto file = tree.find("game/" + state.file);
        if (file == tree.end() || zarn::Hash64(file->second) != state.hash)
            problem("the install record is out of step with " + state.file);
    }
}

void Restore(const fs::path& root, const Tree& tree) {
    fs::remove_all(root);
    WriteTree(root, tree);
}

// A backup's name: the file's own name followed by ".bak" or ".ba" and a number.
bool BackupOf(const std::string& rel, std::string& source) {
    auto dot = rel.rfind(".ba");
    if (dot == std::string::npos || dot + 3 >= rel.size())
        return false;
    std::string tail = rel.substr(dot + 3);
    if (tail != "k" && tail.find_first_not_of("0123456789") != std::string::npos)
        return false;
    source = rel.substr(0, dot);
    return true;
}

Tree WithoutBackups(const Tree& tree) {
    Tree out;
    std::string source;
    for (const auto& [rel, content] : tree)
        if (rel.back() == '/' || !BackupOf(rel, source) || !tree.count(source))
            out[rel] = content;
    return out;
}

// The caption of the action button in zarnmod's printed state.
std::string ActionOf(const std::string& out) {
    auto at = out.find("Action: ");
    if (at == std::string::npos)
        return "";
    at += 8;
    return out.substr(at, out.find(' ', at) - at);
}

struct ChildRun {
    int exitCode = -1;
    int signal = 0;
    std::string out, err;
    std::map<std::string, long> counts;
    bool hit = false;
};

class FaultInjection : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = dir_.path() / "root";
        dir_.Write("root/game/ENGINE.exe", "MZ engine");
        dir_.Write(
            "root/game/PROGRAM/weather.txt",
            "// weather\r\nfloat dayLength = 16.0;\r\nfloat nightLength = 8.0;\r\nint rainChance = 20;\r\n");
        dir_.Write("root/game/PROGRAM/globals.c",
                   "// globals.c\r\nint maxShips = 12;\r\nint startGold = 500;\r\n");
        dir_.Write("root/game/RESOURCE/Sky/sky.txt", "sky = blue\r\n");
        dir_.Write("root/mod/Support/RESOURCE/Sky/sky.txt", "sky = black\r\n");
        dir_.Write("root/mod/Support/RESOURCE/Sky/stars.txt", "starCount = 400\r\n");
        dir_.Write("root/mod/Support/DATA/extra.txt", "extra\r\n");
        dir_.Write("root/sentinel/keep.txt", "nothing writes here");
        patch_ = dir_.Write(
            "root/mod/patch.zarn",
            "[Info]\r\nTitle=Faults\r\nDescription=Several operations\r\nNumOperations=3\r\n"
            "NumCreate=2\r\nCopyPath=Support\r\nFileName1=PROGRAM\\weather.txt\r\n"
            "FileName2=PROGRAM\\weather.txt\r\nFileName3=PROGRAM\\globals.c\r\n"
            "CreateFileName1=PROGRAM\\nightsky.txt\r\nCreateFileName2=RESOURCE\\Moon\\moon.txt\r\n\r\n"
            "[Search1]\r\n**Begin**\r\nfloat nightLength = 8.0;\r\n**End**\r\n\r\n"
            "[Replace1]\r\n**Begin**\r\nfloat nightLength = 12.0;\r\n**End**\r\n\r\n"
            "[Search2]\r\n**Begin**\r\nint rainChance = 20;\r\n**End**\r\n\r\n"
            "[Replace2]\r\n**Begin**\r\nint rainChance = 5;\r\nint snowChance = 1;\r\n**End**\r\n\r\n"
            "[Search3]\r\n**Begin**\r\nint maxShips = 12;\r\n**End**\r\n\r\n"
            "[Replace3]\r\n**Begin**\r\nint maxShips = 40;\r\n**End**\r\n\r\n"
            "[Create1]\r\n**Begin**\r\nmoonPhase = 1\r\n**End**\r\n\r\n"
            "[Create2]\r\n**Begin**\r\nmoon = full\r\n**End**\r\n\r\n");
        fresh_ = Snapshot(root_);
    }

    ChildRun Zarnmod(const std::string& command, const char* kind = "", long at = 0) {
        const fs::path out = dir_.path() / "out.txt", err = dir_.path() / "err.txt",
                       report = dir_.path() / "report.txt";
        fs::remove(report);
        const std::string game = (root_ / "game").string();
        pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("LD_PRELOAD", ZARN_FAULT_SHIM, 1);
            ::setenv("ZARN_FAULT_ROOT", root_.c_str(), 1);
            ::setenv("ZARN_FAULT_KIND", kind, 1);
            ::setenv("ZARN_FAULT_AT", std::to_string(at).c_str(), 1);
            ::setenv("ZARN_FAULT_REPORT", report.c_str(), 1);
            // The shim comes before the sanitizer runtime; a sanitizer finding exits with 86.
            ::setenv("ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0:exitcode=86", 1);
            ::setenv("UBSAN_OPTIONS", "halt_on_error=1:exitcode=86", 1);
            ::setenv("XDG_CONFIG_HOME", (dir_.path() / "config").c_str(), 1);
            int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(o, 1);
            ::dup2(e, 2);
            ::execl(ZARNMOD, ZARNMOD, command.c_str(), patch_.c_str(), "--game", game.c_str(), nullptr);
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ChildRun run;
        if (WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
        else if (WIFSIGNALED(status))
            run.signal = WTERMSIG(status);
        run.out = ReadBytes(out);
        run.err = ReadBytes(err);
        std::istringstream lines(ReadBytes(report));
        std::string name;
        long value = 0;
        while (lines >> name >> value) {
            if (name == "hit")
                run.hit = value != 0;
            else
                run.counts[name] = value;
        }
        return run;
    }

    // Runs `command` from `before` with every fault of the matrix; `done` is the state a clean run
    // leaves, `doneStatus` its status line and `completed` its completion message.
    void RunMatrix(const std::string& command, const Tree& before, const char* completed) {
        Restore(root_, before);
        const ChildRun clean = Zarnmod(command);
        ASSERT_EQ(clean.exitCode, 0) << clean.err;
        ASSERT_NE(clean.err.find(completed), std::string::npos) << clean.err;
        const Tree done = GameOnly(Snapshot(root_));
        const Tree doneFiles = WithoutBackups(done);
        const Tree beforeFiles = GameOnly(before);
        const std::string doneStatus = clean.out;

        std::vector<std::string> problems;
        std::string calls;
        long runs = 0;
        for (const char* kind : kKinds) {
            calls +=
                std::string(calls.empty() ? "" : ", ") + std::to_string(clean.counts.at(kind)) + " " + kind;
            for (long n = 1; n <= clean.counts.at(kind); ++n) {
                ++runs;
                Restore(root_, before);
                const ChildRun run = Zarnmod(command, kind, n);
                const std::string where = command + " with " + kind + " #" + std::to_string(n) + " failing: ";
                auto problem = [&](const std::string& what) {
                    problems.push_back(where + what + "\n" + run.err);
                };
                if (run.signal != 0 || (run.exitCode != 0 && run.exitCode != 1)) {
                    problem("crashed (signal " + std::to_string(run.signal) + ", exit " +
                            std::to_string(run.exitCode) + ")");
                    continue;
                }
                const Tree withRecord = Snapshot(root_);
                const Tree after = GameOnly(withRecord);
                CheckState(beforeFiles, done, after, problem);
                CheckRecord(withRecord, problem);
                const bool jobDone = WithoutBackups(after) == doneFiles;
                const bool saysCompleted = run.err.find(completed) != std::string::npos;
                if (saysCompleted && !jobDone)
                    problem("completion message although the job was not done");
                if (!jobDone && (run.exitCode == 0 || run.err.empty()))
                    problem("the job was not done, but no failure was reported");

                if (jobDone)
                    continue;
                // Once the fault has cleared, the player clicks the button again, which offers what the
                // status calls for: after a partly failed un-install that is "Install" first.
                std::string action = ActionOf(Zarnmod("status").out);
                if (command == "uninstall" && action == "Install") {
                    const ChildRun reinstall = Zarnmod("install");
                    if (reinstall.exitCode != 0 ||
                        WithoutBackups(GameOnly(Snapshot(root_))) != WithoutBackups(beforeFiles))
                        problem("installing again after a partly failed un-install did not restore the "
                                "installed state:\n" +
                                reinstall.err);
                    action = ActionOf(reinstall.out);
                }
                if (action != (command == "install" ? "Install" : "Un-Install")) {
                    problem("after the fault the button offers \"" + action + "\"");
                    continue;
                }
                const ChildRun again = Zarnmod(command);
                const Tree finalWithRecord = Snapshot(root_);
                const Tree final = GameOnly(finalWithRecord);
                CheckState(beforeFiles, done, final, problem);
                CheckRecord(finalWithRecord, problem);
                if (again.exitCode != 0 || again.err.find(completed) == std::string::npos ||
                    WithoutBackups(final) != doneFiles || again.out != doneStatus)
                    problem("a second click without the fault did not finish the job:\n" + again.err +
                            again.out);
            }
        }
        std::cout << command << ": a clean run makes " << calls << "; " << runs
                  << " runs, each with one of them failing\n";
        EXPECT_TRUE(problems.empty()) << problems.size() << " problems; the first:\n"
                                      << (problems.empty() ? "" : problems.front());
    }

    // Every file is as before or as after a clean run; a new backup holds the content its file had.
    template <typename Problem>
    void CheckState(const Tree& before, const Tree& done, const Tree& after, Problem problem) {
        for (const auto& [rel, content] : after) {
            auto old = before.find(rel);
            auto neu = done.find(rel);
            if ((old != before.end() && old->second == content) ||
                (neu != done.end() && neu->second == content))
                continue;
            std::string source;
            if (BackupOf(rel, source) && (before.count(source) || done.count(source))) {
                bool copy = (before.count(source) && before.at(source) == content) ||
                            (done.count(source) && done.at(source) == content);
                if (!copy)
                    problem("backup " + rel + " holds neither the old nor the new content of its file");
                continue;
            }
            problem("unexpected content or stray file: " + rel + " (" + std::to_string(content.size()) +
                    " bytes)");
        }
        for (const auto& [rel, content] : before)
            if (!after.count(rel))
                problem("vanished: " + rel);
    }

    TempDir dir_;
    fs::path root_;
    std::string patch_;
    Tree fresh_;
};

TEST_F(FaultInjection, InstallSurvivesEveryFailingCall) {
    RunMatrix("install", fresh_, "Install Completed");
}

TEST_F(FaultInjection, UninstallSurvivesEveryFailingCall) {
    ASSERT_EQ(Zarnmod("install").exitCode, 0);
    RunMatrix("uninstall", Snapshot(root_), "Un-Install Completed");
}

} // namespace
