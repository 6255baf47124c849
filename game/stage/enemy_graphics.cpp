/*
 * Builds the enemy image list from the shipped image list file, then merges in pictures loaded
 * from files under the names the list uses. LoadEnemyImageList loads the list and swaps in the
 * laser pictures. LoadEnemyGraphics walks the events and feeds a GraphicsPlan one request per
 * picture name; the plan reads the list only to check names and find fallbacks. The plan's
 * pictures then go to ReplacePictures in one batch. The list must already be loaded when
 * LoadEnemyGraphics runs, since which names exist decides what gets copied.
 */
#include "game/stage/enemy_graphics.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <unordered_map>

#include "platform/text.h"
#include "stageformat/stage_load.h"

namespace game {
namespace {

// Zero-pads to at least two digits: 7 gives "07", 12 stays "12", and 123 keeps all three digits.
std::string TwoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// Builds a new picture on the same surface and frame size under another name, keeping the
// transparent colour and flag; null when FromSurface fails.
std::unique_ptr<platform::Picture> CopyOf(const platform::Picture& p, const std::string& name) {
  std::unique_ptr<platform::Picture> copy =
      platform::Picture::FromSurface(name, p.Surface(), p.FrameWidth(), p.FrameHeight());
  if (copy) {
    copy->SetTransparentColor(p.TransparentColor());
    copy->SetTransparent(p.Transparent());
  }
  return copy;
}

// The pictures one stage brings for the enemy kinds of its events.
class GraphicsPlan {
 public:
  GraphicsPlan(const platform::ImageList& list, const stage::StageLocation& where) : list_(list), where_(where) {}

  // Picture `name`: the replacement `file` of the stage, else the list's own, else a copy of
  // `fallback`.
  void Picture(const std::string& name, const std::string& file, int framesH, int framesV, const std::string& fallback) {
    const std::string key = platform::ToLowerAscii(name);
    // The first successful request for a name, compared in lower case, wins. A failed request
    // records nothing, so a later event may still try that name.
    if (planned_.contains(key)) return;
    std::unique_ptr<platform::Picture> picture;
    const std::string path = stage::ReplacementFile(where_, "Enemigos", file);
    // An empty path means the stage has no replacement file for this picture.
    if (!path.empty()) picture = LoadFramedPicture(name, path, framesH, framesV);
    // A fallback copy is made only when the list lacks `name`, so a shipped picture stays as it
    // is. When the fallback is missing too, nothing is planned.
    if (!picture && !list_.Find(name))
      if (const platform::Picture* a = list_.Find(fallback)) picture = CopyOf(*a, name);
    if (!picture) return;
    // planned_ maps the lower-cased name to the picture's index in pictures_.
    planned_[key] = pictures_.size();
    pictures_.push_back(std::move(picture));
  }
  // Moves the collected pictures out; call it once, after every Picture call.
  std::vector<std::unique_ptr<platform::Picture>> Take() { return std::move(pictures_); }

