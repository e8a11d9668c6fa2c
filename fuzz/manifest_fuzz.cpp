// The manifest reader of `zarnmod make` on any bytes. The JSON reader gives back what it read when its
// result is written out again and read once more; a manifest that makes a mod-patch makes one that
// the installer's readers read back as the manifest says; one that is refused writes nothing.
#include "cli/json_reader.h"
#include "cli/make_command.h"
#include "common/profile.h"
#include "core/block_locator.h"
#include "fuzz_support.h"
#include "maker/text_cleanup.h"

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>

using namespace zarn;
using namespace zarn::fuzz;
namespace fs = std::filesystem;

namespace {

// JSON text for a value: strings escape only the quote, the backslash and the controls, so that the
// reader gives back their bytes as they are.
void Write(const JsonValue& v, std::string& out) {
    switch (v.kind) {
    case JsonValue::Kind::Null:
        out += "null";
        return;
    case JsonValue::Kind::Bool:
        out += v.boolean ? "true" : "false";
        return;
    case JsonValue::Kind::Number:
        out += v.text;
        return;
    case JsonValue::Kind::String:
        out += '"';
        for (unsigned char c : v.text) {
            if (c == '"' || c == '\\') {
                out += '\\';
                out += static_cast<char>(c);
            } else if (c < 0x20) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", c);
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
        out += '"';
        return;
    case JsonValue::Kind::Array:
        out += '[';
        for (std::size_t i = 0; i < v.items.size(); ++i) {
            if (i)
                out += ',';
            Write(v.items[i], out);
        }
        out += ']';
        return;
    case JsonValue::Kind::Object:
        out += '{';
        for (std::size_t i = 0; i < v.members.size(); ++i) {
            if (i)
                out += ',';
            JsonValue name;
            name.kind = JsonValue::Kind::String;
            name.text = v.members[i].first;
            Write(name, out);
            out += ':';
            Write(v.members[i].second, out);
        }
        out += '}';
        return;
    }
}

bool Same(const JsonValue& a, const JsonValue& b) {
    if (a.kind != b.kind || a.boolean != b.boolean || a.text != b.text || a.items.size() != b.items.size() ||
        a.members.size() != b.members.size())
        return false;
    for (std::size_t i = 0; i < a.items.size(); ++i)
        if (!Same(a.items[i], b.items[i]))
            return false;
    for (std::size_t i = 0; i < a.members.size(); ++i)
        if (a.members[i].first != b.members[i].first || !Same(a.members[i].second, b.members[i].second))
            return false;
    return true;
}

const JsonValue* Member(const JsonValue& object, const std::string& name) {
    for (const auto& [n, v] : object.members)
        if (n == name)
            return &v;
    return nullptr;
}

std::string Text(const JsonValue& object, const std::string& name) {
    const JsonValue* v = Member(object, name);
    return v ? v->text : std::string();
}

// The blanks that the profile reader drops around names and values (Ctrl-Z, 26, among them).
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\x1a';
}

// What the profile reader gives back for a value written as it stands.
std::string ReadBack(std::string v) {
    if (auto nul = v.find('\0'); nul != std::string::npos)
        v.resize(nul);
    while (!v.empty() && IsBlank(v.back()))
        v.pop_back();
    std::size_t start = 0;
    while (start < v.size() && IsBlank(v[start]))
        ++start;
    v.erase(0, start);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (v.size() > kMaxProfileValue)
        v.resize(kMaxProfileValue);
    return v;
}

// Headers and markers are found wherever they stand in the file, the Info section included: the block
// texts come back whole when no text of the manifest holds anything that reads like one.
bool Plain(const JsonValue& v) {
    if (v.text.find('[') != std::string::npos || v.text.find("**") != std::string::npos)
        return false;
    for (const auto& item : v.items)
        if (!Plain(item))
            return false;
    for (const auto& member : v.members)
        if (!Plain(member.second))
            return false;
    return true;
}

std::string BlockOf(const std::string& patch, const BlockIndex& index, BlockKind kind, long n) {
    std::size_t h = index.Header(kind, n);
    std::size_t b = h ? index.BeginAt(h) : 0;
    std::size_t e = b ? index.EndAt(b) : 0;
    std::string out = "(not whole)";
    if (h && b && e)
        BlockText(patch, static_cast<long>(b), static_cast<long>(e), out);
    return out;
}

// The patch as the installer's readers see it, against what the manifest asked for.
void CheckPatch(const JsonValue& manifest, const std::string& patch) {
    ProfileSection info(patch, "Info");
    ZARN_CHECK(info.Get("Title") == ReadBack(Text(manifest, "title")));
    ZARN_CHECK(info.Get("Description") ==
               ReadBack(LineBreaksToSpace(CrLfToSpace(Text(manifest, "description")))));
    const BlockIndex index(patch);
    const bool plain = Plain(manifest);
    long searches = 0, creates = 0;
    bool copy = false;
    const JsonValue* entries = Member(manifest, "entries");
    ZARN_CHECK(entries != nullptr);
    for (const JsonValue& entry : entries->items) {
        const std::string mode = Text(entry, "mode");
        if (mode == "search") {
            ++searches;
            ZARN_CHECK(info.Get("FileName" + std::to_string(searches)) == ReadBack(Text(entry, "file")));
            const std::string search = Text(entry, "search"), replace = Text(entry, "replace");
            if (plain) {
                ZARN_CHECK(BlockOf(patch, index, BlockKind::Search, searches) == search);
                ZARN_CHECK(BlockOf(patch, index, BlockKind::Replace, searches) == replace);
            }
        } else if (mode == "create") {
            ++creates;
            ZARN_CHECK(info.Get("CreateFileName" + std::to_string(creates)) == ReadBack(Text(entry, "file")));
            const std::string data = Text(entry, "data");
            if (plain)
                ZARN_CHECK(BlockOf(patch, index, BlockKind::Create, creates) == data);
        } else {
            ZARN_CHECK(mode == "copy" && !copy);
            copy = true;
            ZARN_CHECK(info.Get("CopyPath") == ReadBack(Text(entry, "path")));
        }
    }
    ZARN_CHECK(info.Get("NumOperations") == std::to_string(searches));
    ZARN_CHECK(info.Get("NumCreate") == std::to_string(creates));
    if (!copy)
        ZARN_CHECK(info.Get("CopyPath").empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const fs::path dir = ProcessTempDir("zarn-fuzz-manifest");
    const std::string input(reinterpret_cast<const char*>(data), size);

    // The JSON reader: what it read, written out again, reads the same.
    JsonValue parsed;
    bool valid = true;
    try {
        parsed = ParseJson(input);
        std::string again;
        Write(parsed, again);
        ZARN_CHECK(Same(ParseJson(again), parsed));
    } catch (const JsonError& e) {
        valid = false;
        ZARN_CHECK(e.line >= 1 && e.column >= 1);
    }

    // zarnmod make on it.
    const fs::path manifest = dir / "manifest.json", out = dir / "out.zarn";
    WriteBytes(manifest, input);
    fs::remove(out);
    std::ostringstream said, errors;
    const int status = MakePatch(manifest.string(), out.string(), false, said, errors);
    ZARN_CHECK(status == 0 || status == 1);
    if (status == 1) {
        ZARN_CHECK(!fs::exists(out));
        ZARN_CHECK(!errors.str().empty());
        return 0;
    }
    ZARN_CHECK(valid && errors.str().empty());
    CheckPatch(parsed, ReadBytes(out));
    return 0;
}
