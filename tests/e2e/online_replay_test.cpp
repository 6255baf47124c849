// Online games recorded and played back, end to end: a host and a guest (two real copies of the
// game on 127.0.0.1, a lobby for the host's listing) play a stage together, the autopilot flying
// each ship (`--autopilot` alone). Each copy writes its replay into its Replays folder, marked
// online; `SkarnidOnline --replay FILE` then plays each one headless, with no peer to talk to: the
// same trace events of play from the stage's start, frame for frame, and that copy's score. The
// guest's plays from its menu's replays window too, and the menu comes back.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/replay/replay_file.h"
#include "platform/paths.h"
#include "tests/e2e/e2e_support.h"

namespace {

namespace fs = std::filesystem;
namespace replay = game::replay;

struct Copy {
  std::string name, folder, trace, script;
  std::unique_ptr<e2e::RunningProgram> program;
  e2e::RunResult run{};
};

// The one online replay of a copy's Replays folder (empty when there is not exactly one).
std::string OnlineReplayOf(const Copy& c) {
  std::vector<std::string> found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(c.folder + "/Replays", error))
    if (entry.path().filename().string().ends_with("-online.skr")) found.push_back(entry.path().string());
  return found.size() == 1 ? found.front() : "";
}

// Lines of the trace that tell how the run was driven rather than what played: the machine's
// poll pace and the lobby's replies (a replay opens no socket and asks no web service).
std::vector<std::string> PlayOf(const std::string& trace) {
  return e2e::PlayTrace(e2e::ReadLines(trace), {"\"event\":\"net_pace\"", "\"event\":\"web_"});
}

