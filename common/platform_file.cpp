// What the file layer of platform_file.h does alike on every system, on top of its own calls.
#include "common/platform_file.h"

#include "common/parallel.h"

#include <algorithm>
#include <vector>

namespace zarn::platform {
namespace {

// A file of at least two stretches is read in stretches side by side.
constexpr std::size_t kStretch = 4 << 20;

// Reads [from, to) of the file into the buffer; false on a failure or an end of the file before `to`.
bool ReadStretch(const InputFile& file, char* buffer, std::uint64_t from, std::uint64_t to, ErrorCode& err) {
    while (from < to) {
        std::size_t got = 0;
        if (!file.ReadAt(from, buffer + from, static_cast<std::size_t>(to - from), got, err))
            return false;
        if (got == 0)
            return false;
        from += got;
    }
    return true;
}

} // namespace

PathKind KindOf(const std::string& path) {
    PathInfo info;
    ErrorCode err = 0;
    return Inspect(path, info, err) ? info.kind : PathKind::Missing;
}

// The bytes go straight into the string. Its length from before is kept up to what the file's size
// asks for, so that only the bytes past it are cleared first: a buffer that is read into file after
// file is not cleared byte by byte for each one. Room for one byte more than the size sees the end in
// the read after the bytes; a file that grows meanwhile gets more room as it needs it.
bool ReadWholeFile(const std::string& path, std::string& content, ErrorCode& err) {
    InputFile file;
    if (!file.Open(path, err)) {
        content.clear();
        return false;
    }
    std::uint64_t size = 0;
    const std::size_t told = file.Size(size, err) ? static_cast<std::size_t>(size) : 0;
    content.resize(std::max<std::size_t>(told + 1, 4096));
    std::size_t used = 0;
    for (;;) {
        if (used == content.size())
            content.resize(2 * content.size());
        std::size_t got = 0;
        if (!file.ReadAt(used, content.data() + used, content.size() - used, got, err)) {
            content.clear();
            return false;
        }
        if (got == 0)
            break;
        used += got;
    }
    content.resize(used);
    return file.Close(err);
}

// The file is read up to the size it had when opened; one that changed size meanwhile (or failed in
// a way the stretches cannot tell) is read again the plain way, which also gives any failure its code.
bool ReadWholeFile(const std::string& path, FileBytes& content, ErrorCode& err) {
    content = {};
    InputFile file;
    std::uint64_t size = 0;
    if (!file.Open(path, err))
        return false;
    if (file.Size(size, err) && size > 0) {
        content.data.reset(new char[static_cast<std::size_t>(size)]);
        const std::size_t stretches = std::clamp<std::size_t>(size / kStretch, 1, 8);
        std::vector<char> whole(stretches, 0);
        std::vector<ErrorCode> errors(stretches, 0);
        ForEachIndex(
            stretches,
            [&](std::size_t i) {
                whole[i] = ReadStretch(file, content.data.get(), size * i / stretches,
                                       size * (i + 1) / stretches, errors[i]);
            },
            1);
        char more = 0;
        std::size_t got = 1;
        const bool ended = file.ReadAt(size, &more, 1, got, err) && got == 0; // it did not grow
        const bool closed = file.Close(err);
        if (ended && closed && std::all_of(whole.begin(), whole.end(), [](char w) { return w != 0; })) {
            content.size = static_cast<std::size_t>(size);
            return true;
        }
        content = {};
    } else {
        file.Close(err);
    }
    std::string text;
    if (!ReadWholeFile(path, text, err))
        return false;
    content.data.reset(new char[std::max<std::size_t>(1, text.size())]);
    std::copy(text.begin(), text.end(), content.data.get());
    content.size = text.size();
    return true;
}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        Release();
        handle_ = other.handle_;
        other.handle_ = kNoHandle;
    }
    return *this;
}

} // namespace zarn::platform
