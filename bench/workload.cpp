/*
 * Generates benchmark input from seeds: script files, a mod-patch of edits and new files for them,
 * and the bytes that installing the patch must give. Because the seed fixes the draws, separate
 * processes can rebuild a case instead of passing it around. MakeGameTree comes first;
 * MakeWorkload then recovers the line table from the text, claims lines that do not overlap,
 * writes the patch and splices the expected result itself. Statements carry tokens from a running
 * counter, which keeps search texts from repeating.
 */
#include "workload.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace zarn::bench {
namespace {

// The sequence depends on the seed alone: the state steps by a constant with unsigned wraparound,
// and shifts and multiplications mix it into the result.
class Random {
public:
    explicit Random(uint64_t seed) : state_(seed) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // n must not be 0, as the remainder divides by it. Results run from 0 to n - 1.
    std::size_t Below(std::size_t n) { return static_cast<std::size_t>(Next() % n); }
    template <typename T, std::size_t K> const T& Pick(const T (&items)[K]) { return items[Below(K)]; }

private:
    uint64_t state_;
};

constexpr const char* kAreas[] = {"characters", "ships",  "quests",  "islands",
                                  "trade",      "battle", "dialogs", "items"};
constexpr const char* kNouns[] = {"Crew",    "Sail",   "Cannon", "Cargo", "Gold",   "Port",
                                  "Storm",   "Wind",   "Mast",   "Deck",  "Hull",   "Rum",
                                  "Map",     "Fort",   "Tide",   "Reef",  "Flag",   "Anchor",
                                  "Compass", "Powder", "Morale", "Speed", "Course", "Bounty"};
constexpr const char* kVerbs[] = {"Get",    "Set",  "Add",  "Check", "Update",
                                  "Remove", "Calc", "Load", "Apply", "Reset"};
constexpr const char* kObjects[] = {"chr", "rCharacter", "pchar", "npchar", "rShip", "refCh", "sld", "rTown"};
constexpr const char* kFields[] = {"ship.speed", "ship.crew.quantity", "money",      "rank",   "quest.state",
                                   "ship.hp",    "skill.sailing",      "reputation", "nation", "location"};
constexpr const char* kWords[] = {"the",   "crew",  "raises", "morale", "after", "each",  "battle", "when",
                                  "ships", "enter", "port",   "at",     "night", "storm", "lowers", "speed",
                                  "of",    "all",   "sails",  "cargo",  "price", "rises", "falls",  "wind"};

// A word of its own for every statement: base-36 digits of a running count, mixed so that
// neighbouring statements do not look alike.
class Tokens {
public:
    // The first call computes 2654435761 and writes it lowest digit first, as "pqrdw71". The
    // factor shares no divisor with the modulus, so counts below the modulus give different tokens
    // for as long as the product fits in 64 bits.
    std::string Next() {
        uint64_t v = (++count_ * 0x9E3779B1ull) % 0xFFFFFFFFFull;
        std::string s;
        // The test comes last so that a value of 0 still gives one digit.
        do {
            s += "0123456789abcdefghijklmnopqrstuvwxyz"[v % 36];
            v /= 36;
        } while (v);
        return s;
    }

private:
    uint64_t count_ = 0;
};

// A line's place in the text of its own file, in bytes. unique marks a line that may begin an
// operation.
struct Line {
    std::size_t begin, length; // without the CR LF
    bool unique;
};

// Builds one file at a time in text_ and notes its lines in lines_. The random source and the
// token counter are borrowed, so they must outlive the writer.
class ScriptWriter {
public:
    ScriptWriter(Random& random, Tokens& tokens) : r_(random), t_(tokens) {}

    // Script text of exactly `size` bytes, every line ending with CR LF.
    std::string File(std::size_t size, std::vector<Line>* lines) {
        // The previous call moved text_ away; clearing gives it a known state before new lines go
        // in.
        text_.clear();
        lines_.clear();
        while (text_.size() + 2500 < size)
            Function();
        // The longest statement takes less than 110 bytes with its line end, so each pass leaves
        // more than 50 bytes for the filler line.
        while (text_.size() + 160 < size)
            Add(Statement(""), true);
        // Fill up with one comment line of the exact length left.
        const std::size_t left = size - text_.size();
        std::string filler = "// ";
        // Words are added until the line is long enough, then resize cuts it: with 60 bytes left
        // it becomes 58 characters, and CR LF makes up the rest.
        while (filler.size() + 2 < left)
            filler += std::string(r_.Pick(kWords)) + " ";
        filler.resize(left - 2, ' ');
        if (left >= 5)
            filler.replace(0, 3, "// ");
        Add(filler, false);
        if (lines)
            *lines = lines_;
        return std::move(text_);
    }

