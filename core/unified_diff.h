#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zarn {

// The unified diff that turns oldText into newText, as GNU diff -u writes it: the lines
// "--- oldName" and "+++ newName", then hunks "@@ -l,s +l,s @@" with `context` unchanged lines
// around each change; hunks closer than twice the context are joined. Lines end at LF, and a CR
// before the LF is part of its line, so CR LF text passes through byte for byte. A last line without
// LF is followed by "\ No newline at end of file". Empty when the texts are equal. For a file that
// does not exist yet, pass "/dev/null" as oldName and an empty oldText.
// The shortest diff is looked for while the texts differ in a few thousand lines; beyond that the
// changed middle is given as one removal and one addition, which applies alike.
std::string UnifiedDiff(std::string_view oldText, std::string_view newText, const std::string& oldName,
                        const std::string& newName, int context = 3);

// The lines of a unified diff by their part, for showing them: a removed line "--- x" inside a hunk is
// told from a file header by the hunk's line counts. A line keeps its line end; any other text
// (such as "Binary files ... differ") is Other.
enum class DiffLine { FileHeader, Hunk, Context, Added, Removed, NoNewline, Other };
std::vector<std::pair<DiffLine, std::string_view>> DiffLines(std::string_view diff);

} // namespace zarn
