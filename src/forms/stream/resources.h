// The program's named resources (window descriptions, the icon): byte blocks registered
// at start-up by sources that the build generates or that the program holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace forms {

struct ResourceBlock {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

// Registers (or replaces) a resource; names compare without regard to case.
void RegisterResource(const std::string& name, const std::uint8_t* data, std::size_t size);
// Forgets a resource (tests use this to stand for a program without it).
void UnregisterResource(const std::string& name);
// true and the block when the resource exists.
bool FindResource(const std::string& name, ResourceBlock& block);

}  // namespace forms

// A source that registers resources from a static object defines this anchor, and the
// code that needs them names it, so that the linker keeps the object file of a library.
#define QUORVER_RESOURCE_ANCHOR(Name) int quorver_resource_anchor_##Name = 0
#define QUORVER_USE_RESOURCE(Name)                                      \
    extern int quorver_resource_anchor_##Name;                          \
    [[maybe_unused, gnu::used]] static int* const quorver_resource_use_##Name =    \
        &quorver_resource_anchor_##Name