 private:
  const platform::ImageList& list_;
  const stage::StageLocation& where_;
  std::vector<std::unique_ptr<platform::Picture>> pictures_;
  std::unordered_map<std::string, size_t> planned_;
};

// Part k is numbered k + 2. For example, part 0 of kind 3, variant 'B', with prefix "Bos" gives
// "Bos2_03B", with fallback "Bos2_03A".
template <class Parts>
void PlanParts(GraphicsPlan& plan, const char* prefix, const std::string& nn, char variant, const Parts& parts) {
  for (size_t k = 0; k < parts.size(); ++k) {
    if (!parts[k].Enabled) continue;
    const std::string base = std::string(prefix) + std::to_string(k + 2) + "_" + nn;
    plan.Picture(base + variant, parts[k].Gfx, parts[k].FramesH, parts[k].FramesV, base + "A");
  }
}

}  // namespace

std::unique_ptr<platform::Picture> LoadFramedPicture(const std::string& name, const std::string& path, int framesH,
                                                     int framesV) {
  SDL_Surface* surface = IMG_Load(path.c_str());
  if (!surface) return nullptr;
  std::unique_ptr<platform::Picture> picture = platform::Picture::FromSurface(
      name, surface, surface->w / std::max(1, framesH), surface->h / std::max(1, framesV));
  // The surface is freed right after FromSurface, whether or not a picture came back.
  SDL_FreeSurface(surface);
  return picture;
}

void ReplacePictures(platform::ImageList& list, std::vector<std::unique_ptr<platform::Picture>> pictures) {
  std::unordered_map<std::string, size_t> byName;
  bool replacesOne = false;
  for (size_t i = 0; i < pictures.size(); ++i) {
    // emplace keeps the first index for a repeated name. A later picture with the same name is
    // never placed by the rebuild and is appended at the end instead.
    byName.emplace(platform::ToLowerAscii(pictures[i]->Name()), i);
    replacesOne = replacesOne || list.Find(pictures[i]->Name());
  }
  // With no name already in the list, the pictures are simply appended and the list's own pictures
  // stay untouched.
  if (replacesOne) {
    // The list cannot swap a picture in place: it is built again in its order.
    std::vector<std::unique_ptr<platform::Picture>> rebuilt;
    rebuilt.reserve(list.Count());
    for (const auto& p : list) {
      auto it = byName.find(platform::ToLowerAscii(p->Name()));
      // The null check lets only the first list entry of a name take the replacement; a second
      // entry with that name gets a copy of itself.
      if (it != byName.end() && pictures[it->second]) {
        rebuilt.push_back(std::move(pictures[it->second]));
      } else if (std::unique_ptr<platform::Picture> copy = CopyOf(*p, p->Name())) {
        rebuilt.push_back(std::move(copy));
      }
    }
    list.Clear();
    for (auto& p : rebuilt) list.Add(std::move(p));
  }
  // Whatever the rebuild did not take (new names and repeated ones) is appended in the given
  // order.
  for (auto& p : pictures)
    if (p) list.Add(std::move(p));
}

bool LoadEnemyImageList(platform::ImageList& list, const std::string& dxgPath,
                        const std::array<stage::LaserConfig, 3>& lasers, const std::array<std::string, 3>& laserFiles) {
  if (!list.LoadDxg(dxgPath)) return false;
  std::vector<std::unique_ptr<platform::Picture>> replacements;
  for (size_t i = 0; i < lasers.size(); ++i) {
    // An empty file name, like an unreadable file at the next step, leaves the image list's own
    // "Laser<i+1>" picture in place.
    if (laserFiles[i].empty()) continue;
    const std::string name = "Laser" + std::to_string(i + 1);
    if (auto p = LoadFramedPicture(name, laserFiles[i], lasers[i].FramesH, lasers[i].FramesV))
      replacements.push_back(std::move(p));
  }
  if (!replacements.empty()) ReplacePictures(list, std::move(replacements));
  return true;
}

void LoadEnemyGraphics(platform::ImageList& list, stage::EnemyTables& tables, const stage::StageLocation& where,
                       const std::vector<stage::TEvento>& events) {
  GraphicsPlan plan(list, where);
  for (const stage::TEvento& e : events) {
    const char clase = e.ClaseLetter(), variant = e.VarianteLetter();
    // Events that are not enemies, or whose kind is unknown, need no pictures.
    if (!e.IsEnemy() || !stage::KnownKind(clase, e.Numero, variant)) continue;
    stage::TInfoEnemy* record = tables.Find(clase, e.Numero, variant);
    // Because GraphicsLoaded is set at the end of the loop, a record is planned once, even across
    // several calls.
    if (!record || record->GraphicsLoaded) continue;
    const std::string nn = TwoDigits(e.Numero);
    const std::string kind = stage::KindSection(clase, e.Numero);
    plan.Picture(kind + variant, record->Grafico, record->FramesH, record->FramesV, kind + "A");
    // Variant letter to index: 'A' is 0, 'C' is 2.
    const int v = variant - 'A';
    if (clase == 'B') {
      // The tables are indexed from 0 while Numero counts from 1.
      PlanParts(plan, "Bas", nn, variant, tables.Bases[e.Numero - 1][v].Parts);
    } else if (clase == 'M') {
      const stage::TInfoBoss& boss = tables.Bosses[e.Numero - 1][v];
      PlanParts(plan, "Bos", nn, variant, boss.Parts);
      for (size_t j = 0; j < boss.Cores.size(); ++j) {
        const stage::TInfoCore& core = boss.Cores[j];
        if (!core.Enabled) continue;
        const std::string n = std::to_string(j + 1);
        // Core j is numbered j + 1. For example, core 0 of kind 3, variant 'B' gives "BosCo03B1",
        // with fallback "BosCo03A1".
        plan.Picture("BosCo" + nn + variant + n, core.Gfx, core.FramesH, core.FramesV, "BosCo" + nn + "A" + n);
      }
    }
    record->GraphicsLoaded = true;
  }
  std::vector<std::unique_ptr<platform::Picture>> pictures = plan.Take();
  if (!pictures.empty()) ReplacePictures(list, std::move(pictures));
}

}  // namespace game
