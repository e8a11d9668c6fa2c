#include "core/unified_diff.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <unordered_map>
#include <vector>

namespace zarn {
namespace {

// Beyond this many differing lines the middle is not searched for the shortest diff (the search
// keeps about D * D numbers).
constexpr long kMaxEdits = 2000;

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t lf = text.find('\n', start);
        std::size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

enum class Op : std::uint8_t { Equal, Delete, Insert };

// Myers' greedy search for the shortest edit script between a[lo..] and b[lo..], both without
// their common start and end. Appends the script; false when it needs more than kMaxEdits edits.
bool ShortestEdits(const std::vector<std::size_t>& a, const std::vector<std::size_t>& b,
                   std::vector<Op>& out) {
    const long n = static_cast<long>(a.size()), m = static_cast<long>(b.size());
    const long max = std::min(n + m, kMaxEdits);
    const long offset = max + 1;
    std::vector<int> v(static_cast<std::size_t>(2 * max + 3), 0);
    std::vector<std::vector<int>> trace;
    for (long d = 0; d <= max; ++d) {
        trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
        for (long k = -d; k <= d; k += 2) {
            long x;
            if (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1]))
                x = v[offset + k + 1];
            else
                x = v[offset + k - 1] + 1;
            long y = x - k;
            while (x < n && y < m && a[x] == b[y])
                ++x, ++y;
            v[offset + k] = static_cast<int>(x);
            if (x >= n && y >= m) {
                // Walk back through the trace: trace[e] holds V before step e, for k from -e to e.
                std::vector<Op> reversed;
                long cx = n, cy = m;
                for (long e = d; e > 0; --e) {
                    const std::vector<int>& prev = trace[e];
                    auto at = [&](long kk) {
                        return static_cast<long>(prev[static_cast<std::size_t>(kk + e)]);
                    };
                    const long ck = cx - cy;
                    const bool down = ck == -e || (ck != e && at(ck - 1) < at(ck + 1));
                    const long pk = down ? ck + 1 : ck - 1;
                    const long px = at(pk), py = px - pk;
                    const long sx = down ? px : px + 1; // where the snake of step e starts
                    while (cx > sx)
                        reversed.push_back(Op::Equal), --cx, --cy;
                    reversed.push_back(down ? Op::Insert : Op::Delete);
                    cx = px, cy = py;
                }
                while (cx > 0)
                    reversed.push_back(Op::Equal), --cx, --cy;
                out.insert(out.end(), reversed.rbegin(), reversed.rend());
                return true;
            }
        }
    }
    return false;
}

std::string Range(std::size_t start, std::size_t count) {
    // A range of no lines names the line before it.
    if (count == 0)
        return std::to_string(start) + ",0";
    if (count == 1)
        return std::to_string(start + 1);
    return std::to_string(start + 1) + "," + std::to_string(count);
}

void AppendLine(std::string& out, char mark, std::string_view line) {
    out += mark;
    out.append(line);
    if (line.empty() || line.back() != '\n')
        out += "\n\\ No newline at end of file\n";
}

// The edit script of the lines: the common start and end as they are, the middle as the shortest
// edits where it has few enough of them, else all of it deleted and inserted.
std::vector<Op> EditScript(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
    std::size_t prefix = 0;
    while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix])
        ++prefix;
    std::size_t suffix = 0;
    while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
           a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
        ++suffix;

    // Lines of the middle by number, equal lines with equal numbers.
    std::vector<std::size_t> ia, ib;
    {
        std::vector<std::string_view> seen;
        std::unordered_multimap<std::size_t, std::size_t> byHash;
        auto id = [&](std::string_view line) {
            const std::size_t h = std::hash<std::string_view>{}(line);
            auto [lo, hi] = byHash.equal_range(h);
            for (auto it = lo; it != hi; ++it)
                if (seen[it->second] == line)
                    return it->second;
            seen.push_back(line);
            byHash.emplace(h, seen.size() - 1);
            return seen.size() - 1;
        };
        for (std::size_t i = prefix; i < a.size() - suffix; ++i)
            ia.push_back(id(a[i]));
        for (std::size_t i = prefix; i < b.size() - suffix; ++i)
            ib.push_back(id(b[i]));
    }

    std::vector<Op> script(prefix, Op::Equal);
    if (!ShortestEdits(ia, ib, script)) {
        script.resize(prefix);
        script.insert(script.end(), ia.size(), Op::Delete);
        script.insert(script.end(), ib.size(), Op::Insert);
    }
    script.insert(script.end(), suffix, Op::Equal);
    return script;
}

// The end of the hunk whose first change is at `i`: ctx lines after the last change that follows
// within 2 * ctx unchanged lines.
std::size_t HunkEnd(const std::vector<Op>& script, std::size_t i, std::size_t ctx) {
    std::size_t end = i;
    for (;;) {
        while (end < script.size() && script[end] != Op::Equal)
            ++end;
        std::size_t equal = end;
        while (equal < script.size() && script[equal] == Op::Equal)
            ++equal;
        if (equal < script.size() && equal - end <= 2 * ctx) {
            end = equal;
            continue;
        }
        return std::min(end + ctx, script.size());
    }
}

