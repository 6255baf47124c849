/*
 * Turns a picture file from any folder into a keyed 24-bit BMP in the open stage's Graficos
 * folder. ReadImportSource decodes the file and marks its see-through pixels. KeyedPicture paints
 * the key colour into those pixels and into the game's key pixel, and WriteBmp saves the result.
 * The private ImportState holds the browser listing, chosen file, frames, transparency, key and
 * name, and rebuilds the keyed picture and preview only after one of them changes. RunImportDialog
 * draws the modal around that state, then checks the name, writes the file, records its
 * Graficos.ini section and adds the picture to the view.
 */
#include "editor/view/picture_import.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <imgui.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "editor/view/dialogs.h"
#include "editor/view/panel_widgets.h"
#include "platform/image_list.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "stageformat/graphics_ini.h"
#include "stageformat/picture_reader_sdl.h"

namespace editor {
namespace fs = std::filesystem;

// Both failure paths set `error` and return none; on success `clear` stays empty unless at least
// one pixel is see-through.
std::optional<ImportSource> ReadImportSource(const std::string& path, std::string* error) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    *error = std::string("The picture cannot be read: ") + IMG_GetError();
    return std::nullopt;
  }
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
  // Read before `loaded` is freed: an alpha mask or a colour key both make the picture count as
  // one with see-through pixels.
  const bool alpha = loaded->format->Amask != 0 || SDL_HasColorKey(loaded);
  std::optional<stage::PixelPicture> pixels = stage::PixelsOf(argb);
  SDL_FreeSurface(loaded);
  if (!argb || !pixels) {
    if (argb) SDL_FreeSurface(argb);
    *error = "The picture has no pixels.";
    return std::nullopt;
  }
  ImportSource source{std::move(*pixels), {}};
  if (alpha) {
    std::vector<bool> clear(source.picture.rgb.size());
    bool any = false;
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
      for (int x = 0; x < argb->w; ++x) {
        // Alpha below 128 (less than half) counts as see-through; for example alpha 127 is clear
        // and 128 is opaque.
        const bool c = (row[x] >> 24) < 128;
        clear[static_cast<size_t>(y) * argb->w + x] = c;
        any = any || c;
      }
    }
    SDL_UnlockSurface(argb);
    // A picture with alpha but no see-through pixel keeps `clear` empty, so it is keyed like an
    // opaque picture by DefaultKeyColour.
    if (any) source.clear = std::move(clear);
  }
  SDL_FreeSurface(argb);
  return source;
}

uint32_t DefaultKeyColour(const ImportSource& source, int framesV) {
  // An opaque picture keeps the colour already at the game's key pixel; one with see-through
  // pixels gets the fixed import key.
  return source.clear.empty() ? stage::KeyColour(source.picture, framesV) : kImportKeyColour;
}

stage::PixelPicture KeyedPicture(const ImportSource& source, int framesV, uint32_t key) {
  stage::PixelPicture out = source.picture;
  // Only the 24 colour bits count, so a key passed with alpha bits set still matches the picture's
  // pixels.
  key &= 0xFFFFFFu;
  if (!source.clear.empty()) {
    // See-through pixels become the key; opaque ones of the key colour are nudged off it.
    const uint32_t nudged = (key & 0xFF) > 0 ? key - 1 : key + 1;
    for (size_t i = 0; i < out.rgb.size(); ++i) {
      if (source.clear[i]) out.rgb[i] = key;
      else if (out.rgb[i] == key) out.rgb[i] = nudged;
    }
  }
  if (out.width > 0 && out.height > 0) {
    const int frameHeight = std::max(1, out.height / std::max(1, framesV));
    // The key pixel is column 0 of the first frame's last row; for example 64 rows in 2 frames
    // gives frameHeight 32, so index 31 * width.
    out.rgb[static_cast<size_t>(frameHeight - 1) * out.width] = key;  // the game's key pixel
  }
  return out;
}

// Only the stem is kept, so "My Pic.v2.png" becomes "My_Pic_v2.bmp"; a name left empty becomes
// "picture.bmp".
std::string ImportName(const std::string& sourcePath) {
  std::string base = fs::path(sourcePath).stem().string();
  for (char& c : base)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
  if (base.empty()) base = "picture";
  return base + ".bmp";
}

