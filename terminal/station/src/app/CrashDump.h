#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Reading what the crash handler left: the dump (the frames' addresses as native words, ended
// by a zero word or the file's end) and the copy of the memory map. Both come from a dying
// process and may be cut short or damaged: every length is checked, sizes are capped, and a
// bad line is skipped. Any thread.
class CrashDump {
public:
    struct Module {
        std::uintptr_t begin = 0;
        std::uintptr_t end = 0;
        std::uintptr_t offset = 0;  // file offset of the mapping's start
        std::string path;
    };

    static constexpr std::size_t kMaxFrames = 256;
    static constexpr std::size_t kMaxModules = 65536;

    static std::vector<std::uintptr_t> readFrames(const void* data, std::size_t size);
    static std::vector<Module> readMaps(std::string_view text);
    // One line per frame: "#n 0xADDRESS module+0xOFFSET" ("?" when no mapping holds it).
    static std::string describe(const std::vector<std::uintptr_t>& frames, const std::vector<Module>& modules);
};
