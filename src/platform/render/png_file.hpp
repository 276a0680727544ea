#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace ink {

// Writes an RGBA picture (8 bits a channel, top row first) to a PNG file without its alpha: what the
// screen shows is opaque. False when the file cannot be written.
bool WritePng(const std::filesystem::path& path, int width, int height, std::span<const std::uint8_t> rgba);

}  // namespace ink
