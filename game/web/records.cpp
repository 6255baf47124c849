/*
 * Builds the record upload after a stage from plain values and keeps no state. UploadDue decides
 * whether to send, VictoryOf derives the summary's flags, and RecordQuery assembles the query with
 * its MD5 check value. The two readers pull the play ticket and the refusal markers out of the
 * service's replies.
 */
#include "game/web/records.h"

#include "game/replay/replay_file.h"
#include "game/web/web_reply.h"
#include "platform/md5.h"

namespace game::web {

bool UploadDue(const UploadSituation& s) {
  if (!s.stageLoaded) return false;
  // A scroll offset of exactly 100 counts as not past the start, so offset 100 with reachedEnd
  // false gives no upload.
  if (s.scrollOffset <= 100 && !s.reachedEnd) return false;
  return s.sessionOpen || s.subirOffline;
}

VictoryFlags VictoryOf(bool completed, int total, bool firstOfPlayers, size_t players) {
  const bool victory = completed && total > 0;
  // Example: completed, total 5, first of 2 players gives {true, true}; the same with 1 player
  // gives {true, false}; total 0 gives {false, false}.
  return {victory, victory && firstOfPlayers && players > 1};
}

std::string RecordCheckValue(int score, std::string_view stage, std::string_view name, int total) {
  // The parts are joined with no separator: score 120 and total 300 become "120" + stage + name +
  // "300" before hashing.
  return platform::Md5Hex(std::to_string(score) + std::string(stage) + std::string(name) + std::to_string(total));
}

std::string RecordQuery(const RecordUpload& r, const RecordSender& s) {
  const auto yesNo = [](bool v) { return v ? "S" : "N"; };
  // The order of the Add calls is the order of the keys in the resulting text.
  return Query("actualizarrecord.php")
      .Add("Fas", r.stage)
      .Add("Jug", s.name)
      .Add("Pas", s.passwordDigest)
      .Add("Rec", r.score)
      .Add("ReF", r.total)
      .Add("CRC", RecordCheckValue(r.score, r.stage, s.name, r.total))
      .Add("CRF", r.stageDigest)
      .Add("Lng", s.country)
      .Add("Ver", kProgramVersion)
      .Add("SVer", kSubVersion)
      .Add("VFas", r.stageVersion)
      .Add("Vic", yesNo(r.victory))
      .Add("Onl", yesNo(r.online))
      .Add("VOn", yesNo(r.onlineVictory))
      .Add("Idm", s.language)
      .Add("idp", s.idp)
      .Add("fdg", s.machineMark)
      .Add("trk", yesNo(r.cheats))
      .Text();
}

std::string ReadPlayTicket(std::string_view reply) {
  const size_t at = reply.find("OK&&");
  // At least 33 characters must follow "OK&&": the 32 of the ticket and a '#' right after them. A
  // shorter reply, or another character in that place, yields empty.
  if (at == std::string_view::npos || reply.size() < at + 4 + 33 || reply[at + 4 + 32] != '#') return {};
  const std::string ticket(reply.substr(at + 4, 32));
  // The 32 characters must also pass replay::IsTicket, so callers only need to test the result for
  // empty.
  return replay::IsTicket(ticket) ? ticket : std::string();
}

std::vector<RecordRefusal> ReadRecordRefusals(std::string_view reply) {
  // The order of this table is the order of the result; error 8 carries an empty key.
  static const RecordRefusal kMarkers[] = {{5, "m87"}, {6, "m88"}, {7, "m89"}, {8, ""}, {9, "m90"}, {10, "m120"}, {11, "m121"}};
  std::vector<RecordRefusal> found;
  for (const RecordRefusal& m : kMarkers)
    if (reply.find("*ERR" + std::to_string(m.error) + "*") != std::string_view::npos) found.push_back(m);
  return found;
}

}  // namespace game::web
