#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <cstdlib>
#include <cstring>
#include <string_view>

#include "data/sysutils.h"

namespace data {

namespace {

// True when the code address lies in a constructor of an exception class, as far as the
// loader's symbols tell (a derived class's constructor that was not inlined).
bool InExceptionConstructor(void* address) {
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_sname) return false;
    int status = 0;
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    if (status != 0 || !demangled) return false;
    std::string_view name(demangled);
    bool result = false;
    // A constructor: "ns::EName::EName(...)".
    if (const size_t paren = name.find('('); paren != std::string_view::npos) {
        const std::string_view qualified = name.substr(0, paren);
        const size_t last = qualified.rfind("::");
        if (last != std::string_view::npos) {
            const std::string_view function = qualified.substr(last + 2);
            const std::string_view scope = qualified.substr(0, last);
            const size_t before = scope.rfind("::");
            const std::string_view cls =
                before == std::string_view::npos ? scope : scope.substr(before + 2);
            // An inherited constructor is named after the base: "ns::EName::Exception(...)".
            const std::string_view mangled(info.dli_sname);
            const bool inherited = mangled.find("CI1") != std::string_view::npos ||
                                   mangled.find("CI2") != std::string_view::npos;
            auto isExceptionClass = [](std::string_view n) {
                return !n.empty() && (n[0] == 'E' || n == "Exception");
            };
            result = (cls == function || inherited) && isExceptionClass(cls) &&
                     isExceptionClass(function);
        }
    }
    std::free(demangled);
    return result;
}

}  // namespace

// Not inlined, so that its first caller frame is known: the raise site, or the constructor
// of a derived class, which is skipped when the loader can name it.
__attribute__((noinline)) Exception::Exception(std::string message) : message_(std::move(message)) {
    void* frames[8];
    const int count = backtrace(frames, 8);
    // Start at this constructor's caller; a backtrace wrapper (a sanitizer's) may add frames.
    void* const caller = __builtin_return_address(0);
    int i = 1;
    for (int k = 0; k < count; ++k)
        if (frames[k] == caller) {
            i = k;
            break;
        }
    while (i < count - 1 && InExceptionConstructor(frames[i])) ++i;
    raiseAddress_ = i < count ? frames[i] : nullptr;
}

}  // namespace data
