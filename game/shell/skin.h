#pragma once
// TSkin: the look of the menu and the room, read from Skins\<Skin>.ini. ReadSkin turns the file
// into the record (pure, every key with its default); LoadSkin then loads the pictures into the
// main image list and the music into the sound manager.
//
//   TSkin skin = ReadSkin(iniFile);                  // or ReadSkin of an empty file: all defaults
//   LoadSkin(skin, {root, images, sonido, notice});  // pictures and music; m101 for a broken file
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class IniFile;
class ImageList;
class Picture;
}  // namespace platform

namespace game {

class TSonido;

inline constexpr int kSkinMaxPictures = 100;
inline constexpr int kSkinMaxWaypoints = 10;
inline constexpr int kSkinMaxMusic = 10;
inline constexpr int kMenuItems = 6;
inline constexpr int kRoomPlayers = 8;

// A skin colour: six hexadecimal digits red, green, blue; anything else is white.
uint32_t SkinColour(std::string_view text);

struct TSkinFont {
  std::string name;
  int size = 10;
  int shadow = 0;
  uint32_t colour1 = 0xFFFFFF, colour2 = 0xFFFFFF, colour3 = 0xFFFFFF;
  bool bold = false, italic = false;
};

struct TSkinWaypoint {
  double x = 0, y = 0;
  double wait = 0;      // seconds
  bool animate = true;
  double speed = 0;     // pixels per 512 ms
};

// One menu or room picture with its run-time values.
struct TSkinGrafico {
  std::vector<TSkinWaypoint> waypoints;   // 1..10 (room pictures: the one position)
  std::string bmp;                        // file in Graficos; empty = none
  platform::Picture* picture = nullptr;   // in the main image list once loaded
  int alpha = 255;
  int framesH = 1, framesV = 1;
  double animSpeed = 0;                   // frames per millisecond
  int loops = 0;                          // 0 = endless
  bool transparent = false;
  std::string bkcolorText;                // empty = no background colour
  uint32_t bkcolor = 0;
  double timeIn = 0, timeOut = 0;         // seconds of MenuTime
  double fadeInRate = 0, fadeOutRate = 0; // alpha per millisecond
  int frameCount = 1;
  // Run time.
  int current = 0;                        // current waypoint
  double waitTimer = 0;                   // seconds
  double posX = 0, posY = 0;
  double currentAlpha = 0;
  double animPos = 0;
  int loopsDone = 0;
};

struct TSkinMusica {
  std::string name;     // "Menu" + entry number
  std::string file;     // in Musica
  double timeIn = 0, timeOut = 0, fadeIn = 0, fadeOut = 0;   // seconds
  int loops = 1;
  bool loaded = false;
  bool playing = false;
};

struct TSkinSprite {    // a fixed room picture: cockpit, chat panel
  int x = 0, y = 0;
  std::string bmp;
  int alpha = 255;
  bool transparent = true;
  int framesH = 1, framesV = 1;
  double animSpeed = 0;  // frames per millisecond
  platform::Picture* picture = nullptr;
  double animPos = 0;    // run time
};

struct TSkinBox {
  int x = 0, y = 0, width = 0, height = 0;
};

struct TSkinPlayerSlot {
  int ledX = 0, ledY = 0;
  std::string ledBmp;
  TSkinBox name;
  platform::Picture* led = nullptr;
};

struct TSkinButtonBox {
  int x = 0, y = 0, width = 0;
};

struct TSkinRoom {
  std::string music = "chat.mp3";
  TSkinSprite cockpit, display;
  int previewX = 261, previewY = 293;
  TSkinFont lcdFont, playersFont, menuFont;   // menuFont: colours 1..3 by button state
  int menuFontSize1 = 9, menuFontSize2 = 16;
  TSkinBox lcdName, lcdLevel, lcdDescription;
  std::array<TSkinPlayerSlot, kRoomPlayers> players;
  TSkinBox menuBox;                           // the big label
  int menuBmpX = 208, menuBmpY = 456;
  std::array<std::string, 4> buttonBmp;       // stage, chat, play, leave (RoomButton order)
  std::array<platform::Picture*, 4> buttonPicture{};
  std::array<TSkinButtonBox, 4> buttonBoxes;  // read and kept
  int livesX = 406, livesY = 334;
  std::string livesBmp = "live.bmp";
  platform::Picture* livesPicture = nullptr;  // the skin's own, not the HUD's life icon
  int maxLives = 4;
};

struct TSkin {
  double timeLoop = 0;
  double timeIn = 0, timeOut = 0;
  TSkinFont menuFont;
  std::array<std::array<int, 2>, kMenuItems> items{};
  std::vector<TSkinGrafico> menuPictures;
  std::vector<TSkinMusica> menuMusic;
  TSkinRoom room;
  std::vector<TSkinGrafico> roomPictures;
};

// The picture names the room's pictures are loaded under, in RoomButton order.
inline constexpr std::array<const char*, 4> kRoomButtonPictures = {"MenuFase", "MenuChat", "MenuJugar", "MenuSalir"};

// Fade rate of a fade of `seconds` up to `alpha`: alpha / 1000 / seconds per millisecond, or the
// whole alpha at once when the seconds are below 1.
double FadeRate(int alpha, double seconds);

TSkin ReadSkin(const platform::IniFile& ini);

struct SkinLoadTarget {
  std::string programFolder;
  platform::ImageList& images;
  TSonido* sonido = nullptr;                                // null: no music
  std::function<void(const std::string& text)> notice;     // m101 + the file name
  std::string brokenFileMessage;                            // Mensajes/m101
};

// Loads every picture of the skin from Graficos into the image list (missing files skipped,
// broken files reported) and its menu and room music from Musica.
void LoadSkin(TSkin& skin, const SkinLoadTarget& target);

}  // namespace game
