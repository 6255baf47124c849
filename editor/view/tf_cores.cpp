/*
 * Boss and base editing dialogs for one enemy section. Each value is read through Lookup: the
 * stage's own enemy file first, then the kind's section of the shared file. The values are edited
 * in a modal ImGui window driven by RunDialog, and on Ok they are returned as IniValues; Cancel,
 * or closing the window, returns nullopt. A picture row chooses from the stage's Enemigos bitmaps
 * and then from shared Temp pictures, and each shared picture chosen is appended to `shared`.
 * ShowRow and CheckImage load the bitmap to fill the preview and to check its size, and warnings
 * wait in DialogBase::warning until RunDialog shows them between frames.
 */
#include "editor/view/tf_cores.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <cstdio>

#include "editor/view/panel_widgets.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace editor {
namespace {

// Set by CheckImage when either side of the chosen bitmap exceeds 1023 pixels; that row's choice
// is cleared at the same time.
constexpr const char* kTooBig = "Image can be min of 1024 pixels.";

// Reads a key through the stage section, then the kind section of the shared file.
class Lookup {
public:
  // The kind section is the stage section minus its last character: for a section ending in "03A",
  // the kind section ends in "03".
  Lookup(const TMapa& doc, std::string section)
      : doc_(doc), section_(std::move(section)), kind_(section_.substr(0, section_.size() - 1)) {}
  // A key present in the stage section wins even if its value is empty; `def` only applies when
  // the shared kind section lacks the key too.
  int Int(const std::string& key, int def) const {
    const platform::IniFile& stage = doc_.Stage().enemigosIni;
    if (stage.ValueExists(section_, key)) return stage.ReadInteger(section_, key, def);
    return doc_.SharedEnemies().ReadInteger(kind_, key, def);
  }
  // Any nonzero integer reads as true; `def` is passed down as 1 or 0.
  bool Bool(const std::string& key, bool def) const { return Int(key, def ? 1 : 0) != 0; }
  std::string Str(const std::string& key) const {
    const platform::IniFile& stage = doc_.Stage().enemigosIni;
    if (stage.ValueExists(section_, key)) return stage.ReadString(section_, key, "");
    return doc_.SharedEnemies().ReadString(kind_, key, "");
  }
  // True when either file holds the key; used to tell an unset laser type from a stored one.
  bool Has(const std::string& key) const {
    return doc_.Stage().enemigosIni.ValueExists(section_, key) || doc_.SharedEnemies().ValueExists(kind_, key);
  }
  // Reads only the shared kind section, so the stage file cannot switch an auxiliary row on or
  // off.
  bool KindBool(const std::string& key) const { return doc_.SharedEnemies().ReadBool(kind_, key, false); }
  const std::string& Kind() const { return kind_; }

private:
  const TMapa& doc_;
  std::string section_, kind_;
};

// One picture row: the file chosen (index into the files, 0 = none) and its frames.
struct ImageRow {
  // For auxiliary rows this comes from the kind's Enabled flag; core rows are always enabled.
  bool enabled = true;
  // Index into DialogBase::files; 0 is the empty entry, meaning the kind's default picture.
  int file = 0;
  int framesH = 1, framesV = 1;
};

struct DialogBase {
  // "" then the *.bmp of the stage's Enemigos folder, then from `firstShared` on the shared enemy
  // pictures (from enemigos.dxg, in Temp) that the stage has no file of: chosen, such a picture is
  // copied into the stage's Enemigos folder, where the game finds it, when the stage is saved
  // (TF_Mapa::NoteSharedPictures), so that undoing the dialog's edit leaves nothing behind.
  std::vector<std::string> files;
  // Index of the first shared entry in `files`; every entry from here on lives in Temp, not in the
  // stage folder.
  size_t firstShared = 0;
  std::string warning;             // shown after the frame
  std::unique_ptr<platform::Picture> preview;  // the picture chosen last, cut by its row's frames
  std::string caption;
  // The file of choice `index`, noted in `shared` when it is a shared picture.
  std::string FileOf(int index, std::vector<std::string>* shared) const {
    const size_t i = static_cast<size_t>(index);
    if (i >= firstShared && shared) shared->push_back(files[i]);
    return files[i];
  }
  // Case-insensitive search that skips the empty entry at 0; an unknown or empty name gives 0, so
  // a stored picture that no longer exists shows as no choice.
  int Index(const std::string& name) const {
    for (size_t i = 1; i < files.size(); ++i)
      if (platform::EqualsNoCase(files[i], name)) return static_cast<int>(i);
    return 0;
  }
};

using widgets::At;
using widgets::Hint;

// The caption is drawn 3 px lower so that it lines up with the input box. Zero steps hide the +/-
// buttons. The "##" id hides the label while keeping ids distinct within the dialog.
void IntAt(float x, float y, const char* caption, const char* hint, const std::string& id, int* value, bool enabled,
           float width = 48) {
  At(x, y + 3);
  if (!enabled) ImGui::BeginDisabled();
  ImGui::TextUnformatted(caption);
  ImGui::SameLine();
  ImGui::SetNextItemWidth(width);
  ImGui::InputInt(("##" + id).c_str(), value, 0, 0);
  Hint(hint);
  if (!enabled) ImGui::EndDisabled();
}

// The pictures a row may choose from: the stage's own, then the shared ones whose names begin
// with `sharedPrefix` ("Bos", "Bas").
void ListPictures(const TF_Mapa& view, const char* sharedPrefix, DialogBase& d) {
  // The empty entry goes first so that index 0 always means no file.
  d.files = {""};
  for (const std::string& f : platform::ListFiles(view.Doc()->Where().File("Enemigos"), ".bmp")) d.files.push_back(f);
  d.firstShared = d.files.size();
  for (const std::string& f : platform::ListFiles(platform::ResolvePath(view.ProgramDir(), "Temp"), ".bmp"))
    if (f.rfind(sharedPrefix, 0) == 0 && d.Index(f) == 0) d.files.push_back(f);
}

// The empty choice shows as a blank and shared pictures carry a "(shared)" mark, so the author can
// tell which ones will be copied into the stage.
std::string Label(const DialogBase& d, size_t i) {
  if (d.files[i].empty()) return " ";
  return i >= d.firstShared ? d.files[i] + "  (shared)" : d.files[i];
}

bool FileCombo(float x, float y, const char* hint, const std::string& id, const DialogBase& d, int* index,
               bool enabled, float width = 150) {
  At(x, y);
  ImGui::SetNextItemWidth(width);
  if (!enabled) ImGui::BeginDisabled();
  bool picked = false;
  const std::vector<std::string>& files = d.files;
  if (ImGui::BeginCombo(("##" + id).c_str(), Label(d, static_cast<size_t>(*index)).c_str(), ImGuiComboFlags_HeightRegular)) {
    for (size_t i = 0; i < files.size(); ++i)
      if (ImGui::Selectable((Label(d, i) + "##" + std::to_string(i)).c_str(), static_cast<int>(i) == *index)) {
        picked = *index != static_cast<int>(i);
        *index = static_cast<int>(i);
      }
    ImGui::EndCombo();
  }
  Hint(hint);
  if (!enabled) ImGui::EndDisabled();
  return picked;
}

// Shows a row's picture (its choice, cut by its frames) in the preview box; false when it cannot
// be read. `w` and `h` get its size.
bool ShowRow(const TF_Mapa& view, DialogBase& d, const ImageRow& row, const std::string& picture,
             const std::string& caption, int* w = nullptr, int* h = nullptr) {
  // File 0 means the kind's default bitmap Temp/<picture>.bmp; a shared choice is read from Temp;
  // a stage choice is read from the stage's Enemigos folder.
  const size_t file = static_cast<size_t>(row.file);
  const std::string path = file == 0 ? platform::ResolvePath(view.ProgramDir(), "Temp/" + picture + ".bmp")
                           : file >= d.firstShared ? platform::ResolvePath(view.ProgramDir(), "Temp/" + d.files[file])
                                                   : view.Doc()->Where().File("Enemigos/" + d.files[file]);
  SDL_Surface* s = SDL_LoadBMP(path.c_str());
  if (!s) return false;
  // The size is reported even for bitmaps too large to preview, so that CheckImage can refuse
  // them.
  if (w) *w = s->w;
  if (h) *h = s->h;
  // Frame size is the bitmap split by the row's frames: 256 px wide with 4 horizontal frames gives
  // 64 px frames. max(1, …) avoids dividing by zero frames.
  if (s->w <= 1023 && s->h <= 1023) {
    d.preview = platform::Picture::FromSurface(picture, s, s->w / std::max(1, row.framesH), s->h / std::max(1, row.framesV));
    d.caption = caption;
  }
  SDL_FreeSurface(s);
  return true;
}

// Checks a chosen picture: refused (false, the choice cleared) when larger than 1023 pixels;
// a warning when its size does not divide by the frames.
void CheckImage(const TF_Mapa& view, DialogBase& d, ImageRow& row, const std::string& picture,
                const std::string& caption) {
  // Frames are raised to at least 1 before the modulo checks below, which would otherwise divide
  // by zero.
  row.framesH = std::max(1, row.framesH);
  row.framesV = std::max(1, row.framesV);
  int w = 0, h = 0;
  // An unreadable file raises no warning and keeps the choice.
  if (!ShowRow(view, d, row, picture, caption, &w, &h)) return;
  // Only the first failing check warns. For example, 1200x300 is refused and the row falls back to
  // file 0, while 250 wide with 4 frames leaves 250 % 4 = 2, which warns about the width but keeps
  // the choice.
  if (w > 1023 || h > 1023) {
    d.warning = kTooBig;
    row.file = 0;
  } else if (w % row.framesH != 0) {
    d.warning = "Image width not divisible by " + std::to_string(row.framesH) + " frames horizontal.";
  } else if (h % row.framesV != 0) {
    d.warning = "Image height not divisible by " + std::to_string(row.framesV) + " frames vertical.";
  }
}

// The preview box: the first frame of the picture chosen last, with its caption.
void DrawPreview(platform::Ui& ui, DialogBase& d, float x, float y, float w, float h) {
  At(x, y);
  ImGui::TextUnformatted(d.caption.c_str());
  At(x, y + 20);
  ImGui::BeginChild("preview", ImVec2(w, h), true);
  if (d.preview && d.preview->FrameCount() > 0) {
    if (SDL_Texture* texture = d.preview->Texture(ui.Renderer())) {
      const SDL_Rect r = d.preview->FrameRect(0);
      const float tw = static_cast<float>(d.preview->Width()), th = static_cast<float>(d.preview->Height());
      // The first frame is fitted inside the box minus a 16 px margin and is never enlarged. For
      // example, a 300x100 frame in a 590x80 box gives min(574/300, 64/100) = 0.64, which draws it
      // at 192x64. The UVs cut that frame out of the whole texture.
      const float scale = std::min(1.0f, std::min((w - 16) / r.w, (h - 16) / r.h));
      ImGui::Image(texture, ImVec2(r.w * scale, r.h * scale), ImVec2(r.x / tw, r.y / th),
                   ImVec2((r.x + r.w) / tw, (r.y + r.h) / th));
    }
  }
  ImGui::EndChild();
}

// Runs the dialog's frames until Ok or Cancel; warnings open between frames.
bool RunDialog(platform::Ui& ui, platform::Automation& automation, Dialogs& dialogs, DialogBase& d,
               const char* title, ImVec2 size, const std::function<int()>& body) {
  // Each RunModal pass lasts until the body answers or raises a warning. The body's state is
  // captured by reference, so after a warning that came with no answer the dialog reopens exactly
  // as the author left it.
  for (;;) {
    int answer = 0;
    const platform::ModalResult result = platform::RunModal(ui, automation, [&] {
      const ImVec2 display = ImGui::GetIO().DisplaySize;
      // The window is centred over the display minus the status line at the bottom.
      ImGui::SetNextWindowPos(ImVec2(display.x / 2, (display.y - kStatusLineHeight) / 2), ImGuiCond_Always,
                              ImVec2(0.5f, 0.5f));
      ImGui::SetNextWindowSize(size);
      ImGui::Begin(title, nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove);
      answer = body();
      ImGui::End();
      return answer != 0 || !d.warning.empty();
    });
    // Any end other than Done, such as the window being closed, counts as Cancel.
    if (result != platform::ModalResult::Done) return false;
    if (!d.warning.empty()) {
      const std::string text = d.warning;
      d.warning.clear();
      dialogs.Message(text);
      // If the editor begins closing while the message is open, the dialog ends as Cancel.
      if (dialogs.Closing()) return false;
      if (answer == 0) continue;
    }
    if (answer == 1) return true;
    if (answer == 2) return false;
  }
}

std::string Str(int v) { return std::to_string(v); }
// Zero-pads to two digits, as the laser keys need: 1 gives "01", 10 gives "10".
std::string Two(int n) {
  char t[4];
  std::snprintf(t, sizeof t, "%02d", n);
  return t;
}

}  // namespace

