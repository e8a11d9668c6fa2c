// The differential test: the real LoadMod and action button against the plain step-by-step reference
// (reference_patcher.h) on thousands of small random mod-patches and game directories. Every
// message, the window's state, LoadedMod and every byte of the game directory must agree, after
// loading and after two clicks of the action button.
#include "core/install.h"
#include "core/load_mod.h"
#include "reference_patcher.h"
#include "test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#ifndef _WIN32
#include <unistd.h>
#endif

using namespace zarn;
using namespace zarn::test;
namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
constexpr int kRounds = 300; // the Windows leg runs under Wine, where every file operation is slow
#elif defined(__SANITIZE_ADDRESS__)
constexpr int kRounds = 600;
#else
constexpr int kRounds = 2500;
#endif

// A folder that is removed with everything in it at the end; in memory where the system has such a
// file system, since the installer flushes every file it writes.
class WorkDir {
public:
    WorkDir() {
#ifndef _WIN32
        if (::access("/dev/shm", W_OK) == 0) {
            std::string pattern = "/dev/shm/zarn-oracle-XXXXXX";
            if (::mkdtemp(pattern.data())) {
                path_ = pattern;
                return;
            }
        }
#endif
        fallback_.emplace();
        path_ = fallback_->path();
    }
    ~WorkDir() {
        if (!fallback_) {
            std::error_code ec;
            fs::remove_all(path_, ec);
        }
    }
    const fs::path& path() const {
        return path_;
    }

private:
    fs::path path_;
    std::optional<TempDir> fallback_;
};

// What one step leaves for comparison.
struct Snapshot {
    std::vector<ShownMessage> messages;
    InstallerView view;
    LoadedMod mod;
    Tree tree;
};

std::string Describe(const Snapshot& s) {
    std::ostringstream out;
    for (const auto& m : s.messages)
        out << "  box " << m.title << ": " << m.text << "\n";
    out << "  status " << s.view.Status << " / " << s.view.Action
        << (s.view.Enabled ? " enabled" : " disabled") << "\n  files:";
    for (const auto& f : s.view.Files)
        out << " [" << f << "]";
    out << "\n  installed:";
    for (bool b : s.mod.OpInstalled)
        out << (b ? " 1" : " 0");
    out << "\n";
    for (const auto& [name, bytes] : s.tree)
        out << "  " << name << " = [" << bytes << "]\n";
    return out.str();
}

bool Same(const Snapshot& a, const Snapshot& b) {
    const auto& x = a.mod;
    const auto& y = b.mod;
    return a.messages == b.messages && a.view.Title == b.view.Title &&
           a.view.Description == b.view.Description && a.view.Files == b.view.Files &&
           a.view.Status == b.view.Status && a.view.Action == b.view.Action &&
           a.view.Enabled == b.view.Enabled && x.OpCount == y.OpCount &&
           x.CreateFileCount == y.CreateFileCount && x.SearchTexts == y.SearchTexts &&
           x.ReplaceTexts == y.ReplaceTexts && x.TargetPaths == y.TargetPaths &&
           x.OpInstalled == y.OpInstalled && x.CreatePaths == y.CreatePaths &&
           x.CreateTexts == y.CreateTexts && x.SupportDir == y.SupportDir && a.tree == b.tree;
}

// Random game directories and mod-patches with what makes the step-by-step way and a batched one
// part: texts that overlap and repeat, letters in either case, empty texts, replace texts that hold
// other operations' search texts, one file named in several spellings, blocks in odd shapes.
class Generator {
public:
    explicit Generator(uint32_t seed) : random_(seed) {}

    std::size_t Below(std::size_t n) { return n == 0 ? 0 : random_() % n; }
    bool OneIn(std::size_t n) { return Below(n) == 0; }

    std::string Word(std::size_t length) {
        static const char kLetters[] = "aAbBab \r\n";
        std::string s(length, ' ');
        const std::size_t letters = 2 + Below(7);
        for (char& c : s)
            c = kLetters[Below(letters)];
        return s;
    }

