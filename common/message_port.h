#pragma once

#include <string>

namespace zarn {

enum class Icon { None, Critical };
enum class Buttons { Ok, OkCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };

// The one way the logic talks to the user: modal message boxes and the system beep.
// Texts and titles are native text (code_page.h), passed as bytes: paths and the system's
// descriptions of failures as they come, texts of a mod-patch turned into it by NativeFromPatch; the
// port implementation converts them for display. Show blocks until the user answers and
// returns the button pressed (Ok for a box with an OK button only).
class MessagePort {
public:
    virtual ~MessagePort() = default;
    virtual Answer Show(const std::string& text, const std::string& title, Icon icon, Buttons buttons) = 0;
    virtual void Beep() {}
};

} // namespace zarn
