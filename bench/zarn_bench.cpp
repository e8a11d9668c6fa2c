// zarn_bench: times zarnmod's status, install and un-install on generated game directories and
// mod-patches, next to GNU patch doing the same changes and to the I/O floors, and writes the table.
#include "floors.h"
#include "process.h"
#include "workload.h"

#include "maker/patch_draft.h"
#include "maker/save_patch.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <sys/vfs.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace zarn::bench;

namespace {

// Children that need the tree make it again from this seed. One value for all keeps the positions
// and texts of the operations in step with the files on disk.
constexpr uint64_t kTreeSeed = 1700;

struct Options {
    // self is the path of this program, which MakerSave starts again as a separate process; main
    // fills it in, not Parse.
    std::string zarnmod, out, work, self;
    int runs = 7;
    std::vector<int> ops; // only these N of the full series, when given
    bool smoke = false, keep = false;
    std::string loadAtStart; // the machine's 1-minute load average as the run began
};

// What a case's generator leaves on disk for the measuring parent.
struct Manifest {
    // Only names and sizes reach the parent, not file contents. It stays small, and its forked
    // children inherit little that would count in their peak.
    std::vector<std::string> edited, created; // relative names with "\"
    std::size_t patchBytes = 0, largestFile = 0;
};

// The runs of one step. available turns false when zarnmod does not know the command, and the
// table then says so instead of showing a time.
struct StepResult {
    std::vector<Sample> samples;
    bool available = true;
    // Sorts a copy, so samples stay in run order. Times 4, 1, 2 give 2, and 4, 1, 2, 3 give 2.5;
    // without samples the result is 0.
    double Median() const {
        std::vector<double> t;
        for (const auto& s : samples)
            t.push_back(s.seconds);
        if (t.empty())
            return 0;
        std::sort(t.begin(), t.end());
        return t.size() % 2 ? t[t.size() / 2] : (t[t.size() / 2 - 1] + t[t.size() / 2]) / 2;
    }
    // Takes the worst run, not the median, since the memory bound applies to each of them.
    long PeakKiB() const {
        long peak = 0;
        for (const auto& s : samples)
            peak = std::max(peak, s.peakKiB);
        return peak;
    }
};

struct CaseResult {
    CaseSize size;
    Manifest manifest;
    // Keyed by step name. Report looks up the same literals that RunCase, Floors and MakerSave
    // store under, so a name changed in one place alone drops its row from the table.
    std::map<std::string, StepResult> steps;
};

// Exits at once: the clean-up at the end of main does not run, and the work folder stays on disk.
[[noreturn]] void Fail(const std::string& what) {
    std::cerr << "zarn_bench: " << what << "\n";
    std::exit(1);
}

void Check(const Sample& s, const std::string& what) {
    if (s.exitCode != 0)
        Fail(what + " failed with exit code " + std::to_string(s.exitCode));
}

// Named by ops alone, so the cases of one run must differ in their number of operations.
std::string CaseDir(const Options& o, const CaseSize& c) {
    return o.work + "/case" + std::to_string(c.ops);
}

Manifest ReadManifest(const std::string& path) {
    Manifest m;
    std::istringstream in(ReadWhole(path));
    std::string kind, name;
    // Each line is a letter and a value. The value runs to the end of the line, so names with
    // spaces come through whole.
    while (in >> kind) {
        std::getline(in >> std::ws, name);
        if (kind == "E")
            m.edited.push_back(name);
        else if (kind == "C")
            m.created.push_back(name);
        else if (kind == "P")
            m.patchBytes = std::stoull(name);
        else if (kind == "L")
            m.largestFile = std::stoull(name);
    }
    return m;
}

// Generates the case: the mod-patch, the tree the install must give (unchanged files linked to the
// originals), the manifest, and the unified diffs for GNU patch.
void PrepareCase(const Options& o, const CaseSize& c) {
    const std::string dir = CaseDir(o, c);
    // The memory for the tree and the workload goes away with this child. In the parent it would
    // be inherited by every later fork and raise the measured peaks.
    Check(RunInChild([&] {
              fs::remove_all(dir);
              fs::create_directories(dir);
              GameTree tree = MakeGameTree(c.files, c.fileSize, kTreeSeed);
              // MakerSave repeats this seed expression. The two must stay equal, or its entries
              // would describe another patch than mod.zarn.
              Workload w = MakeWorkload(tree, c.ops, c.creates, 4242 + static_cast<uint64_t>(c.ops));
              WriteWhole(dir + "/mod.zarn", w.patch);
              std::string manifest = "P " + std::to_string(w.patch.size()) + "\n";
              std::size_t largest = 0;
              const std::string expected = o.work + "/expected";
              // Must be emptied first. Unedited files in it are hard links to orig, and WriteWhole
              // truncates in place, so a link left from the previous case would carry this case's
              // edits into the originals.
              fs::remove_all(expected);
              fs::create_directories(expected);
              fs::create_hard_link(o.work + "/orig/ENGINE.exe", expected + "/ENGINE.exe");
              for (std::size_t f = 0; f < tree.files.size(); ++f) {
                  const std::string target = NativePath(expected, tree.names[f]);
                  fs::create_directories(fs::path(target).parent_path());
                  // Looks at the files before and after the install, as the memory bound in Report
                  // rests on the largest of either.
                  largest = std::max({largest, tree.files[f].size(), w.installed[f].size()});
                  if (w.edited[f]) {
                      WriteWhole(target, w.installed[f]);
                      manifest += "E " + tree.names[f] + "\n";
                  } else {
                      // An unedited file needs no bytes of its own, as nothing writes to it until
                      // the folder is removed.
                      fs::create_hard_link(NativePath(o.work + "/orig", tree.names[f]), target);
                  }
              }
              for (const auto& cr : w.creates) {
                  WriteWhole(NativePath(expected, cr.name), cr.text);
                  manifest += "C " + cr.name + "\n";
              }
              manifest += "L " + std::to_string(largest) + "\n";
              WriteWhole(dir + "/manifest.txt", manifest);
              return 0.0;
          }),
          "generating case " + std::to_string(c.ops));
    // Runs inside the work folder, so names in the diff begin with orig/ or expected/, the part
    // that patch -p1 strips. -N shows a created file as a change from an empty one. diff exits
    // with 1 when the trees differ; 0 would mean that the case changes nothing, and 2 that diff
    // had trouble.
    Sample diff = RunProgram({"diff", "-ruN", "orig", "expected"}, o.work, dir + "/install.diff");
    if (diff.exitCode != 1)
        Fail("diff -ruN gave exit code " + std::to_string(diff.exitCode));
    // The un-install leaves created files in place: GNU patch -R gets the edited files' part only.
    Check(RunInChild([&] {
              std::istringstream in(ReadWhole(dir + "/install.diff"));
              std::string line, out, section;
              bool keep = true;
              // A section is the diff of one file. Whether to keep it is known only after its
              // header lines, so it is held back until the next one begins.
              auto flush = [&] {
                  if (keep)
                      out += section;
                  section.clear();
              };
              // Hunk lines begin with a space, a sign, @ or a backslash, so file content cannot
              // pass for a "diff -ruN " line. getline leaves the CR in place, so adding the line
              // feed restores the bytes.
              while (std::getline(in, line)) {
                  if (line.rfind("diff -ruN ", 0) == 0) {
                      flush();
                      keep = true;
                  } else if (line.rfind("--- orig/", 0) == 0 &&
                             line.find("1970-01-01") != std::string::npos) {
                      keep = false; // a file that did not exist before
                  }
                  section += line + "\n";
              }
              // The last section has no header after it to push it out.
              flush();
              WriteWhole(dir + "/edited.diff", out);
              return 0.0;
          }),
          "splitting the diff");
}

// Puts the edited files of a game tree back to the originals and removes the created ones.
void ResetTree(const Options& o, const std::string& tree, const Manifest& m) {
    // Needed before each run, because the un-install leaves the created files behind and a new run
    // must start without them.
    Check(RunInChild([&] {
              for (const auto& name : m.edited) {
                  const std::string target = NativePath(tree, name);
                  // Writes only what differs, so a tree already restored causes no new disk
                  // writes.
                  if (ReadWhole(target) != ReadWhole(NativePath(o.work + "/orig", name)))
                      WriteWhole(target, ReadWhole(NativePath(o.work + "/orig", name)));
              }
              // fs::remove does not throw for a missing file, so this also works before anything
              // was created.
              for (const auto& name : m.created)
                  fs::remove(NativePath(tree, name));
              return 0.0;
          }),
          "resetting " + tree);
}

// Compares the edited (and, when asked, the created) files of a tree with a reference tree.
void Verify(const Options& o, const std::string& tree, const std::string& reference, const Manifest& m,
            bool withCreated, const std::string& what) {
    // A difference throws inside the child. RunInChild prints the message there and turns it into
    // exit code 1, on which Check stops the benchmark.
    Check(RunInChild([&] {
              std::vector<std::string> names = m.edited;
              if (withCreated)
                  names.insert(names.end(), m.created.begin(), m.created.end());
              for (const auto& name : names)
                  if (ReadWhole(NativePath(tree, name)) != ReadWhole(NativePath(reference, name)))
                      throw std::runtime_error(what + ": " + name + " differs");
              return 0.0;
          }),
          what);
    (void)o;
}

// The I/O floors of a case, all in one child so that the parent stays small.
void Floors(const Options& o, const CaseSize& c, const Manifest& m, CaseResult& result) {
    const std::string dir = CaseDir(o, c);
    const std::string scratch = o.work + "/floor";
    // The order must match names below, since k serves as the index there and picks the variant.
    enum { Read, InstallPlain, InstallDurable, UninstallPlain, UninstallDurable, Count };
    const char* names[Count] = {"floor read", "floor install plain", "floor install durable",
                                "floor uninstall plain", "floor uninstall durable"};
    for (int k = 0; k < Count; ++k) {
        // Each floor repeats the setup in a child of its own, untimed: only the seconds from the
        // floor functions are returned. The repeated setup also gives every floor the same
        // starting state on disk.
        Sample s = RunInChild([&] {
            std::vector<std::string> reads = {dir + "/mod.zarn"};
            for (const auto& name : m.edited)
                reads.push_back(NativePath(o.work + "/orig", name));
            // The contents are loaded ahead of the timed part, and Output keeps pointers to them.
            // These are taken only after the last push_back, as growth would move the strings.
            std::vector<std::string> installed, originals, created;
            std::vector<Output> installOut, uninstallOut;
            for (const auto& name : m.edited) {
                installed.push_back(ReadWhole(NativePath(o.work + "/expected", name)));
                originals.push_back(ReadWhole(NativePath(o.work + "/orig", name)));
            }
            for (const auto& name : m.created)
                created.push_back(ReadWhole(NativePath(o.work + "/expected", name)));
            // The edited targets exist beforehand with their original contents, so the plain floor
            // empties and refills files that are already there.
            for (std::size_t i = 0; i < m.edited.size(); ++i) {
                const std::string target = NativePath(scratch, m.edited[i]);
                fs::create_directories(fs::path(target).parent_path());
                WriteWhole(target, originals[i]);
                installOut.push_back({target, &installed[i]});
                uninstallOut.push_back({target, &originals[i]});
            }
            for (std::size_t i = 0; i < m.created.size(); ++i) {
                const std::string target = NativePath(scratch, m.created[i]);
                fs::create_directories(fs::path(target).parent_path());
                // Created files start out absent, so their floor includes making them. They go
                // into installOut only, since the un-install does not touch them.
                fs::remove(target);
                installOut.push_back({target, &created[i]});
            }
            ::sync();
            // The sync above gets the setup's writes out of the way, so the sync inside
            // WriteDurable does not pay for them.
            if (k == Read)
                return ReadFiles(reads);
            if (k == InstallPlain)
                return ReadFiles(reads) + WritePlain(installOut);
            if (k == InstallDurable)
                return ReadFiles(reads) + WriteDurable(installOut);
            if (k == UninstallPlain)
                return ReadFiles(reads) + WritePlain(uninstallOut);
            return ReadFiles(reads) + WriteDurable(uninstallOut);
        });
        Check(s, names[k]);
        result.steps[names[k]].samples.push_back(s);
    }
}

// Answers the maker's questions without a person: Yes where Yes and No are offered, Ok otherwise,
// and one fixed path for either file dialog.
struct Answers : zarn::MessagePort, zarn::FileDialogPort {
    std::string path;
    zarn::Answer Show(const std::string&, const std::string&, zarn::Icon, zarn::Buttons b) override {
        return b == zarn::Buttons::YesNo ? zarn::Answer::Yes : zarn::Answer::Ok;
    }
    std::optional<std::string> ShowOpen(const zarn::FileDialogRequest&) override { return path; }
    std::optional<std::string> ShowSave(const zarn::FileDialogRequest&) override { return path; }
};

// The entries of a case as the author adds them, one after the other: a line "S" or "C" with the
// byte counts of the file name and the texts, then those bytes; the title and the description first.
void WriteEntries(const std::string& path, const GameTree& tree, const Workload& w, const CaseSize& c) {
    std::ofstream out(path, std::ios::binary);
    // The count comes before the bytes, so a text may hold line breaks: "abc" becomes 3, a line
    // feed and abc. MakerSaveMain reads this format and must change along with it.
    auto field = [&](const std::string& text) { out << text.size() << "\n" << text; };
    field("Benchmark " + std::to_string(c.ops) + " operations");
    field("Generated operations over " + std::to_string(tree.files.size()) + " script files.");
    for (int e : w.entryOrder) {
        // Undoes the shift made in MakeWorkload: -1 stands for creates[0], while 0 is ops[0].
        if (e < 0) {
            out << "C\n";
            field(w.creates[-e - 1].name);
            field(w.creates[-e - 1].text);
        } else {
            out << "S\n";
            field(tree.names[w.ops[e].file]);
            field(w.ops[e].search);
            field(w.ops[e].replace);
        }
    }
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// zarn_bench --maker-save ENTRIES PATCH TIMEFILE: fills a PatchDraft from the entries as they are
// read (not timed), then times the maker's save to PATCH. Run as a process of its own, so that its
// peak memory is that of the draft and the save.
int MakerSaveMain(const std::string& entries, const std::string& patch, const std::string& timeFile) {
    std::ifstream in(entries, std::ios::binary);
    auto field = [&] {
        std::size_t size = 0;
        in >> size;
        // Drops exactly the one line feed after the count. The bytes that follow may themselves
        // begin with white space, which must not be skipped.
        in.get();
        std::string text(size, '\0');
        in.read(text.data(), static_cast<std::streamsize>(size));
        return text;
    };
    // Separate initialisers run from left to right, so the title is read before the description.
    // As two arguments of one call, their order would not be fixed.
    const std::string title = field(), description = field();
    Answers answers;
    answers.path = patch;
    zarn::PatchDraft draft;
    for (std::string kind; in >> kind;) {
        in.get();
        const std::string file = field(), text = field();
        // Only an S entry has a third field, so it is read in that branch alone. file and text are
        // complete by then, which keeps the fields in order.
        const auto added =
            kind == "C"
                ? zarn::cmdAdd_Click(draft, zarn::EntryMode::CreateFile, file, text, "", answers)
                : zarn::cmdAdd_Click(draft, zarn::EntryMode::SearchReplace, file, text, field(), answers);
        if (!added.Added)
            Fail("the maker refused an entry");
    }
    fs::remove(patch);
    ::sync();
    zarn::FileDialogRequest request = zarn::SaveDialogSettings(fs::path(patch).parent_path().string());
    std::string modFileName;
    zarn::SavePorts ports{answers, answers};
    // The clock covers cmdSave_Click alone. By now the draft is full, an older patch is gone and
    // the earlier writes are synced, so none of that falls into the time.
    const auto start = std::chrono::steady_clock::now();
    if (!zarn::cmdSave_Click(draft, title, description, request, modFileName, ports))
        Fail("the maker did not save");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The wall time of this process would include the start-up and the filling, so the save's own
    // time goes to the parent through a file.
    WriteWhole(timeFile, std::to_string(seconds));
    return 0;
}

// The maker's save of the case's patch from a filled PatchDraft, and the same bytes written in one
// write; the saved file must be the case's mod-patch byte for byte.
void MakerSave(const Options& o, const CaseSize& c, CaseResult& result) {
    const std::string dir = CaseDir(o, c);
    const std::string entries = dir + "/entries.txt", saved = dir + "/maker.zarn",
                      plain = dir + "/onewrite.zarn";
    // RunCase comes here once per run, but the entries are written just once for a case.
    // PrepareCase emptied the folder, so a file found here belongs to this case.
    if (!fs::exists(entries))
        Check(RunInChild([&] {
                  GameTree tree = MakeGameTree(c.files, c.fileSize, kTreeSeed);
                  Workload w = MakeWorkload(tree, c.ops, c.creates, 4242 + static_cast<uint64_t>(c.ops));
                  WriteEntries(entries, tree, w, c);
                  return 0.0;
              }),
              "writing the entries");
    Sample s = RunProgram({o.self, "--maker-save", entries, saved, dir + "/save-time.txt"});
    Check(s, "maker save");
    // Replaces the time of the whole process by that of the save. The peak stays that of the whole
    // process, with the filled draft in it.
    s.seconds = std::stod(ReadWhole(dir + "/save-time.txt"));
    result.steps["maker save"].samples.push_back(s);
    // Reading and comparing come first, then the old output is removed and the disk synced; only
    // the seconds from WritePlain are returned.
    Sample floor = RunInChild([&] {
        const std::string expected = ReadWhole(dir + "/mod.zarn");
        if (ReadWhole(saved) != expected)
            throw std::runtime_error("the maker's save differs from the generated mod-patch");
        fs::remove(plain);
        ::sync();
        return WritePlain({{plain, &expected}});
    });
    Check(floor, "one write");
    result.steps["floor one write"].samples.push_back(floor);
}

// One run of a zarnmod command; an unknown command (exit code 2) marks the step as not available.
bool RunZarnmod(const Options& o, const std::string& command, const std::string& patch,
                const std::string& game, StepResult& step, const std::string& expectStatus) {
    std::vector<std::string> argv = {o.zarnmod, command, patch, "--game", game};
    if (command != "status")
        argv.push_back("--no-backup");
    const std::string outFile = o.work + "/zarnmod.out", errFile = o.work + "/zarnmod.err";
    Sample s = RunProgram(argv, "", outFile, errFile);
    // No sample is stored, and the false result lets RunCase leave out the steps that build on
    // this one. For status the same code counts as a failure.
    if (s.exitCode == 2 && command != "status") {
        step.available = false;
        return false;
    }
    const std::string out = ReadWhole(outFile);
    // Where expectStatus is given, exit code 0 is not enough: the words must appear in the output,
    // which shows that the tree was in the state the step is meant to measure.
    if (s.exitCode != 0 || (!expectStatus.empty() && out.find(expectStatus) == std::string::npos))
        Fail("zarnmod " + command + " gave exit code " + std::to_string(s.exitCode) + "\n" + out +
             ReadWhole(errFile));
    step.samples.push_back(s);
    return true;
}

CaseResult RunCase(const Options& o, const CaseSize& c) {
    std::cerr << "case N=" << c.ops << " C=" << c.creates << " F=" << c.files << " S=" << c.fileSize << "\n";
    PrepareCase(o, c);
    CaseResult result;
    result.size = c;
    const std::string dir = CaseDir(o, c);
    result.manifest = ReadManifest(dir + "/manifest.txt");
    const Manifest& m = result.manifest;
    const std::string patch = dir + "/mod.zarn", game = o.work + "/game", gnu = o.work + "/gnu";
    // Each run goes through all the steps in turn, so a slow spell of the machine is spread over
    // the tools instead of hitting one of them in every run.
    for (int run = 0; run < o.runs; ++run) {
        ResetTree(o, game, m);
        ::sync();
        RunZarnmod(o, "status", patch, game, result.steps["status"], "Not yet installed");
        // The steps inside need an installed patch, so they are skipped when install is not
        // available. The byte comparison is made in the first run only, as later runs repeat the
        // same input.
        if (RunZarnmod(o, "install", patch, game, result.steps["install"], "")) {
            if (run == 0)
                Verify(o, game, o.work + "/expected", m, true, "zarnmod install");
            RunZarnmod(o, "status", patch, game, result.steps["status after install"], "Already installed");
            RunZarnmod(o, "uninstall", patch, game, result.steps["uninstall"], "");
            if (run == 0)
                Verify(o, game, o.work + "/orig", m, false, "zarnmod uninstall");
        }

        // GNU patch has a tree of its own, so neither tool sees the other's changes.
        ResetTree(o, gnu, m);
        ::sync();
        // -s keeps patch quiet and -N skips changes that look applied already. The path after -i
        // must be absolute, because the program runs inside gnu.
        Sample s = RunProgram({"patch", "-p1", "-s", "-N", "-i", dir + "/install.diff"}, gnu);
        Check(s, "GNU patch");
        result.steps["GNU patch"].samples.push_back(s);
        if (run == 0)
            Verify(o, gnu, o.work + "/expected", m, true, "GNU patch");
        // Uses the reduced diff, so created files stay in place, as they do after the un-install
        // it is compared with.
        s = RunProgram({"patch", "-p1", "-s", "-R", "-i", dir + "/edited.diff"}, gnu);
        Check(s, "GNU patch -R");
        result.steps["GNU patch -R"].samples.push_back(s);
        if (run == 0)
            Verify(o, gnu, o.work + "/orig", m, false, "GNU patch -R");

        Floors(o, c, m, result);
        MakerSave(o, c, result);
    }
    return result;
}

// One decimal below 100 ms and none from there on: 0.0123 gives 12.3, and 0.25 gives 250.
std::string Ms(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, seconds < 0.1 ? "%.1f" : "%.0f", seconds * 1000);
    return buf;
}

// Without a positive divisor the table cell stays blank. That covers a step that was not measured,
// whose median counts as 0.
std::string Ratio(double a, double b) {
    if (b <= 0)
        return "";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", a / b);
    return buf;
}

// 65536 KiB gives 64.0.
std::string Mib(long kib) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(kib) / 1024);
    return buf;
}

