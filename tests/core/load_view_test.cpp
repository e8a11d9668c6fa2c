/*
 * Checks what a window shows while a mod-patch is loaded and run, at each message box as well as
 * at the end. A fixture writes a small game directory, hooks a recording view to the installer
 * record and loads a first mod-patch, so a test starts from a filled window. LoadMod and
 * RunModAction then drive that view, and when they raise a box the port copies the view's state
 * before it answers. The tests compare these copies, box by box, and then the final state with the
 * record.
 */
#include "core/install.h"
#include "core/load_mod.h"
#include "patch_text.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace zarn;
using namespace zarn::test;

namespace {

using Lines = std::vector<std::string>;

// What a window shows, changed only through the view port.
struct Shown {
    // Equality covers every field, so one comparison checks the whole window and a stray change to
    // any field fails the test.
    std::string title, description;
    Lines list;
    std::string status = kNoModLoaded, caption = "Error";
    bool enabled = false;
    bool operator==(const Shown&) const = default;
};

// GoogleTest finds this overload through argument-dependent lookup when a comparison fails;
// without it the struct would be printed as raw bytes.
void PrintTo(const Shown& s, std::ostream* out) {
    *out << "{" << s.title << " | " << s.description << " | " << testing::PrintToString(s.list) << " | "
         << s.status << " | " << s.caption << (s.enabled ? " enabled}" : " disabled}");
}

class RecordingView : public LoadView {
public:
    void SetTitle(const std::string& title) override { now.title = title; }
    void SetDescription(const std::string& description) override { now.description = description; }
    void ClearList() override { now.list.clear(); }
    // Entries before from are skipped: with three entries and from 1, the last two are appended.
    // from must not exceed the size of entries. A call counts as one batch however many entries it
    // brings.
    void AddEntries(const Lines& entries, std::size_t from) override {
        ++batches;
        now.list.insert(now.list.end(), entries.begin() + static_cast<long>(from), entries.end());
    }
    void SetStatus(const std::string& status) override { now.status = status; }
    void SetButton(const std::string& caption, bool enabled) override {
        now.caption = caption;
        now.enabled = enabled;
    }
    Shown now;
    int batches = 0;
};

// Records, with each box, what the window showed when it came.
class SnapshotPort : public ScriptedPort {
public:
    // Keeps a reference, so the view must outlive the port.
    explicit SnapshotPort(const RecordingView& view) : view_(view) {}
    Answer Show(const std::string& text, const std::string& title, Icon icon, Buttons buttons) override {
        // Copied before the call is passed on, so that seen[i] is the state under the box recorded
        // as shown[i].
        seen.push_back(view_.now);
        return ScriptedPort::Show(text, title, icon, buttons);
    }
    std::vector<Shown> seen;

private:
    const RecordingView& view_;
};

// A mod-patch with its own title and description.
std::string Titled(const std::string& title, const std::string& description, const PatchText& rest) {
    const std::string text = rest.str();
    // Whatever stands before NumOperations is dropped and replaced by the new head; counts, files
    // and blocks stay as built. The key must be present, since substr throws when find returns
    // npos.
    return "[Info]\r\nTitle=" + title + "\r\nDescription=" + description + "\r\n" +
           text.substr(text.find("NumOperations"));
}

// The search and replace texts differ in length, so installing makes a file one byte longer.
const std::string kNight = "night = 8";
const std::string kLonger = "night = 12";

// A game directory with the files a.txt, b.txt and c.txt in PROGRAM, and a window that has shown a
// mod-patch of two files, installed.
struct Window {
    TempDir dir;
    std::string game;
    RecordingView view;
    // Watches the view member above, to which record.Live points as well. A copied Window would go
    // on watching the view of the original.
    SnapshotPort port{view};
    LoadedMod mod;
    InstallerView record;

