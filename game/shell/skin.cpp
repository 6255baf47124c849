/*
 * Turns a skin's ini file into a TSkin record, then loads the pictures and music it names.
 * ReadSkin reads sections config, menu, the numbered menu_picture_NN and menu_music_N sections,
 * chat and chat_picture_NN. Every key has a default, so an empty file still yields a complete
 * record, and numbered sections are read in order up to the first missing one. LoadSkin must run
 * after ReadSkin: it fills the picture pointers from the image list, puts the music into the sound
 * manager, and replaces the frame counts ReadSkin computed with the loaded pictures' own.
 */
#include "game/shell/skin.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "game/shell/sonido.h"
#include "platform/image_list.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace game {
namespace {

// anim_spd 8192 is one frame per millisecond; 410 is about 0.05, roughly 50 frames a second.
constexpr double kAnimUnits = 8192.0;   // animation speeds in files: frames per ms x 8192
// 4096 x 4096 is 16777216, well inside an int, so framesH * framesV cannot overflow.
constexpr int kMaxFramesPerSide = 4096;  // frames across or down: their product stays an int

// Zero or negative frame counts become 1, so frame grids and counts stay positive.
int Frames(int value) { return std::clamp(value, 1, kMaxFramesPerSide); }

// Zero-padded to match the section and picture names: 7 gives "07". Picture numbers stop below
// 100, so the names keep two digits.
std::string TwoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n);
  return text;
}

// Each key is the prefix plus name, size, shadow, color1..3, bold or italic. The colour defaults
// are passed as text because the defaults' own colours are white.
TSkinFont ReadFont(const platform::IniFile& ini, std::string_view section, const std::string& prefix,
                   const TSkinFont& defaults, const char* colour1, const char* colour2, const char* colour3) {
  TSkinFont font;
  font.name = ini.ReadString(section, prefix + "name", defaults.name);
  font.size = ini.ReadInteger(section, prefix + "size", defaults.size);
  font.shadow = ini.ReadInteger(section, prefix + "shadow", defaults.shadow);
  font.colour1 = SkinColour(ini.ReadString(section, prefix + "color1", colour1));
  font.colour2 = SkinColour(ini.ReadString(section, prefix + "color2", colour2));
  font.colour3 = SkinColour(ini.ReadString(section, prefix + "color3", colour3));
  font.bold = ini.ReadBool(section, prefix + "bold", defaults.bold);
  font.italic = ini.ReadBool(section, prefix + "italic", defaults.italic);
  return font;
}

// The single-colour fonts of the room (LCD, players): `<prefix>color`.
TSkinFont ReadPlainFont(const platform::IniFile& ini, const std::string& prefix, const char* name, int size,
                        const char* colour, bool bold) {
  // Reads only from section chat. One color key sets all three colours, and shadow keeps the
  // struct's 0.
  TSkinFont font;
  font.name = ini.ReadString("chat", prefix + "name", name);
  font.size = ini.ReadInteger("chat", prefix + "size", size);
  font.colour1 = font.colour2 = font.colour3 = SkinColour(ini.ReadString("chat", prefix + "color", colour));
  font.bold = ini.ReadBool("chat", prefix + "bold", bold);
  font.italic = ini.ReadBool("chat", prefix + "italic", false);
  return font;
}