// The machine: cores, processor, and the file system of the work folder.
std::string MachineText(const std::string& work) {
    std::string cpu;
    std::istringstream info(ReadWhole("/proc/cpuinfo"));
    for (std::string line; std::getline(info, line);)
        if (line.rfind("model name", 0) == 0) {
            // A space follows the colon, so + 2 lands on the name. The first processor is enough.
            // Where no such line exists, cpu stays empty and the brackets are left out.
            cpu = line.substr(line.find(':') + 2);
            break;
        }
    std::ostringstream out;
    out << "a machine with " << std::thread::hardware_concurrency() << " cores"
        << (cpu.empty() ? "" : " (" + cpu + ")");
    struct statfs fs {};
    if (::statfs(work.c_str(), &fs) == 0) {
        // Keyed by the type number that statfs reports. A type not listed is called a local file
        // system, and when statfs fails nothing is said of it.
        const std::map<long, const char*> names = {
            {0xEF53, "ext4"}, {0x01021994, "tmpfs"}, {0x58465342, "xfs"}, {0x9123683E, "btrfs"}};
        auto it = names.find(static_cast<long>(fs.f_type));
        out << ", the files on " << (it == names.end() ? "a local file system" : it->second);
    }
    return out.str();
}

struct Verdict {
    std::string what, value;
    bool met;
};

