#include "maker/profile_builder.h"

#include "common/ascii.h"
#include "common/profile.h"

namespace zarn {
namespace {

// The line rules of the profile reader and writer (common/profile.h): lines end at CR LF, at a lone
// CR or at a lone LF; the blanks are the profile functions' own.
bool IsBlank(char c) {
    return IsProfileBlank(c);
}
std::string_view Trim(std::string_view s) {
    return TrimProfileBlanks(s);
}

bool IsSectionLine(std::string_view line) {
    std::string_view t = Trim(line);
    return !t.empty() && t.front() == '[' && t.find(']') != std::string_view::npos;
}

std::string_view SectionName(std::string_view line) {
    std::string_view t = Trim(line);
    return Trim(t.substr(1, t.rfind(']') - 1));
}

std::string_view KeyName(std::string_view line) {
    return Trim(line.substr(0, line.find('=')));
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// Splits text into lines; calls visit(content, end) for each until it returns false, and returns
// the offset where the first unvisited line begins.
template <typename Visit> std::size_t ForEachLine(std::string_view text, Visit visit) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        std::size_t next = end == std::string_view::npos ? text.size() : end + 1;
        if (end == std::string_view::npos)
            end = text.size();
        else if (text[end] == '\r' && next < text.size() && text[next] == '\n')
            ++next;
        if (!visit(text.substr(pos, end - pos), text.substr(end, next - end)))
            return pos;
        pos = next;
    }
    return pos;
}

} // namespace

ProfileBuilder::ProfileBuilder(std::string_view text, std::string_view section) : section_(section) {
    enum { Before, Inside } where = Before;
    std::size_t rest = ForEachLine(text, [&](std::string_view content, std::string_view end) {
        if (IsSectionLine(content)) {
            if (where == Inside)
                return false;
            if (EqualsIgnoreCase(SectionName(content), section_)) {
                where = Inside;
                prefix_.append(content).append(end);
                headerEnded_ = !end.empty();
                return true;
            }
        }
        if (where == Inside)
            body_.push_back({std::string(content), std::string(end)});
        else
            prefix_.append(content).append(end);
        return true;
    });
    found_ = where == Inside;
    suffix_ = text.substr(rest);
    if (!found_) {
        prefix_ = text; // everything stays where it is; the section goes at the end
        suffix_.clear();
    }
    Reindex();
}

void ProfileBuilder::Reindex() {
    keys_.clear();
    insertAt_ = 0;
    for (std::size_t i = 0; i < body_.size(); ++i) {
        std::string_view content = body_[i].content;
        if (std::string_view name = KeyName(content); !name.empty())
            keys_.try_emplace(ToLowerAscii(name), i);
        if (!Trim(content).empty())
            insertAt_ = i + 1;
    }
}

void ProfileBuilder::Set(std::string_view key, std::string_view value) {
    // The writer drops the value's leading blanks and line breaks, none of which would read back.
    while (!value.empty() && (IsBlank(value.front()) || value.front() == '\r' || value.front() == '\n'))
        value.remove_prefix(1);
    std::string keyLine;
    keyLine.reserve(key.size() + 1 + value.size());
    keyLine.append(key).append("=").append(value);
    if (!found_) {
        AddSection(keyLine);
        return;
    }
    if (!key.empty()) {
        if (auto it = keys_.find(ToLowerAscii(key)); it != keys_.end()) {
            // The key keeps the spelling it has in the text.
            std::string kept(KeyName(body_[it->second].content));
            ReplaceLine(it->second, kept.append("=").append(value));
            return;
        }
    }
    InsertLines(keyLine);
}

void ProfileBuilder::AddSection(std::string_view keyLine) {
    if (!prefix_.empty() && prefix_.back() != '\n' && prefix_.back() != '\r')
        prefix_ += "\r\n";
    prefix_ += "[" + section_ + "]\r\n";
    found_ = true;
    headerEnded_ = true;
    AppendToBody(std::string(keyLine) + "\r\n", {});
    Reindex();
}

void ProfileBuilder::InsertLines(std::string_view keyLine) {
    // A line without a line end can only be the last one of the text: it gets one first.
    if (insertAt_ == 0 && !headerEnded_) {
        prefix_ += "\r\n";
        headerEnded_ = true;
    } else if (insertAt_ > 0 && body_[insertAt_ - 1].end.empty()) {
        body_[insertAt_ - 1].end = "\r\n";
    }
    if (!HasLineBreak(keyLine) && !IsSectionLine(keyLine)) {
        body_.insert(body_.begin() + static_cast<std::ptrdiff_t>(insertAt_),
                     Line{std::string(keyLine), "\r\n"});
        if (std::string_view name = KeyName(keyLine); !name.empty())
            keys_.try_emplace(ToLowerAscii(name), insertAt_);
        ++insertAt_;
        return;
    }
    // The value's lines are new lines of the text; the empty lines that followed stay after them.
    std::string after;
    for (std::size_t i = insertAt_; i < body_.size(); ++i)
        after.append(body_[i].content).append(body_[i].end);
    body_.resize(insertAt_);
    AppendToBody(std::string(keyLine) + "\r\n", after);
    Reindex();
}

void ProfileBuilder::ReplaceLine(std::size_t index, std::string_view keyLine) {
    if (!HasLineBreak(keyLine) && !IsSectionLine(keyLine)) {
        body_[index].content = keyLine; // same key, still a non-empty line: the index holds
        return;
    }
    // The line keeps its own line end after the new text; the lines from here on are read anew.
    std::string text(keyLine);
    text += body_[index].end;
    for (std::size_t i = index + 1; i < body_.size(); ++i)
        text.append(body_[i].content).append(body_[i].end);
    body_.resize(index);
    AppendToBody(text, {});
    Reindex();
}

void ProfileBuilder::AppendToBody(std::string_view text, std::string_view after) {
    std::size_t rest = ForEachLine(text, [&](std::string_view content, std::string_view end) {
        if (IsSectionLine(content))
            return false;
        body_.push_back({std::string(content), std::string(end)});
        return true;
    });
    if (rest < text.size()) {
        suffix_ = std::string(text.substr(rest)).append(after).append(suffix_);
        return;
    }
    // `text` ends with a line end, so the lines of `after` stay as they were.
    ForEachLine(after, [&](std::string_view content, std::string_view end) {
        body_.push_back({std::string(content), std::string(end)});
        return true;
    });
}

std::string ProfileBuilder::Text() const {
    std::size_t size = prefix_.size() + suffix_.size();
    for (const Line& line : body_)
        size += line.content.size() + line.end.size();
    std::string out;
    out.reserve(size);
    out += prefix_;
    for (const Line& line : body_)
        out.append(line.content).append(line.end);
    out += suffix_;
    return out;
}

} // namespace zarn
