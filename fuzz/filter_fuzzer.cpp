// The filter expression parser on arbitrary text: one comparison or EDatabaseError.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/db_errors.h"
#include "data/filter.h"

// Text that parses must yield one of the six operators and a field name; the compared value is not
// checked. EDatabaseError is the accepted refusal, while another exception type escapes and ends
// the run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        data::ParsedFilter f = data::ParseFilter(text);
        static const char* const ops[] = {"=", "<>", "<", ">", "<=", ">="};
        bool known = false;
        for (const char* op : ops) known = known || f.op == op;
        if (!known || f.fieldName.empty()) std::abort();
    } catch (const data::EDatabaseError&) {
    }
    return 0;
}