// Reads one menu_picture section: the waypoints x0, y0, ... then the picture's look and timing.
TSkinGrafico ReadMenuPicture(const platform::IniFile& ini, const std::string& section) {
  TSkinGrafico g;
  for (int n = 0; n < kSkinMaxWaypoints; ++n) {
    const std::string i = std::to_string(n);
    // Waypoint 0 is read even without an x0 key, landing at 0, 0. Later waypoints stop at the
    // first missing x key, so a gap ends the path: x0, x1, x3 gives two waypoints.
    if (n > 0 && !ini.ValueExists(section, "x" + i)) break;
    TSkinWaypoint w;
    w.x = ini.ReadInteger(section, "x" + i, 0);
    w.y = ini.ReadInteger(section, "y" + i, 0);
    w.wait = ini.ReadFloat(section, "wait" + i, 0);
    w.animate = ini.ReadBool(section, "animate" + i, true);
    w.speed = ini.ReadFloat(section, "speed" + i, 0);
    g.waypoints.push_back(w);
  }
  g.bmp = ini.ReadString(section, "bmp", "");
  // Alpha is clamped to 0..255 before the fade rates below are derived from it.
  g.alpha = std::clamp(ini.ReadInteger(section, "alpha", 255), 0, 255);
  g.framesH = Frames(ini.ReadInteger(section, "frames_h", 1));
  g.framesV = Frames(ini.ReadInteger(section, "frames_v", 1));
  g.animSpeed = ini.ReadInteger(section, "anim_spd", 0) / kAnimUnits;
  g.loops = std::max(0, ini.ReadInteger(section, "loops", 0));
  g.transparent = ini.ReadBool(section, "transparent", false);
  // Kept as trimmed text because an empty value means no background colour, which the number alone
  // cannot tell.
  g.bkcolorText = platform::Trim(ini.ReadString(section, "bkcolor", ""));
  g.bkcolor = SkinColour(g.bkcolorText);
  g.timeIn = ini.ReadFloat(section, "time_in", 0);
  g.timeOut = ini.ReadFloat(section, "time_out", 0);
  g.fadeInRate = FadeRate(g.alpha, ini.ReadFloat(section, "fade_in", 0));
  g.fadeOutRate = FadeRate(g.alpha, ini.ReadFloat(section, "fade_out", 0));
  // Provisional: LoadSkin replaces it with the loaded picture's own frame count.
  g.frameCount = g.framesH * g.framesV;
  // The picture starts at its first waypoint, which the loop above always adds.
  g.posX = g.waypoints[0].x;
  g.posY = g.waypoints[0].y;
  return g;
}

// A chat_picture section: one fixed position and no timing, fades or loops.
TSkinGrafico ReadRoomPicture(const platform::IniFile& ini, const std::string& section) {
  TSkinGrafico g;
  g.waypoints.push_back({static_cast<double>(ini.ReadInteger(section, "x", 0)),
                         static_cast<double>(ini.ReadInteger(section, "y", 0)), 0, true, 0});
  g.posX = g.waypoints[0].x;
  g.posY = g.waypoints[0].y;
  g.bmp = ini.ReadString(section, "bmp", "");
  g.alpha = std::clamp(ini.ReadInteger(section, "alpha", 255), 0, 255);
  // Starts at its full alpha instead of 0.
  g.currentAlpha = g.alpha;
  g.framesH = Frames(ini.ReadInteger(section, "frames_h", 1));
  g.framesV = Frames(ini.ReadInteger(section, "frames_v", 1));
  g.frameCount = g.framesH * g.framesV;
  g.animSpeed = ini.ReadInteger(section, "anim_spd", 0) / kAnimUnits;
  g.transparent = ini.ReadBool(section, "transparent", false);
  return g;
}

// Keys are the prefix plus _x, _y, _bmp and so on in section chat. The caller's position, file and
// frame grid are the defaults.
TSkinSprite ReadRoomSprite(const platform::IniFile& ini, const std::string& prefix, int x, int y, const char* bmp,
                           int framesH, int framesV) {
  TSkinSprite s;
  s.x = ini.ReadInteger("chat", prefix + "_x", x);
  s.y = ini.ReadInteger("chat", prefix + "_y", y);
  s.bmp = ini.ReadString("chat", prefix + "_bmp", bmp);
  s.alpha = std::clamp(ini.ReadInteger("chat", prefix + "_alpha", 255), 0, 255);
  // Unlike menu pictures, room sprites default to transparent.
  s.transparent = ini.ReadBool("chat", prefix + "_transparent", true);
  s.framesH = Frames(ini.ReadInteger("chat", prefix + "_frames_h", framesH));
  s.framesV = Frames(ini.ReadInteger("chat", prefix + "_frames_v", framesV));
  s.animSpeed = ini.ReadInteger("chat", prefix + "_anim_spd", 0) / kAnimUnits;
  return s;
}

// Only x, y and width come from the file; the height is always the default's.
TSkinBox ReadBox(const platform::IniFile& ini, const std::string& x, const std::string& y, const std::string& w,
                 TSkinBox defaults) {
  return {ini.ReadInteger("chat", x, defaults.x), ini.ReadInteger("chat", y, defaults.y),
          ini.ReadInteger("chat", w, defaults.width), defaults.height};
}

