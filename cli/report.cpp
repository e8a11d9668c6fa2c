/*
 * Collects a command's messages and supplies the parts its JSON output shares with other commands.
 * Message boxes and the program's own messages meet in one private method, which prints or
 * withholds them and keeps them in order for the JSON head.
 */
#include "cli/report.h"

#include "cli/json_writer.h"
#include "core/load_mod.h"

namespace zarn {

const char* InstallState(const InstallerView& view) {
    // Enabled is required for each named state, so a disabled view gives "error" whatever its
    // status text says.
    if (view.Enabled && view.Status == kStatusAlreadyInstalled)
        return "installed";
    if (view.Enabled && view.Status == kStatusPartial)
        return "partially-installed";
    if (view.Enabled && view.Status == kStatusNotInstalled)
        return "not-installed";
    return "error";
}

Answer Report::Show(const std::string& text, const std::string& title, Icon icon, Buttons buttons) {
    Add({title.empty() ? kInstallerTitle : title, text, icon});
    return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
}

void Report::Say(const std::string& text, Icon icon) {
    Add({"zarnmod", text, icon});
}

// The one place where a message is printed: native text, in the terminal's encoding.
void Report::Add(CliMessage message) {
    if (!json_)
        err_ << terminal_(message.title + ": " + message.text) << "\n";
    // Stored in both modes, after printing, since the move empties the message.
    messages_.push_back(std::move(message));
}

std::string Report::JsonHead() const {
    // No outer braces: the caller opens the object and continues with a comma.
    std::string out = "\"schema\":" + std::to_string(kJsonSchema) + ",\"messages\":[";
    for (std::size_t i = 0; i < messages_.size(); ++i) {
        const CliMessage& m = messages_[i];
        out += (i ? ",{\"title\":" : "{\"title\":") + JsonNativeString(m.title) +
               ",\"text\":" + JsonNativeString(m.text) + ",\"icon\":\"" +
               (m.icon == Icon::Critical ? "critical" : "none") + "\"}";
    }
    return out + "]";
}

} // namespace zarn
