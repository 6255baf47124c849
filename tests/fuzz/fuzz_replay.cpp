// Any bytes as a replay file (what the lobby's verifier is handed by an upload): read without
// crashing, within its limits; a replay read (an online game's too) is written again and reads back
// the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/replay/replay_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace replay = game::replay;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  replay::Replay r;
  std::string error;
  replay::ReadHeader(bytes, r, error);
  if (!replay::Read(bytes, r, error)) return 0;
  if (r.frames.size() > replay::kMaxFrames) __builtin_trap();
  replay::Replay again;
  if (!replay::Read(replay::Write(r), again, error) || again.frames != r.frames || again.events != r.events ||
      again.total != r.total || again.online != r.online || again.net != r.net)
    __builtin_trap();
  return 0;
}