bool WriteBmp(const stage::PixelPicture& picture, const std::string& path, std::string* error) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, picture.width, picture.height, 24, SDL_PIXELFORMAT_BGR24);
  if (!s) {
    *error = SDL_GetError();
    return false;
  }
  SDL_LockSurface(s);
  // Rows are written through the surface pitch, because a 24-bit row can be padded past width * 3
  // bytes.
  for (int y = 0; y < picture.height; ++y) {
    uint8_t* row = static_cast<uint8_t*>(s->pixels) + y * s->pitch;
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t c = picture.At(x, y);
      // For example 0x123456 is stored as the bytes 0x56, 0x34, 0x12.
      row[x * 3] = static_cast<uint8_t>(c);            // BGR24: blue first in memory
      row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(c >> 16);
    }
  }
  SDL_UnlockSurface(s);
  const bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
  if (!ok) *error = SDL_GetError();
  SDL_FreeSurface(s);
  return ok;
}

namespace {

using widgets::At;
using widgets::Hint;

bool IsPictureFile(const fs::path& p) {
  const std::string ext = platform::ToLowerAscii(p.extension().string());
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp";
}

// Falls back to the working folder when HOME is unset or empty.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  return home && *home ? home : fs::current_path().string();
}

// What the dialog shows and the author chose.
class ImportState {
public:
  explicit ImportState(std::string folder) { Browse(std::move(folder)); }

  void Browse(std::string folder) {
    std::error_code failed;
    // When the path cannot be resolved it is kept as typed.
    fs::path canonical = fs::weakly_canonical(folder, failed);
    folder_ = failed ? folder : canonical.string();
    entries_.clear();
    std::vector<std::string> dirs, files;
    // If reading the folder fails, the loop stops and the list holds only "..".
    for (fs::directory_iterator it(folder_, failed), end; !failed && it != end; it.increment(failed)) {
      const std::string name = it->path().filename().string();
      // Hidden entries (a leading dot) are left out.
      if (name.empty() || name[0] == '.') continue;
      std::error_code statFailed;
      // An entry whose type cannot be read is treated as a file and listed only with a picture
      // extension.
      if (it->is_directory(statFailed)) dirs.push_back(name);
      else if (IsPictureFile(it->path())) files.push_back(name);
    }
    std::sort(dirs.begin(), dirs.end());
    std::sort(files.begin(), files.end());
    // The list is always "..", then the sorted folders, then the sorted pictures.
    entries_.push_back({"..", true});
    for (const std::string& d : dirs) entries_.push_back({d, true});
    for (const std::string& f : files) entries_.push_back({f, false});
  }

  // Opens `path`: a folder is browsed, a picture read.
  void Open(const std::string& path) {
    std::error_code failed;
    // Any other path, including one that does not exist, is treated as a file, so its read error
    // is shown.
    if (fs::is_directory(path, failed)) {
      Browse(path);
      return;
    }
    file_ = path;
    // The browser follows the file to its folder, so the list marks the chosen file.
    if (fs::path(path).has_parent_path()) Browse(fs::path(path).parent_path().string());
    std::string error;
    source_ = ReadImportSource(path, &error);
    loadError_ = source_ ? "" : error;
    // Clearing the chosen key lets the default key follow the new picture and its frame count.
    key_.reset();
    // On a failed read the previous name is kept.
    if (source_) name = ImportName(path);
    dirty_ = true;
  }

  // Reads `source_` without a check, so it is called only while a picture is loaded.
  uint32_t Key() const { return key_ ? *key_ : DefaultKeyColour(*source_, framesV); }
  void SetKey(uint32_t key) {
    key_ = key & 0xFFFFFFu;
    dirty_ = true;
  }

  // The keyed picture, its preview and warnings, made again after a change.
  void Refresh() {
    // Typed frame counts are clamped to 1..4096 before use, so later divisions by them never
    // divide by zero.
    framesH = std::clamp(framesH, 1, 4096);
    framesV = std::clamp(framesV, 1, 4096);
    // The keyed picture, warnings and preview are rebuilt only when a file, key, frame count or
    // transparency changed since the last build.
    if (!source_ || (!dirty_ && framesH == madeH_ && framesV == madeV_ && transparent == madeTransparent_)) return;
    dirty_ = false;
    madeH_ = framesH;
    madeV_ = framesV;
    madeTransparent_ = transparent;
    keyed_ = KeyedPicture(*source_, framesV, Key());
    warnings_ = stage::PictureWarnings(keyed_, framesH, framesV, transparent);
    preview_.reset();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, keyed_.width, keyed_.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;
    SDL_LockSurface(s);
    for (int y = 0; y < keyed_.height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
      // The preview is built from the keyed picture with full alpha, so the key pixels stay in it
      // and SetTransparentColor below hides them.
      for (int x = 0; x < keyed_.width; ++x) row[x] = 0xFF000000u | keyed_.At(x, y);
    }
    SDL_UnlockSurface(s);
    // One frame's size; for example 128 x 64 in 4 x 2 frames gives 32 x 32.
    const int fw = std::max(1, keyed_.width / framesH), fh = std::max(1, keyed_.height / framesV);
    // The frame size is capped at the picture's size, so a frame count above the width or height
    // still gives a frame no larger than the picture.
    preview_ = platform::Picture::Adopt("import", s, std::min(fw, keyed_.width), std::min(fh, keyed_.height), nullptr);
    if (preview_) {
      preview_->SetTransparentColor(Key());
      preview_->SetTransparent(transparent);
    }
  }

