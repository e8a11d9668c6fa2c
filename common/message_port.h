#pragma once

#include <string>

namespace zarn {

enum class Icon { None, Critical };
enum class Buttons { Ok, OkCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };

// The one way the logic talks to the user: modal message boxes and the system beep.
// Texts and titles are 8-bit text in the system's code page, passed as bytes; the port
// implementation converts them for display. Show blocks until the user answers and
// returns the button pressed (Ok for a box with an OK button only).
class MessagePort {
public:
    virtual ~MessagePort() = default;
    virtual Answer Show(const std::string& text, const std::string& title, Icon icon, Buttons buttons) = 0;
    virtual void Beep() {}
};

} // namespace zarn
