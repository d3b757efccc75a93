/*
 * Derives a title from the path of an executable, and asks Linux for the path of the running one.
 */
#include <unistd.h>

#include <cctype>

#include "forms/forms.h"

namespace forms {

std::string TitleFromExecutable(const std::string& path) {
    std::string name = path.substr(0, 255);
    // Both folder separators count: the Windows one and ours.
    std::size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    // Cuts at the first dot, so /opt/MYAPP.v2.exe ends up as Myapp; the first letter keeps its
    // case.
    std::size_t dot = name.find('.');
    if (dot != std::string::npos) name.erase(dot);
    for (std::size_t i = 1; i < name.size(); ++i)
        name[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
    return name;
}

std::string ExecutablePath() {
    char buf[4096];
    // readlink adds no terminator, so the string is built from the returned length. A failure
    // gives an empty path.
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return std::string(buf, static_cast<std::size_t>(n));
}

}  // namespace forms
