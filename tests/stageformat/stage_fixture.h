#pragma once
// A throw-away program folder with one stage, Mapas/<name>/, for the stage-file tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/paths.h"
#include "stageformat/stage_folder.h"

namespace stage_test {

// A minimal valid stage as the editor saves it (CRC is written by SealDigest()).
inline constexpr const char* kConfig12 = "[Configuracion]\r\nVersionEditor=12\r\n";

class TempProgram {
public:
  explicit TempProgram(const std::string& stageName = "Test1") : name_(stageName) {
    char tmpl[] = "/tmp/skarnid_stage_XXXXXX";
    const char* made = mkdtemp(tmpl);
    root_ = made ? made : "/tmp";
    platform::CreateDirectories(StageDir() + "/Graficos");
  }
  ~TempProgram() {
    if (root_.rfind("/tmp/skarnid_stage_", 0) == 0) std::system(("rm -rf '" + root_ + "'").c_str());
  }
  TempProgram(const TempProgram&) = delete;
  TempProgram& operator=(const TempProgram&) = delete;

  const std::string& Root() const { return root_; }
  std::string StageDir() const { return root_ + "/Mapas/" + name_; }
  stage::StageLocation Where() const { return *stage::LocateStage(root_, name_); }

  // Writes a file of the stage (relative path with "/"), creating its folders.
  void Put(const std::string& relative, const std::string& bytes) const { PutAt(StageDir() + "/" + relative, bytes); }
  // Writes a file of the program folder (the shared enemy data).
  void PutShared(const std::string& relative, const std::string& bytes) const { PutAt(root_ + "/" + relative, bytes); }
  std::string Get(const std::string& relative) const {
    std::string bytes;
    platform::ReadFileBytes(StageDir() + "/" + relative, bytes);
    return bytes;
  }

  // The files of a stage the game loads: Config.ini (format 12), Info.ini, one image, the map
  // and events given.
  void MakeStage(const std::string& map, const std::string& events, const std::string& configExtra = "") const {
    Put("Config.ini", std::string(kConfig12) + configExtra);
    Put("Info.ini", "[Datos]\r\nNombre=Test stage\r\n");
    Put("Graficos/roca.bmp", "BM");
    Put("mapa.pmg", map);
    Put("eventos.pme", events);
  }

private:
  static void PutAt(const std::string& path, const std::string& bytes) {
    size_t slash = path.rfind('/');
    platform::CreateDirectories(path.substr(0, slash));
    ASSERT_TRUE(platform::WriteFileBytes(path, bytes)) << path;
  }
  std::string root_;
  std::string name_;
};

}  // namespace stage_test