// The 1-minute load average: other work beside the benchmark shows in its figures.
std::string LoadAverage() {
    // The 1-minute figure is the first word of the line, so one extraction is enough.
    std::istringstream in(ReadWhole("/proc/loadavg"));
    std::string load;
    in >> load;
    return load;
}

std::string Report(const Options& o, const std::vector<CaseResult>& cases) {
    std::ostringstream md;
    md << "# Performance\n\n";
    md << "Produced by `bash bench/run.sh`"
       << (o.smoke ? " (smoke case: too small to judge the targets)" : "") << " on " << MachineText(o.work)
       << "; medians of " << o.runs << " runs, page cache warm.";
    if (!o.loadAtStart.empty())
        md << " The load average of the machine (1 minute) was " << o.loadAtStart << " as the run began and "
           << LoadAverage() << " as it ended: against " << std::thread::hardware_concurrency()
           << " cores, a load near or above that means other work ran beside the benchmark and slowed it.";
    md << "\n\n";
    md << "Each case is a generated game directory of F C-like script files of S bytes (CR LF lines, every "
          "statement with names and numbers of its own) and a mod-patch, written by the maker's save, of N "
          "Search & Replace operations on one to three whole lines each, spread over the files, and C create "
          "operations of 4 KB.\n\n";
    md << "- **status**, **install**, **status after install**, **uninstall**: whole `zarnmod` commands, run "
          "as child processes (start-up, every LoadMod and every crash-safe write included); install and "
          "un-install without backups, as GNU patch makes none. Every result is checked byte for byte.\n";
    md << "- **maker save**: `cmdSave_Click` of a PatchDraft filled entry by entry (the filling not timed), "
          "in a process of its own; the saved file must equal the generated mod-patch.\n";
    md << "- **GNU patch**: `patch -p1` applying `diff -ruN` of the tree before and after the install "
          "(the same changes); **GNU patch -R**: the edited files' part of it reversed. It flushes "
          "nothing to disk.\n";
    md << "- **floor read**: reading the mod-patch and every edited file once. **floor install/uninstall "
          "plain**: that, and writing every changed file once. **durable**: the same with every written "
          "file going to a temporary, all flushed to disk together (one file-system sync), then renamed, "
          "then the folders flushed. **floor one write**: the saved mod-patch's bytes in one write.\n";
    md << "- **vs I/O floor**: status to floor read, install and uninstall to their durable floor, maker "
          "save to one write, GNU patch to the plain floor. Peak memory is the process's maximum "
          "resident set; the bound is 3 x the mod-patch + 4 x the largest game file + 64 MiB.\n\n";
    md << "| Case | Step | Time (ms) | vs GNU patch | vs I/O floor | Peak memory (MiB) |\n";
    md << "|---|---|---:|---:|---:|---:|\n";
    // Collects breaches found in any case as well as the targets of the largest, so a smaller case
    // can also turn the final answer to no.
    std::vector<Verdict> verdicts;
    const CaseResult* previous = nullptr;
    // Filled in the same loop as the main table but printed after it, so it needs a stream of its
    // own.
    std::ostringstream growth;
    for (const CaseResult& cr : cases) {
        const auto& s = cr.steps;
        // A step that was not measured gives 0, which Ratio turns into a blank cell.
        auto t = [&](const char* step) { return s.count(step) ? s.at(step).Median() : 0.0; };
        std::ostringstream name;
        name << "N=" << cr.size.ops << " C=" << cr.size.creates << " F=" << cr.size.files
             << " S=" << cr.size.fileSize / 1024 << "K";
        // gnu and floor name the steps to divide by; null leaves the cell blank.
        struct Row {
            const char* step;
            const char* gnu;
            const char* floor;
        };
        const Row rows[] = {
            {"status", nullptr, "floor read"},
            {"install", "GNU patch", "floor install durable"},
            {"status after install", nullptr, "floor read"},
            {"uninstall", "GNU patch -R", "floor uninstall durable"},
            {"maker save", nullptr, "floor one write"},
            {"GNU patch", nullptr, "floor install plain"},
            {"GNU patch -R", nullptr, "floor uninstall plain"},
            {"floor read", nullptr, nullptr},
            {"floor install plain", nullptr, nullptr},
            {"floor install durable", nullptr, nullptr},
            {"floor uninstall plain", nullptr, nullptr},
            {"floor uninstall durable", nullptr, nullptr},
            {"floor one write", nullptr, nullptr},
        };
        for (const Row& r : rows) {
            // When install is not available, the steps after it have no entry and their rows are
            // left out. install itself has an entry without samples and gets the row below.
            if (!s.count(r.step))
                continue;
            const StepResult& step = s.at(r.step);
            md << "| " << name.str() << " | " << r.step << " | ";
            if (!step.available || step.samples.empty()) {
                md << "not available | | | |\n";
                continue;
            }
            md << Ms(step.Median()) << " | " << (r.gnu ? Ratio(step.Median(), t(r.gnu)) : "") << " | "
               << (r.floor ? Ratio(step.Median(), t(r.floor)) : "") << " | " << Mib(step.PeakKiB()) << " |\n";
        }
        // In bytes. A patch of 1 MiB and a largest file of 256 KiB allow 3 + 1 + 64 = 68 MiB.
        const double bound = 3.0 * static_cast<double>(cr.manifest.patchBytes) +
                             4.0 * static_cast<double>(cr.manifest.largestFile) + 64.0 * 1024 * 1024;
        for (const char* step : {"status", "install", "status after install", "uninstall", "maker save"}) {
            if (!s.count(step) || s.at(step).samples.empty())
                continue;
            const double peak = static_cast<double>(s.at(step).PeakKiB()) * 1024;
            // Only a breach adds a row here; the largest case gets its memory row further down
            // either way.
            if (peak > bound)
                verdicts.push_back(
                    {"peak memory of " + std::string(step) + " at " + name.str(),
                     Mib(s.at(step).PeakKiB()) + " MiB > " + Mib(static_cast<long>(bound / 1024)), false});
        }
        // Compares two cases only where N doubled, give or take 1, because main halves with
        // rounding down: 937 x 2 = 1874 is accepted for 1875. Where --ops leaves a gap in the
        // series, no ratio is made.
        if (previous && previous->size.ops * 2 >= cr.size.ops - 1 &&
            previous->size.ops * 2 <= cr.size.ops + 1) {
            for (const char* step : {"status", "install", "uninstall", "maker save"}) {
                const auto& ps = previous->steps;
                if (!s.count(step) || !ps.count(step) || s.at(step).samples.empty() ||
                    ps.at(step).samples.empty())
                    continue;
                const double g = s.at(step).Median() / ps.at(step).Median();
                growth << "| " << previous->size.ops << " → " << cr.size.ops << " | " << step << " | "
                       << Ratio(s.at(step).Median(), ps.at(step).Median()) << " |\n";
                // Tests the unrounded ratio: 2.204 is printed as 2.20 and still misses the target.
                if (g > 2.2)
                    verdicts.push_back(
                        {std::string(step) + " when N doubles to " + std::to_string(cr.size.ops),
                         Ratio(s.at(step).Median(), ps.at(step).Median()), false});
            }
        }
        previous = &cr;
    }
    md << "\n## Growth when N doubles (time ratio; target at most 2.2)\n\n| N | Step | Ratio "
          "|\n|---|---|---:|\n"
       << growth.str();

    // The targets, on the largest case.
    const CaseResult& big = cases.back();
    // cases.back() is the largest case only because main lists the cases by rising N.
    const auto& s = big.steps;
    // Has to be asked before t for a zarnmod step, as this t throws on a missing one, unlike the
    // lambda in the loop above. The floors and GNU patch need no such test: RunCase measures them
    // in every run, and there is at least one.
    auto has = [&](const char* step) { return s.count(step) && !s.at(step).samples.empty(); };
    auto t = [&](const char* step) { return s.at(step).Median(); };
    if (has("status"))
        verdicts.push_back({"status at most 3 x the plain read floor", Ratio(t("status"), t("floor read")),
                            t("status") <= 3 * t("floor read")});
    for (auto [step, gnu, floor] : {std::tuple{"install", "GNU patch", "floor install durable"},
                                    std::tuple{"uninstall", "GNU patch -R", "floor uninstall durable"}}) {
        // A step that was not measured counts as a missed target, not as one left out.
        if (!has(step)) {
            verdicts.push_back({std::string(step) + " measured", "not available", false});
            continue;
        }
        verdicts.push_back(
            {std::string(step) + " faster than " + gnu, Ratio(t(step), t(gnu)), t(step) < t(gnu)});
        verdicts.push_back({std::string(step) + " at most 3 x the durable floor", Ratio(t(step), t(floor)),
                            t(step) <= 3 * t(floor)});
    }
    {
        // The worst peak over these steps, turned into bytes below to compare with the bound.
        long peak = 0;
        for (const char* step : {"status", "install", "status after install", "uninstall", "maker save"})
            if (has(step))
                peak = std::max(peak, s.at(step).PeakKiB());
        const double bound = 3.0 * static_cast<double>(big.manifest.patchBytes) +
                             4.0 * static_cast<double>(big.manifest.largestFile) + 64.0 * 1024 * 1024;
        verdicts.push_back(
            {"peak memory of every step at most the bound (" + Mib(static_cast<long>(bound / 1024)) + " MiB)",
             Mib(peak) + " MiB", static_cast<double>(peak) * 1024 <= bound});
    }
    if (has("maker save"))
        verdicts.push_back({"maker save at most 3 x one write", Ratio(t("maker save"), t("floor one write")),
                            t("maker save") <= 3 * t("floor one write")});
    else
        verdicts.push_back({"maker save measured", "not available", false});
    bool all = true;
    md << "\n## Targets (largest case: N=" << big.size.ops
       << ")\n\n| Target | Measured | Met |\n|---|---:|---|\n";
    for (const auto& v : verdicts) {
        md << "| " << v.what << " | " << v.value << " | " << (v.met ? "yes" : "**no**") << " |\n";
        all = all && v.met;
    }
    md << "\nEvery target met: " << (all ? "yes" : "**no**") << ".\n";
    return md.str();
}

