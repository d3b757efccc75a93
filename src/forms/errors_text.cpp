// The texts of the three reports and the lookup of a raise address's module.
#include <cxxabi.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "forms/errors.h"

namespace forms {

namespace {

// Counted in bytes and applied to the whole report, not to the message alone.
constexpr size_t kFailedStartLimit = 1023;
constexpr std::uintptr_t kNoModuleBias = 0x1000;

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExecutableName() {
    char buffer[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return "quorver";
    return BaseName(std::string(buffer, static_cast<size_t>(n)));
}

// Load address of the main program (the first object the loader lists).
std::uintptr_t ExecutableBase() {
    std::uintptr_t base = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            *static_cast<std::uintptr_t*>(data) = info->dlpi_addr;
            return 1;  // stop after the first
        },
        &base);
    return base;
}

// Cuts at limit bytes without splitting a UTF-8 sequence.
void CutAt(std::string& text, size_t limit) {
    if (text.size() <= limit) return;
    // text[cut] is the first byte to be dropped. While it is a continuation byte, the cut moves
    // back to the lead byte, which then goes too: "aé" (61 C3 A9) with limit 2 becomes "a".
    size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
}

std::string DemangledTypeName(const std::type_info& type) {
    int status = 0;
    // The demangled name is allocated with malloc and must be freed here; on failure it is null,
    // which free accepts, and the raw name is used.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string result = status == 0 && name ? name : type.name();
    std::free(name);
    // Keeps the part after the last scope: "std::runtime_error" gives "runtime_error".
    const size_t scope = result.rfind("::");
    return scope == std::string::npos ? result : result.substr(scope + 2);
}

}  // namespace

std::string ErrorBoxText(const std::string& message) {
    // Compared as unsigned bytes: a multi-byte character's last byte is above 0x7F.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

ModuleAddress LocateAddress(const void* address) {
    ModuleAddress result;
    Dl_info info{};
    if (address && dladdr(address, &info) && info.dli_fbase) {
        const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        // The main program is named through /proc/self/exe, because the loader's name for it can
        // be whatever it was started as.
        const bool isExecutable = base == ExecutableBase();
        result.fileName = isExecutable || !info.dli_fname || !*info.dli_fname
                              ? ExecutableName()
                              : BaseName(info.dli_fname);
        result.offset = reinterpret_cast<std::uintptr_t>(address) - base;
        return result;
    }
    const auto raw = reinterpret_cast<std::uintptr_t>(address);
    result.fileName = ExecutableName();
    // Addresses below the bias, null among them, give 0 instead of wrapping round; 0x5000 gives
    // 0x4000.
    result.offset = raw >= kNoModuleBias ? raw - kNoModuleBias : 0;
    return result;
}

std::string FailedStartText(const std::string& className, const std::string& message,
                            const void* raiseAddress) {
    const ModuleAddress where = LocateAddress(raiseAddress);
    char offset[32];
    // Eight digits is a minimum: a longer 64-bit offset is printed in full.
    std::snprintf(offset, sizeof offset, "%08" PRIXPTR, where.offset);
    // Unlike ErrorBoxText, this adds a stop after "Stop!" too.
    const bool fullStop = !message.empty() && message.back() != '.';
    std::string text = "Exception " + className + " in module " + where.fileName + " at " + offset +
                       ".\r\n" + message + (fullStop ? "." : "") + "\r\n";
    // An overlong message loses its end, together with the stop and the line break that follow it.
    CutAt(text, kFailedStartLimit);
    return text;
}

std::string FailedStartText(const data::Exception& e) {
    return FailedStartText(e.ClassName(), e.Message(), e.RaiseAddress());
}

std::string FailedStartText(std::exception_ptr e) {
    try {
        // A null pointer throws nothing and falls to the next line, giving the same text as a
        // thrown object of unknown type.
        if (e) std::rethrow_exception(e);
        return FailedStartText("Exception", "", nullptr);
    } catch (const data::Exception& ex) {
        return FailedStartText(ex);
    } catch (const std::exception& ex) {
        // A foreign exception carries no raise address, so the report names the executable and
        // offset 00000000.
        return FailedStartText(DemangledTypeName(typeid(ex)), ex.what(), nullptr);
    } catch (...) {
        return FailedStartText("Exception", "", nullptr);
    }
}

std::string LastResortText(const void* address, int runtimeError) {
    std::string text = "Runtime error     at 00000000";
    // The number right-aligned in the three blanks before " at".
    char number[16];
    std::snprintf(number, sizeof number, "%3d", runtimeError);
    const std::string digits(number);
    const size_t at = text.find(" at");
    // Three digits overwrite exactly the blanks before " at", and 5 is padded to "  5". A longer
    // number also starts there and pushes the rest to the right.
    const size_t start = digits.size() <= 3 ? at - digits.size() : at - 3;
    text.replace(start, at - start, digits);
    char hex[32];
    std::snprintf(hex, sizeof hex, "%08" PRIXPTR, reinterpret_cast<std::uintptr_t>(address));
    // Replaces the eight zeros at the end; an address with more digits lengthens the text.
    text.replace(text.size() - 8, 8, hex);
    return text;
}

}  // namespace forms
