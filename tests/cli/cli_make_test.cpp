/*
 * Runs the make command in-process on JSON manifests and compares exit codes, printed text and the
 * written mod-patch, mostly byte for byte. A test hands manifest text to the fixture, which saves
 * it in a temporary folder, passes its path and the output path to runCli and leaves the results
 * in shared streams. Exit code 0 means the file was written, 1 that the job was refused or failed,
 * 2 that the arguments were wrong. The streams gather text over several runs, so a test that needs
 * the text of one run alone empties them in between.
 */
#include "cli/cli.h"
#include "cli/json_writer.h"
#include "common/profile.h"
#include "test_support.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

using namespace zarn;
using namespace zarn::test;
namespace fs = std::filesystem;

namespace {

const std::filesystem::path kExamples = ZARN_EXAMPLES_DIR;

// dir must stay declared before outPath: members are initialized in the order of declaration, and
// outPath is built from dir.path().
struct MakeFixture : ::testing::Test {
    TempDir dir;
    MemorySettingsStore settings;
    std::ostringstream out, err;
    std::string outPath = (dir.path() / "out.zarn").string();

    // Saves the text as manifest.json, over that of an earlier call, and puts extra options after
    // the output path. outPath is read at the call, so a test may point it elsewhere beforehand.
    // Neither out nor err is cleared here.
    int Make(const std::string& manifest, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"make", dir.Write("manifest.json", manifest), "-o", outPath};
        args.insert(args.end(), extra.begin(), extra.end());
        return runCli(args, out, err, settings);
    }
    // True for anything at outPath, a file of an earlier run or a folder included, so it proves a
    // refusal only where nothing stood there before.
    bool Written() const { return std::filesystem::exists(outPath); }
};

} // namespace

// Ties the bundled manifest to the bundled mod-patch: a change to either one, or to the layout
// that make writes, must be followed by the other.
TEST_F(MakeFixture, LongerNightsManifestGivesTheBundledExample) {
    EXPECT_EQ(Make(ReadBytes(kExamples / "LongerNights" / "LongerNights.json")), 0) << err.str();
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(out.str(), "Wrote " + outPath + " (3 entries)\n");
    EXPECT_EQ(ReadBytes(outPath), ReadBytes(kExamples / "LongerNights" / "LongerNights.zarn"));
}

TEST_F(MakeFixture, ARefusedEntryIsReportedAndNothingIsWritten) {
    const struct {
        const char* entries;
        const char* message;
    } cases[] = {
        {R"({"mode": "search", "search": "s"})", "entry 2 (search): No Filename: You must enter a filename!"},
        {R"({"mode": "search", "file": "f", "replace": "r"})",
         "entry 2 (search): No SearchText: You must enter some text to search for!"},
        {R"({"mode": "create", "file": ""})", "entry 2 (create): No Filename: You must enter a filename!"},
        {R"({"mode": "copy"})", "entry 2 (copy): No Path: You must enter a path!"},
        {R"({"mode": "copy", "path": "A"}, {"mode": "copy", "path": "B"})",
         "entry 3 (copy): Copy Directory: There can only be one copy operation per patch file."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries);
        err.str("");
        // The case is spliced in after one good entry, so its own first entry is number 2. The
        // last case brings two copy entries, 2 and 3, and the message blames 3, the second copy.
        // The good entry in front also shows that a partly valid manifest leaves no file behind.
        EXPECT_EQ(Make(std::string(R"({"entries": [{"mode": "create", "file": "ok"}, )") + c.entries + "]}"),
                  1);
        EXPECT_EQ(err.str(), std::string("zarnmod: ") + c.message + "\n");
        EXPECT_FALSE(Written());
    }
}

// An empty array is well-formed JSON of the right type, so the message carries no line and column,
// unlike those for a manifest of the wrong form.
TEST_F(MakeFixture, AManifestWithoutEntriesIsRefusedAsTheSaveRefusesIt) {
    EXPECT_EQ(Make(R"({"title": "T", "entries": []})"), 1);
    EXPECT_EQ(err.str(), "zarnmod: No Entries: You haven't made any entries!\n");
    EXPECT_FALSE(Written());
}

TEST_F(MakeFixture, AnExistingOutputIsKeptWithoutForceAndEmptiedFirstWithIt) {
    // CopyPath and the Extra section have no counterpart in the new manifest, so either of them in
    // the result would mean that the old file was merged into and not emptied.
    const std::string old = "[Info]\r\nTitle=Old\r\nCopyPath=Gone\r\n[Extra]\r\nk=v\r\n";
    dir.Write("out.zarn", old);
    const std::string manifest =
        R"({"title": "New", "entries": [{"mode": "create", "file": "f", "data": "d"}]})";
    // The refusal has to come before the output is opened for writing, hence the look at the old
    // bytes afterwards.
    EXPECT_EQ(Make(manifest), 1);
    EXPECT_EQ(err.str(), "zarnmod: " + outPath + " already exists; add --force to replace it\n");
    EXPECT_EQ(ReadBytes(outPath), old);

    EXPECT_EQ(Make(manifest, {"--force"}), 0) << err.str();
    EXPECT_EQ(ReadBytes(outPath), "[Info]\r\nTitle=New\r\nDescription=\r\nNumOperations=0\r\nNumCreate=1\r\n"
                                  "CreateFileName1=f\r\n\r\n[Create1]\r\n**Begin**\r\nd\r\n**End**\r\n\r\n");
}

