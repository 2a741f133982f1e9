#pragma once
// Frames as PNG files, so that a test or a person sees what a player would.
#include <cstdint>
#include <string>

namespace Platform::Window::Headless {

// 0x00RRGGBB pixels, row by row, written as 8-bit RGB. False when the file could
// not be written (nothing half-written is left behind).
bool WritePng(const std::string& path, int width, int height, const uint32_t* pixels);

}  // namespace Platform::Window::Headless
