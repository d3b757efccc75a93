/*
 * Fills printf-style message templates, builds the long time pattern and holds the one
 * TFormatSettings object shared by the whole process.
 */
#include "data/sysutils.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace data {

std::string Format(const char* templ, ...) {
    if (!templ) return {};
    va_list args;
    va_start(args, templ);
    // Measuring uses up a va_list, so it works on a copy and leaves args fresh for the writing
    // pass.
    va_list copy;
    va_copy(copy, args);
    const int needed = std::vsnprintf(nullptr, 0, templ, copy);
    va_end(copy);
    std::string result;
    if (needed > 0) {
        std::vector<char> buffer(static_cast<size_t>(needed) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), templ, args);
        result.assign(buffer.data(), static_cast<size_t>(needed));
    }
    va_end(args);
    return result;
}

std::string BuildLongTimeFormat(bool twelveHour, bool leadingZero, bool designatorFirst) {
    std::string time = leadingZero ? "hh" : "h";
    time += ":mm:ss";
    if (!twelveHour) return time;
    // With all three flags true this gives "AMPM hh:mm:ss".
    return designatorFirst ? "AMPM " + time : time + " AMPM";
}

TFormatSettings& FormatSettings() {
    static TFormatSettings settings;
    return settings;
}

}  // namespace data
