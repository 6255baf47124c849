#pragma once
// Problems met while reading a stage. Readers note what they did about each problem (dropped a
// line, refused the stage, took a default, ...) into an optional IssueLog; the stage checker
// lists them. A load never depends on whether anybody is listening.
#include <string>
#include <vector>

namespace stage {

enum class Rules { Game, Editor };  // whose reading rules were applied

enum class Outcome {
  StageRefused,  // the program does not load / open the stage
  LineDropped,   // the line is skipped, reading goes on
  DefaultTaken,  // the value is replaced by its default
  ValueChanged,  // the value is limited or rewritten (249, 16, at least 1, ...)
  Ignored,       // the setting has no effect (missing file, unknown kind, ...)
  Warning,       // the stage loads but the program warns or behaves unexpectedly
};

struct Issue {
  Rules rules = Rules::Game;
  Outcome outcome = Outcome::Warning;
  std::string file;  // file name inside the stage folder ("eventos.pme"), or the shared file
  int line = 0;      // 1-based line of a map or events file; 0 for ini files and the folder
  std::string what;
};

class IssueLog {
public:
  void Add(Issue issue) { items_.push_back(std::move(issue)); }
  const std::vector<Issue>& Items() const { return items_; }
  bool Has(Outcome outcome) const;

private:
  std::vector<Issue> items_;
};

// Where a reader notes the problems of one file: the log (may be none), the rules and the file.
struct IssueScope {
  IssueLog* log = nullptr;
  Rules rules = Rules::Game;
  std::string file;

  void Note(Outcome outcome, int line, std::string what) const;
  IssueScope For(std::string otherFile) const { return IssueScope{log, rules, std::move(otherFile)}; }
};

const char* OutcomeText(Outcome outcome);
const char* RulesText(Rules rules);

}  // namespace stage
