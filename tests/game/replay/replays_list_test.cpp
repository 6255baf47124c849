// The menu's replays window lists the readable replays of the folder, newest first, and leaves
// out what is not a replay (another extension, a damaged header, a file over the size limit); an
// online game's is marked.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "game/replay/replays_window.h"
#include "platform/paths.h"

namespace {

using namespace game;

TEST(ReplaysList, NewestFirstAndOnlyReadableReplays) {
  const std::string folder =
      (std::filesystem::temp_directory_path() / ("replays-list-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(folder);
  const auto put = [&](const std::string& name, const std::string& stage, const std::string& date, int total,
                       bool online = false) {
    replay::Replay r;
    if (online) r.online = replay::OnlineStart{};
    r.stage = stage;
    r.player = "ana";
    r.date = date;
    r.total = total;
    r.frames = {{15, 0}};
    ASSERT_TRUE(platform::WriteFileBytes(folder + "/" + name, replay::Write(r)));
  };
  put("a.skr", "Orbita", "2026-12-13 10:00:00 UTC", 100);
  put("b.skr", "Cueva", "2026-12-13 12:00:00 UTC", 300);
  put("c.skr", "Nebula", "2026-12-12 23:59:59 UTC", 200, true);
  put("not-a-replay.txt", "Orbita", "2026-12-14 00:00:00 UTC", 1);
  ASSERT_TRUE(platform::WriteFileBytes(folder + "/damaged.skr", "Skarnid Online replay 1\nStage: x\n\n"));
  ASSERT_TRUE(platform::WriteFileBytes(folder + "/huge.skr", std::string(replay::kMaxReplayBytes + 1, 'x')));

  const std::vector<ReplayEntry> list = ListReplays(folder);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].stage, "Cueva");
  EXPECT_EQ(list[0].total, 300);
  EXPECT_EQ(list[1].stage, "Orbita");
  EXPECT_EQ(list[2].stage, "Nebula");
  EXPECT_TRUE(list[2].online);
  EXPECT_FALSE(list[0].online);
  EXPECT_EQ(list[0].player, "ana");
  EXPECT_EQ(list[0].file, folder + "/b.skr");
  EXPECT_TRUE(ListReplays(folder + "/missing").empty());
  std::filesystem::remove_all(folder);
}

}  // namespace
