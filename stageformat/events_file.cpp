/*
 * Turns the events script into separate enemy and stage event lists, and back into text.
 * ParseEvents splits the bytes into lines and ParseEvent reads each line's fields. A malformed
 * line is noted and kept aside. Each parsed event then passes through either the game's limits or
 * the editor's rules, before the fade default and the split by Tipo. RenumberIds rewrites enemy
 * Ids and the Tipo 9 events that name them. FormatEvents merges both lists, sorts them and writes
 * every event with all 21 fields, then the kept lines, converted to CP1252.
 */
#include "stageformat/events_file.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "platform/text.h"
#include "stageformat/enemy_ini.h"
#include "stageformat/record_line.h"

namespace stage {
namespace {

// Fields 1-11 are required, 12-21 are read while text is left. Returns how many of the optional
// fields were present, or -1 for a malformed line.
int ParseEvent(const std::string& line, TEvento* e) {
  FieldReader r(line);
  std::string capsula, finFase;
  // A required field that is missing or fails to parse makes the whole line malformed.
  if (!r.Int(&e->PosInicial) || !r.Int(&e->Tipo) || !r.Int(&e->X) || !r.Int(&e->Y) || !r.Int(&e->Numero) ||
      !r.Int(&e->Velocidad) || !r.Int(&e->ProbDisparo) || !r.Text(&capsula) || !r.Text(&finFase) ||
      !r.Int(&e->Valor) || !r.Int(&e->Grupo))
    return -1;
  // Only the exact text "1" sets the flag; "0", "2" or "yes" all read as false.
  e->Capsula = capsula == "1";
  e->FinFase = finFase == "1";
  // With no PosFinal field the event does not repeat, because Repeats compares the two.
  e->PosFinal = e->PosInicial;
  int* numbers[] = {&e->PosFinal, &e->Intervalo, &e->VarX, &e->VarY};
  int present = 0;
  // Each optional field is tried only while text is left, so a line may end after any of them. A
  // field that is present but fails to parse still drops the line. A line of 15 fields returns 4.
  for (int* field : numbers) {
    if (r.AtEnd()) return present;
    if (!r.Int(field)) return -1;
    ++present;
  }
  std::string* texts[] = {&e->Variante, &e->Clase};
  for (std::string* field : texts) {
    if (r.AtEnd()) return present;
    std::string text;
    if (!r.Text(&text)) return -1;
    *field = FirstCharacter(text);
    ++present;
  }
  int* tail[] = {&e->Z, &e->Orden, &e->Param1, &e->Param2};
  for (int* field : tail) {
    if (r.AtEnd()) return present;
    if (!r.Int(field)) return -1;
    ++present;
  }
  return present;  // text after the 21st field is not read
}

// The game keeps some fields in 16 bits and limits others at 249.
void ApplyGameLimits(TEvento* e, int line, const IssueScope& scope) {
  auto changed = [&](const char* field, int from, int to) {
    if (from != to)
      scope.Note(Outcome::ValueChanged, line,
                 std::string(field) + " " + std::to_string(from) + " is read as " + std::to_string(to));
  };
  auto narrow = [&](int* v, const char* field) {
    // The int16_t cast keeps the low 16 bits, so Tipo 40000 becomes -25536.
    int n = static_cast<int16_t>(*v);
    changed(field, *v, n);
    *v = n;
  };
  narrow(&e->Tipo, "Tipo");
  narrow(&e->Velocidad, "Velocidad");
  narrow(&e->ProbDisparo, "ProbDisparo");
  // Numero is narrowed as unsigned, so -1 becomes 65535.
  int numero = static_cast<uint16_t>(e->Numero);
  changed("Numero", e->Numero, numero);
  e->Numero = numero;
  // Only an upper bound; negative values pass, except an enemy's Id below.
  auto limit = [&](int* v, const char* field) {
    if (*v > kMaxEventValue) {
      changed(field, *v, kMaxEventValue);
      *v = kMaxEventValue;
    }
  };
  // Runs after narrowing, so Velocidad 70000 first becomes 4464 and then 249, with a note for each
  // step.
  limit(&e->Velocidad, "Velocidad");
  limit(&e->ProbDisparo, "ProbDisparo");
  limit(&e->Valor, "Valor");
  limit(&e->Grupo, "Grupo");
  // An enemy's Id indexes the table of live enemies (0...249).
  if (e->IsEnemy() && e->Valor < 0) {
    changed("Id", e->Valor, 0);
    e->Valor = 0;
  }
  e->Countdown = 0;
}

void ApplyEditorRules(TEvento* e, int optionalPresent, const platform::IniFile* sharedIni, int line,
                      const IssueScope& scope) {
  // PosInicial is raised first, so the PosFinal check compares against the raised value:
  // PosInicial -3 with PosFinal 0 ends as 1 and 1.
  if (e->PosInicial < 1) {
    scope.Note(Outcome::ValueChanged, line, "PosInicial " + std::to_string(e->PosInicial) + " is read as 1");
    e->PosInicial = 1;
  }
  if (e->PosFinal < e->PosInicial) {
    scope.Note(Outcome::ValueChanged, line,
               "PosFinal " + std::to_string(e->PosFinal) + " is read as PosInicial " + std::to_string(e->PosInicial));
    e->PosFinal = e->PosInicial;
  }
  // Param1 is field 20, the 9th optional field; Param2 the 10th.
  if (e->IsEnemy() && sharedIni) {
    // A line of 19 fields has 8 optional ones, so both parameters come from the shared kind
    // section; an unknown class letter gives 0.
    if (optionalPresent < 9) e->Param1 = SharedParameter(*sharedIni, e->ClaseLetter(), e->Numero, 1);
    if (optionalPresent < 10) e->Param2 = SharedParameter(*sharedIni, e->ClaseLetter(), e->Numero, 2);
  }
}

}  // namespace

std::string StageEventName(int tipo) {
  static const std::array<const char*, 20> kNames = {
      "Show Background 1", "Show Background 2", "Show Background 3", "Show Background 4",
      "Hide Background 1", "Hide Background 2", "Hide Background 3", "Hide Background 4",
      "Stop scroll until kill enemy Id", "Stop scroll for time in seconds", "Change speed sroll to",
      "Change to music 1", "Change to music 2", "Change to music 3", "Change to music 4", "Change to music 5",
      "Show Stars", "Show Clouds", "Hide Stars", "Hide Clouds"};
  // Tipo 1 maps to index 0; anything outside 1 to 20 gets the empty string.
  return tipo >= 1 && tipo <= 20 ? kNames[tipo - 1] : "";
}

EventLists ParseEvents(std::string_view fileBytes, Rules rules, const platform::IniFile* sharedIni,
                       const IssueScope& scope) {
  const bool game = rules == Rules::Game;
  EventLists out;
  std::vector<std::string> lines = SplitFileLines(fileBytes);
  for (size_t i = 0; i < lines.size(); ++i) {
    // Blank lines still count, so the numbers match the file's own lines.
    const int lineNo = static_cast<int>(i + 1);
    if (platform::Trim(lines[i]).empty()) continue;
    TEvento e;
    int optional = ParseEvent(lines[i], &e);
    if (optional < 0) {
      scope.Note(Outcome::LineDropped, lineNo, "malformed event line \"" + lines[i] + "\"");
      out.malformed.push_back({lineNo, lines[i]});
      continue;
    }
    if (game) ApplyGameLimits(&e, lineNo, scope);
    else ApplyEditorRules(&e, optional, sharedIni, lineNo, scope);
    // Applies under both rule sets, after them.
    if (e.Tipo >= 1 && e.Tipo <= 8 && e.Valor == 0) e.Valor = kDefaultFade;
    // The length starts at 1, so negative X values leave it there.
    out.stageLength = std::max(out.stageLength, e.X);
    (e.IsEnemy() ? out.enemyEvents : out.stageEvents).push_back(std::move(e));
  }
  // Enemy events are sorted only under game rules; the editor keeps them in file order.
  if (game) SortEvents(&out.enemyEvents);
  SortEvents(&out.stageEvents);
  return out;
}

void SortEvents(std::vector<TEvento>* events) {
  // stable_sort keeps events with equal PosInicial and Orden in their incoming order.
  std::stable_sort(events->begin(), events->end(), [](const TEvento& a, const TEvento& b) {
    return a.PosInicial != b.PosInicial ? a.PosInicial < b.PosInicial : a.Orden < b.Orden;
  });
}

void RenumberIds(std::vector<TEvento>* enemyEvents, std::vector<TEvento>* stageEvents) {
  auto rank = [](const TEvento& e) {
    switch (e.ClaseLetter()) {
      case 'M': return 0;
      case 'B': return 1;
      case 'N': return 2;
      default: return 3;
    }
  };
  // Stable, so enemies of the same class and old Id keep their order and get consecutive new Ids.
  std::stable_sort(enemyEvents->begin(), enemyEvents->end(), [&](const TEvento& a, const TEvento& b) {
    return rank(a) != rank(b) ? rank(a) < rank(b) : a.Valor < b.Valor;
  });
  // Tipo 9 events by the Id they name; each is renamed once, by the first enemy of that Id.
  std::unordered_map<int, std::vector<TEvento*>> stops;
  // The stored pointers stay valid because stageEvents is not resized in this function.
  for (TEvento& s : *stageEvents)
    if (s.Tipo == 9) stops[s.Valor].push_back(&s);
  int next = 1;
  // For example, a boss with old Id 7 and a normal enemy with old Id 3 get 1 and 2, and a Tipo 9
  // naming 3 becomes 2. Erasing the entry keeps a second enemy with Id 3 from renaming it again.
  for (TEvento& e : *enemyEvents) {
    auto it = stops.find(e.Valor);
    if (it != stops.end()) {
      for (TEvento* s : it->second) s->Valor = next;
      stops.erase(it);
    }
    e.Valor = next++;
  }
  // A stop that names no enemy keeps its value plus 50000, an Id no renumbered enemy gets (never
  // 0: every enemy a base or boss releases has the Id 0, so a stop naming 0 would freeze the
  // scroll whenever one lives); one already at 50000 or above stays, so a second save leaves it.
  constexpr int kOrphanStopOffset = 50000;
  for (auto& [id, events] : stops)
    for (TEvento* s : events)
      if (s->Valor < kOrphanStopOffset) s->Valor += kOrphanStopOffset;
}

std::string FormatEvents(const std::vector<TEvento>& enemyEvents, const std::vector<TEvento>& stageEvents,
                         const std::vector<KeptLine>& kept) {
  // Enemy events go in first, so at equal PosInicial and Orden the stable sort writes them before
  // stage events.
  std::vector<TEvento> all(enemyEvents);
  all.insert(all.end(), stageEvents.begin(), stageEvents.end());
  SortEvents(&all);
  std::string text;
  for (const TEvento& e : all)
    text += FieldWriter()
                .Int(e.PosInicial)
                .Int(e.Tipo)
                .Int(e.X)
                .Int(e.Y)
                .Int(e.Numero)
                .Int(e.Velocidad)
                .Int(e.ProbDisparo)
                .Text(e.Capsula ? "1" : "0")
                .Text(e.FinFase ? "1" : "0")
                .Int(e.Valor)
                .Int(e.Grupo)
                .Int(std::max(e.PosFinal, e.PosInicial))  // what both programs read it as
                .Int(e.Intervalo)
                .Int(e.VarX)
                .Int(e.VarY)
                .Text(e.Variante)
                .Text(e.Clase)
                .Int(e.Z)
                .Int(e.Orden)
                .Int(e.Param1)
                .Int(e.Param2)
                .Line();
  // Kept lines follow the events with CRLF endings; the whole UTF-8 text is then converted to
  // CP1252.
  for (const KeptLine& line : kept) text += line.text + "\r\n";
  return platform::FromUtf8(text, "CP1252");
}

}  // namespace stage
