#pragma once
// PNG output for generated pictures. No time or text chunks, so the same pixels
// give the same file on every build.
#include <cstdint>
#include <string>
#include <vector>

namespace AssetGen {

// 8-bit RGBA, rows top to bottom, 4 bytes per pixel.
bool WritePngRgba(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba,
                  std::string& error);

}  // namespace AssetGen
