#pragma once

#include "common/message_port.h"

#include <string>
#include <string_view>

namespace zarn {

// Every run of k blanks becomes k div 3 TABs followed by k mod 3 blanks; every other character stays
// (the "Fix Spacing >>>" buttons).
std::string FixSpacing(std::string_view text);

// The nine characters / \ * ? " | < > : each become "-"; the length stays (the proposed file name).
std::string CleanFileName(std::string_view text);

// Every carriage return directly followed by a line feed becomes one blank, from left to right; a
// lone carriage return or line feed stays ("Proceed" in the title dialog).
std::string CrLfToSpace(std::string_view text);

// Every line break becomes one blank: a CR LF pair, a lone CR and a lone LF alike. The description
// goes through this when it is stored, so that it stays one line of the "Info" section.
std::string LineBreaksToSpace(std::string_view text);

// The key filter of the description field: a carriage return (13) is discarded (0 is returned) with
// the system beep; every other character code comes back unchanged.
int txtDescript_KeyPress(int keyAscii, MessagePort& port);

} // namespace zarn