  struct Entry {
    std::string name;
    bool folder;
  };
  const std::vector<Entry>& Entries() const { return entries_; }
  const std::string& Folder() const { return folder_; }
  const std::string& File() const { return file_; }
  bool Loaded() const { return source_.has_value(); }
  const std::string& LoadError() const { return loadError_; }
  const stage::PixelPicture& Keyed() const { return keyed_; }
  const std::vector<std::string>& Warnings() const { return warnings_; }
  platform::Picture* Preview() const { return preview_.get(); }
  // Clamped to the picture, so a click on the edge of the scaled image still picks a colour; it
  // reads the source, not the keyed picture.
  uint32_t SourcePixel(int x, int y) const {
    const stage::PixelPicture& p = source_->picture;
    return p.At(std::clamp(x, 0, p.width - 1), std::clamp(y, 0, p.height - 1));
  }

  int framesH = 1, framesV = 1;
  bool transparent = true;
  std::string name;

private:
  std::string folder_, file_, loadError_;
  std::vector<Entry> entries_;
  std::optional<ImportSource> source_;
  std::optional<uint32_t> key_;
  stage::PixelPicture keyed_;
  std::vector<std::string> warnings_;
  std::unique_ptr<platform::Picture> preview_;
  bool dirty_ = true;
  int madeH_ = 0, madeV_ = 0;
  bool madeTransparent_ = true;
};

// A text field; true when the author left it after changing it (Enter or a click elsewhere).
bool Field(float x, float y, const char* id, std::string* text, float width) {
  At(x, y);
  // The field edits a fixed copy of the text, and the string is replaced only on the frames where
  // ImGui reports a change.
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, "%s", text->c_str());
  ImGui::SetNextItemWidth(width);
  if (ImGui::InputText(id, buffer, sizeof buffer)) *text = buffer;
  return ImGui::IsItemDeactivatedAfterEdit();
}

// The preview box: a checkerboard (what is keyed out shows it), the first frames in turn, scaled
// to fit; a click picks the key colour at that pixel of the picture.
void DrawPreview(platform::Ui& ui, ImportState& st, float x, float y, float w, float h) {
  At(x, y);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  // The checkerboard uses 12-pixel cells, and the last row and column are cut to the box.
  for (int cy = 0; cy * 12 < h; ++cy)
    for (int cx = 0; cx * 12 < w; ++cx) {
      const ImU32 c = (cx + cy) % 2 ? IM_COL32(90, 90, 90, 255) : IM_COL32(140, 140, 140, 255);
      draw->AddRectFilled(ImVec2(at.x + cx * 12, at.y + cy * 12),
                          ImVec2(std::min(at.x + w, at.x + cx * 12 + 12), std::min(at.y + h, at.y + cy * 12 + 12)), c);
    }
  platform::Picture* p = st.Preview();
  SDL_Texture* texture = p && p->FrameCount() > 0 ? p->Texture(ui.Renderer()) : nullptr;
  if (!texture) {
    // Without a texture an empty item of the same size keeps the dialog's layout.
    ImGui::InvisibleButton("##preview", ImVec2(w, h));
    return;
  }
  // Shows the next frame every 400 ms, cycling through all of the frames.
  const int frame = static_cast<int>(SDL_GetTicks() / 400 % static_cast<uint32_t>(p->FrameCount()));
  const SDL_Rect r = p->FrameRect(frame);
  const float tw = static_cast<float>(p->Width()), th = static_cast<float>(p->Height());
  // Fits the frame with 4 pixels of margin on each side, never above 8 times; a 32 x 32 frame in
  // the 390 x 296 box gives min(8, 11.9, 9) = 8.
  const float scale = std::min({8.0f, (w - 8) / r.w, (h - 8) / r.h});
  const ImVec2 size(r.w * scale, r.h * scale);
  At(x + (w - size.x) / 2, y + (h - size.y) / 2);
  const ImVec2 image = ImGui::GetCursorScreenPos();
  ImGui::Image(texture, size, ImVec2(r.x / tw, r.y / th), ImVec2((r.x + r.w) / tw, (r.y + r.h) / th));
  Hint("Click a pixel to make its colour the key colour (transparent in the game)");
  if (ImGui::IsItemClicked()) {
    const ImVec2 m = ImGui::GetIO().MousePos;
    // Maps the click back through the scale to a pixel of the current frame: 20 screen pixels
    // right at scale 8 is column r.x + 2.
    const int px = r.x + static_cast<int>((m.x - image.x) / scale), py = r.y + static_cast<int>((m.y - image.y) / scale);
    st.SetKey(st.SourcePixel(px, py));
  }
}

}  // namespace

