/*
 * Lists the replay files of a folder from their headers and runs a modal picker over them.
 * ListReplays reads only each file's header into a ReplayEntry and skips any file it cannot use,
 * then sorts the entries newest first. ShowReplaysWindow lists the Replays folder of the write
 * path and moves a highlighted row through a twelve-row scrolling table as keys arrive. On Enter
 * it reads the chosen file whole into the caller's Replay. Each call ends with exactly one
 * "replays_window" trace, with the chosen file only when a replay was read.
 */
#include "game/replay/replays_window.h"

#include <imgui.h>

#include <algorithm>
#include <filesystem>

#include "game/frontend/game_modal.h"
#include "game/frontend/language.h"
#include "game/frontend/window_host.h"
#include "game/shell/flow.h"
#include "game/shell/principal.h"
#include "platform/paths.h"
#include "stageformat/stage_list.h"

namespace game {
namespace {

// Window size and table layout in pixels: row n of the table is drawn at y = kTop + n *
// kRowHeight, so row 2 sits at 34 + 36 = 70.
constexpr float kWidth = 560, kHeight = 297, kRowHeight = 18, kTop = 34, kLeft = 12;
constexpr int kRows = 12;
// The x of each of the four cells, in the order of the cells array built for each row.
constexpr float kColumns[] = {kLeft, 150, 280, 380};   // stage, player, total, date
const ImVec4 kWhite(1, 1, 1, 1), kRed(1, 0.2f, 0.2f, 1);

// A stage as the room names it (its own name for the player's language where it has one); the
// folder when the stage is not listed.
std::string ShownStageName(TF_Principal& w, const std::string& folder) {
  const GameFlow& flow = w.Flow();
  const int index = flow.StageIndex(folder);
  // The folder stands in both for an unlisted stage and when no language is loaded, because the
  // shown texts are picked by the language's name.
  if (index < 0 || !w.Lang()) return folder;
  return stage::ShownTexts(flow.Stages[static_cast<size_t>(index)], w.Lang()->CurrentName()).name;
}

}  // namespace

std::vector<ReplayEntry> ListReplays(const std::string& folder) {
  std::vector<ReplayEntry> entries;
  // The error_code overloads keep a missing folder or a failing entry from throwing. A failed
  // directory_iterator is an empty range, a failed is_regular_file is false, and a failed
  // file_size gives its largest value, so that file fails the size test.
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(folder, error)) {
    if (!item.is_regular_file(error) || item.path().extension() != replay::kReplayExtension) continue;
    if (item.file_size(error) > replay::kMaxOnlineReplayBytes) continue;
    std::string bytes, why;
    replay::Replay r;
    // Only the header is parsed here; ShowReplaysWindow reads the whole replay again once a row is
    // chosen.
    if (!platform::ReadFileBytes(item.path().string(), bytes) || !replay::ReadHeader(bytes, r, why)) continue;
    entries.push_back({item.path().string(), r.stage, r.player, r.date, r.total, r.online.has_value()});
  }
  // Dates compare as strings, descending; equal dates fall back to the file path, also descending.
  std::sort(entries.begin(), entries.end(), [](const ReplayEntry& a, const ReplayEntry& b) {
    return a.date != b.date ? a.date > b.date : a.file > b.file;
  });
  return entries;
}

bool ShowReplaysWindow(TF_Principal& w, replay::Replay& chosen) {
  const std::vector<ReplayEntry> entries = ListReplays(w.WritePath("Replays"));
  WindowHost* host = w.Host();
  bool picked = false;
  if (host && !entries.empty()) {
    const std::string title = w.Lang() ? w.Lang()->Message("m122") : "";
    // selected indexes entries; first is the index of the entry shown in the top row.
    int selected = 0, first = 0;
    enum class Ending { None, Play, Cancel } ending = Ending::None;
    const platform::ModalResult run = RunGameModal(*host, [&](const ModalKeys& keys) {
      for (SDL_Keycode key : keys) {
        // Down stops at the last entry and Up at the first. Several keys in one frame apply in
        // order, so a later Enter or Escape replaces an earlier ending.
        if (key == SDLK_DOWN) selected = std::min(selected + 1, static_cast<int>(entries.size()) - 1);
        else if (key == SDLK_UP) selected = std::max(selected - 1, 0);
        else if (key == SDLK_RETURN || key == SDLK_KP_ENTER) ending = Ending::Play;
        else if (key == SDLK_ESCAPE) ending = Ending::Cancel;
      }
      // Scrolls just enough to keep selected among the kRows visible rows. With 12 rows, selecting
      // 14 while first is 0 gives clamp(0, 3, 14) = 3, so entries 3 to 14 show.
      first = std::clamp(first, std::max(0, selected - kRows + 1), selected);
      BeginGameWindow("##replays", kWidth, kHeight, host->translucent, true);
      ImGui::SetCursorPos(ImVec2(kLeft, 10));
      ImGui::TextUnformatted(title.c_str());
      for (int row = 0; row < kRows && first + row < static_cast<int>(entries.size()); ++row) {
        const ReplayEntry& e = entries[static_cast<size_t>(first + row)];
        const ImVec4& colour = first + row == selected ? kRed : kWhite;
        const std::string stage = ShownStageName(w, e.stage);
        const std::string cells[] = {e.online ? stage + " (online)" : stage, e.player, std::to_string(e.total), e.date};
        for (size_t c = 0; c < std::size(cells); ++c) {
          ImGui::SetCursorPos(ImVec2(kColumns[c], kTop + static_cast<float>(row) * kRowHeight));
          ImGui::TextColored(colour, "%s", cells[c].c_str());
        }
      }
      ImGui::End();
      // Returning true ends the modal; ending tells the code after it which key did so.
      return ending != Ending::None;
    });
    // Escape, or a modal that ends any other way, leaves picked false.
    if (run == platform::ModalResult::Done && ending == Ending::Play) {
      std::string bytes, error;
      picked = platform::ReadFileBytes(entries[static_cast<size_t>(selected)].file, bytes) &&
               replay::Read(bytes, chosen, error);
      // A failed ReadFileBytes skips Read, so its message shows the file with an empty error text.
      if (!picked) w.ShowMessage(entries[static_cast<size_t>(selected)].file + ": " + error);
    }
    if (picked) w.Automation().TraceEvent("replays_window", {{"replays", static_cast<int>(entries.size())},
                                                             {"chosen", entries[static_cast<size_t>(selected)].file}});
  } else if (w.Lang()) {
    w.ShowMessage(w.Lang()->Message("m123"));
  }
  if (!picked) w.Automation().TraceEvent("replays_window", {{"replays", static_cast<int>(entries.size())}, {"chosen", ""}});
  return picked;
}

}  // namespace game