// In a C++ literal a hex escape takes in every hex digit that follows, so the character after \xE9
// must not be one when these texts are edited.
TEST_F(MakeFixture, TextsAreTakenByteForByte) {
    // A raw byte of an 8-bit code page (0xE9), an escape (UTF-8 bytes), TABs and line breaks of every
    // kind in the texts; the description joined as "Proceed" and the save join it.
    const std::string manifest = "{\"title\": \"Caf\xE9 \\u00e9\", \"description\": \"a\\r\\nb\\nc\\r\", "
                                 "\"entries\": [{\"mode\": \"search\", \"file\": \"P\\\\f.txt\", "
                                 "\"search\": \"\\tx = 1;\\r\\n\", \"replace\": \"caf\xE9\\n**End**\"}]}";
    EXPECT_EQ(Make(manifest), 0) << err.str();
    // CRLF, LF and CR in the description become one space each, which gives "a b c " with a space
    // at the end. The search text keeps its own CRLF and gets another before the end marker, hence
    // the empty line. The **End** inside the replacement is written as it stands, and the closing
    // marker follows it.
    EXPECT_EQ(ReadBytes(outPath),
              "[Info]\r\nTitle=Caf\xE9 \xC3\xA9\r\nDescription=a b c \r\nNumOperations=1\r\n"
              "NumCreate=0\r\nFileName1=P\\f.txt\r\n\r\n"
              "[Search1]\r\n**Begin**\r\n\tx = 1;\r\n\r\n**End**\r\n\r\n"
              "[Replace1]\r\n**Begin**\r\ncaf\xE9\n**End**\r\n**End**\r\n\r\n");
}

// The place is line:column, both counted from 1. In {"titel": "T"} the name fills columns 2 to 8
// and the value starts at 11, so 1:11 points at the value of the unknown member, not at its name.
// A missing "mode" has no value to point at, so 1:14 is the opening brace of the entry.
TEST_F(MakeFixture, AManifestOfTheWrongFormIsNamedWithItsPlace) {
    const struct {
        const char* manifest;
        const char* message;
    } cases[] = {
        {"{\"title\": \"T\",\n \"entries\": [}", "2:14: expected a value"},
        {R"({"titel": "T"})", "1:11: the manifest: unknown member \"titel\""},
        {R"({"title": 5})", "1:11: the manifest: \"title\" must be a string, not a number"},
        {R"({"entries": {}})", "1:13: \"entries\" must be an array, not an object"},
        {R"({"entries": [{"mode": "move"}]})",
         "1:23: entry 1: \"mode\" must be \"search\", \"create\" or \"copy\", "
         "not \"move\""},
        {R"({"entries": [{"file": "f"}]})",
         "1:14: entry 1: \"mode\" must be \"search\", \"create\" or \"copy\""},
        {R"({"entries": [{"mode": "copy", "path": "a", "data": "d"}]})",
         "1:52: entry 1: unknown member \"data\""},
        {R"({"entries": [{"mode": "copy", "path": "a", "path": "b"}]})",
         "1:52: entry 1: member \"path\" given twice"},
        {R"([1])", "1:1: the manifest must be an object, not an array"},
        // Values that become lines of the Info section must stay one line each.
        {R"({"title": "A\r\n[Search1]"})",
         "1:11: the manifest: \"title\" must be one line, without line breaks"},
        {R"({"entries": [{"mode": "search", "file": "a\nb", "search": "s"}]})",
         "1:41: entry 1: \"file\" must be one line, without line breaks"},
        {R"({"entries": [{"mode": "copy", "path": "a\r"}]})",
         "1:39: entry 1: \"path\" must be one line, without line breaks"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.manifest);
        err.str("");
        EXPECT_EQ(Make(c.manifest), 1);
        EXPECT_EQ(err.str(), "zarnmod: " + (dir.path() / "manifest.json").string() + ":" + c.message + "\n");
        EXPECT_FALSE(Written());
    }
}

// err gathers the text of all three runs, so each find searches everything printed so far. No
// m.json is created here: exit code 2 instead of 1 shows that the arguments are judged before the
// manifest is read.
TEST_F(MakeFixture, UsageErrorsExitTwo) {
    EXPECT_EQ(runCli({"make", "m.json"}, out, err, settings), 2);
    EXPECT_NE(err.str().find("make needs -o OUT.zarn"), std::string::npos);
    EXPECT_EQ(runCli({"make", "-o", outPath}, out, err, settings), 2);
    EXPECT_NE(err.str().find("no manifest given"), std::string::npos);
    EXPECT_EQ(runCli({"make", "m.json", "-o"}, out, err, settings), 2);
    EXPECT_NE(err.str().find("Usage: zarnmod status PATCH"), std::string::npos);
    EXPECT_NE(err.str().find("zarnmod make MANIFEST.json -o OUT.zarn [--force]"), std::string::npos);
}