void ReadRoom(const platform::IniFile& ini, TSkinRoom& room) {
  room.music = ini.ReadString("chat", "music", "chat.mp3");
  room.cockpit = ReadRoomSprite(ini, "cockpit", -40, 0, "cockpit.bmp", 1, 1);
  room.display = ReadRoomSprite(ini, "display", 82, 1, "display.bmp", 3, 6);
  room.display.animSpeed = 0;   // the panel's frames are its opening animation, not a loop
  room.previewX = ini.ReadInteger("chat", "preview_x", 261);
  room.previewY = ini.ReadInteger("chat", "preview_y", 293);
  room.lcdFont = ReadPlainFont(ini, "lcd_font_", "verdana", 10, "252512", false);
  room.lcdName = ReadBox(ini, "lcd_stage_name_x", "lcd_stage_name_y", "lcd_stage_name_width", {262, 392, 118, 0});
  room.lcdLevel = ReadBox(ini, "lcd_level_x", "lcd_level_y", "lcd_level_width", {357, 407, 25, 0});
  room.lcdDescription = ReadBox(ini, "lcd_description_name_x", "lcd_description_name_y", "lcd_description_width",
                                {264, 407, 90, 17});
  // The description alone takes its height from a key of its own.
  room.lcdDescription.height = ini.ReadInteger("chat", "lcd_description_height", 17);
  room.playersFont = ReadPlainFont(ini, "players_font_", "MS Sans Serif", 8, "FF0708", true);

  struct SlotDefaults { int ledX, ledY; const char* bmp; int nameX, nameY, width; };
  // Default LEDs and name boxes of the eight seats: four on the left drawn with ledsleft.bmp, four
  // on the right with ledsright.bmp.
  static constexpr SlotDefaults kSlots[kRoomPlayers] = {
      {95, 380, "ledsleft.bmp", 126, 384, 65},   {81, 403, "ledsleft.bmp", 116, 408, 70},
      {65, 430, "ledsleft.bmp", 102, 434, 75},   {49, 456, "ledsleft.bmp", 85, 460, 85},
      {523, 378, "ledsright.bmp", 445, 384, 65}, {538, 403, "ledsright.bmp", 452, 408, 70},
      {554, 430, "ledsright.bmp", 460, 434, 75}, {570, 455, "ledsright.bmp", 466, 460, 85}};
  for (int i = 0; i < kRoomPlayers; ++i) {
    // Keys are numbered from 1, so seat 0 reads player1_led_x and so on.
    const std::string p = "player" + std::to_string(i + 1);
    TSkinPlayerSlot& slot = room.players[i];
    slot.ledX = ini.ReadInteger("chat", p + "_led_x", kSlots[i].ledX);
    slot.ledY = ini.ReadInteger("chat", p + "_led_y", kSlots[i].ledY);
    slot.ledBmp = ini.ReadString("chat", p + "_led_bmp", kSlots[i].bmp);
    slot.name = ReadBox(ini, p + "_name_x", p + "_name_y", p + "_name_width",
                        {kSlots[i].nameX, kSlots[i].nameY, kSlots[i].width, 0});
  }

  // Only the font name differs from a default TSkinFont: size 10, shadow 0, not bold.
  TSkinFont menuDefaults;
  menuDefaults.name = "SonicCutThru Hv BT";
  room.menuFont = ReadFont(ini, "chat", "menu_font_", menuDefaults, "00FF00", "FFFF00", "800000");
  room.menuFontSize1 = ini.ReadInteger("chat", "menu_font_size1", 9);
  room.menuFontSize2 = ini.ReadInteger("chat", "menu_font_size2", 16);
  room.menuBox = ReadBox(ini, "menu_x", "menu_y", "menu_width", {242, 452, 160, 0});
  room.menuBmpX = ini.ReadInteger("chat", "menu_bmp_x", 208);
  room.menuBmpY = ini.ReadInteger("chat", "menu_bmp_y", 456);
  struct ButtonDefaults { const char* key; const char* bmp; int x, width; };
  static constexpr ButtonDefaults kButtons[4] = {{"stage", "menustage.bmp", 375, 55},
                                                 {"chat", "menuchat.bmp", 206, 45},
                                                 {"play", "menuplay.bmp", 255, 62},
                                                 {"exit", "menuexit.bmp", 321, 50}};
  for (int b = 0; b < 4; ++b) {
    const std::string p = std::string("menu_") + kButtons[b].key;
    room.buttonBmp[b] = ini.ReadString("chat", p + "_bmp", kButtons[b].bmp);
    // Every button's y defaults to 441; only x and width differ per button.
    room.buttonBoxes[b] = {ini.ReadInteger("chat", p + "_x", kButtons[b].x), ini.ReadInteger("chat", p + "_y", 441),
                           ini.ReadInteger("chat", p + "_width", kButtons[b].width)};
  }
  room.livesX = ini.ReadInteger("chat", "lives_x", 406);
  room.livesY = ini.ReadInteger("chat", "lives_y", 334);
  room.livesBmp = ini.ReadString("chat", "lives_bmp", "live.bmp");
  // A negative max_lives is taken as 0.
  room.maxLives = std::max(0, ini.ReadInteger("chat", "max_lives", 4));
}