TEST(OnlineReplay, AHostAndAGuestEachPlayTheirRecordedGameBackTheSame) {
  e2e::TempFolder temp("online_replay");
  const int port = e2e::FreePort();
  ASSERT_GT(port, 0);
  e2e::RunningProgram lobby(SKARNID_DIST_DIR "/skarnid-lobby",
                            {"--port", "0", "--db", temp / "lobby.db", "--stages", SKARNID_DIST_DIR, "--verifier", "none"});
  const int lobbyPort = e2e::LobbyPort(lobby);
  ASSERT_GT(lobbyPort, 0) << lobby.OutputSoFar();
  httplib::Client http("127.0.0.1", lobbyPort);
  for (const char* name : {"hugo", "ana"}) {
    const httplib::Params form = {{"nombre", name}, {"clave", "x"}, {"clave2", "x"}};
    auto registered = http.Post("/skarnid/online/registro.php", form);
    ASSERT_TRUE(registered && registered->body.find("Cuenta creada") != std::string::npos) << name;
  }
  // The host creates the game (menu item 2), chooses the highlighted stage and starts it; the guest
  // joins by the address and port typed in the games window (corner at 80, 91).
  const std::string host = "at 150 key PRESS Down\nat 155 key PRESS Down\nat 160 key PRESS Space\n"
                           "at 400 key PRESS Space\nat 560 key PRESS Space\n";
  const std::string guest = e2e::JoinByAddressScript(port);
  // Frames of 40 ms: about 25 s of the stage each. The guest ends first (mid-stage: its replay
  // is written as the program closes), then the host.
  const struct {
    const char* name;
    std::string settings, script;
    int frames;
  } plans[] = {{"hugo", "Puerto=" + std::to_string(port) + "\r\n", host, 1350},
               {"ana", "", guest, 1200}};
  std::vector<Copy> copies;
  for (const auto& plan : plans) {
    Copy c;
    c.name = plan.name;
    c.folder = temp / c.name;
    c.trace = temp / (c.name + ".trace");
    c.script = temp / (c.name + ".script");
    ASSERT_EQ(std::system(("cp -r '" SKARNID_DIST_DIR "' '" + c.folder + "'").c_str()), 0);
    fs::remove_all(c.folder + "/Replays");
    ASSERT_TRUE(platform::WriteFileBytes(
        c.folder + "/Skarnid Online.ini",
        "[Pantalla]\r\nPantallaCompleta=0\r\n[Perfil]\r\nNombre=" + c.name + "\r\nContrasenya=x\r\n[Conexiones]\r\n" +
            plan.settings + "MapearPuerto=0\r\nURL=http://127.0.0.1:" + std::to_string(lobbyPort) +
            "/skarnid/online\r\n[Configuracion]\r\nIntervalo=40\r\n"));
    ASSERT_TRUE(platform::WriteFileBytes(c.script, plan.script));
    c.program = std::make_unique<e2e::RunningProgram>(
        c.folder + "/SkarnidOnline",
        std::vector<std::string>{"--root", c.folder, "--seed", "7", "--frames", std::to_string(plan.frames), "--script",
                                 c.script, "--trace", c.trace, "--autopilot"});
    copies.push_back(std::move(c));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
  }
  for (Copy& c : copies) {
    c.run = c.program->Wait(180);
    ASSERT_EQ(c.run.exitCode, 0) << c.name << "\n" << c.run.output;
  }
  ASSERT_TRUE(e2e::Traced(copies[1].trace, {"\"step\":\"start_from_host\""})) << "the guest never started the stage";

  replay::Replay guestReplay;
  for (const Copy& c : copies) {
    SCOPED_TRACE(c.name);
    const std::string file = OnlineReplayOf(c);
    ASSERT_FALSE(file.empty()) << "no online replay in " << c.folder << "/Replays";
    std::string bytes, error;
    replay::Replay recorded;
    ASSERT_TRUE(platform::ReadFileBytes(file, bytes));
    ASSERT_TRUE(replay::Read(bytes, recorded, error)) << error;
    ASSERT_TRUE(recorded.online);
    const bool hosting = c.name == "hugo";
    EXPECT_EQ(recorded.online->host, hosting);
    EXPECT_EQ(recorded.online->index, hosting ? 1 : 2);
    ASSERT_EQ(recorded.online->others.size(), 1u);
    EXPECT_EQ(recorded.online->others[0].name, hosting ? "ana" : "hugo");
    ASSERT_GT(recorded.frames.size(), 300u);
    EXPECT_GT(recorded.net.size(), 100u) << "what the other copy sent is kept";
    const double minutes = recorded.DurationMs() / 60000.0;
    std::printf("[ %s ] online replay: %zu frames, %zu messages, %zu bytes, %.0f bytes a minute\n", c.name.c_str(),
                recorded.frames.size(), recorded.net.size(), bytes.size(), bytes.size() / minutes);

    const std::string backTrace = temp / (c.name + ".back.trace");
    const e2e::RunResult back = e2e::RunProgram(
        c.folder + "/SkarnidOnline", {"--root", c.folder, "--replay", file, "--trace", backTrace, "--draw", "shots"}, "",
        300);
    ASSERT_EQ(back.exitCode, 0) << back.output;
    EXPECT_NE(back.output.find("replay_result score=" + std::to_string(recorded.score) + " total=" +
                               std::to_string(recorded.total)),
              std::string::npos)
        << back.output;
    // The frames of the replay, compared line for line (the recording's last frame goes on into
    // the program's end, which the replay does not play).
    const auto recordedFrames = [&](std::vector<std::string> lines) {
      std::erase_if(lines, [&](const std::string& l) { return std::atoi(l.c_str()) >= static_cast<int>(recorded.frames.size()) - 1; });
      return lines;
    };
    const std::vector<std::string> played = recordedFrames(PlayOf(c.trace));
    const std::vector<std::string> again = recordedFrames(PlayOf(backTrace));
    ASSERT_GT(played.size(), 10u);
    EXPECT_EQ(again, played);
    // Play that depends on the other copy: the guest's enemies are the host's, announced to it.
    if (!hosting) {
      EXPECT_FALSE(e2e::FindLines(played, {"enemy"}).empty());
    }
    // Nothing was sent: the replay opened no session of its own.
    EXPECT_TRUE(e2e::FindLines(e2e::ReadLines(backTrace), {"\"step\":\"hosting\""}).empty());
    EXPECT_TRUE(e2e::FindLines(e2e::ReadLines(backTrace), {"\"step\":\"joined\""}).empty());
    if (!hosting) guestReplay = recorded;
  }

  // The guest's replay from its menu's replays window (F6, Enter): the same score, then the menu
  // again, and nothing recorded.
  const Copy& ana = copies[1];
  ASSERT_TRUE(platform::WriteFileBytes(temp / "f6.script", "at 70 key PRESS F6\nat 75 key PRESS Return\n"));
  const int frames = 100 + static_cast<int>(guestReplay.frames.size());
  const e2e::RunResult menu = e2e::RunProgram(
      ana.folder + "/SkarnidOnline",
      {"--root", ana.folder, "--fixed-step", "100", "--frames", std::to_string(frames), "--script", temp / "f6.script",
       "--trace", temp / "f6.trace"},
      "", 300);
  ASSERT_EQ(menu.exitCode, 0) << menu.output;
  const std::vector<std::string> f6 = e2e::ReadLines(temp / "f6.trace");
  EXPECT_EQ(e2e::FindLines(f6, {"\"event\":\"replays_window\"", "-online.skr"}).size(), 1u);
  const auto ends = e2e::FindLines(f6, {"\"event\":\"replay_end\""});
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_NE(ends[0].find("\"score\":" + std::to_string(guestReplay.score) + ","), std::string::npos) << ends[0];
  EXPECT_FALSE(e2e::FindLines(f6, {"\"event\":\"state\"", "\"from\":6", "\"to\":2"}).empty());
  EXPECT_TRUE(e2e::FindLines(f6, {"\"event\":\"replay_saved\""}).empty());
}

}  // namespace
