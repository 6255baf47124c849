// The desktop side of a Linux install: both programs' icons (drawn, with alpha), the programs
// setting them on their windows, and the menu entries scripts/install-desktop.sh writes.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {

// Each shipped icon must load as a 128 by 128 picture and is then converted to ARGB8888, which
// puts the alpha in the top byte of every 32-bit pixel.
const std::string kDist = SKARNID_DIST_DIR;

TEST(DesktopEntries, IconsAreDrawnAndBothProgramsSetThem) {
  for (const char* name : {"skarnid-online.png", "mapwright.png"}) {
    SDL_Surface* icon = IMG_Load((kDist + "/Icons/" + name).c_str());
    ASSERT_NE(icon, nullptr) << name;
    EXPECT_EQ(icon->w, 128);
    EXPECT_EQ(icon->h, 128);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(icon, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_NE(argb, nullptr);
    // `clear` counts fully transparent pixels (alpha byte 0). `colours` counts every change
    // between consecutive pixels in row order, so a flat single-colour icon with clear corners
    // scores only a few changes, far below the 2000 required.
    int clear = 0, colours = 0;
    uint32_t last = 0;
    for (int i = 0; i < argb->w * argb->h; ++i) {
      const uint32_t p = static_cast<const uint32_t*>(argb->pixels)[i];
      clear += (p >> 24) == 0;
      colours += p != last;
      last = p;
    }
    EXPECT_GT(clear, 200) << name << ": transparent corners";
    EXPECT_GT(colours, 2000) << name << ": shaded, not flat";
    SDL_FreeSurface(argb);
    SDL_FreeSurface(icon);
  }
  // A program folder of its own: the splash picture, the sounds and the icons.
  e2e::TempFolder temp("window_icons");
  // The settings select windowed mode and name a profile, so neither program needs anything beyond
  // this folder.
  const std::string root = temp / "program";
  ASSERT_TRUE(e2e::MakeProgramFolder(root, "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=pilot\r\n"));
  ASSERT_TRUE(platform::CreateDirectories(root + "/Icons"));
  std::string bytes;
  // The fresh folder has no icons of its own, so both shipped icons are copied into its Icons
  // folder before either program starts.
  for (const char* file : {"Icons/skarnid-online.png", "Icons/mapwright.png"}) {
    ASSERT_TRUE(platform::ReadFileBytes(kDist + "/" + file, bytes)) << file;
    ASSERT_TRUE(platform::WriteFileBytes(root + "/" + file, bytes));
  }
  // Three frames with a fixed step are enough to open the window. The trace must then hold exactly
  // one `window_icon` line that also reports ok true.
  const e2e::RunResult game = e2e::RunProgram(
      kDist + "/SkarnidOnline", {"--root", root, "--frames", "3", "--fixed-step", "15", "--trace", temp / "game.trace"});
  ASSERT_EQ(game.exitCode, 0) << game.output;
  EXPECT_EQ(e2e::FindLines(e2e::ReadLines(temp / "game.trace"), {"\"event\":\"window_icon\"", "\"ok\":true"}).size(), 1u);
  const e2e::RunResult editor =
      e2e::RunProgram(kDist + "/Mapwright", {"--root", root, "--frames", "3", "--fixed-step", "15", "--trace", temp / "editor.trace"});
  ASSERT_EQ(editor.exitCode, 0) << editor.output;
  EXPECT_EQ(e2e::FindLines(e2e::ReadLines(temp / "editor.trace"), {"\"event\":\"window_icon\"", "\"ok\":true"}).size(), 1u);
}

TEST(DesktopEntries, TheInstallScriptWritesMenuEntriesAndIconsForTheUser) {
  e2e::TempFolder temp("desktop_install");
  // `XDG_DATA_HOME` points at the temporary folder, so the script writes its entries and icons
  // there instead of into the user's data folder. The run gets an empty work folder and 60
  // seconds.
  const e2e::RunResult run = e2e::RunProgram("/bin/bash", {SKARNID_SOURCE_DIR "/scripts/install-desktop.sh", kDist}, "",
                                             60, {"XDG_DATA_HOME=" + temp.Path()});
  ASSERT_EQ(run.exitCode, 0) << run.output;
  struct Entry { const char* file; const char* name; const char* program; const char* icon; } entries[] = {
      {"skarnid-online.desktop", "Name=Skarnid Online", "SkarnidOnline", "skarnid-online"},
      {"mapwright.desktop", "Name=Mapwright", "Mapwright", "mapwright"},
  };
  // Each menu entry must begin with the header line, and each expected key line must appear whole,
  // followed by a newline. `Exec` holds the quoted program path and `Path` holds the program
  // folder.
  for (const Entry& e : entries) {
    std::string text;
    ASSERT_TRUE(platform::ReadFileBytes(temp / (std::string("applications/") + e.file), text)) << e.file;
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
    for (const std::string& line : {std::string("Type=Application"), std::string(e.name),
                                    "Exec=\"" + kDist + "/" + e.program + "\"", "Icon=" + std::string(e.icon),
                                    "Path=" + kDist, std::string("Terminal=false")})
      EXPECT_NE(text.find(line + "\n"), std::string::npos) << e.file << " lacks " << line;
    // The icon has to land under the hicolor theme's 128x128 apps folder, named after the entry's
    // `Icon` key.
    EXPECT_TRUE(platform::FileExists(temp / (std::string("icons/hicolor/128x128/apps/") + e.icon + ".png")));
  }
}

}  // namespace
