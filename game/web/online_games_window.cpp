/*
 * Runs the online games window. ShowModal fetches the list through Search, then runs a modal loop.
 * In that loop, Draw reads the keys and draws the column titles, the rows, the direct connection
 * fields and the three buttons, and records the chosen ending in ending_. A Search ending fetches
 * the list again and loops; a Join ending hands the chosen target to JoinAddress, JoinPort and the
 * web service's Published. GamesListView holds the entries, the scroll and the selection that
 * drawing reads and clicks change. ChooseJoinTarget decides between a selected row and the typed
 * fields.
 */
#include "game/web/online_games_window.h"

#include <imgui.h>

#include <algorithm>
#include <functional>

#include "game/frontend/cursor.h"
#include "game/frontend/language.h"
#include "game/frontend/message_windows.h"
#include "game/web/web_service.h"
#include "platform/automation.h"
#include "platform/text.h"

namespace game {
namespace {

// The leading ## makes the ImGui label an ID only, so no title text shows.
constexpr const char* kWindowId = "##TF_PartidasOnline";
// Layout is in pixels from the window's top left corner. The five column arrays follow the order
// of GamesColumn.
constexpr float kTitleTop = 8, kRowTop = 30, kRowHeight = 17;
constexpr float kColumnLeft[] = {12, 130, 176, 290, 376};
constexpr float kColumnWidth[] = {114, 42, 110, 82, 140};
constexpr float kArrowLeft = 526, kArrowSize = 22;
constexpr float kDirectTop = 214, kIpLeft = 170, kIpWidth = 150, kPortLabelLeft = 336, kPortLeft = 396, kPortWidth = 60;
constexpr float kGamesButtonTop = 254, kGamesButtonWidth = 168, kGamesButtonHeight = 30;
constexpr float kGamesButtonLeft[] = {12, 196, 380};
const ImVec4 kWhite(1, 1, 1, 1), kRed(1, 0.2f, 0.2f, 1), kGrey(0.5f, 0.5f, 0.5f, 1), kNavy(0, 0, 0.5f, 1),
    kBlack(0, 0, 0, 1);

// Lets InputText grow the std::string it edits. On a resize request the string takes the new
// length, and ImGui is pointed at its buffer, which may have moved.
int ResizeCallback(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    text->resize(static_cast<size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}

// Gives the text of one cell, used both for drawing and as the sort key. Every column but the
// level is lower-cased, so sorting ignores case.
std::string CellText(const web::TPartida& p, int column) {
  switch (column) {
    case 0: return platform::ToLowerUtf8(p.Fase);
    case 1: return std::to_string(p.Nivel);
    case 2: return platform::ToLowerUtf8(p.Servidor);
    case 3: return platform::ToLowerUtf8(p.Sesion);
    default: return platform::ToLowerUtf8(p.NombresJugadores);
  }
}

}  // namespace

void GamesListView::Reset() {
  FirstVisible = 1;
  Selected = -1;
}

void GamesListView::ScrollUp() {
  if (FirstVisible > 1) --FirstVisible;
}

void GamesListView::ScrollDown() {
  // Scrolling stops when the last entry sits in row 10. With 15 entries FirstVisible reaches at
  // most 6, which shows entries 5 to 14.
  if (FirstVisible < static_cast<int>(Entries.size()) - 9) ++FirstVisible;
}

int GamesListView::EntryOfRow(int row) const {
  // Both FirstVisible and row are 1-based, hence the -2: row 1 with FirstVisible 1 is entry 0.
  const int index = row + FirstVisible - 2;
  return row >= 1 && row <= kGamesRows && index >= 0 && index < static_cast<int>(Entries.size()) ? index : -1;
}

void GamesListView::ClickRow(int row) {
  // A click on an empty row keeps the current selection.
  if (EntryOfRow(row) >= 0) Selected = EntryOfRow(row);
}

void GamesListView::SortBy(GamesColumn column) {
  const bool descending = SortDescending;
  const auto key = [column](const web::TPartida& p) { return CellText(p, static_cast<int>(column)); };
  // The sort is stable, so entries with equal keys keep their previous order. The level compares
  // as a number; every other column compares as lower-cased text.
  std::stable_sort(Entries.begin(), Entries.end(), [&](const web::TPartida& a, const web::TPartida& b) {
    if (column == GamesColumn::Nivel) return descending ? a.Nivel > b.Nivel : a.Nivel < b.Nivel;
    return descending ? key(a) > key(b) : key(a) < key(b);
  });
  // The direction flips on every sort whatever the column, so the first click sorts ascending and
  // the next one descending.
  SortDescending = !SortDescending;
}

JoinTarget ChooseJoinTarget(const GamesListView& list, std::string_view typedAddress, std::string_view typedPort) {
  JoinTarget target;
  // A selection out of range counts as none and falls back to the typed fields.
  if (list.Selected >= 0 && list.Selected < static_cast<int>(list.Entries.size())) {
    const web::TPartida& p = list.Entries[static_cast<size_t>(list.Selected)];
    target.address = p.IP;
    target.port = p.Puerto;
    target.fromList = true;
  } else {
    target.address = platform::Trim(typedAddress);
    // Example: a typed port of abc, or an empty field, gives 6500.
    if (!web::ReadInteger(platform::Trim(typedPort), target.port)) target.port = kDefaultGamePort;
  }
  return target;
}

TF_PartidasOnline::TF_PartidasOnline(WindowHost& host, MessageWindows& messages, WebService& web)
    : host_(host), messages_(messages), web_(web) {
  // Keys l1 to l8 give the labels, and b1 to b3 give the join, search and cancel buttons.
  auto caption = [&](const char* key) { return host.language.Text("PartidasOnline", key); };
  l_tfase = caption("l1");
  l_tnivel = caption("l2");
  l_tservidor = caption("l3");
  l_tsesion = caption("l4");
  l_tjugadores = caption("l5");
  l_Directo = caption("l6");
  l_Ip = caption("l7");
  l_Puerto = caption("l8");
  sb_Unirse = caption("b1");
  sb_Buscar = caption("b2");
  sb_Cancelar = caption("b3");
}

bool TF_PartidasOnline::Search() {
  // The wait box covers the blocking fetch and is closed before anything else happens.
  messages_.ShowWaitBox(host_.language.Message("m71"));
  const GamesReply reply = web_.ReadGames(List.Entries);
  messages_.CloseWaitBox();
  // A new list goes back to the top with nothing selected.
  List.Reset();
  host_.automation.TraceEvent("games_list_shown", {{"entries", static_cast<int>(List.Entries.size())}});
  // Any reply but Rejected keeps the window open, even a reply with no entries.
  return reply != GamesReply::Rejected;
}

void TF_PartidasOnline::Join() {
  const JoinTarget target = ChooseJoinTarget(List, e_ip, e_Puerto);
  JoinAddress = target.address;
  JoinPort = target.port;
  web_.Published = target.fromList;
}

GamesWindowResult TF_PartidasOnline::ShowModal() {
  // The cursor look is saved so that it comes back however the window ends.
  const CursorLook before = host_.cursor.Current();
  host_.cursor.Set({true, CursorShape::Arrow});
  List.Selected = -1;
  e_Puerto = std::to_string(kDefaultGamePort);
  GamesWindowResult result = GamesWindowResult::Cancel;
  bool listed = Search();
  while (listed) {
    // Cleared on each round so that the ending of a previous search does not end the next run at
    // once.
    ending_ = Ending::None;
    const platform::ModalResult run = RunGameModal(host_, [&](const ModalKeys& keys) {
      Draw(keys);
      return ending_ != Ending::None;
    });
    // A run that did not end as Done closes the window as cancelled.
    if (run != platform::ModalResult::Done || ending_ == Ending::Cancel) break;
    if (ending_ == Ending::Search) {
      listed = Search();
      continue;
    }
    Join();
    result = GamesWindowResult::Ok;
    break;
  }
  host_.cursor.Set(before);
  host_.automation.TraceEvent("games_window", {{"result", result == GamesWindowResult::Ok ? "ok" : "cancel"},
                                               {"address", JoinAddress},
                                               {"port", JoinPort},
                                               {"from_list", result == GamesWindowResult::Ok && web_.Published}});
  return result;
}

void TF_PartidasOnline::ReadKeys(const ModalKeys& keys) {
  for (SDL_Keycode key : keys) {
    // The first ending in a frame wins; later keys are ignored.
    if (ending_ != Ending::None) return;
    switch (key) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER:
        ending_ = Ending::Join;
        break;
      case SDLK_ESCAPE:
        ending_ = Ending::Cancel;
        break;
      case SDLK_SPACE:
        // While the address field has focus, space does not start a search.
        if (focused_ != Edit::Ip) ending_ = Ending::Search;
        break;
      default:
        break;
    }
  }
}

void TF_PartidasOnline::Draw(const ModalKeys& keys) {
  ReadKeys(keys);
  BeginGameWindow(kWindowId, kGamesWidth, kGamesHeight, host_.translucent, true);
  DrawTitles();
  DrawRows();
  DrawDirect();
  const std::string* captions[] = {&sb_Unirse, &sb_Buscar, &sb_Cancelar};
  const Ending endings[] = {Ending::Join, Ending::Search, Ending::Cancel};
  const char* ids[] = {"##sb_Unirse", "##sb_Buscar", "##sb_Cancelar"};
  for (int i = 0; i < 3; ++i) {
    ImGui::SetCursorPos(ImVec2(kGamesButtonLeft[i], kGamesButtonTop));
    // A key read earlier in the same frame keeps priority over a button click.
    if (ImGui::Button((*captions[i] + ids[i]).c_str(), ImVec2(kGamesButtonWidth, kGamesButtonHeight)) && ending_ == Ending::None)
      ending_ = endings[i];
  }
  ImGui::End();
}

void TF_PartidasOnline::DrawTitles() {
  const std::string* titles[] = {&l_tfase, &l_tnivel, &l_tservidor, &l_tsesion, &l_tjugadores};
  for (int c = 0; c < 5; ++c) {
    ImGui::SetCursorPos(ImVec2(kColumnLeft[c], kTitleTop));
    ImGui::PushID(c);
    // An invisible button over each title takes the click and the hover; PushID keeps the five
    // buttons with the same name apart.
    const bool clicked = ImGui::InvisibleButton("##title", ImVec2(kColumnWidth[c], kRowHeight));
    const bool hovered = ImGui::IsItemHovered();
    ImGui::PopID();
    ImGui::SetCursorPos(ImVec2(kColumnLeft[c], kTitleTop));
    ImGui::TextColored(hovered ? kRed : kWhite, "%s", titles[c]->c_str());
    if (clicked) List.SortBy(static_cast<GamesColumn>(c));
  }
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 origin = ImGui::GetWindowPos();
  draw->AddLine(ImVec2(origin.x + 8, origin.y + kRowTop - 3), ImVec2(origin.x + kArrowLeft - 6, origin.y + kRowTop - 3),
                IM_COL32(96, 96, 160, 255));
}

void TF_PartidasOnline::DrawRows() {
  ImDrawList* draw = ImGui::GetWindowDrawList();
  const ImVec2 origin = ImGui::GetWindowPos();
  for (int row = 1; row <= kGamesRows; ++row) {
    const int index = List.EntryOfRow(row);
    if (index < 0) continue;
    const web::TPartida& p = List.Entries[static_cast<size_t>(index)];
    // The selected row is drawn red even when it is greyed.
    const ImU32 colour = ImGui::GetColorU32(index == List.Selected ? kRed : GamesListView::Greyed(p) ? kGrey : kWhite);
    const float top = kRowTop + static_cast<float>(row - 1) * kRowHeight;
    for (int c = 0; c < 5; ++c) {
      ImGui::SetCursorPos(ImVec2(kColumnLeft[c], top));
      // row * 8 + c is unique for each cell because c stays below 8.
      ImGui::PushID(row * 8 + c);
      if (ImGui::InvisibleButton("##cell", ImVec2(kColumnWidth[c], kRowHeight))) {
        List.ClickRow(row);
        host_.automation.TraceEvent("games_selected", {{"entry", List.Selected}});
      }
      // A double-click selects the row and joins in one step.
      if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && ending_ == Ending::None) {
        List.ClickRow(row);
        ending_ = Ending::Join;
      }
      ImGui::PopID();
      const std::string text = CellText(p, c);
      const ImVec2 at(origin.x + kColumnLeft[c], origin.y + top);
      // The clip ends four pixels short of the column's width, so long text does not run into the
      // next column.
      draw->PushClipRect(at, ImVec2(at.x + kColumnWidth[c] - 4, at.y + kRowHeight), true);
      draw->AddText(at, colour, text.c_str());
      draw->PopClipRect();
    }
  }
  ImGui::SetCursorPos(ImVec2(kArrowLeft, kRowTop));
  if (ImGui::ArrowButton("##ib_Arriba", ImGuiDir_Up)) List.ScrollUp();
  // The down arrow sits at the foot of the tenth row: 30 + 10 x 17 - 22 = 178.
  ImGui::SetCursorPos(ImVec2(kArrowLeft, kRowTop + kGamesRows * kRowHeight - kArrowSize));
  if (ImGui::ArrowButton("##ib_Abajo", ImGuiDir_Down)) List.ScrollDown();
}

