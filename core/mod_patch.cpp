/*
 * Takes a mod-patch text apart into a PatchReading. ReadModPatch stamps and reads the file, builds
 * the key section and the block index from the same bytes, and passes them to ParseModPatch, which
 * sizes both lists by their counts and fills them in parallel. The parsers only read the shared
 * text, section and index, and each call writes one list element. StandsFor later decides whether
 * a reading can be used again.
 */
#include "core/mod_patch.h"

#include "common/parallel.h"
#include "common/profile.h"
#include "core/block_locator.h"
#include "core/game_paths.h"

#include <optional>

namespace zarn {
namespace {

// Many small calls: each thread takes this many operations at a time.
constexpr std::size_t kChunk = 128;

// Turns a value that is no number, or too large, into an empty count, so that a bad count ends up
// as an empty list instead of an exception out of ParseModPatch.
std::optional<int16_t> Count(const ProfileSection& info, const char* key) {
    try {
        return INIValueToInt(info.Get(key));
    } catch (const NotANumber&) {
    } catch (const Overflow&) {
    }
    return std::nullopt;
}

// Stops at the first marker not found and leaves the later ones at 0, so a non-zero e implies that
// b and h were found as well.
BlockPlace Locate(const BlockIndex& blocks, BlockKind kind, long number) {
    BlockPlace place;
    place.h = blocks.Header(kind, number);
    if (place.h > 0)
        place.b = blocks.BeginAt(place.h);
    if (place.b > 0)
        place.e = blocks.EndAt(place.b);
    return place;
}

bool Text(std::string_view text, std::size_t b, std::size_t e, std::string_view& out) {
    return BlockText(text, static_cast<long>(b), static_cast<long>(e), out);
}

PatchOperation ParseOperation(std::string_view text, const ProfileSection& info, const BlockIndex& blocks,
                              long n) {
    PatchOperation op;
    op.search = Locate(blocks, BlockKind::Search, n);
    op.replace = Locate(blocks, BlockKind::Replace, n);
    op.searchWhole = Text(text, op.search.b, op.search.e, op.searchText);
    if (op.searchWhole) {
        std::size_t b = op.search.b, e = op.search.e;
        // With the search block at b = 10, e = 50: no replace header keeps 10 and 50; a header
        // without a begin marker gives 0 and 50; a begin marker at 70 without an end gives 70 and
        // 0. All three set replaceMissing, the first through h == 0 alone, since its text can
        // still be taken.
        if (op.replace.h > 0) {
            b = op.replace.b;
            if (b > 0)
                e = op.replace.e;
        }
        op.replaceWhole = Text(text, b, e, op.replaceText);
        op.replaceMissing = op.replace.h == 0 || b == 0 || e == 0;
    }
    op.keyValue = info.GetView("FileName" + std::to_string(n));
    op.entryName = EntryName(op.keyValue);
    op.inside = IsInsideGameDirectory(op.entryName);
    return op;
}

PatchCreate ParseCreate(std::string_view text, const ProfileSection& info, const BlockIndex& blocks, long m) {
    PatchCreate create;
    create.keyValue = info.GetView("CreateFileName" + std::to_string(m));
    create.name = EntryName(create.keyValue);
    create.inside = IsInsideGameDirectory(create.name);
    create.block = Locate(blocks, BlockKind::Create, m);
    create.whole = Text(text, create.block.b, create.block.e, create.text);
    return create;
}

} // namespace

bool PatchReading::StandsFor(const std::string& file) const {
    // A reading whose file could not be read or stamped never stands for it. Paths are compared as
    // text, so another spelling of the same file counts as different.
    if (!read || !stamp || file != path)
        return false;
    const std::optional<platform::FileStamp> now = platform::StampOf(file);
    return now && *now == *stamp;
}

void ParseModPatch(std::string_view text, const ProfileSection& info, const BlockIndex& blocks,
                   PatchReading& reading) {
    reading.title = info.Get("Title");
    reading.description = info.Get("Description");
    reading.opCount = Count(info, "NumOperations");
    reading.createCount = Count(info, "NumCreate");
    reading.supportDir = info.Get("CopyPath");
    if (!reading.supportDir.empty() && reading.supportDir.back() == '\\')
        reading.supportDir.pop_back();
    // The operations and the create operations are independent of each other: each is taken apart
    // on whichever thread comes to it, the create operations after the operations.
    if (reading.opCount && *reading.opCount >= 0)
        reading.ops.resize(static_cast<std::size_t>(*reading.opCount) + 1);
    if (reading.createCount && *reading.createCount >= 0)
        reading.creates.resize(static_cast<std::size_t>(*reading.createCount) + 1);
    // Element 0 is not counted: a count of 0 gives a list of one element and a negative or
    // unreadable count an empty list, and both mean no work here.
    const std::size_t ops = reading.ops.empty() ? 0 : reading.ops.size() - 1;
    const std::size_t creates = reading.creates.empty() ? 0 : reading.creates.size() - 1;
    // With 3 operations and 2 creates, i runs from 0 to 4: i = 2 fills ops[3] and i = 3 fills
    // creates[1]. Both lists have their final size before this, so no thread moves an element
    // another is writing.
    ForEachIndexInChunks(ops + creates, kChunk, [&](std::size_t i) {
        if (i < ops)
            reading.ops[i + 1] = ParseOperation(text, info, blocks, static_cast<long>(i) + 1);
        else
            reading.creates[i - ops + 1] = ParseCreate(text, info, blocks, static_cast<long>(i - ops) + 1);
    });
}

std::shared_ptr<const PatchReading> ReadModPatch(const std::string& path) {
    auto reading = std::make_shared<PatchReading>();
    reading->path = path;
    // Taken before the read: if the file changes during it, the stamp is the older one and
    // StandsFor turns the reading down.
    reading->stamp = platform::StampOf(path);
    reading->read = TryReadFile(path, reading->bytes);
    const std::string_view text = reading->Text();
    // The keys and the places of the blocks are independent of each other: worked out side by side.
    std::optional<ProfileSection> info;
    std::optional<BlockIndex> blocks;
    RunBoth([&] { info.emplace(text, "Info"); }, [&] { blocks.emplace(text); });
    ParseModPatch(text, *info, *blocks, *reading);
    return reading;
}

} // namespace zarn