    std::string FlipCase(std::string s) {
        for (char& c : s)
            if (OneIn(2) && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')))
                c = static_cast<char>(c ^ 0x20);
        return s;
    }

    // The game directory: ENGINE.exe and a few text files, some of them empty.
    Tree Game() {
        Tree tree;
        tree["ENGINE.exe"] = "MZ";
        files_ = 1 + Below(3);
        for (std::size_t f = 0; f < files_; ++f)
            tree["PROGRAM/f" + std::to_string(f) + ".txt"] = OneIn(6) ? "" : Word(Below(40));
        texts_ = tree;
        return tree;
    }

    // A FileName value for file f, in one of the spellings that name it (or, rarely, one that does not).
    std::string Spelling(std::size_t f) {
        const std::string name = "f" + std::to_string(f) + ".txt";
        switch (Below(12)) {
        case 0:
            return "PROGRAM\\\\" + name; // a doubled separator
        case 1:
            return "\\PROGRAM\\" + name; // one leading separator is dropped
        case 2:
            return "PROGRAM/" + name;
        case 3:
            return OneIn(4) ? "program\\" + name
                            : "PROGRAM\\" + name; // another letter case: another file here
        case 4:
            return OneIn(8) ? "PROGRAM\\missing.txt" : "PROGRAM\\" + name;
        case 5:
            return OneIn(20) ? "..\\outside.txt" : "PROGRAM\\" + name;
        default:
            return "PROGRAM\\" + name;
        }
    }

    std::string SearchText(std::size_t f, const std::vector<std::string>& earlier) {
        const std::string& text = texts_["PROGRAM/f" + std::to_string(f) + ".txt"];
        switch (Below(6)) {
        case 0:
        case 1:
        case 2: {
            if (text.empty())
                return Word(1 + Below(3));
            const std::size_t at = Below(text.size());
            std::string s = text.substr(at, Below(7));
            if (s.empty())
                s = text.substr(at, 1);
            return OneIn(4) ? FlipCase(s) : s;
        }
        case 3:
            return earlier.empty() ? Word(1 + Below(4)) : earlier[Below(earlier.size())];
        case 4:
            return OneIn(10) ? "" : Word(1 + Below(4));
        default:
            return Word(1 + Below(6));
        }
    }

    std::string ReplaceText(const std::string& search, const std::vector<std::string>& searches) {
        switch (Below(6)) {
        case 0:
            return "";
        case 1:
            return search + Word(Below(3));
        case 2:
            return searches.empty() ? Word(2)
                                    : Word(Below(2)) + searches[Below(searches.size())] + Word(Below(2));
        case 3:
            return FlipCase(search);
        default:
            return Word(Below(6));
        }
    }

    std::string Block(const std::string& kind, long number, const std::string& text) {
        std::string header = "[" + kind + std::to_string(number) + "]";
        if (OneIn(6))
            header = FlipCase(header);
        std::string begin = OneIn(8) ? "**BEGIN**" : "**Begin**", end = OneIn(8) ? "**end**" : "**End**";
        if (OneIn(60))
            return header + "\r\n" + begin + "\r\n" + end + "\r\n\r\n"; // not whole
        return header + "\r\n" + begin + "\r\n" + text + "\r\n" + end + "\r\n\r\n";
    }

    std::string Patch() {
        const std::size_t ops = Below(7), creates = OneIn(3) ? Below(3) : 0;
        std::string info = "[Info]\r\nTitle=Random\r\nDescription=A random mod-patch\r\n";
        std::string numOps = std::to_string(ops), numCreates = std::to_string(creates);
        if (OneIn(80))
            numOps = OneIn(2) ? "abc" : "-1";
        if (OneIn(80))
            numCreates = "-2";
        if (OneIn(40))
            numOps = std::to_string(ops + 1); // one operation without blocks
        info += "NumOperations=" + numOps + "\r\nNumCreate=" + numCreates + "\r\n";
        std::string blocks = "\r\n";
        std::vector<std::string> searches;
        for (std::size_t n = 1; n <= ops; ++n) {
            const std::size_t f = Below(files_);
            info += "FileName" + std::to_string(n) + "=" + Spelling(f) + "\r\n";
            const std::string search = SearchText(f, searches);
            const std::string replace = ReplaceText(search, searches);
            searches.push_back(search);
            blocks += Block("Search", static_cast<long>(n), search);
            if (!OneIn(25))
                blocks += Block("Replace", static_cast<long>(n), replace);
        }
        for (std::size_t m = 1; m <= creates; ++m) {
            const std::string name =
                OneIn(2) ? "PROGRAM\\new" + std::to_string(Below(2)) + "\\c" + std::to_string(m) + ".txt"
                         : "PROGRAM\\f" + std::to_string(Below(files_)) + ".txt";
            info += "CreateFileName" + std::to_string(m) + "=" + name + "\r\n";
            blocks += Block("Create", static_cast<long>(m), Word(Below(12)));
        }
        // The maker writes the blocks in the order the entries were added; a patch by hand need not.
        return info + blocks;
    }

private:
    std::mt19937 random_;
    std::size_t files_ = 1;
    Tree texts_;
};

} // namespace