// The hunks of the script, each from ctx lines before its first change.
void AppendHunks(std::string& out, const std::vector<Op>& script, const std::vector<std::string_view>& a,
                 const std::vector<std::string_view>& b, std::size_t ctx) {
    std::size_t pos = 0, ai = 0, bi = 0; // script index and the line numbers it has reached
    auto advance = [&](std::size_t to) {
        for (; pos < to; ++pos) {
            ai += script[pos] != Op::Insert;
            bi += script[pos] != Op::Delete;
        }
    };
    std::size_t i = 0;
    while (i < script.size()) {
        while (i < script.size() && script[i] == Op::Equal)
            ++i;
        if (i == script.size())
            break;
        const std::size_t start = std::max(i >= ctx ? i - ctx : 0, pos);
        const std::size_t end = HunkEnd(script, i, ctx);
        advance(start);
        std::size_t aCount = 0, bCount = 0;
        for (std::size_t k = start; k < end; ++k) {
            aCount += script[k] != Op::Insert;
            bCount += script[k] != Op::Delete;
        }
        out += "@@ -" + Range(ai, aCount) + " +" + Range(bi, bCount) + " @@\n";
        std::size_t la = ai, lb = bi;
        for (std::size_t k = start; k < end; ++k) {
            switch (script[k]) {
            case Op::Equal:
                AppendLine(out, ' ', a[la++]);
                ++lb;
                break;
            case Op::Delete:
                AppendLine(out, '-', a[la++]);
                break;
            case Op::Insert:
                AppendLine(out, '+', b[lb++]);
                break;
            }
        }
        advance(end);
        i = end;
    }
}

} // namespace

std::string UnifiedDiff(std::string_view oldText, std::string_view newText, const std::string& oldName,
                        const std::string& newName, int context) {
    if (oldText == newText)
        return {};
    const std::vector<std::string_view> a = SplitLines(oldText), b = SplitLines(newText);
    std::string out = "--- " + oldName + "\n+++ " + newName + "\n";
    AppendHunks(out, EditScript(a, b), a, b, static_cast<std::size_t>(std::max(context, 0)));
    return out;
}

std::vector<std::pair<DiffLine, std::string_view>> DiffLines(std::string_view diff) {
    std::vector<std::pair<DiffLine, std::string_view>> lines;
    long oldLeft = 0, newLeft = 0; // lines of the current hunk still to come
    for (std::string_view line : SplitLines(diff)) {
        DiffLine kind = DiffLine::Other;
        const char first = line.empty() ? '\0' : line[0];
        if (oldLeft > 0 || newLeft > 0) {
            if (first == ' ' || first == '\n' || first == '\r') {
                kind = DiffLine::Context;
                --oldLeft, --newLeft;
            } else if (first == '-') {
                kind = DiffLine::Removed;
                --oldLeft;
            } else if (first == '+') {
                kind = DiffLine::Added;
                --newLeft;
            } else if (first == '\\') {
                kind = DiffLine::NoNewline;
            } else {
                oldLeft = newLeft = 0;
            }
        } else if (first == '\\') {
            kind = DiffLine::NoNewline;
        } else if (line.substr(0, 4) == "--- " || line.substr(0, 4) == "+++ ") {
            kind = DiffLine::FileHeader;
        } else if (line.substr(0, 4) == "@@ -") {
            kind = DiffLine::Hunk;
            // "@@ -l,s +l,s @@": a count left out is 1.
            auto count = [&](char sign) {
                std::size_t at = line.find(sign, 3);
                if (at == std::string_view::npos)
                    return 0L;
                std::size_t end = line.find_first_of(" ,", at);
                if (end == std::string_view::npos || line[end] != ',')
                    return 1L;
                long n = 0;
                for (std::size_t i = end + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
                    n = n * 10 + (line[i] - '0');
                return n;
            };
            oldLeft = count('-');
            newLeft = count('+');
        }
        lines.emplace_back(kind, line);
    }
    return lines;
}

namespace {

// The escape letter of a byte in a C string, 1 for one written in octal, 0 for one that stands as it is.
char EscapeOf(unsigned char c) {
    switch (c) {
    case '\a':
        return 'a';
    case '\b':
        return 'b';
    case '\t':
        return 't';
    case '\n':
        return 'n';
    case '\v':
        return 'v';
    case '\f':
        return 'f';
    case '\r':
        return 'r';
    case '"':
        return '"';
    case '\\':
        return '\\';
    default:
        return c < 0x20 || c >= 0x80 ? 1 : 0;
    }
}

// Days from 1970-01-01 to the date (proleptic Gregorian calendar).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<long long>(doe) - 719468;
}

} // namespace

std::string DiffName(std::string_view name) {
    const bool quoted = std::any_of(name.begin(), name.end(), [](char c) {
        return c == ' ' || EscapeOf(static_cast<unsigned char>(c)) != 0;
    });
    if (!quoted)
        return std::string(name);
    std::string out = "\"";
    for (char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const char escape = EscapeOf(c);
        if (escape == 0) {
            out += ch;
        } else if (escape == 1) {
            char octal[5];
            std::snprintf(octal, sizeof octal, "\\%03o", static_cast<unsigned>(c));
            out += octal;
        } else {
            out += '\\';
            out += escape;
        }
    }
    return out + "\"";
}

std::string DiffTime(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto seconds = floor<std::chrono::seconds>(time);
    const long long nanos = duration_cast<nanoseconds>(time - seconds).count();
    const std::time_t t = system_clock::to_time_t(seconds);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    // The offset from UTC: the local calendar time read as if it were UTC, less the moment itself.
    const long long localSeconds =
        DaysFromCivil(local.tm_year + 1900LL, static_cast<unsigned>(local.tm_mon + 1),
                      static_cast<unsigned>(local.tm_mday)) *
            86400 +
        local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    const long long offset = (localSeconds - static_cast<long long>(t)) / 60;
    const long long absOffset = offset < 0 ? -offset : offset;
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d.%09lld %c%02lld%02lld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                  local.tm_sec, nanos, offset < 0 ? '-' : '+', absOffset / 60, absOffset % 60);
    return buffer;
}

std::string DiffLabel(std::string_view name, std::chrono::system_clock::time_point time) {
    return DiffName(name) + "\t" + DiffTime(time);
}

} // namespace zarn