// The picture of a skin file: the list's item of that name when there is one (unless `own`),
// else the file loaded and cut into framesH x framesV frames. Missing file: null, silently.
platform::Picture* LoadPicture(const SkinLoadTarget& target, const std::string& file, const std::string& name,
                               int framesH, int framesV, bool transparent, bool own = false) {
  // An empty file name means no picture, with no lookup and no notice.
  if (file.empty()) return nullptr;
  if (!own) {
    // A picture already in the list under this name is shared rather than loaded twice; own forces
    // a fresh load.
    if (platform::Picture* existing = target.images.Find(name)) return existing;
  }
  // Files are looked up in the Graficos folder under the program folder.
  const std::string path = platform::ResolvePath(target.programFolder, "Graficos\\" + file);
  if (!platform::FileExists(path)) return nullptr;
  std::string error;
  // A file that exists but fails to load is reported, when a notice is set, as the broken-file
  // message plus the file name. A missing file is not reported.
  if (!target.images.AddFromFile(name, path, 0, 0, &error)) {
    if (target.notice) target.notice(target.brokenFileMessage + file);
    return nullptr;
  }
  // The newly added picture is taken to be the list's last item.
  platform::Picture* picture = target.images.At(target.images.Count() - 1);
  // A 300 x 100 file with framesH 3 gets 100 x 100 frames; max keeps a zero frame count from
  // dividing by zero.
  picture->SetFrameSize(picture->Width() / std::max(1, framesH), picture->Height() / std::max(1, framesV));
  picture->SetTransparent(transparent);
  return picture;
}

}  // namespace

// Surrounding spaces are ignored, but exactly six hex digits are required: "FF0708" gives
// 0xFF0708, while "#FF0708" or "FFF" give white.
uint32_t SkinColour(std::string_view text) {
  const std::string t = platform::Trim(text);
  if (t.size() != 6) return 0xFFFFFF;
  for (char c : t)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return 0xFFFFFF;
  return static_cast<uint32_t>(std::stoul(t, nullptr, 16));
}

// Below 1 second, including 0 or negative, the rate is the whole alpha, so one step reaches full
// strength. 255 over 2 seconds gives 0.1275 per ms.
double FadeRate(int alpha, double seconds) { return seconds < 1 ? alpha : alpha / 1000.0 / seconds; }

TSkin ReadSkin(const platform::IniFile& ini) {
  TSkin skin;
  skin.timeLoop = ini.ReadInteger("config", "time_loop", 0);
  skin.timeIn = ini.ReadInteger("menu", "time_in", 0);
  skin.timeOut = ini.ReadInteger("menu", "time_out", 0);
  TSkinFont menuDefaults;
  menuDefaults.name = "verdana";
  menuDefaults.size = 10;
  menuDefaults.shadow = 2;
  menuDefaults.bold = true;
  skin.menuFont = ReadFont(ini, "menu", "font_", menuDefaults, "FFFFFF", "0000FF", "FF00FF");
  static constexpr const char* kItemKeys[kMenuItems] = {"offline", "join", "create", "hiscores", "options", "exit"};
  for (int i = 0; i < kMenuItems; ++i) {
    // Items default to x 275 and y 240 + 30 per item: the fourth, hiscores, sits at y 330.
    skin.items[i][0] = ini.ReadInteger("menu", std::string(kItemKeys[i]) + "_x", 275);
    skin.items[i][1] = ini.ReadInteger("menu", std::string(kItemKeys[i]) + "_y", 240 + 30 * i);
  }
  // Pictures are numbered from 00 and read up to the first missing section, at most 100 of them.
  for (int n = 0; n < kSkinMaxPictures; ++n) {
    const std::string section = "menu_picture_" + TwoDigits(n);
    if (!ini.SectionExists(section)) break;
    skin.menuPictures.push_back(ReadMenuPicture(ini, section));
  }
  for (int n = 0; n < kSkinMaxMusic; ++n) {
    // Music sections are numbered without padding, menu_music_0 to menu_music_9. Each entry is
    // named Menu plus its number for the sound manager.
    const std::string section = "menu_music_" + std::to_string(n);
    if (!ini.SectionExists(section)) break;
    TSkinMusica m;
    m.name = "Menu" + std::to_string(n);
    m.file = ini.ReadString(section, "file", "");
    m.timeIn = ini.ReadFloat(section, "time_in", 0);
    m.timeOut = ini.ReadFloat(section, "time_out", 0);
    m.fadeIn = ini.ReadFloat(section, "fade_in", 0);
    m.fadeOut = ini.ReadFloat(section, "fade_out", 0);
    m.loops = ini.ReadInteger(section, "loops", 1);
    skin.menuMusic.push_back(m);
  }
  ReadRoom(ini, skin.room);
  for (int n = 0; n < kSkinMaxPictures; ++n) {
    const std::string section = "chat_picture_" + TwoDigits(n);
    if (!ini.SectionExists(section)) break;
    skin.roomPictures.push_back(ReadRoomPicture(ini, section));
  }
  return skin;
}

