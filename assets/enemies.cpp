// Writes the enemy image list, the shared enemy defaults and the enemy contact sheet.
#include "assets/enemies.h"

#include <exception>
#include <filesystem>
#include <vector>

#include "assets/contact_sheet.h"
#include "assets/enemies_art.h"
#include "platform/dxg.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

// Variants B, C and D of the air kinds: the same drawing turned round the colour wheel.
struct VariantShift {
  char letter;
  // Hue rotation in degrees applied to the A picture.
  double hueDegrees;
};
// Every variant rule yields three entries, appended in this order: B, then C, then D.
constexpr VariantShift kVariantShifts[] = {{'B', 140}, {'C', 215}, {'D', 290}};

// Renders every drawn picture first, then appends the hue-shifted variants of each rule's A
// picture. A rule whose A picture is missing fails the whole run.
bool RenderAll(const enemies::Catalogue& cat, std::vector<platform::DxgEntry>& entries, std::string* error) {
  for (const enemies::Picture& picture : cat.pictures) entries.push_back(enemies::RenderPicture(picture));
  for (const enemies::VariantRule& rule : cat.variants) {
    const std::string base = rule.kindName + "A";
    const platform::DxgEntry* a = nullptr;
    // If a name repeats, the last matching entry is used.
    for (const platform::DxgEntry& e : entries)
      if (e.name == base) a = &e;
    if (!a) {
      if (error) *error = "enemy variants: no picture " + base;
      return false;
    }
    // Copied because the push_back below can reallocate entries and leave `a` pointing at freed
    // memory.
    const platform::DxgEntry source = *a;  // entries grows below
    for (const VariantShift& v : kVariantShifts) {
      platform::DxgEntry variant = enemies::ShiftHue(source, rule.kindName + v.letter, v.hueDegrees);
      // Kinds that use the ceiling in C and D get only those two variants flipped upside down.
      if (rule.ceilingForCD && (v.letter == 'C' || v.letter == 'D')) enemies::FlipFramesVertically(variant);
      entries.push_back(std::move(variant));
    }
  }
  for (const platform::DxgEntry& e : entries) {  // flipped variants too
    // The pixel at (0, frameHeight - 1) is where ToEntry takes the key colour from, so its alpha
    // must be zero in every entry; a flip moves a different pixel into that spot, so flipped
    // variants are checked too.
    if ((e.pixels[size_t(e.frameHeight - 1) * e.width] >> 24) != 0) {
      if (error) *error = "enemy picture " + e.name + ": its transparent-colour pixel is drawn over";
      return false;
    }
  }
  return true;
}

// Copies every catalogue section's keys, in order, into one INI text.
std::string IniText(const enemies::Catalogue& cat) {
  platform::IniFile ini;
  for (const enemies::Section& s : cat.sections)
    for (const auto& [key, value] : s.Keys()) ini.WriteString(s.Name(), key, value);
  return ini.ToString();
}

}  // namespace

// Catalogue order (air, base, boss, lasers) sets both the entry order in enemigos.dxg and the
// section order in Enemigos.ini.
bool GenerateEnemies(const std::string& distDir, std::string* error) {
  enemies::Catalogue cat;
  enemies::AddAirKinds(cat);
  enemies::AddBaseKinds(cat);
  enemies::AddBossKinds(cat);
  enemies::AddLasers(cat);

  std::vector<platform::DxgEntry> entries;
  // RenderAll reports missing A pictures through its return value, while drawing may throw; both
  // end up in `error`.
  try {
    if (!RenderAll(cat, entries, error)) return false;
  } catch (const std::exception& e) {  // a picture drawn over its transparent-colour corner
    if (error) *error = e.what();
    return false;
  }

  const std::filesystem::path dir = std::filesystem::path(distDir) / "Enemigos";
  if (!platform::CreateDirectories(dir.string())) {
    if (error) *error = "cannot create " + dir.string();
    return false;
  }
  if (!platform::WriteDxg((dir / "enemigos.dxg").string(), entries, error)) return false;
  const std::string iniPath = (dir / "Enemigos.ini").string();
  // The INI text is built as UTF-8 and converted to CP1252 before it is written.
  if (!platform::WriteFileBytes(iniPath, platform::FromUtf8(IniText(cat), "CP1252"))) {
    if (error) *error = "cannot write " + iniPath;
    return false;
  }
  // The sheet goes beside the program folder, not inside it; lexically_normal removes the `..`
  // from the path and from error messages.
  const std::filesystem::path sheets = std::filesystem::path(distDir) / ".." / "contact_sheets";
  const std::string sheet = (sheets / "enemigos.png").lexically_normal().string();
  if (!platform::CreateDirectories(sheets.lexically_normal().string()) || !WriteContactSheet(entries, sheet)) {
    if (error) *error = "cannot write " + sheet;
    return false;
  }
  return true;
}