    Window() {
        dir.Write("game/ENGINE.exe", "");
        game = (dir.path() / "game").string();
        // The files hold the search text and not the replacement, which is why the first load ends
        // as not installed. The first mod-patch leaves c.txt out, so a list that starts with it
        // must come from a later one.
        for (const char* name : {"a", "b", "c"})
            dir.Write(std::string("game/PROGRAM/") + name + ".txt", kNight);
        // Has to come before Load, or the first run would not reach the view.
        record.Live = &view;
        Load(Titled("Earlier", "D",
                    PatchText()
                        .Counts(2, 0)
                        .Op(1, "PROGRAM\\a.txt", kNight, kLonger)
                        .Op(2, "PROGRAM\\b.txt", kNight, kLonger)));
        // Boxes of the first load are dropped, so index 0 is the first box of the test's own run.
        port.seen.clear();
        port.shown.clear();
    }
    // Overwrites the same patch file and reuses mod and record, so a second load runs over what
    // the first one left.
    void Load(const std::string& text) {
        patch = dir.Write("mod/mod.zarn", text);
        LoadMod(patch, game, port, mod, record);
    }
    std::string patch;
    static Shown Earlier() {
        return {"Earlier", "D", {"PROGRAM\\a.txt", "PROGRAM\\b.txt"}, kStatusNotInstalled, "Install", true};
    }
};

TEST(LoadModLiveView, AfterTheFirstRunTheWindowShowsTheRecord) {
    Window w;
    EXPECT_EQ(w.view.now, w.Earlier());
}

// A box stands over the state the run has reached: the title from the start, the list as far as the
// walk got, the status of the run before until the run sets its own.
TEST(LoadModLiveView, EachBoxStandsOverWhatTheRunHasSetSoFar) {
    struct Case {
        const char* name;
        std::string patch;
        std::vector<std::pair<std::string, Lines>> boxes; // box, and the list shown with it
        // A run that stops at an invalid file or a missing directory keeps the earlier status and
        // caption, yet leaves the button disabled.
        Shown after;
    };
    const Shown earlier = Window::Earlier();
    // The list under a box tells how far the run came. A bad count stops it before the list is
    // cleared, so the two earlier files still stand; a missing directory stops it after clearing.
    // A file joins the list after its own box: with data errors in operations 1 and 3, the first
    // box stands over an empty list and the second over c.txt and b.txt. A missing file ends the
    // walk, so a.txt is not listed there, while a data error lets it go on.
    const Case cases[] = {
        {"count that is no number",
         "[Info]\r\nTitle=New\r\nDescription=Other\r\nNumOperations=abc\r\nNumCreate=0\r\n",
         {{"Invalid File", earlier.list}},
         {"New", "Other", earlier.list, earlier.status, earlier.caption, false}},
        {"missing support directory",
         Titled("New", "Other",
                PatchText().Counts(1, 0).Key("CopyPath", "Gone").Op(1, "PROGRAM\\a.txt", kNight, kLonger)),
         {{"Error: Path not Found", {}}},
         {"New", "Other", {}, earlier.status, earlier.caption, false}},
        {"missing file of operation 2 of 3",
         Titled("New", "Other",
                PatchText()
                    .Counts(3, 0)
                    .Op(1, "PROGRAM\\c.txt", kNight, kLonger)
                    .Op(2, "PROGRAM\\gone.txt", kNight, kLonger)
                    .Op(3, "PROGRAM\\a.txt", kNight, kLonger)),
         {{"File Not Found.", {"PROGRAM\\c.txt"}}},
         {"New", "Other", {"PROGRAM\\c.txt"}, kStatusFileNotFound, "Error", false}},
        {"data errors in operations 1 and 3",
         Titled("New", "Other",
                PatchText()
                    .Counts(3, 0)
                    .Op(1, "PROGRAM\\c.txt", "absent", kLonger)
                    .Op(2, "PROGRAM\\b.txt", kNight, kLonger)
                    .Op(3, "PROGRAM\\a.txt", "absent", kLonger)),
         {{"Data Error", {}}, {"Data Error", {"PROGRAM\\c.txt", "PROGRAM\\b.txt"}}},
         {"New",
          "Other",
          {"PROGRAM\\c.txt", "PROGRAM\\b.txt", "PROGRAM\\a.txt"},
          kStatusDataError,
          "Error",
          false}},
        {"truncated create block",
         Titled("New", "Other", PatchText().Counts(1, 1).Op(1, "PROGRAM\\a.txt", kNight, kLonger))
             .append("[Create1]\r\n**Begin**\r\n0"),
         {{"Invalid File", {"PROGRAM\\a.txt"}}},
         {"New", "Other", {"PROGRAM\\a.txt"}, earlier.status, earlier.caption, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts over the same earlier mod-patch.
        Window fresh;
        fresh.Load(c.patch);
        // Fatal on a mismatch, because the loop below indexes the recorded boxes by the expected
        // count.
        ASSERT_EQ(fresh.port.shown.size(), c.boxes.size()) << testing::PrintToString(fresh.port.Lines());
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(fresh.port.shown[i].title, c.boxes[i].first);
            const Shown& seen = fresh.port.seen[i];
            EXPECT_EQ(seen.title, "New");
            EXPECT_EQ(seen.description, "Other");
            EXPECT_EQ(seen.list, c.boxes[i].second) << "box " << i;
            // No run sets its status before a box.
            EXPECT_EQ(seen.status, earlier.status) << "box " << i;
            EXPECT_EQ(seen.caption, earlier.caption) << "box " << i;
        }
        EXPECT_EQ(fresh.view.now, c.after);
        const InstallerView& r = fresh.record;
        // The live view and the record must end alike; a field set in one but not passed to the
        // other fails here.
        EXPECT_EQ(fresh.view.now, (Shown{r.Title, r.Description, r.Files, r.Status, r.Action, r.Enabled}));
    }
}

// The completion box stands over the state before the action; the run after it shows the new one.
TEST(LoadModLiveView, TheRunAfterAnInstallShowsTheNewStatus) {
    Window w;
    ASSERT_TRUE(RunModAction(w.patch, w.game, false, w.port, w.mod, w.record).Succeeded());
    ASSERT_EQ(w.port.Lines(), Lines{"Zarn Mod Install: Install Completed"});
    EXPECT_EQ(w.port.seen[0], w.Earlier());
    // Title, description, files and the enabled button stay; only the status and caption turn.
    Shown installed = w.Earlier();
    installed.status = kStatusAlreadyInstalled;
    installed.caption = "Un-Install";
    EXPECT_EQ(w.view.now, installed);
}

// A long list without a box between its entries reaches the window in one batch.
TEST(LoadModLiveView, EntriesWithoutABoxBetweenThemComeInOneBatch) {
    Window w;
    PatchText patch;
    patch.Counts(300, 0);
    for (int n = 1; n <= 300; ++n)
        patch.Op(n, "PROGRAM\\f" + std::to_string(n) + ".txt", kNight, kLonger);
    // The files must exist before the load, since a missing one raises a box and stops the walk.
    for (int n = 1; n <= 300; ++n)
        w.dir.Write("game/PROGRAM/f" + std::to_string(n) + ".txt", kNight);
    // The fixture's own load has already added batches, so only the difference counts.
    const int before = w.view.batches;
    w.Load(patch.str());
    EXPECT_EQ(w.view.batches - before, 1);
    // Exactly 300 also shows that the two earlier entries were cleared first.
    EXPECT_EQ(w.view.now.list.size(), 300u);
    EXPECT_EQ(w.view.now.list.front(), "PROGRAM\\f1.txt");
}

} // namespace
