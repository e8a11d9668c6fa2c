// The install record's reader on any bytes: it never crashes, and a text that it takes is written
// back by FormatRecord as a text that it takes again and that reads the same; keeping a record in
// step with a few edits and asking what depends on what stay within it.
#include "core/install_record.h"
#include "core/record_places.h"
#include "fuzz_support.h"

#include <cstdint>
#include <string>

using namespace zarn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    InstallRecord record;
    std::string problem;
    if (!ParseRecord(text, record, problem)) {
        ZARN_CHECK(!problem.empty() && record.Empty());
        return 0;
    }
    const std::string formatted = FormatRecord(record);
    InstallRecord again;
    ZARN_CHECK(ParseRecord(formatted, again, problem));
    ZARN_CHECK(FormatRecord(again) == formatted);
    for (RecordedPatch& p : record.patches) {
        DependentsOf(record, p.id);
        for (const RecordedSplice& s : std::vector<RecordedSplice>(p.splices)) {
            // An edit at each splice, as an install and as an un-install would make it.
            KeepInStep(record, &p, s.file, {{s.place, s.length, s.length + 1, s.op, 0, 0, true}},
                       size % 2 == 0);
        }
    }
    ZARN_CHECK(ParseRecord(FormatRecord(record), again, problem));
    return 0;
}
