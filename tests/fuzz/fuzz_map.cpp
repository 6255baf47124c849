// mapa.pmg from any bytes, by the game's and the editor's rules. What the editor reads it writes
// back so that it reads the same objects again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "stageformat/map_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  stage::MapImages images;
  images.Add("roca.bmp", 1);
  images.Add("agua.bmp", 4);
  for (stage::Rules rules : {stage::Rules::Game, stage::Rules::Editor}) {
    stage::IssueLog log;
    stage::MapReadResult r = stage::ParseMap(bytes, rules, 12, &images, stage::IssueScope{&log, rules, "mapa.pmg"});
    long long sprites = 0;
    for (const stage::MapObject& o : r.objects) {
      sprites += stage::SpriteCount(o, images.FramesOf(o.Grafico));
      stage::ListOf(o);
    }
    if (rules == stage::Rules::Game && sprites > stage::kMaxMapSprites) __builtin_trap();
    if (rules == stage::Rules::Editor && r.ok) {
      stage::MapReadResult again =
          stage::ParseMap(stage::FormatMap(12, r.objects), rules, 12, &images, stage::IssueScope{});
      if (!again.ok || again.objects != r.objects) __builtin_trap();
    }
  }
  // Without an image catalogue nothing is checked against Graficos.
  stage::ParseMap(bytes, stage::Rules::Game, 12, nullptr, stage::IssueScope{});
  return 0;
}
