/*
 * A replay is recorded by wrapping the window's hooks. The input step begins, extends and ends the
 * recording. The frame end notes the clock for the next frame's pause check. The cheat, give-up
 * and session hooks add events and messages stamped with frame indices. Finish names and writes
 * the file and keeps the result as the last replay.
 */
#include "game/replay/recorder.h"

#include <algorithm>

#include "game/autopilot/autoplay.h"
#include "game/net/session.h"
#include "game/player/jugador.h"
#include "game/replay/replay_state.h"
#include "game/shell/flow.h"
#include "game/shell/principal.h"
#include "game/web/web_service.h"
#include "platform/paths.h"

namespace game {
namespace {

// How long a stage start waits for a ticket asked for and not answered yet.
constexpr int kTicketWaitMs = 2000;

bool Online(TF_Principal& w) {
  const NetSession* session = w.Session();
  return session && session->Connected();
}

}  // namespace

void ReplayRecorder::Install() {
  ShellHooks& h = w_.Hooks;
  // Each hook keeps the one it replaces and calls it first, so the earlier handlers still run, and
  // run before the recorder.
  h.inputStep = [this, before = std::move(h.inputStep)](int moveCount) {
    if (before) before(moveCount);
    InputStep();
  };
  h.frameEnd = [this, before = std::move(h.frameEnd)] {
    if (before) before();
    endLimit_ = w_.Frame.TimeLimitEnd;
    endTick_ = w_.Frame.FrameTick;
  };
  h.cheatUsed = [this, before = std::move(h.cheatUsed)](int number) {
    if (before) before(number);
    // The stamp is the number of frames recorded so far, which is the index of the next frame.
    // Playback acts on an event before that frame's input.
    if (recording_)
      replay_.events.push_back({static_cast<int>(replay_.frames.size()), replay::EventKind::Cheat, number});
  };
  h.gaveUp = [this, before = std::move(h.gaveUp)] {
    if (before) before();
    if (recording_) replay_.events.push_back({static_cast<int>(replay_.frames.size()), replay::EventKind::GiveUp, 0});
  };
  // An online game: what the session hands to play, at the frame under way (the online step
  // comes after the frame's input step; a window over the game polls before the next frame).
  if (NetSession* session = w_.Session())
    session->OnInput = [this](const NetSession::Input& in) {
      // Stamped one frame back, on the frame this frame's input step recorded. Messages stop at
      // the cap, and each keeps at most kMaxNetBytes bytes.
      if (recording_ && replay_.online && replay_.net.size() < replay::kMaxNetMessages)
        replay_.net.push_back({static_cast<int>(replay_.frames.size()) - 1, static_cast<replay::NetKind>(in.kind),
                               in.player, in.bytes.substr(0, replay::kMaxNetBytes)});
    };
}

void ReplayRecorder::InputStep() {
  const FrameState& f = w_.Frame;
  if (!recording_) {
    // State 5 with nothing recorded begins a replay. State 4 asks for the ticket ahead of the
    // start.
    if (f.GameState == 5 && enabled_ && !w_.Autopilot().DemoRunning() && w_.LocalPlayer()) Begin();
    else if (f.GameState == 4 && enabled_) AskTicket();
    return;
  }
  // The frame that leaves states 5 to 7, or one that would pass a size cap, is not recorded. The
  // replay is written instead.
  if (f.GameState < 5 || f.GameState > 7 || replay_.frames.size() >= replay::kMaxFrames ||
      replay_.net.size() >= replay::kMaxNetMessages) {
    Finish();
    return;
  }
  if (!replay_.frames.empty()) {
    // Time the frames did not count (a pause, a window over the game) that the time limit did
    // count: a replay's clock moves the limit by as much.
    const int64_t now = w_.Frame.TimeLimitEnd - f.FrameTick;
    // Remaining time should shrink by exactly this frame's elapsed time. With 60000 ms left at the
    // last frame end and 16 ms elapsed, 59984 is expected. Any other value is stored as a clock
    // event holding the difference.
    const int64_t expected = endLimit_ - endTick_ - f.RawElapsed;
    if (now != expected)
      replay_.events.push_back(
          {static_cast<int>(replay_.frames.size()), replay::EventKind::Clock, static_cast<int>(now - expected)});
  }
  replay_.frames.push_back({static_cast<uint16_t>(std::clamp(f.RawElapsed, 0, replay::kMaxElapsedMs)),
                            replay::BitsOf(w_.DXInput.Current())});
}

void ReplayRecorder::AskTicket() {
  const std::string& stage = w_.Flow().ChosenStage;
  if (stage.empty() || stage == askedStage_ || Online(w_)) return;
  askedStage_ = stage;
  askedDigest_ = replay::StageFilesDigest(w_.ProgramFolder(), stage);
  w_.Flow().Web().RequestPlayTicket(askedStage_, askedDigest_);
}

void ReplayRecorder::StartFromTicket() {
  GameFlow& flow = w_.Flow();
  if (flow.ChosenStage != askedStage_) AskTicket();   // started without the room (--stage)
  // Waits up to kTicketWaitMs for the answer. Clearing askedStage_ makes a later start of the same
  // stage ask again.
  const std::string ticket = flow.Web().TakePlayTicket(askedStage_, askedDigest_, kTicketWaitMs);
  askedStage_.clear();
  // With no ticket, the start keeps the ordinary random state and time limit.
  if (ticket.empty()) return;
  replay_.ticket = ticket;
  w_.Automation().GetRandom() = platform::Random(replay::TicketRandom(ticket));
  // The limit restarts from now as the stage's whole limit in seconds, with a negative limit
  // counting as zero.
  w_.Frame.TimeLimitEnd =
      static_cast<int64_t>(w_.Frame.FrameTick) + static_cast<int64_t>(std::max(0, flow.ChosenInfo().timeLimit)) * 1000;
}

void ReplayRecorder::Begin() {
  replay_ = replay::Replay{};
  if (!Online(w_)) StartFromTicket();
  replay::TakeStart(w_, replay_);
  if (Online(w_)) replay::TakeOnline(w_, *w_.Session(), replay_);
  recording_ = true;
  // Begin records the start frame itself, and the InputStep that called it returns without adding
  // another.
  replay_.frames.push_back({static_cast<uint16_t>(std::clamp(w_.Frame.RawElapsed, 0, replay::kMaxElapsedMs)),
                            replay::BitsOf(w_.DXInput.Current())});
}

void ReplayRecorder::Finish() {
  if (!recording_) return;
  recording_ = false;
  if (const TJugador* me = w_.LocalPlayer()) {
    replay_.score = me->Score;
    replay_.total = me->TotalScore;
    replay_.cleared = me->ResultCode == kResultCompleted;
  }
  std::string path = target_;
  if (path.empty()) {
    const std::string folder = w_.WritePath("Replays");
    if (!platform::DirectoryExists(folder)) platform::CreateDirectories(folder);
    std::string stamp = replay_.date.substr(0, 19);   // "YYYY-MM-DD HH:MM:SS"
    stamp.erase(std::remove_if(stamp.begin(), stamp.end(), [](char c) { return c == '-' || c == ':'; }), stamp.end());
    std::replace(stamp.begin(), stamp.end(), ' ', '-');
    const std::string base = folder + "/" + stamp + "-" + replay_.stage + (replay_.online ? "-online" : "");
    path = base + replay::kReplayExtension;
    for (int n = 2; platform::FileExists(path); ++n) path = base + "-" + std::to_string(n) + replay::kReplayExtension;
  }
  const std::string bytes = replay::Write(replay_);
  const bool ok = platform::WriteFileBytes(path, bytes);
  w_.Automation().TraceEvent("replay_saved", {{"file", path},
                                              {"frames", static_cast<int>(replay_.frames.size())},
                                              {"bytes", static_cast<int>(bytes.size())},
                                              {"ok", ok}});
  // The replay is kept as the last one even when writing failed. Only the file name and bytes are
  // emptied in that case.
  last_ = std::move(replay_);
  replay_ = replay::Replay{};
  lastFile_ = ok ? path : std::string();
  lastBytes_ = ok ? bytes : std::string();
}

}  // namespace game