std::optional<std::string> RunImportDialog(platform::Ui& ui, platform::Automation& automation, Dialogs& dialogs,
                                           TF_Mapa& view, const std::string& startFolder) {
  TMapa& doc = *view.Doc();
  // The state, the typed path and the key text live outside the loop, so a rejected import reopens
  // the dialog with the author's choices.
  ImportState st(startFolder.empty() ? HomeFolder() : startFolder);
  std::string path = st.Folder() + "/";
  std::string keyText;
  for (;;) {
    int answer = 0;  // 1 import, 2 cancel
    // The modal ends when this returns true, that is once Import or Cancel is pressed, or when
    // RunModal stops for another reason.
    const platform::ModalResult result = platform::RunModal(ui, automation, [&] {
      const ImVec2 display = ImGui::GetIO().DisplaySize;
      ImGui::SetNextWindowPos(ImVec2(display.x / 2, (display.y - kStatusLineHeight) / 2), ImGuiCond_Always, ImVec2(0.5f, 0.5f));
      ImGui::SetNextWindowSize(ImVec2(720, 560));
      ImGui::Begin("Import a picture into the stage", nullptr,
                   ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove);
      At(10, 33);
      ImGui::TextUnformatted("File");
      // Both Enter in the field and the Open button go through Open, which either lists a folder
      // or reads a picture.
      if (Field(50, 30, "##import_path", &path, 570)) st.Open(path);
      Hint("A PNG, JPEG or BMP from any folder; Enter opens it (a folder is listed below)");
      if (widgets::Button(630, 30, "Open", 80)) st.Open(path);

      At(10, 60);
      if (ImGui::BeginListBox("##import_files", ImVec2(300, 296))) {
        for (const ImportState::Entry& e : st.Entries()) {
          const std::string label = e.folder ? "[" + e.name + "]" : e.name;
          const std::string full = (fs::path(st.Folder()) / e.name).string();
          if (ImGui::Selectable(label.c_str(), !e.folder && full == st.File())) {
            if (e.folder) {
              st.Browse(e.name == ".." ? fs::path(st.Folder()).parent_path().string() : full);
              path = st.Folder() + "/";
            } else {
              path = full;
              st.Open(full);
            }
          }
        }
        ImGui::EndListBox();
      }
      // Rebuilt here as well, so a file chosen in the list shows in the preview this frame.
      st.Refresh();
      DrawPreview(ui, st, 320, 60, 390, 296);

      // The frames: typed, the preview and the warnings follow at once.
      At(10, 370);
      ImGui::TextUnformatted("Frames across");
      At(120, 367);
      ImGui::SetNextItemWidth(80);
      ImGui::InputInt("##import_frames_h", &st.framesH, 0, 0);
      Hint("How many frames side by side");
      At(230, 370);
      ImGui::TextUnformatted("down");
      At(275, 367);
      ImGui::SetNextItemWidth(80);
      ImGui::InputInt("##import_frames_v", &st.framesV, 0, 0);
      Hint("How many rows of frames");
      At(420, 365);
      ImGui::Checkbox("Transparent", &st.transparent);
      Hint("Keyed: every pixel of the key colour is not drawn");
      // A second rebuild after the frame fields, so typed counts show in the size text and
      // warnings of this same frame.
      st.Refresh();

      if (st.Loaded()) {
        const uint32_t key = st.Key();
        At(10, 398);
        ImGui::TextUnformatted("Key colour");
        ImGui::SameLine();
        ImGui::ColorButton("##key", ImVec4(((key >> 16) & 255) / 255.0f, ((key >> 8) & 255) / 255.0f,
                                           (key & 255) / 255.0f, 1.0f), ImGuiColorEditFlags_NoTooltip, ImVec2(40, 20));
        // While any field is being edited the typed text is kept; otherwise it shows the current
        // key without its first character, with "#" drawn beside it.
        if (!ImGui::IsAnyItemActive()) keyText = stage::ColourText(key).substr(1);
        ImGui::SameLine();
        At(140, 396);
        ImGui::TextUnformatted("#");
        if (Field(152, 396, "##import_key", &keyText, 80)) {
          char* end = nullptr;
          const unsigned long v = std::strtoul(keyText.c_str(), &end, 16);
          // Only a complete hexadecimal value up to FFFFFF is taken; anything else is ignored, and
          // the field shows the key again once it is no longer active.
          if (end && *end == '\0' && !keyText.empty() && v <= 0xFFFFFF) st.SetKey(static_cast<uint32_t>(v));
        }
        Hint("The key colour as RRGGBB (hexadecimal), or click the preview");
        At(245, 398);
        ImGui::TextDisabled("the bottom-left pixel of the first frame: click the preview for another");
        At(10, 428);
        ImGui::TextUnformatted("Name in the stage");
        Field(150, 426, "##import_name", &st.name, 250);
        const stage::PixelPicture& k = st.Keyed();
        At(420, 428);
        ImGui::Text("%d x %d, frame %d x %d, %d frames", k.width, k.height, k.width / st.framesH,
                    k.height / st.framesV, st.framesH * st.framesV);
        At(10, 456);
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1, 0.85f, 0, 1));
        ImGui::PushTextWrapPos(700);
        for (const std::string& w : st.Warnings()) ImGui::TextUnformatted(("Warning: " + w + ".").c_str());
        ImGui::PopTextWrapPos();
        ImGui::PopStyleColor();
      } else if (!st.LoadError().empty()) {
        At(10, 398);
        ImGui::TextUnformatted(st.LoadError().c_str());
      }
      // Import stays disabled until a picture is read and a name is given.
      if (widgets::Button(520, 525, "Import", 90, nullptr, st.Loaded() && !st.name.empty())) answer = 1;
      if (widgets::Button(620, 525, "Cancel", 90)) answer = 2;
      ImGui::End();
      return answer != 0;
    });
    // A cancel, or a modal that ended any other way, is traced as not imported and returns none.
    if (result != platform::ModalResult::Done || answer != 1) {
      automation.TraceEvent("picture_import", {{"file", st.File()}, {"ok", false}});
      return std::nullopt;
    }
    std::string name = st.name;
    // The extension is checked without regard to case: "tree" becomes "tree.bmp", while "tree.BMP"
    // is kept.
    if (platform::ToLowerAscii(fs::path(name).extension().string()) != ".bmp") name += ".bmp";
    const std::string target = doc.Where().File("Graficos\\" + name);
    // Each rejection shows a message and goes round the loop again, reopening the dialog.
    if (!stage::IsPlainName(name)) {
      dialogs.Message("\"" + name + "\" cannot be a file name in the stage's Graficos folder.");
      continue;
    }
    // The name is refused when a file exists in Graficos or when the view already lists a picture
    // by that name.
    if (platform::FileExists(target) || view.MapPictures().Find(name)) {
      dialogs.Message("The stage already has a picture \"" + name + "\"; choose another name.");
      continue;
    }
    std::string error;
    if (!platform::CreateDirectories(doc.Where().File("Graficos")) || !WriteBmp(st.Keyed(), target, &error)) {
      dialogs.Message("The picture could not be written into the stage: " + target + " " + error);
      continue;
    }
    // Starts from the settings the stage already gives this name and overwrites the frames and
    // transparency, all written in one undoable ini edit.
    stage::GraphicSettings settings = doc.PictureSettings(name);
    settings.FramesH = st.framesH;
    settings.FramesV = st.framesV;
    settings.Transparent = st.transparent;
    doc.EditIni(TMapa::IniId::Graficos,
                [&](platform::IniFile& ini) { stage::WriteGraphicSettings(ini, name, settings); }, "import picture");
    // The view picks up the written BMP only after its ini section exists, so it is loaded with
    // these frames.
    view.AddPictures();
    automation.TraceEvent("picture_import", {{"file", st.File()}, {"name", name}, {"frames_h", st.framesH},
                                             {"frames_v", st.framesV}, {"key", stage::ColourText(st.Key())},
                                             {"warnings", st.Warnings().size()}, {"ok", true}});
    return name;
  }
}

}  // namespace editor