// Loading, then two clicks of the action button, the real way or the reference way, from the same
// game directory and mod-patch.
std::vector<Snapshot> ThreeSteps(bool real, const fs::path& gameDir, const Tree& start,
                                 const std::string& patchPath, const std::string& patch) {
    const std::string game = gameDir.string();
    std::error_code ec;
    fs::remove_all(gameDir, ec);
    WriteTree(gameDir, start);
    WriteBytes(patchPath, patch);
    std::vector<Snapshot> steps;
    ScriptedPort port;
    LoadedMod mod;
    InstallerView view;
    for (int step = 0; step < 3; ++step) {
        port.shown.clear();
        if (step == 0)
            real ? LoadMod(patchPath, game, port, mod, view)
                 : reference::LoadMod(patchPath, game, port, mod, view);
        else if (real) {
            // The step-by-step way is that of a game without an install record.
            fs::remove_all(gameDir / ".zarnmod", ec);
            cmdMOD_Click(patchPath, game, false, port, mod, view);
        } else {
            reference::cmdMOD_Click(patchPath, game, port, mod, view);
        }
        steps.push_back({port.shown, view, mod, ReadTree(gameDir)});
    }
    return steps;
}

TEST(ReferenceOracle, LoadInstallAndUninstallAgreeWithTheStepByStepWay) {
    WorkDir work;
    const fs::path gameDir = work.path() / "game";
    const std::string patchPath = (work.path() / "mod.zarn").string();
    Generator generate(20241218);
    int clicked = 0;
    for (int round = 0; round < kRounds; ++round) {
        const Tree start = generate.Game();
        const std::string patch = generate.Patch();
        const std::vector<Snapshot> real = ThreeSteps(true, gameDir, start, patchPath, patch);
        const std::vector<Snapshot> plain = ThreeSteps(false, gameDir, start, patchPath, patch);
        clicked += real[0].view.Enabled;
        for (std::size_t step = 0; step < real.size(); ++step) {
            ASSERT_TRUE(Same(real[step], plain[step]))
                << "round " << round << ", step " << step << "\nmod-patch:\n"
                << patch << "\nreal:\n"
                << Describe(real[step]) << "reference:\n"
                << Describe(plain[step]);
        }
    }
    // The rounds must reach the action button often enough to test it.
    EXPECT_GT(clicked, kRounds / 4);
}

// A mod-patch of many megabytes (one large created file) is read in stretches side by side.
TEST(ReferenceOracle, LargeModPatchAgreesWithTheStepByStepWay) {
    WorkDir work;
    const fs::path gameDir = work.path() / "game";
    const std::string patchPath = (work.path() / "mod.zarn").string();
    Tree start;
    start["ENGINE.exe"] = "MZ";
    start["PROGRAM/a.txt"] = "alpha beta gamma\r\nalpha again\r\n";
    std::string big;
    for (int i = 0; big.size() < (10u << 20); ++i)
        big += "line " + std::to_string(i) + " of the large created file\r\n";
    const std::string patch =
        "[Info]\r\nTitle=Large\r\nDescription=D\r\nNumOperations=2\r\nNumCreate=1\r\n"
        "FileName1=PROGRAM\\a.txt\r\nFileName2=program\\A.TXT\r\n"
        "CreateFileName1=PROGRAM\\big\\large.txt\r\n\r\n"
        "[Create1]\r\n**Begin**\r\n" +
        big +
        "\r\n**End**\r\n\r\n"
        "[Search1]\r\n**Begin**\r\nbeta\r\n**End**\r\n\r\n[Replace1]\r\n**Begin**\r\nBETA!\r\n**End**\r\n\r\n"
        "[Search2]\r\n**Begin**\r\nalpha\r\n**End**\r\n\r\n[Replace2]\r\n**Begin**\r\nomega\r\n**End**\r\n";
    const std::vector<Snapshot> real = ThreeSteps(true, gameDir, start, patchPath, patch);
    const std::vector<Snapshot> plain = ThreeSteps(false, gameDir, start, patchPath, patch);
    ASSERT_EQ(real[0].view.Status, kStatusNotInstalled);
    for (std::size_t step = 0; step < real.size(); ++step)
        EXPECT_TRUE(Same(real[step], plain[step])) << "step " << step << "\nreal:\n"
                                                   << Describe(real[step]).substr(0, 2000) << "reference:\n"
                                                   << Describe(plain[step]).substr(0, 2000);
}