// A box is enabled only when the box before it is enabled and ticked; the first box always is, and
// a disabled box is unticked. For example, ticked {1,0,1,1,0} gives enabled {1,1,0,0,0} and leaves
// ticked {1,0,0,0,0}, so slots fill in order.
std::vector<bool> ChainBoxes(std::vector<bool>* ticked) {
  std::vector<bool> enabled(ticked->size());
  for (size_t n = 0; n < ticked->size(); ++n) {
    enabled[n] = n == 0 || (enabled[n - 1] && (*ticked)[n - 1]);
    if (!enabled[n]) (*ticked)[n] = false;
  }
  return enabled;
}

std::optional<IniValues> EditBoss(platform::Ui& ui, platform::Automation& automation, Dialogs& dialogs,
                                  const TF_Mapa& view, const std::string& section, std::vector<std::string>* shared) {
  const Lookup look(*view.Doc(), section);
  // Requires a section name of at least five characters; the rest names the default pictures, e.g.
  // "BosCo" + nn + core number.
  const std::string nn = section.substr(5);  // "03A"
  DialogBase d;
  ListPictures(view, "Bos", d);
  bool normalShoot = look.Bool("NormalShoot", false);
  int shootX = look.Int("NormalShootX", 0), shootY = look.Int("NormalShootY", 0);
  std::vector<bool> cores(5), lasers(10);
  std::array<int, 5> coreX{}, coreY{};
  std::array<ImageRow, 5> coreImage{}, aux{};
  std::array<int, 10> laserX{}, laserY{}, laserType{};
  for (int n = 0; n < 5; ++n) {
    const std::string s = Str(n + 1);
    cores[n] = look.Bool("Core" + s, false);
    coreX[n] = look.Int("XCore" + s, 0);
    coreY[n] = look.Int("YCore" + s, 0);
    // A stored picture name becomes its index in `files`, and 0 when it is not listed.
    coreImage[n] = {true, d.Index(look.Str("GfxCore" + s)), look.Int("FramesH" + s, 1), look.Int("FramesV" + s, 1)};
    const std::string i = Str(n + 2);
    aux[n].enabled = look.KindBool("Bos" + i + "Enabled");
    // A disabled auxiliary row keeps file 0 and 1x1 frames; an enabled one is replaced whole by
    // its stored values.
    if (aux[n].enabled)
      aux[n] = {true, d.Index(look.Str("Bos" + i + "Gfx")), look.Int("Bos" + i + "FramesH", 1),
                look.Int("Bos" + i + "FramesV", 1)};
  }
  for (int n = 0; n < 10; ++n) {
    const std::string s = Two(n + 1);
    lasers[n] = look.Bool("Laser" + s, false);
    laserX[n] = look.Int("XLaser" + s, 0);
    laserY[n] = look.Int("YLaser" + s, 0);
    // A stored type of 1..3 becomes an index of 0..2, with out-of-range values clamped (5 becomes
    // "Laser3"). A missing key gives -1, shown as a blank type that Ok refuses for an active
    // laser.
    laserType[n] = look.Has("LaserType" + s) ? std::clamp(look.Int("LaserType" + s, 1), 1, 3) - 1 : -1;
  }
  const char* kConfigKeys[] = {"Width", "Height", "Delay", "Speed", "Power"};
  // Used when neither file holds the key: the first row for keys such as "Laser1Width", the second
  // for "Laser2…".
  const int kConfigDefaults[2][5] = {{162, 59, 500, 50, 10}, {75, 12, 500, 35, 5}};
  std::array<std::array<int, 5>, 2> config{};
  for (int l = 0; l < 2; ++l)
    for (int k = 0; k < 5; ++k)
      config[l][k] = look.Int("Laser" + Str(l + 1) + kConfigKeys[k], kConfigDefaults[l][k]);
  const std::vector<std::string> laserTypes = {"Laser1", "Laser2", "Laser3"};

  const auto body = [&]() -> int {
    // Recomputed every frame, so unticking one box disables and unticks every box after it at
    // once.
    std::vector<bool> coreOn = ChainBoxes(&cores), laserOn = ChainBoxes(&lasers);
    At(10, 30);
    ImGui::TextUnformatted("Other weapon");
    At(10, 52);
    bool ns = normalShoot;
    if (ImGui::Checkbox("Normal Shoot", &ns)) normalShoot = ns;
    IntAt(140, 52, "X", "X-Coordinate of bullets inside of boss", "nsx", &shootX, normalShoot);
    IntAt(220, 52, "Y", "Y-Coordinate of bullets inside of boss", "nsy", &shootY, normalShoot);
    At(10, 84);
    ImGui::TextUnformatted("Cores");
    for (int n = 0; n < 5; ++n) {
      const float y = 106 + n * 28.0f;
      const std::string s = Str(n + 1);
      At(10, y);
      if (!coreOn[n]) ImGui::BeginDisabled();
      bool on = cores[n];
      if (ImGui::Checkbox(("Core" + s).c_str(), &on)) cores[n] = on;
      Hint(("Activate core " + s).c_str());
      if (!coreOn[n]) ImGui::EndDisabled();
      // A row's fields are editable only when its box is both enabled and ticked.
      const bool f = coreOn[n] && cores[n];
      // Entering any field of the row shows the row's picture.
      bool entered = false;
      IntAt(90, y, "X", "X-Coordinate of the core inside of boss", "cx" + s, &coreX[n], f);
      entered |= ImGui::IsItemActivated();
      IntAt(170, y, "Y", "Y-Coordinate of the core inside of boss", "cy" + s, &coreY[n], f);
      entered |= ImGui::IsItemActivated();
      if (FileCombo(250, y, "Image of core", "cg" + s, d, &coreImage[n].file, f))
        CheckImage(view, d, coreImage[n], "BosCo" + nn + s, "Image of Core " + s);
      IntAt(410, y, "Fra.H", "Frames of image in horizontal", "cfh" + s, &coreImage[n].framesH, f, 36);
      entered |= ImGui::IsItemActivated();
      IntAt(500, y, "Fra.V", "Frames of image in vertical", "cfv" + s, &coreImage[n].framesV, f, 36);
      entered |= ImGui::IsItemActivated();
      // Entering a row's X, Y or frame field refreshes the preview with the row's current frames.
      // Changing the frames later does not repeat the divisibility check, which runs only when a
      // file is picked.
      if (entered) ShowRow(view, d, coreImage[n], "BosCo" + nn + s, "Image of Core " + s);
    }
    At(10, 250);
    ImGui::TextUnformatted("Auxiliary images");
    for (int n = 0; n < 5; ++n) {
      const float y = 272 + n * 28.0f;
      const std::string i = Str(n + 2);
      At(10, y + 3);
      if (!aux[n].enabled) ImGui::BeginDisabled();
      ImGui::Text("Boss Gfx %s", i.c_str());
      if (!aux[n].enabled) ImGui::EndDisabled();
      if (FileCombo(250, y, "Image of auxiliar body of boss", "ag" + i, d, &aux[n].file, aux[n].enabled))
        CheckImage(view, d, aux[n], "Bos" + i + "_" + nn, "Boss Gfx " + i);
      IntAt(410, y, "Fra.H", "Frames of image in horizontal", "afh" + i, &aux[n].framesH, aux[n].enabled, 36);
      bool entered = ImGui::IsItemActivated();
      IntAt(500, y, "Fra.V", "Frames of image in vertical", "afv" + i, &aux[n].framesV, aux[n].enabled, 36);
      // Same as for cores: entering either frame field previews that auxiliary row.
      if (entered || ImGui::IsItemActivated()) ShowRow(view, d, aux[n], "Bos" + i + "_" + nn, "Boss Gfx " + i);
    }
    At(620, 30);
    ImGui::TextUnformatted("Lasers");
    for (int n = 0; n < 10; ++n) {
      const float y = 52 + n * 28.0f;
      const std::string s = Str(n + 1);
      At(620, y);
      if (!laserOn[n]) ImGui::BeginDisabled();
      bool on = lasers[n];
      if (ImGui::Checkbox(("Laser " + s).c_str(), &on)) lasers[n] = on;
      Hint(("Activate laser " + s).c_str());
      if (!laserOn[n]) ImGui::EndDisabled();
      const bool f = laserOn[n] && lasers[n];
      IntAt(712, y, "X", "X-Coordinate of laser inside of boss", "lx" + s, &laserX[n], f);
      IntAt(792, y, "Y", "Y-Coordinate of laser inside of boss", "ly" + s, &laserY[n], f);
      At(872, y);
      ImGui::SetNextItemWidth(100);
      if (!f) ImGui::BeginDisabled();
      // An unset type (-1) shows as an empty combo until one of the three types is picked.
      if (ImGui::BeginCombo(("##lt" + s).c_str(), laserType[n] >= 0 ? laserTypes[laserType[n]].c_str() : "")) {
        for (int t = 0; t < 3; ++t)
          if (ImGui::Selectable(laserTypes[t].c_str(), laserType[n] == t)) laserType[n] = t;
        ImGui::EndCombo();
      }
      Hint("Type of Laser");
      if (!f) ImGui::EndDisabled();
    }
    const char* captions[] = {"Width", "Height", "Delay", "Speed", "Power"};
    for (int l = 0; l < 2; ++l) {
      const float y = 340 + l * 78.0f;
      At(620, y);
      ImGui::Text("EnemyLaser%d", l + 1);
      // Three fields per line: k % 3 gives the column and k / 3 the line, so Power (k = 4) sits in
      // the second column of the second line.
      for (int k = 0; k < 5; ++k)
        IntAt(620 + (k % 3) * 150.0f, y + 20 + (k / 3) * 26.0f, captions[k],
              k == 2 ? "Minimum delay between lasers" : captions[k], "lc" + Str(l) + Str(k), &config[l][k], true, 56);
    }
    DrawPreview(ui, d, 10, 410, 590, 80);
    At(10, 500);
    ImGui::Separator();
    // The comma operator positions the cursor before drawing the button. Ok is refused while an
    // active laser has no type: the warning is set and 0 returned, so RunDialog shows the message
    // and reopens the dialog.
    if (At(880, 515), ImGui::Button("Ok", ImVec2(90, 0))) {
      for (int n = 0; n < 10; ++n)
        if (laserOn[n] && lasers[n] && laserType[n] < 0) {
          d.warning = "You should specify the type of Laser " + Str(n + 1);
          return 0;
        }
      return 1;
    }
    if (At(980, 515), ImGui::Button("Cancel", ImVec2(90, 0))) return 2;
    return 0;
  };
  const bool ok = RunDialog(ui, automation, dialogs, d, "Edit Bosses [Cores & Lasers]", ImVec2(1090, 560), body);
  automation.TraceEvent("boss_dialog", {{"section", section}, {"ok", ok}});
  if (!ok) return std::nullopt;
  // Chained again because clicks in the last frame came after that frame's ChainBoxes; this drops
  // ticks on boxes that have since lost their predecessor.
  std::vector<bool> coreOn = ChainBoxes(&cores), laserOn = ChainBoxes(&lasers);
  const auto fileOf = [&](int index) { return d.FileOf(index, shared); };
  IniValues out = {{"NormalShoot", normalShoot ? "1" : "0"}, {"NormalShootX", Str(shootX)}, {"NormalShootY", Str(shootY)}};
  for (int n = 0; n < 5; ++n) {
    const std::string i = Str(n + 2);
    out.push_back({"Bos" + i + "Enabled", aux[n].enabled ? "1" : "0"});
    // Disabled auxiliary rows are written as no file with 1x1 frames. fileOf notes each shared
    // picture kept, for copying at save.
    out.push_back({"Bos" + i + "Gfx", aux[n].enabled ? fileOf(aux[n].file) : ""});
    out.push_back({"Bos" + i + "FramesH", Str(aux[n].enabled ? std::max(1, aux[n].framesH) : 1)});
    out.push_back({"Bos" + i + "FramesV", Str(aux[n].enabled ? std::max(1, aux[n].framesV) : 1)});
  }
  for (int n = 0; n < 5; ++n) {
    const std::string s = Str(n + 1);
    out.push_back({"Core" + s, cores[n] ? "1" : "0"});
    out.push_back({"XCore" + s, Str(coreX[n])});
    out.push_back({"YCore" + s, Str(coreY[n])});
    // Written for every core, ticked or not; choice 0 writes an empty name.
    out.push_back({"GfxCore" + s, fileOf(coreImage[n].file)});
    out.push_back({"FramesH" + s, Str(std::max(1, coreImage[n].framesH))});
    out.push_back({"FramesV" + s, Str(std::max(1, coreImage[n].framesV))});
  }
  for (int n = 0; n < 10; ++n) {
    const std::string s = Two(n + 1);
    out.push_back({"Laser" + s, lasers[n] ? "1" : "0"});
    out.push_back({"XLaser" + s, Str(laserX[n])});
    out.push_back({"YLaser" + s, Str(laserY[n])});
    // An inactive laser whose type was never set is written as type 1 (max(0, -1) + 1).
    out.push_back({"LaserType" + s, Str(std::max(0, laserType[n]) + 1)});
  }
  for (int l = 0; l < 2; ++l)
    for (int k = 0; k < 5; ++k) out.push_back({"Laser" + Str(l + 1) + kConfigKeys[k], Str(config[l][k])});
  return out;
}

