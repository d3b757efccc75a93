// The binary window-description reader on arbitrary bytes: it either throws FormatError or
// yields a tree that writes back to a stream reading as the same tree.
#include <cstdint>
#include <cstdlib>

#include "forms/stream/component_tree.h"

using namespace forms::stream;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ObjectNode tree;
    try {
        tree = ReadBinary(data, size);
    } catch (const FormatError&) {
        return 0;
    }
    std::vector<std::uint8_t> again = WriteBinary(tree);
    if (!HasSignature(again.data(), again.size())) std::abort();
    if (!(ReadBinary(again.data(), again.size()) == tree)) std::abort();
    return 0;
}
