#pragma once
// The .dxg image-list container (format in docs/dxg.md): one file, named entries, each a
// 32-bit RGBA picture with its frame size and transparent colour. No SDL here: the asset
// generator writes it, both programs read it through ImageList.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct DxgEntry {
  std::string name;            // UTF-8, unique without regard to case
  int width = 0, height = 0;   // whole picture
  int frameWidth = 0, frameHeight = 0;  // 0 = the whole picture is one frame
  bool transparent = true;     // the transparent colour is keyed out when drawing
  uint32_t transparentColor = 0;  // 0xRRGGBB
  std::vector<uint32_t> pixels;   // width*height, 0xAARRGGBB, rows top to bottom
};

// Writes every entry; false (with `error`) when the file cannot be written or an entry is
// inconsistent (pixel count, frame size larger than the picture).
bool WriteDxg(const std::string& path, const std::vector<DxgEntry>& entries, std::string* error = nullptr);
// Reads the whole file; on any fault (truncated, wrong count, wrong length, bad sizes, garbage
// pixel data) returns false, leaves `entries` empty and sets `error` to a message naming the file.
bool ReadDxg(const std::string& path, std::vector<DxgEntry>& entries, std::string* error = nullptr);
bool ReadDxgFromMemory(const std::string& bytes, const std::string& fileName,
                       std::vector<DxgEntry>& entries, std::string* error = nullptr);

}  // namespace platform