// What a writer added to the table's file by hand, from this line on, is kept when it is made anew.
constexpr std::string_view kKeptMark = "<!-- Kept when the benchmark writes this file anew. -->";

// Must run before the file is written anew. The part returned begins with the mark itself, so the
// next run finds it again. Without a file or a mark there is nothing to keep.
std::string KeptPart(const std::string& out) {
    if (!fs::exists(out))
        return "";
    const std::string before = ReadWhole(out);
    const std::size_t at = before.find(kKeptMark);
    return at == std::string::npos ? "" : "\n" + before.substr(at);
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on, so the loop does not take the value for an option.
        auto value = [&] {
            if (i + 1 >= argc)
                Fail(a + " needs a value");
            return std::string(argv[++i]);
        };
        if (a == "--zarnmod")
            o.zarnmod = value();
        else if (a == "--out")
            o.out = value();
        else if (a == "--work")
            o.work = value();
        else if (a == "--runs")
            o.runs = std::max(1, std::atoi(value().c_str()));
        else if (a == "--ops") {
            // The numbers select from the fixed series in main, which is 30000, 15000, 7500, 3750,
            // 1875 and 937.
            std::istringstream list(value());
            for (std::string n; std::getline(list, n, ',');)
                o.ops.push_back(std::atoi(n.c_str()));
        } else if (a == "--smoke")
            o.smoke = true;
        else if (a == "--keep")
            o.keep = true;
        else
            Fail("usage: zarn_bench --zarnmod PATH [--out FILE] [--runs N] [--ops N,N..] [--smoke] [--work "
                 "DIR] [--keep]");
    }
    if (o.zarnmod.empty())
        Fail("--zarnmod is needed");
    // An absolute path holds a slash, so execvp runs that very file instead of searching PATH.
    o.zarnmod = fs::absolute(o.zarnmod).string();
    return o;
}

} // namespace

