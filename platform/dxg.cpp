/*
 * Writes and reads the .dxg image list as one little-endian byte string: magic, version and
 * picture count, then for each picture its name, sizes, flags, packed length and deflated pixels.
 * WriteDxg builds the whole file in memory before a single write. ReadEntries walks the same
 * layout with Reader, checks every field and bounds memory before inflating, and fills the
 * caller's vector only once the whole input has parsed. ReadDxg loads a file and passes its bytes
 * to ReadDxgFromMemory, which turns an allocation failure into an ordinary error.
 */
#include "platform/dxg.h"

#include <zlib.h>

#include <cstring>
#include <new>
#include <fstream>
#include <iterator>
#include <sstream>

namespace platform {
namespace {

constexpr char kMagic[8] = {'S', 'K', 'D', 'X', 'G', '\x1a', '\r', '\n'};
constexpr uint32_t kVersion = 1;
constexpr uint32_t kMaxEntries = 100000;
constexpr uint32_t kMaxSide = 16384;
// Limits that keep a replaced file from exhausting memory: all the pictures of a list together
// (the game's own lists hold under 3 million pixels), and how much deflate can expand its input.
constexpr uint64_t kMaxListPixels = 32ull * 1024 * 1024;
// The packed-size check multiplies by this. With 100 packed bytes a picture may claim at most 100
// * 1032 + 64 = 103264 raw bytes, so 160x160 (102400) passes and 161x161 (103684) is refused
// before any buffer is allocated.
constexpr uint64_t kMaxInflation = 1032;

// Least significant byte first, the order Reader::U32 expects: 0x11223344 is appended as 44 33 22
// 11.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A sequential cursor over a byte string it does not own, so the string must outlive it. Each read
// either consumes its bytes or fails and leaves the position unchanged.
class Reader {
public:
  explicit Reader(const std::string& b) : bytes_(b) {}
  bool U32(uint32_t& v) {
    // pos_ never passes the size, so the subtraction cannot wrap, and a read past the end fails
    // instead.
    if (bytes_.size() - pos_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return true;
  }
  bool Bytes(size_t n, std::string& out) {
    if (bytes_.size() - pos_ < n) return false;
    out.assign(bytes_, pos_, n);
    pos_ += n;
    return true;
  }
  bool AtEnd() const { return pos_ == bytes_.size(); }

private:
  const std::string& bytes_;
  size_t pos_ = 0;
};

// Always returns false, so a failing check can be written as return Fail(...). A null error simply
// drops the message.
bool Fail(std::string* error, const std::string& file, const std::string& what) {
  if (error) *error = "Image list " + file + ": " + what;
  return false;
}

}  // namespace

bool WriteDxg(const std::string& path, const std::vector<DxgEntry>& entries, std::string* error) {
  std::string out(kMagic, sizeof kMagic);
  PutU32(out, kVersion);
  PutU32(out, static_cast<uint32_t>(entries.size()));
  for (const DxgEntry& e : entries) {
    // Rejects an entry whose pixel vector does not hold width*height values or whose frame is
    // larger than the picture. Zero frame sizes pass.
    if (e.width <= 0 || e.height <= 0 || e.pixels.size() != static_cast<size_t>(e.width) * e.height ||
        e.frameWidth < 0 || e.frameHeight < 0 || e.frameWidth > e.width || e.frameHeight > e.height)
      return Fail(error, path, "picture '" + e.name + "' is inconsistent");
    // Pixels little-endian 0xAARRGGBB, deflated.
    std::string raw;
    raw.reserve(e.pixels.size() * 4);
    for (uint32_t p : e.pixels) PutU32(raw, p);
    // compressBound gives the worst-case output size, so the buffer always suffices; it is trimmed
    // to the real size afterwards.
    uLongf packedSize = compressBound(raw.size());
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), raw.size(), 9) != Z_OK)
      return Fail(error, path, "cannot compress '" + e.name + "'");
    packed.resize(packedSize);
    PutU32(out, static_cast<uint32_t>(e.name.size()));
    out += e.name;
    PutU32(out, e.width);
    PutU32(out, e.height);
    PutU32(out, e.frameWidth);
    PutU32(out, e.frameHeight);
    PutU32(out, e.transparent ? 1 : 0);
    PutU32(out, e.transparentColor & 0xffffff);
    PutU32(out, static_cast<uint32_t>(packed.size()));
    out += packed;
  }
  // The file is opened only after every entry has been packed, so an inconsistent entry never
  // truncates an existing file.
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  if (!f || !f.write(out.data(), static_cast<std::streamsize>(out.size())))
    return Fail(error, path, "cannot be written");
  return true;
}