    // Each shape includes the fresh token id, so two statements differ even when noun, object and
    // number agree. The result has no line end; the caller supplies it.
    std::string Statement(const std::string& indent) {
        const std::string id = t_.Next();
        const std::string noun = r_.Pick(kNouns), obj = r_.Pick(kObjects);
        const int n = static_cast<int>(r_.Below(500));
        switch (r_.Below(8)) {
        case 0:
            return indent + "int i" + noun + "_" + id + " = Get" + noun + "Quantity(" + obj + ") + " +
                   std::to_string(n) + ";";
        case 1:
            // For n = 437 the literal is 43.37.
            return indent + "float f" + noun + "_" + id + " = " + std::to_string(n / 10) + "." +
                   std::to_string(n % 100) + " * stf(" + obj + "." + r_.Pick(kFields) + ");";
        case 2:
            // The one shape without an underscore, so MakeWorkload does not begin an operation on
            // it.
            return indent + "if (CheckAttribute(" + obj + ", \"" + r_.Pick(kFields) + "." + id + "\") && i" +
                   noun + " > " + std::to_string(n) + ") " + r_.Pick(kVerbs) + noun + "(" + obj + ");";
        case 3:
            return indent + obj + ".quest." + id + " = \"" + r_.Pick(kWords) + "_" + std::to_string(n) +
                   "\";";
        case 4:
            return indent + "Set" + noun + "Goods(" + obj + ", GOOD_" + id + ", " + std::to_string(n) + ");";
        case 5:
            return indent + "Log_SetStringToLog(XI_ConvertString(\"" + noun + id + "\") + \" \" + sTemp);";
        case 6:
            return indent + "string s" + noun + "_" + id + " = " + obj + "." + r_.Pick(kFields) + ";";
        default:
            return indent + "return i" + noun + "_" + id + " * " + std::to_string(n % 9 + 2) + ";";
        }
    }

private:
    void Add(const std::string& line, bool unique) {
        // Recorded before the text grows, so text_.size() is still the offset where this line
        // begins.
        lines_.push_back({text_.size(), line.size(), unique});
        text_ += line;
        text_ += "\r\n";
    }

    // The header line counts as unique because its name holds a token. Braces, blank lines,
    // comments and the iType test can repeat, so they are marked as unfit to begin a search.
    void Function() {
        Add(std::string(r_.Pick(kVerbs)) + r_.Pick(kNouns) + "_" + t_.Next() + "(ref " + r_.Pick(kObjects) +
                ", int iType)",
            true);
        Add("{", false);
        // 4 to 17 rounds. On average one in ten gives a comment, one in ten an if block with two
        // statements, and the rest a single statement.
        const std::size_t statements = 4 + r_.Below(14);
        for (std::size_t i = 0; i < statements; ++i) {
            switch (r_.Below(10)) {
            case 0: {
                std::string comment = "\t//";
                for (std::size_t w = 2 + r_.Below(8); w > 0; --w)
                    comment += std::string(" ") + r_.Pick(kWords);
                Add(comment, false);
                break;
            }
            case 1:
                Add("\tif (iType == " + std::to_string(r_.Below(40)) + ")", false);
                Add("\t{", false);
                Add(Statement("\t\t"), true);
                Add(Statement("\t\t"), true);
                Add("\t}", false);
                break;
            default:
                Add(Statement("\t"), true);
            }
        }
        Add("}", false);
        Add("", false);
    }

    Random& r_;
    Tokens& t_;
    std::string text_;
    std::vector<Line> lines_;
};

// Kept per file by the generator: its lines, and which of them an operation already took.
struct FileLines {
    std::vector<Line> lines;
    std::vector<std::size_t> free; // indices of unique lines not yet taken
    // By line index. It also covers the tail lines of an operation, which stay in free until they
    // are drawn and dropped.
    std::vector<bool> taken;
};

// Gives a text that differs from search and has no final line end, since the one after the search
// text stays in the file.
std::string Replacement(Random& r, ScriptWriter& writer, const std::string& search) {
    switch (r.Below(3)) {
    case 0: {
        // Another number in the first line.
        std::size_t d = search.find_first_of("0123456789");
        std::size_t eol = search.find("\r\n");
        // With a single line eol is npos, so any digit counts. A digit from 1 to 9 goes in front
        // of the first one found, which may be inside a token: with 5, "iCrew_pqrdw71" becomes
        // "iCrew_pqrdw571".
        if (d != std::string::npos && d < eol) {
            std::string out = search;
            out.insert(d, std::to_string(1 + r.Below(9)));
            return out;
        }
        return search + " // patched";
    }
    case 1:
        // A line added after the text: the replace text holds the search text.
        return search + "\r\n" + writer.Statement("\t");
    default:
        return writer.Statement("\t");
    }
}

} // namespace