// Works like EditBoss with the "Bas" prefix, but has no chained boxes and no check on Ok. The
// collision zone defaults to 0,0 through 64,64 when neither file has it.
std::optional<IniValues> EditBase(platform::Ui& ui, platform::Automation& automation, Dialogs& dialogs,
                                  const TF_Mapa& view, const std::string& section, std::vector<std::string>* shared) {
  const Lookup look(*view.Doc(), section);
  const std::string nn = section.substr(5);
  DialogBase d;
  ListPictures(view, "Bas", d);
  bool normalShoot = look.Bool("NormalShoot", false);
  int shotX = look.Int("XDisparo", 0), shotY = look.Int("YDisparo", 0);
  int x1 = look.Int("ColisionX1", 0), y1 = look.Int("ColisionY1", 0), x2 = look.Int("ColisionX2", 64),
      y2 = look.Int("ColisionY2", 64);
  std::array<ImageRow, 5> aux{};
  for (int n = 0; n < 5; ++n) {
    const std::string i = Str(n + 2);
    aux[n].enabled = look.KindBool("Bas" + i + "Enabled");
    if (aux[n].enabled)
      aux[n] = {true, d.Index(look.Str("Bas" + i + "Gfx")), look.Int("Bas" + i + "FramesH", 1),
                look.Int("Bas" + i + "FramesV", 1)};
  }
  const auto body = [&]() -> int {
    At(10, 30);
    ImGui::TextUnformatted("Coordinates");
    At(10, 52);
    // Unlike the boss dialog, the shot coordinates stay editable whether or not normal shooting is
    // ticked.
    ImGui::Checkbox("Nor. Shoot", &normalShoot);
    Hint("Base fires normal bullets");
    IntAt(130, 52, "X", "X-Coordinate of bullets inside of base", "sx", &shotX, true);
    IntAt(210, 52, "Y", "Y-Coordinate of bullets inside of base", "sy", &shotY, true);
    At(10, 84);
    ImGui::TextUnformatted("Collision zone");
    IntAt(10, 106, "X1", "X-Coordinate (left) of collision zone inside of base", "x1", &x1, true);
    IntAt(100, 106, "Y1", "Y-Coordinate (up) of collision zone inside of base", "y1", &y1, true);
    IntAt(190, 106, "X2", "X-Coordinate (right) of collision zone inside of base", "x2", &x2, true);
    IntAt(280, 106, "Y2", "Y-Coordinate (down) of collision zone inside of base", "y2", &y2, true);
    At(10, 140);
    ImGui::TextUnformatted("Auxiliary images");
    for (int n = 0; n < 5; ++n) {
      const float y = 162 + n * 28.0f;
      const std::string i = Str(n + 2);
      At(10, y + 3);
      if (!aux[n].enabled) ImGui::BeginDisabled();
      ImGui::Text("Base Gfx %s", i.c_str());
      if (!aux[n].enabled) ImGui::EndDisabled();
      if (FileCombo(100, y, "Image of auxiliar body of base", "ag" + i, d, &aux[n].file, aux[n].enabled))
        CheckImage(view, d, aux[n], "Bas" + i + "_" + nn, "Base Gfx " + i);
      IntAt(260, y, "Fra.H", "Frames of image in horizontal", "afh" + i, &aux[n].framesH, aux[n].enabled, 36);
      bool entered = ImGui::IsItemActivated();
      IntAt(350, y, "Fra.V", "Frames of image in vertical", "afv" + i, &aux[n].framesV, aux[n].enabled, 36);
      if (entered || ImGui::IsItemActivated()) ShowRow(view, d, aux[n], "Bas" + i + "_" + nn, "Base Gfx " + i);
    }
    DrawPreview(ui, d, 10, 306, 426, 80);
    if (At(250, 416), ImGui::Button("Ok", ImVec2(90, 0))) return 1;
    if (At(346, 416), ImGui::Button("Cancel", ImVec2(90, 0))) return 2;
    return 0;
  };
  const bool ok = RunDialog(ui, automation, dialogs, d, "Edit Bases", ImVec2(450, 456), body);
  automation.TraceEvent("base_dialog", {{"section", section}, {"ok", ok}});
  if (!ok) return std::nullopt;
  const auto fileOf = [&](int index) { return d.FileOf(index, shared); };
  // Each pair is a key and its text value; the collision keys are written X1, X2, Y1, Y2.
  IniValues out = {{"NormalShoot", normalShoot ? "1" : "0"}, {"XDisparo", Str(shotX)}, {"YDisparo", Str(shotY)},
                   {"ColisionX1", Str(x1)}, {"ColisionX2", Str(x2)}, {"ColisionY1", Str(y1)}, {"ColisionY2", Str(y2)}};
  for (int n = 0; n < 5; ++n) {
    const std::string i = Str(n + 2);
    out.push_back({"Bas" + i + "Enabled", aux[n].enabled ? "1" : "0"});
    out.push_back({"Bas" + i + "Gfx", aux[n].enabled ? fileOf(aux[n].file) : ""});
    out.push_back({"Bas" + i + "FramesH", Str(aux[n].enabled ? std::max(1, aux[n].framesH) : 1)});
    out.push_back({"Bas" + i + "FramesV", Str(aux[n].enabled ? std::max(1, aux[n].framesV) : 1)});
  }
  return out;
}

}  // namespace editor
