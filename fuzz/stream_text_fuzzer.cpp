// The text form parser on arbitrary text: it either throws FormatError or yields a tree that
// the binary writer and reader carry over unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "forms/stream/component_tree.h"

using namespace forms::stream;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ObjectNode tree;
    try {
        tree = ParseText(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const FormatError&) {
        return 0;
    }
    std::vector<std::uint8_t> bytes = WriteBinary(tree);
    try {
        if (!(ReadBinary(bytes.data(), bytes.size()) == tree)) std::abort();
    } catch (const FormatError&) {
        std::abort();  // the parser accepted what the writer cannot encode
    }
    return 0;
}