GameTree MakeGameTree(int files, std::size_t fileSize, uint64_t seed) {
    Random r(seed);
    // One counter serves all the files, so tokens do not start again in each.
    Tokens tokens;
    ScriptWriter writer(r, tokens);
    GameTree tree;
    for (int f = 0; f < files; ++f) {
        // The area repeats every eight files: file 9 is PROGRAM\ships\ships_9.c.
        const char* area = kAreas[f % std::size(kAreas)];
        tree.names.push_back(std::string("PROGRAM\\") + area + "\\" + area + "_" + std::to_string(f) + ".c");
        tree.files.push_back(writer.File(fileSize, nullptr));
    }
    return tree;
}

Workload MakeWorkload(const GameTree& tree, int ops, int creates, uint64_t seed) {
    Random r(seed);
    // Starts the same sequence as the one in MakeGameTree, so the skip below must cover at least
    // as many tokens as the tree used.
    Tokens tokens;
    // Statements of the patch get words of their own, apart from those of the game files.
    for (int i = 0; i < 1000003; ++i)
        tokens.Next();
    ScriptWriter writer(r, tokens);
    std::vector<FileLines> files(tree.files.size());
    for (std::size_t f = 0; f < files.size(); ++f) {
        // The generator's line table, recovered from the text.
        const std::string& text = tree.files[f];
        // Needs a text whose last line ends with CR LF, as ScriptWriter::File makes it; e + 2
        // steps over that pair.
        for (std::size_t p = 0; p < text.size();) {
            std::size_t e = text.find("\r\n", p);
            // An underscore without a comment mark picks out lines that hold a token. The
            // CheckAttribute shape is missed, so it can only be a tail line of an operation.
            const std::string_view line(text.data() + p, e - p);
            const bool unique =
                line.find('_') != std::string_view::npos && line.find("//") == std::string_view::npos;
            files[f].lines.push_back({p, e - p, unique});
            p = e + 2;
        }
        files[f].taken.assign(files[f].lines.size(), false);
        for (std::size_t i = 0; i < files[f].lines.size(); ++i)
            if (files[f].lines[i].unique)
                files[f].free.push_back(i);
    }

    Workload w;
    w.edited.assign(tree.files.size(), false);
    for (int n = 0; n < ops; ++n) {
        std::size_t f = r.Below(files.size());
        // A file with no free line left passes the turn to the next one, wrapping round at the
        // end. When a full round finds nothing, there is no room for the operation.
        for (std::size_t tries = 0; files[f].free.empty(); ++tries, f = (f + 1) % files.size())
            if (tries > files.size())
                throw std::runtime_error("the game files are too small for so many operations");
        FileLines& fl = files[f];
        std::size_t pick = r.Below(fl.free.size());
        std::size_t first = fl.free[pick];
        // The last index moves into the gap, which removes the pick without shifting the others.
        // The order in free has no meaning.
        fl.free[pick] = fl.free.back();
        fl.free.pop_back();
        if (fl.taken[first]) {
            // The decrement cancels the loop's increment, so the same operation is drawn again.
            // free has lost an entry, so the retries come to an end.
            --n; // taken as the tail of another operation
            continue;
        }
        std::size_t count = 1;
        // The limit is drawn afresh at each test: a second line follows with chance 2/3 and a
        // third with 1/3 after that, so one, two and three lines come up about 3, 4 and 2 times in
        // 9 where the next lines are free. Stopping at a taken line keeps operations from
        // overlapping.
        while (count < 1 + r.Below(3) && first + count < fl.lines.size() && !fl.taken[first + count])
            ++count;
        for (std::size_t i = first; i < first + count; ++i)
            fl.taken[i] = true;
        const Line& a = fl.lines[first];
        const Line& b = fl.lines[first + count - 1];
        Operation op;
        op.file = static_cast<int>(f);
        op.position = a.begin;
        // Includes the line ends between the lines but not the last one. Lines of 10 and 20 bytes
        // at 100 and 112 give 32 bytes.
        op.search = tree.files[f].substr(a.begin, b.begin + b.length - a.begin);
        op.replace = Replacement(r, writer, op.search);
        w.ops.push_back(std::move(op));
        w.edited[f] = true;
    }
    for (int m = 0; m < creates; ++m) {
        // Beside the game files, in their folders.
        const std::string& beside = tree.names[static_cast<std::size_t>(m) % tree.names.size()];
        // The folder is everything before the last backslash, so the first create is
        // PROGRAM\characters\mod_1.c.
        w.creates.push_back({beside.substr(0, beside.rfind('\\')) + "\\mod_" + std::to_string(m + 1) + ".c",
                             writer.File(kCreateSize, nullptr)});
        // The block text leaves out the last line end.
        w.creates.back().text.resize(kCreateSize - 2);
    }

    // The mod-patch: the Info keys, then the blocks in the order an author added the entries.
    std::string& p = w.patch;
    p = "[Info]\r\nTitle=Benchmark " + std::to_string(ops) + " operations\r\n";
    p += "Description=Generated operations over " + std::to_string(tree.files.size()) + " script files.\r\n";
    p += "NumOperations=" + std::to_string(ops) + "\r\nNumCreate=" + std::to_string(creates) + "\r\n";
    for (int n = 0; n < ops; ++n)
        p += "FileName" + std::to_string(n + 1) + "=" + tree.names[w.ops[n].file] + "\r\n";
    for (int m = 0; m < creates; ++m)
        p += "CreateFileName" + std::to_string(m + 1) + "=" + w.creates[m].name + "\r\n";
    p += "\r\n";
    auto block = [&p](const std::string& header, const std::string& text) {
        p += header + "\r\n**Begin**\r\n" + text + "\r\n**End**\r\n\r\n";
    };
    int n = 0, m = 0;
    while (n < ops || m < creates) {
        const std::size_t left = static_cast<std::size_t>(ops - n + creates - m);
        // A create is taken with the chance of creates left over entries left, which spreads the
        // creates evenly and keeps each kind in its own order. Once the operations run out the
        // test is certain to hold, so the else branch does not read past w.ops.
        if (m < creates && r.Below(left) < static_cast<std::size_t>(creates - m)) {
            block("[Create" + std::to_string(m + 1) + "]", w.creates[m].text);
            // Shifted by one, so that the first create, -1, differs from operation 0.
            w.entryOrder.push_back(-(m + 1));
            ++m;
        } else {
            block("[Search" + std::to_string(n + 1) + "]", w.ops[n].search);
            block("[Replace" + std::to_string(n + 1) + "]", w.ops[n].replace);
            w.entryOrder.push_back(n);
            ++n;
        }
    }

    // What the install gives: every operation's splice, in the unpatched file's order.
    std::vector<std::vector<const Operation*>> byFile(tree.files.size());
    // These pointers hold only while w.ops does not grow.
    for (const Operation& op : w.ops)
        byFile[op.file].push_back(&op);
    w.installed.resize(tree.files.size());
    for (std::size_t f = 0; f < tree.files.size(); ++f) {
        auto& list = byFile[f];
        std::sort(list.begin(), list.end(), [](auto* a, auto* b) { return a->position < b->position; });
        std::string out;
        // The first original byte not yet handled. An operation at 100 with 32 bytes of search
        // text moves it to 132. Sorted positions without overlap keep it from passing the next
        // operation.
        std::size_t at = 0;
        for (const Operation* op : list) {
            out.append(tree.files[f], at, op->position - at);
            out += op->replace;
            at = op->position + op->search.size();
        }
        // Copies the tail, which is the whole file when no operation edits it.
        out.append(tree.files[f], at);
        w.installed[f] = std::move(out);
    }
    return w;
}

// Only the part after dir is converted, so a backslash in dir itself stays.
std::string NativePath(const std::string& dir, const std::string& name) {
    std::string out = dir + "/" + name;
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(dir.size()), out.end(), '\\', '/');
    return out;
}

void WriteTree(const std::string& dir, const GameTree& tree) {
    namespace fs = std::filesystem;
    fs::create_directories(dir);
    std::ofstream(dir + "/ENGINE.exe", std::ios::binary) << "MZ";
    for (std::size_t f = 0; f < tree.names.size(); ++f) {
        const std::string path = NativePath(dir, tree.names[f]);
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(tree.files[f].data(), static_cast<std::streamsize>(tree.files[f].size()));
        if (!out)
            throw std::runtime_error("cannot write " + path);
    }
}

} // namespace zarn::bench
