#include "cli/make_command.h"

#include "cli/json_reader.h"
#include "common/code_page.h"
#include "common/platform_file.h"
#include "common/text_file.h"
#include "maker/patch_draft.h"
#include "maker/save_patch.h"
#include "maker/text_cleanup.h"

#include <cstdio>
#include <optional>
#include <set>

namespace zarn {
namespace {

// A manifest that does not have the expected form; the message names the place.
struct ManifestError {
    std::string message;
};

[[noreturn]] void Fail(const JsonValue& at, const std::string& what) {
    throw ManifestError{std::to_string(at.line) + ":" + std::to_string(at.column) + ": " + what};
}

// The string members of an object, each allowed name at most once; a missing one reads as "".
class Members {
public:
    Members(const JsonValue& object, const std::set<std::string>& allowed, const std::string& where) {
        if (object.kind != JsonValue::Kind::Object)
            Fail(object, where + " must be an object, not " + KindName(object.kind));
        for (const auto& [name, value] : object.members) {
            if (!allowed.count(name))
                Fail(value, where + ": unknown member \"" + name + "\"");
            if (!seen_.insert(name).second)
                Fail(value, where + ": member \"" + name + "\" given twice");
            values_.emplace_back(name, &value);
        }
    }
    const JsonValue* Find(const std::string& name) const {
        for (const auto& [n, v] : values_)
            if (n == name)
                return v;
        return nullptr;
    }
    std::string Text(const std::string& name, const std::string& where) const {
        const JsonValue* value = Find(name);
        if (!value)
            return {};
        if (value->kind != JsonValue::Kind::String)
            Fail(*value, where + ": \"" + name + "\" must be a string, not " + KindName(value->kind));
        return value->text;
    }
    // A value that becomes one line of the Info section: a line break in it would start a line of
    // its own there, and one that reads like a section or block header breaks the mod-patch.
    std::string Line(const std::string& name, const std::string& where) const {
        std::string text = Text(name, where);
        if (text.find_first_of("\r\n") != std::string::npos)
            Fail(*Find(name), where + ": \"" + name + "\" must be one line, without line breaks");
        return text;
    }

private:
    std::set<std::string> seen_;
    std::vector<std::pair<std::string, const JsonValue*>> values_;
};

struct ManifestEntry {
    EntryMode mode;
    std::string modeName, file, search, replace;
};

struct Manifest {
    std::string title, description;
    std::vector<ManifestEntry> entries;
};

Manifest ReadManifest(const JsonValue& root) {
    Members top(root, {"title", "description", "entries"}, "the manifest");
    Manifest manifest;
    manifest.title = top.Line("title", "the manifest");
    manifest.description = top.Text("description", "the manifest");
    const JsonValue* entries = top.Find("entries");
    if (!entries)
        return manifest;
    if (entries->kind != JsonValue::Kind::Array)
        Fail(*entries, std::string("\"entries\" must be an array, not ") + KindName(entries->kind));
    for (std::size_t i = 0; i < entries->items.size(); ++i) {
        const JsonValue& item = entries->items[i];
        const std::string where = "entry " + std::to_string(i + 1);
        if (item.kind != JsonValue::Kind::Object)
            Fail(item, where + " must be an object, not " + KindName(item.kind));
        const JsonValue* mode = nullptr;
        for (const auto& [name, value] : item.members)
            if (name == "mode")
                mode = &value;
        if (!mode || mode->kind != JsonValue::Kind::String)
            Fail(mode ? *mode : item, where + ": \"mode\" must be \"search\", \"create\" or \"copy\"");
        const std::string& modeName = mode->text;
        ManifestEntry entry;
        if (modeName == "search") {
            Members m(item, {"mode", "file", "search", "replace"}, where);
            entry = {EntryMode::SearchReplace, modeName, m.Line("file", where), m.Text("search", where),
                     m.Text("replace", where)};
        } else if (modeName == "create") {
            Members m(item, {"mode", "file", "data"}, where);
            entry = {EntryMode::CreateFile, modeName, m.Line("file", where), m.Text("data", where), {}};
        } else if (modeName == "copy") {
            Members m(item, {"mode", "path"}, where);
            entry = {EntryMode::CopyDirectory, modeName, m.Line("path", where), {}, {}};
        } else {
            Fail(*mode,
                 where + ": \"mode\" must be \"search\", \"create\" or \"copy\", not \"" + mode->text + "\"");
        }
        manifest.entries.push_back(std::move(entry));
    }
    return manifest;
}

// Message boxes on the command line, each one zarnmod's own message "entry 2 (search): TITLE: TEXT";
// the one question the save asks ("Overwrite File?") is only reached with --force, and is answered Yes.
class CliMessages : public MessagePort {
public:
    explicit CliMessages(Report& report) : report_(report) {}
    Answer Show(const std::string& text, const std::string& title, Icon icon, Buttons buttons) override {
        if (buttons == Buttons::YesNo)
            return Answer::Yes;
        report_.Say(prefix + title + ": " + text, icon);
        ++shown;
        return Answer::Ok;
    }
    std::string prefix;
    int shown = 0;

private:
    Report& report_;
};

// The save dialog's answer is the path given with -o.
class FixedPath : public FileDialogPort {
public:
    explicit FixedPath(std::string path) : path_(std::move(path)) {}
    std::optional<std::string> ShowOpen(const FileDialogRequest&) override { return path_; }
    std::optional<std::string> ShowSave(const FileDialogRequest&) override { return path_; }

private:
    std::string path_;
};

// OUT may be written: it is not the manifest under any name (another spelling, a link), it is new or
// --force is given, and a new one can be made; a new one is made and removed again here, so that a
// failure names the system's reason, which the save itself would not tell.
bool WritableOutput(const std::string& manifestPath, const std::string& outPath, bool force, Report& report) {
    const std::optional<platform::FileIdentity> out = platform::IdentityOf(outPath);
    if (out && out == platform::IdentityOf(manifestPath)) {
        report.Say(outPath + " is the manifest itself; it is never written over");
        return false;
    }
    const platform::PathKind kind = platform::KindOf(outPath);
    if (kind == platform::PathKind::Directory) {
        report.Say("cannot write " + outPath + ": it is a folder");
        return false;
    }
    if (kind == platform::PathKind::File) {
        if (!force)
            report.Say(outPath + " already exists; add --force to replace it");
        return force;
    }
    platform::OutputFile probe;
    platform::ErrorCode code = 0;
    if (!probe.CreateNew(outPath, code)) {
        report.Say("cannot write " + outPath + ": " + platform::DescribeError(code));
        return false;
    }
    probe.Close(code);
    std::remove(outPath.c_str());
    return true;
}

} // namespace

MakeOutcome BuildPatch(const std::string& manifestPath, const std::string& outPath, bool force,
                       Report& report) {
    std::string text;
    if (FileResult read = TryReadFile(manifestPath, text); !read) {
        report.Say("cannot read the manifest: " + read.error);
        return {};
    }
    Manifest manifest;
    try {
        manifest = ReadManifest(ParseJson(text));
    } catch (const JsonError& e) {
        report.Say(manifestPath + ":" + std::to_string(e.line) + ":" + std::to_string(e.column) + ": " +
                   e.what());
        return {};
    } catch (const ManifestError& e) {
        report.Say(manifestPath + ":" + e.message);
        return {};
    }

    CliMessages messages(report);
    PatchDraft draft;
    for (std::size_t i = 0; i < manifest.entries.size(); ++i) {
        const ManifestEntry& entry = manifest.entries[i];
        messages.prefix = "entry " + std::to_string(i + 1) + " (" + entry.modeName + "): ";
        if (!cmdAdd_Click(draft, entry.mode, entry.file, entry.search, entry.replace, messages).Added)
            return {};
    }
    messages.prefix.clear();

    if (draft.EntryCount > 0 && !WritableOutput(manifestPath, outPath, force, report))
        return {};
    FixedPath dialog(outPath);
    SavePorts ports{messages, dialog};
    FileDialogRequest cmndlg1 = SaveDialogSettings("");
    std::string modFileName;
    const bool written =
        cmdSave_Click(draft, manifest.title, CrLfToSpace(manifest.description), cmndlg1, modFileName, ports);
    if (!written || messages.shown > 0)
        return {};
    return {true, draft.EntryCount};
}

int MakePatch(const std::string& manifestPath, const std::string& outPath, bool force, std::ostream& out,
              std::ostream& err) {
    Report report(err, false);
    const MakeOutcome made = BuildPatch(manifestPath, outPath, force, report);
    if (made.written)
        out << TerminalEncoder(1)("Wrote " + outPath) << " (" << made.entries
            << (made.entries == 1 ? " entry" : " entries") << ")\n";
    return made.written ? 0 : 1;
}

} // namespace zarn
