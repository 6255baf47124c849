/*
 * Implements the issue log's lookup, the scope's noting, and the names for outcomes and rules that
 * are used when issues are listed.
 */
#include "stageformat/issues.h"

namespace stage {

bool IssueLog::Has(Outcome outcome) const {
  for (const Issue& i : items_)
    if (i.outcome == outcome) return true;
  return false;
}

void IssueScope::Note(Outcome outcome, int line, std::string what) const {
  // With no log attached the note is dropped, so a reader runs the same way whether or not anyone
  // collects its issues.
  if (log) log->Add(Issue{rules, outcome, file, line, std::move(what)});
}

const char* OutcomeText(Outcome outcome) {
  switch (outcome) {
    case Outcome::StageRefused: return "stage refused";
    case Outcome::LineDropped: return "line dropped";
    case Outcome::DefaultTaken: return "default taken";
    case Outcome::ValueChanged: return "value changed";
    case Outcome::Ignored: return "ignored";
    case Outcome::Warning: return "warning";
  }
  // Reached only for a value outside the listed enumerators.
  return "?";
}

// Any value other than Game reads as "editor".
const char* RulesText(Rules rules) { return rules == Rules::Game ? "game" : "editor"; }

}  // namespace stage
