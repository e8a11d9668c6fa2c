#pragma once

#include "common/message_port.h"

#include <string>
#include <vector>

namespace zarn {

// What a stopped install or un-install adds to its message: that no game file was edited, or, when
// some were (a full disk makes edits one by one), that the status shows which.
std::string StopNote(bool install, bool someEdited);

// The notice of an un-install's deletions (Search & Replace operations whose replace text is empty),
// which it leaves in place: the operations in their order, in one box; nothing for none.
void TellDeletions(std::vector<long> deletions, MessagePort& port);

} // namespace zarn
