#pragma once

#include "common/code_page.h"
#include "common/message_port.h"

#include <ostream>
#include <string>
#include <vector>

namespace zarn {

// The version of the JSON that zarnmod prints, its "schema" member. It goes up when a member changes
// its name or meaning; added members leave it as it is.
inline constexpr int kJsonSchema = 1;

struct InstallerView;
// The installer's status as the JSON's "state": "not-installed", "partially-installed", "installed",
// or "error" when the action button is not offered.
const char* InstallState(const InstallerView& view);

struct CliMessage {
    std::string title, text;
    Icon icon = Icon::None;
};

// Every message of one command, in order, as native text (code_page.h): the message boxes that the
// installer's and the maker's logic show, and zarnmod's own (title "zarnmod"). Without --json each is printed
// on stderr as it comes, as "TITLE: TEXT"; with --json they are kept for the JSON's "messages" only. A
// question is answered Yes: the commands reach one only where the user has said yes already (make --force).
class Report : public MessagePort {
public:
    Report(std::ostream& err, bool json) : err_(err), json_(json), terminal_(2) {}

    // A message box; one without a title of its own carries the installer's title.
    Answer Show(const std::string& text, const std::string& title, Icon icon, Buttons buttons) override;
    // One of zarnmod's own: a refusal or failure (critical), or a warning (none).
    void Say(const std::string& text, Icon icon = Icon::Critical);

    bool Json() const { return json_; }
    const std::vector<CliMessage>& Messages() const { return messages_; }
    // "\"schema\":1,\"messages\":[...]": the first members of every command's JSON object.
    std::string JsonHead() const;

private:
    void Add(CliMessage message);

    std::ostream& err_;
    bool json_;
    std::vector<CliMessage> messages_;
    TerminalEncoder terminal_;
};

} // namespace zarn
