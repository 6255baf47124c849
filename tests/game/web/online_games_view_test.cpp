/*
 * Checks the online games list through its public state: a ten-row window over Entries scrolled by
 * FirstVisible, a 0-based Selected index with -1 for none, one sort direction flag, the choice
 * between a picked entry and a typed address when joining, and greying by version.
 */
#include <gtest/gtest.h>

#include "game/web/online_games_window.h"

using game::GamesColumn;
using game::GamesListView;

namespace {

// Because 7 and 5 share no factor with 12, twelve entries get the letters A to L and the levels 1
// to 12 once each, in a shuffled order; for example, i = 1 gives MapaH at level 6.
GamesListView ViewOf(int count) {
  GamesListView view;
  for (int i = 0; i < count; ++i) {
    game::web::TPartida p;
    p.Fase = "Mapa" + std::string(1, static_cast<char>('A' + (i * 7) % 12));
    p.Nivel = (i * 5) % 12 + 1;
    p.Servidor = "host" + std::to_string(i);
    view.Entries.push_back(p);
  }
  return view;
}

TEST(GamesListView, ScrollStopsAtTheEnds) {
  struct Case {
    int entries, downs, ups, firstVisible;
  };
  // FirstVisible is 1-based. With more than ten entries it stops at entries minus 9; otherwise it
  // stays at 1, even when there are no entries at all.
  const Case cases[] = {
      {12, 5, 0, 3},    // entries 3..12 shown at most
      {12, 5, 1, 2},
      {12, 5, 9, 1},    // the up button stops at entries 1..10
      {10, 3, 0, 1},
      {0, 1, 1, 1},
  };
  for (const Case& c : cases) {
    GamesListView view = ViewOf(c.entries);
    for (int i = 0; i < c.downs; ++i) view.ScrollDown();
    for (int i = 0; i < c.ups; ++i) view.ScrollUp();
    EXPECT_EQ(view.FirstVisible, c.firstVisible) << c.entries << " " << c.downs << " " << c.ups;
  }
}

TEST(GamesListView, ClickingARowSelectsTheEntryShownThere) {
  GamesListView view = ViewOf(12);
  view.ScrollDown();
  view.ScrollDown();            // entries 3.. shown
  // Rows are 1-based. With FirstVisible 3, row 4 maps to index 3 + 4 - 2 = 5, and row 10 maps to
  // index 11, the last entry.
  view.ClickRow(4);
  EXPECT_EQ(view.Selected, 5);  // the sixth entry
  view.ClickRow(11);            // no such row
  EXPECT_EQ(view.Selected, 5);
  EXPECT_EQ(view.EntryOfRow(10), 11);
  GamesListView few = ViewOf(2);
  few.ClickRow(3);              // an empty row selects nothing
  EXPECT_EQ(few.Selected, -1);
  view.Reset();
  EXPECT_EQ(view.FirstVisible, 1);
  EXPECT_EQ(view.Selected, -1);
}

TEST(GamesListView, SortingAlternatesStartingAscending) {
  GamesListView view = ViewOf(12);
  const auto sorted = [&](GamesColumn column, bool ascending) {
    for (size_t i = 1; i < view.Entries.size(); ++i) {
      const auto& a = view.Entries[i - 1];
      const auto& b = view.Entries[i];
      if (column == GamesColumn::Nivel) {
        if (ascending ? a.Nivel > b.Nivel : a.Nivel < b.Nivel) return false;
      } else if (ascending ? a.Fase > b.Fase : a.Fase < b.Fase) {
        return false;
      }
    }
    return true;
  };
  // On a fresh view the first call sorts ascending, so the next two calls give descending and then
  // ascending again.
  view.SortBy(GamesColumn::Nivel);
  EXPECT_TRUE(sorted(GamesColumn::Nivel, true));
  EXPECT_EQ(view.Entries.front().Nivel, 1);
  EXPECT_EQ(view.Entries.back().Nivel, 12);   // a number, not text ("12" after "1", not before "2")
  view.SortBy(GamesColumn::Fase);             // the one flag is shared by all columns
  EXPECT_TRUE(sorted(GamesColumn::Fase, false));
  view.SortBy(GamesColumn::Fase);
  EXPECT_TRUE(sorted(GamesColumn::Fase, true));
}

TEST(GamesListView, JoiningTakesThePickedEntryElseTheTypedAddress) {
  GamesListView view = ViewOf(3);
  view.Entries[1].IP = "10.0.0.2";
  view.Entries[1].Puerto = 7002;
  struct Case {
    int selected;
    const char* ip;
    const char* port;
    const char* address;
    int joinPort;
    bool fromList;
  };
  // A valid Selected wins over whatever is typed. Otherwise the typed address and port are
  // trimmed, and a port that is empty or not a number falls back to 6500.
  const Case cases[] = {
      {1, "9.9.9.9", "1", "10.0.0.2", 7002, true},
      {-1, " 9.9.9.9 ", " 7000 ", "9.9.9.9", 7000, false},
      {-1, "9.9.9.9", "", "9.9.9.9", 6500, false},      // an empty port joins on 6500
      {-1, "9.9.9.9", "65x", "9.9.9.9", 6500, false},
      {7, "", "6500", "", 6500, false},                 // no such entry: the (empty) typed address
  };
  for (const Case& c : cases) {
    view.Selected = c.selected;
    const game::JoinTarget t = game::ChooseJoinTarget(view, c.ip, c.port);
    EXPECT_EQ(t.address, c.address) << c.selected << c.ip;
    EXPECT_EQ(t.port, c.joinPort) << c.selected << c.port;
    EXPECT_EQ(t.fromList, c.fromList) << c.selected;
  }
}

TEST(GamesListView, OtherVersionsAreGreyed) {
  game::web::TPartida p;
  p.Version = 44;
  // Only two versions are checked here: 44 is shown normally and 43 is greyed.
  EXPECT_FALSE(GamesListView::Greyed(p));
  p.Version = 43;
  EXPECT_TRUE(GamesListView::Greyed(p));
}

}  // namespace