namespace {

bool ReadEntries(const std::string& bytes, const std::string& fileName, std::vector<DxgEntry>& entries,
                 std::string* error) {
  // Cleared at once and filled only at the end from result, so every failing return leaves the
  // caller an empty vector.
  entries.clear();
  uint64_t listPixels = 0;
  std::vector<DxgEntry> result;
  Reader r(bytes);
  std::string magic;
  uint32_t version = 0, count = 0;
  if (!r.Bytes(sizeof kMagic, magic) || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0)
    return Fail(error, fileName, "not an image list file");
  if (!r.U32(version) || version != kVersion) return Fail(error, fileName, "unknown version");
  // The count is trusted only as far as the bytes go. A count that is too high runs out of input
  // inside the loop, and one that is too low leaves bytes for the AtEnd check.
  if (!r.U32(count) || count > kMaxEntries) return Fail(error, fileName, "bad picture count");
  for (uint32_t i = 0; i < count; ++i) {
    DxgEntry e;
    uint32_t nameLen, w, h, fw, fh, transp, key, packedLen;
    std::string packed;
    if (!r.U32(nameLen) || nameLen > 1024 || !r.Bytes(nameLen, e.name))
      return Fail(error, fileName, "truncated or wrong picture count");
    if (!r.U32(w) || !r.U32(h) || !r.U32(fw) || !r.U32(fh) || !r.U32(transp) || !r.U32(key) || !r.U32(packedLen))
      return Fail(error, fileName, "truncated in picture '" + e.name + "'");
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide || fw > w || fh > h || transp > 1 || key > 0xffffff)
      return Fail(error, fileName, "bad sizes in picture '" + e.name + "'");
    // Summed before inflating, so a list of many mid-sized pictures is refused as soon as the
    // total passes kMaxListPixels, not after allocating them.
    listPixels += static_cast<uint64_t>(w) * h;
    if (listPixels > kMaxListPixels) return Fail(error, fileName, "the pictures are too large together");
    if (static_cast<uint64_t>(w) * h * 4 > static_cast<uint64_t>(packedLen) * kMaxInflation + 64)
      return Fail(error, fileName, "the pixels of '" + e.name + "' cannot be that large for their packed size");
    if (!r.Bytes(packedLen, packed)) return Fail(error, fileName, "truncated pixels of '" + e.name + "'");
    uLongf rawSize = static_cast<uLongf>(w) * h * 4;
    std::string raw(rawSize, '\0');
    uLongf got = rawSize;
    // got must equal rawSize exactly. A stream that inflates to fewer bytes fails here, and one
    // that would inflate to more fills the buffer and does not return Z_OK.
    if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &got, reinterpret_cast<const Bytef*>(packed.data()),
                   packed.size()) != Z_OK ||
        got != rawSize)
      return Fail(error, fileName, "wrong length or corrupt pixels in '" + e.name + "'");
    e.width = static_cast<int>(w);
    e.height = static_cast<int>(h);
    e.frameWidth = static_cast<int>(fw);
    e.frameHeight = static_cast<int>(fh);
    e.transparent = transp == 1;
    e.transparentColor = key;
    e.pixels.resize(static_cast<size_t>(w) * h);
    const auto* p = reinterpret_cast<const unsigned char*>(raw.data());
    for (size_t k = 0; k < e.pixels.size(); ++k, p += 4)
      e.pixels[k] = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
    result.push_back(std::move(e));
  }
  if (!r.AtEnd()) return Fail(error, fileName, "wrong picture count (data after the last picture)");
  entries = std::move(result);
  return true;
}

}  // namespace

bool ReadDxgFromMemory(const std::string& bytes, const std::string& fileName,
                       std::vector<DxgEntry>& entries, std::string* error) {
  try {
    return ReadEntries(bytes, fileName, entries, error);
  } catch (const std::bad_alloc&) {
    entries.clear();
    return Fail(error, fileName, "too large for the memory available");
  }
}

bool ReadDxg(const std::string& path, std::vector<DxgEntry>& entries, std::string* error) {
  entries.clear();
  std::ifstream f(path, std::ios::binary);
  if (!f) return Fail(error, path, "cannot be opened");
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  return ReadDxgFromMemory(bytes, path, entries, error);
}

}  // namespace platform