void TF_PartidasOnline::DrawDirect() {
  const auto edit = [&](Edit which, std::string& text, const char* id, float left, float width) {
    ImGui::SetCursorPos(ImVec2(left, kDirectTop - 3));
    ImGui::SetNextItemWidth(width);
    ImGui::PushStyleColor(ImGuiCol_FrameBg, focused_ == which ? kNavy : kBlack);
    ImGui::InputText(id, text.data(), text.capacity() + 1, ImGuiInputTextFlags_CallbackResize, ResizeCallback, &text);
    ImGui::PopStyleColor();
    if (ImGui::IsItemActivated()) List.Selected = -1;   // a typed address takes over
    // focused_ follows the active field, so that field is drawn navy and ReadKeys can tell when
    // the address is being typed.
    if (ImGui::IsItemActive()) focused_ = which;
    else if (focused_ == which) focused_ = Edit::None;
  };
  ImGui::SetCursorPos(ImVec2(kColumnLeft[0], kDirectTop));
  ImGui::TextUnformatted(l_Directo.c_str());
  ImGui::SetCursorPos(ImVec2(kIpLeft - 24, kDirectTop));
  ImGui::TextUnformatted(l_Ip.c_str());
  edit(Edit::Ip, e_ip, "##e_ip", kIpLeft, kIpWidth);
  ImGui::SetCursorPos(ImVec2(kPortLabelLeft, kDirectTop));
  ImGui::TextUnformatted(l_Puerto.c_str());
  edit(Edit::Port, e_Puerto, "##e_Puerto", kPortLeft, kPortWidth);
}

}  // namespace game
