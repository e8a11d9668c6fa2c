#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace zarn {

// The unified diff that turns oldText into newText, as GNU diff -u writes it: the lines
// "--- oldName" and "+++ newName" (each name as it is to stand there: see DiffLabel), then hunks "@@ -l,s
// +l,s @@" with `context` unchanged lines around each change; hunks closer than twice the context are joined.
// Lines end at LF, and a CR before the LF is part of its line, so CR LF text passes through byte for byte. A
// last line without LF is followed by "\ No newline at end of file". Empty when the texts are equal. For a
// file that does not exist yet, pass the label of "/dev/null" as oldName and an empty oldText. The shortest
// diff is looked for while the texts differ in a few thousand lines; beyond that the changed middle is given
// as one removal and one addition, which applies alike.
std::string UnifiedDiff(std::string_view oldText, std::string_view newText, const std::string& oldName,
                        const std::string& newName, int context = 3);

// A file's name and time as GNU diff writes them after "--- " and "+++ ": the name, a tab, and the
// time in local time with its offset from UTC, "PROGRAM/weather.txt\t2024-05-01 12:30:00.123456789
// +0200". A name that holds a blank, a double quote, a backslash, a control character or a byte from
// 128 up stands in double quotes with C escapes ("\"my file.txt\"", "\"\\351t\\351.txt\"",
// "\"a\\tb\""), which GNU patch reads back to the same bytes. A file that is not there is
// "/dev/null" at the start of 1970, as diff -N gives it.
std::string DiffLabel(std::string_view name, std::chrono::system_clock::time_point time);
std::string DiffName(std::string_view name);
std::string DiffTime(std::chrono::system_clock::time_point time);

// The lines of a unified diff by their part, for showing them: a removed line "--- x" inside a hunk is
// told from a file header by the hunk's line counts. A line keeps its line end; any other text
// (such as "Binary files ... differ") is Other.
enum class DiffLine { FileHeader, Hunk, Context, Added, Removed, NoNewline, Other };
std::vector<std::pair<DiffLine, std::string_view>> DiffLines(std::string_view diff);

} // namespace zarn
