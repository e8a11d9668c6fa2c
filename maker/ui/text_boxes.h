#pragma once

#include "common/code_page.h"
#include "maker/main_layout.h"

#include <QRect>
#include <string>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace zarn {

// Twips to the toolkit's (logical) pixels, 15 twips to a pixel.
int TwipsToPixels(int twips);
QRect TwipsToPixels(const TwipRect& rect);

// The text of a multi-line box as 8-bit text in the system's code page with CR LF between lines;
// every character is kept as typed (no-break spaces included).
std::string BoxText(const QPlainTextEdit* box);
// Shows 8-bit text with CR LF (or a lone CR or LF) between lines in a multi-line box.
void SetBoxText(QPlainTextEdit* box, const std::string& text);

std::string LineText(const QLineEdit* box);

// The same texts, or the refusal of a character that the code page cannot hold (BoxText and
// LineText give an empty text then).
Local8Result TryBoxText(const QPlainTextEdit* box);
Local8Result TryLineText(const QLineEdit* box);
void SetLineText(QLineEdit* box, const std::string& text);

// A one-line box holds one line, as the platform's one-line text box does: text pasted or set with a
// line break in it is cut at the first line break.
void KeepOneLine(QLineEdit* box);

// Sets the control's font to the given size, made smaller (down to a readable minimum) where the
// caption would not fit the control's fixed width or height in the fonts of this system.
void FitCaption(QWidget* control, double points);

} // namespace zarn