int main(int argc, char** argv) {
    // The form in which MakerSave starts this program again. It is handled before Parse, which
    // would reject the option.
    if (argc == 5 && std::string(argv[1]) == "--maker-save")
        return MakerSaveMain(argv[2], argv[3], argv[4]);
    Options o = Parse(argc, argv);
    // Asks the system for the running program's path, since argv[0] may be a bare name or a
    // relative path.
    o.self = fs::read_symlink("/proc/self/exe").string();
    o.loadAtStart = LoadAverage();
    bool madeWork = false;
    if (o.work.empty()) {
        // mkdtemp replaces the X letters in place, so pattern holds the real folder name
        // afterwards.
        std::string pattern = (fs::temp_directory_path() / "zarn-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            Fail("cannot make a temporary folder");
        o.work = pattern;
        madeWork = true;
    }
    // diff and patch run in other folders, where a relative work path would point elsewhere.
    o.work = fs::absolute(o.work).string();
    // The commands keep their settings in a folder of the run, never in the user's own.
    ::setenv("XDG_CONFIG_HOME", (o.work + "/config").c_str(), 1);

    std::vector<CaseSize> cases;
    if (o.smoke) {
        // N doubles between the two cases, so the growth table gets its rows here as well.
        for (int n : {32, 64})
            cases.push_back({4, 16 * 1024, n, 10});
        o.runs = std::min(o.runs, 1);
    } else {
        // Halving goes from large to small, and inserting at the front turns the list round.
        // Report relies on this rising order for the growth ratios and for finding the largest
        // case.
        for (int n = 30000; n >= 900; n /= 2)
            if (o.ops.empty() || std::find(o.ops.begin(), o.ops.end(), n) != o.ops.end())
                cases.insert(cases.begin(), {200, 256 * 1024, n, 2767});
    }
    try {
        // The cases share one file count and size, so the tree made from the first serves them
        // all.
        const CaseSize& first = cases.front();
        Check(RunInChild([&] {
                  GameTree tree = MakeGameTree(first.files, first.fileSize, kTreeSeed);
                  // orig stays as the reference, game is the tree zarnmod changes, and gnu the one
                  // GNU patch changes.
                  WriteTree(o.work + "/orig", tree);
                  WriteTree(o.work + "/game", tree);
                  WriteTree(o.work + "/gnu", tree);
                  return 0.0;
              }),
              "generating the game tree");
        std::vector<CaseResult> results;
        for (const CaseSize& c : cases)
            results.push_back(RunCase(o, c));
        const std::string report = Report(o, results);
        std::cout << report;
        // The argument is complete before WriteWhole begins, so the old file is read before it is
        // emptied.
        if (!o.out.empty())
            WriteWhole(o.out, report + KeptPart(o.out));
    } catch (const std::exception& e) {
        Fail(e.what());
    }
    // Removes only a folder made by this run; one given with --work stays.
    if (madeWork && !o.keep)
        fs::remove_all(o.work);
    return 0;
}