// Pictures are named by kind and index (menu_pic00, chat_pic00, Cockpit, ...). A second load of
// the same skin therefore finds them in the list instead of loading them again.
void LoadSkin(TSkin& skin, const SkinLoadTarget& target) {
  for (size_t i = 0; i < skin.menuPictures.size(); ++i) {
    TSkinGrafico& g = skin.menuPictures[i];
    g.picture = LoadPicture(target, g.bmp, "menu_pic" + TwoDigits(static_cast<int>(i)), g.framesH, g.framesV,
                            g.transparent);
    // A loaded picture's own frame count replaces framesH * framesV; without a picture the
    // provisional count stays.
    if (g.picture) g.frameCount = g.picture->FrameCount();
  }
  for (size_t i = 0; i < skin.roomPictures.size(); ++i) {
    TSkinGrafico& g = skin.roomPictures[i];
    g.picture = LoadPicture(target, g.bmp, "chat_pic" + TwoDigits(static_cast<int>(i)), g.framesH, g.framesV,
                            g.transparent);
    if (g.picture) g.frameCount = g.picture->FrameCount();
  }
  TSkinRoom& room = skin.room;
  room.cockpit.picture = LoadPicture(target, room.cockpit.bmp, "Cockpit", room.cockpit.framesH,
                                     room.cockpit.framesV, room.cockpit.transparent);
  room.display.picture = LoadPicture(target, room.display.bmp, "DisplayChat", room.display.framesH,
                                     room.display.framesV, room.display.transparent);
  // Buttons are named from kRoomButtonPictures in RoomButton order, each a single transparent
  // frame.
  for (int b = 0; b < 4; ++b)
    room.buttonPicture[b] = LoadPicture(target, room.buttonBmp[b], kRoomButtonPictures[b], 1, 1, true);
  // Loaded as a separate item even when an item named Vida is already in the list.
  room.livesPicture = LoadPicture(target, room.livesBmp, "Vida", 1, 1, true, /*own=*/true);
  // Each seat's LED file is cut into three frames across.
  for (int i = 0; i < kRoomPlayers; ++i)
    room.players[i].led =
        LoadPicture(target, room.players[i].ledBmp, "LedJugador" + std::to_string(i + 1), 3, 1, true);

  // Without a sound manager the pictures stay loaded, but no music is loaded and every loaded flag
  // stays false.
  if (!target.sonido) return;
  for (TSkinMusica& m : skin.menuMusic) {
    const std::string path = platform::ResolvePath(target.programFolder, "Musica\\" + m.file);
    // Unnamed or missing music files are skipped without a notice. loaded records whether the
    // sound manager now holds the track.
    if (m.file.empty() || !platform::FileExists(path)) continue;
    target.sonido->LoadMusic(m.name, path);
    m.loaded = target.sonido->HasMusic(m.name);
  }
  const std::string chat = platform::ResolvePath(target.programFolder, "Musica\\" + room.music);
  // The room's music is loaded under the name Chat.
  if (!room.music.empty() && platform::FileExists(chat)) target.sonido->LoadMusic("Chat", chat);
}

}  // namespace game