TEST_F(MakeFixture, AMissingManifestIsReported) {
    const std::string missing = (dir.path() / "none.json").string();
    EXPECT_EQ(runCli({"make", missing, "-o", outPath}, out, err, settings), 1);
    // Only the fixed start of the message is compared; the reason after it is left open.
    EXPECT_NE(err.str().find("zarnmod: cannot read the manifest: "), std::string::npos);
    EXPECT_FALSE(Written());
}

TEST_F(MakeFixture, AFailedWriteExitsOne) {
    // The parent folder is deliberately not created, so opening the output fails although the
    // manifest is good. The reason in the message differs by platform.
    outPath = (dir.path() / "no such folder" / "out.zarn").string();
    EXPECT_EQ(Make(R"({"entries": [{"mode": "copy", "path": "P"}]})"), 1);
#ifdef _WIN32
    const std::string reason = "Path not found";
#else
    const std::string reason = "No such file or directory";
#endif
    EXPECT_EQ(err.str(), "zarnmod: cannot write " + outPath + ": " + reason + "\n");
    EXPECT_EQ(out.str(), "");
}

// The manifest is never the output, under whatever name: the same path, another spelling of it, a
// hard link, a symbolic link; not even with --force.
TEST_F(MakeFixture, TheManifestItselfIsNeverWrittenOver) {
    const std::string manifest =
        R"({"title": "T", "entries": [{"mode": "create", "file": "f", "data": "d"}]})";
    const fs::path source = dir.path() / "manifest.json";
    // Each name comes with the step that creates it; the first two need none, as they spell the
    // path of the manifest. The symbolic link is left out on Windows, where creating one can need
    // a special privilege.
    const std::vector<std::pair<std::string, std::function<void()>>> names = {
        {source.string(), [] {}},
        {(dir.path() / "." / "manifest.json").string(), [] {}},
        {(dir.path() / "hard.json").string(),
         [&] { fs::create_hard_link(source, dir.path() / "hard.json"); }},
#ifndef _WIN32
        {(dir.path() / "soft.json").string(), [&] { fs::create_symlink(source, dir.path() / "soft.json"); }},
#endif
    };
    for (const auto& [name, link] : names) {
        SCOPED_TRACE(name);
        err.str("");
        // The manifest must exist before link() runs, since a hard link needs its target. Make
        // writes the manifest once more after that, so the hard link case holds only while that
        // write fills the existing file and does not put a new one in its place.
        dir.Write("manifest.json", manifest);
        link();
        outPath = name;
        EXPECT_EQ(Make(manifest, {"--force"}), 1);
        // The message gives the output as it was typed, not the path of the manifest it turned out
        // to be.
        EXPECT_EQ(err.str(), "zarnmod: " + name + " is the manifest itself; it is never written over\n");
        EXPECT_EQ(ReadBytes(source), manifest);
    }
}

TEST_F(MakeFixture, AFolderAsTheOutputIsNamedAsSuch) {
    // With --force the answer must be about the folder, not that the output already exists.
    fs::create_directory(outPath);
    EXPECT_EQ(Make(R"({"entries": [{"mode": "copy", "path": "P"}]})", {"--force"}), 1);
    EXPECT_EQ(err.str(), "zarnmod: cannot write " + outPath + ": it is a folder\n");
}

TEST_F(MakeFixture, JsonTellsWhatWasWrittenAndEveryMessage) {
    const std::string manifest =
        R"({"title": "T", "entries": [{"mode": "create", "file": "f", "data": "d"}]})";
    EXPECT_EQ(Make(manifest, {"--json"}), 0);
    EXPECT_EQ(out.str(), "{\"schema\":1,\"messages\":[],\"output\":" + JsonString(outPath) +
                             ",\"written\":true,\"entries\":1}\n");
    EXPECT_EQ(err.str(), "");

    // The file of the first run is still there, so the same call is now refused. The object keeps
    // its members, with written false and entries 0, and err stays empty because --json puts the
    // message into the object.
    out.str("");
    EXPECT_EQ(Make(manifest, {"--json"}), 1);
    EXPECT_EQ(out.str(), "{\"schema\":1,\"messages\":[{\"title\":\"zarnmod\",\"text\":" +
                             JsonString(outPath + " already exists; add --force to replace it") +
                             ",\"icon\":\"critical\"}],\"output\":" + JsonString(outPath) +
                             ",\"written\":false,\"entries\":0}\n");
    EXPECT_EQ(err.str(), "");

    // --force gets this run past the existing output, so the message is the one about the entry
    // without a path.
    out.str("");
    EXPECT_EQ(Make(R"({"entries": [{"mode": "copy"}]})", {"--json", "--force"}), 1);
    EXPECT_NE(out.str().find("{\"title\":\"zarnmod\",\"text\":\"entry 1 (copy): No Path: You must enter a "
                             "path!\",\"icon\":\"critical\"}"),
              std::string::npos)
        << out.str();
}
