/*
 * Prints the install record of a game directory and the outcome of a restore, as lines for a
 * terminal or as one JSON object. Each command does its work first and prints afterwards, because
 * the JSON opens with the messages the report has gathered by then. The exit code follows the
 * success of the work, not the output form.
 */
#include "cli/record_command.h"

#include "cli/json_writer.h"
#include "common/code_page.h"
#include "core/install_record.h"
#include "core/restore.h"

namespace zarn {
namespace {

// An id without an entry in the record still gets a printable name, so id 7 shows as "#7" and the
// dependency is not dropped from the output.
std::string TitleOf(const InstallRecord& record, long id) {
    const RecordedPatch* p = record.Find(id);
    return p ? p->title : "#" + std::to_string(id);
}

void PrintLines(const InstallRecord& record, const std::string& gamePath, std::ostream& out) {
    const TerminalEncoder terminal(1);
    if (record.patches.empty())
        out << "No mod-patch is installed by these programs.\n";
    for (std::size_t i = 0; i < record.patches.size(); ++i) {
        const RecordedPatch& p = record.patches[i];
        // Titles are kept as mod-patch text and need turning into native text before the
        // terminal's encoding is applied; the source path and file names go to the encoder
        // directly.
        out << i + 1 << ". " << terminal(NativeFromPatch(p.title)) << "\n";
        out << "   File: " << terminal(p.source) << "\n";
        out << "   " << (p.installed ? "Installed: " : "Un-installed, its created and copied files left: ")
            << p.time << "\n";
        for (long d : p.dependsOn)
            out << "   Depends on: " << terminal(NativeFromPatch(TitleOf(record, d))) << "\n";
        // TouchedFilesOf takes the position in the record, counted from 0, not the number printed
        // above or the patch's id.
        for (const TouchedFile& t : TouchedFilesOf(gamePath, record, i))
            out << "   " << t.kind << " " << terminal(t.file) << ": " << FileChangeText(t.change) << "\n";
    }
}

void PrintJson(const InstallRecord& record, const std::string& gamePath, const Report& report,
               const char* state, std::ostream& out) {
    // The state and kinds go out between plain quotes without escaping, so they must stay free of
    // quotes and backslashes.
    out << "{" << report.JsonHead() << ",\"state\":\"" << state << "\",\"patches\":[";
    for (std::size_t i = 0; i < record.patches.size(); ++i) {
        const RecordedPatch& p = record.patches[i];
        out << (i ? "," : "") << "{\"title\":" << JsonString(p.title)
            << ",\"file\":" << JsonNativeString(p.source) << ",\"time\":" << JsonNativeString(p.time)
            << ",\"installed\":" << (p.installed ? "true" : "false") << ",\"dependsOn\":[";
        for (std::size_t d = 0; d < p.dependsOn.size(); ++d)
            out << (d ? "," : "") << JsonString(TitleOf(record, p.dependsOn[d]));
        out << "],\"files\":[";
        const std::vector<TouchedFile> files = TouchedFilesOf(gamePath, record, i);
        for (std::size_t f = 0; f < files.size(); ++f)
            out << (f ? "," : "") << "{\"name\":" << JsonNativeString(files[f].file) << ",\"kind\":\""
                << files[f].kind << "\",\"change\":\"" << FileChangeText(files[f].change) << "\"}";
        out << "]}";
    }
    out << "]}\n";
}

} // namespace

int ListCommand(const std::string& gamePath, std::ostream& out, Report& report) {
    InstallRecord record;
    bool exists = false;
    std::string problem;
    const bool read = LoadRecord(gamePath, record, exists, problem);
    // Said before PrintJson runs, or the problem would be absent from the JSON's messages.
    if (!read)
        report.Say(problem);
    // JSON is printed even after a failed read, so a caller always gets an object; the line form
    // then prints nothing on out. A successful read with no record is "no-record" and still
    // returns 0.
    if (report.Json())
        PrintJson(record, gamePath, report, !read ? "error" : exists ? "listed" : "no-record", out);
    else if (read)
        PrintLines(record, gamePath, out);
    return read ? 0 : 1;
}

int RestoreCommand(const CliOptions& options, const std::string& gamePath, std::ostream& out,
                   Report& report) {
    const RestoreOutcome outcome =
        options.all ? RestoreAll(gamePath, report) : RestoreModPatch(gamePath, options.operand, report);
    // Success is tested first, so ran only divides the failures: a restore that ran but fell short
    // is "partly-restored", one that never ran is "refused". Both return 1.
    const char* state = outcome.Succeeded() ? "restored" : outcome.ran ? "partly-restored" : "refused";
    if (report.Json()) {
        out << "{" << report.JsonHead() << ",\"state\":\"" << state << "\",\"restored\":[";
        for (std::size_t i = 0; i < outcome.restored.size(); ++i)
            out << (i ? "," : "") << JsonString(outcome.restored[i]);
        out << "],\"kept\":[";
        for (std::size_t i = 0; i < outcome.kept.size(); ++i)
            out << (i ? "," : "") << JsonNativeString(outcome.kept[i]);
        out << "]}\n";
    } else {
        const TerminalEncoder terminal(1);
        for (const std::string& title : outcome.restored)
            out << "Restored: " << terminal(NativeFromPatch(title)) << "\n";
    }
    return outcome.Succeeded() ? 0 : 1;
}

} // namespace zarn
