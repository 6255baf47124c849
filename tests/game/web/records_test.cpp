// The record upload's rules as tables: when it is due, the victory flags, the query with its
// check value, and the messages of the reply's markers.
#include "game/web/records.h"

#include <gtest/gtest.h>

#include "platform/md5.h"

namespace {

using game::web::UploadSituation;

// Going by the labels, the fields are: stage loaded, a count, end reached, in a session, and
// SubirOffline. The count must exceed 100 unless the end was reached (101 uploads, 100 does not),
// and outside a session SubirOffline must be on.
TEST(RecordUpload, WhenTheSummaryUploads) {
  struct Case {
    const char* what;
    UploadSituation s;
    bool due;
  };
  const Case cases[] = {
      {"offline, past the start", {true, 101, false, false, true}, true},
      {"no stage loaded", {false, 5000, true, true, true}, false},
      {"hardly started", {true, 100, false, false, true}, false},
      {"hardly started, in a session too", {true, 100, false, true, true}, false},
      {"short stage reached its end", {true, 50, true, false, true}, true},
      {"offline with SubirOffline off, completed", {true, 5000, true, false, false}, false},
      {"offline with SubirOffline off, lost", {true, 5000, false, false, false}, false},
      {"in a session with SubirOffline off", {true, 5000, false, true, false}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(game::web::UploadDue(c.s), c.due) << c.what;
}

TEST(RecordUpload, VictoryFlags) {
  struct Case {
    bool completed;
    int total;
    bool first;
    size_t players;
    bool victory, online;
  };
  // The table implies that a victory needs completion and a score above 0, and that an online
  // victory also needs the first flag and more than one player.
  const Case cases[] = {
      {true, 1200, true, 1, true, false},    // alone: never an online victory
      {true, 0, true, 2, false, false},      // a score of 0 is no victory, even completed
      {true, 900, true, 3, true, true},
      {true, 900, false, 3, true, false},
      {false, 900, true, 3, false, false},   // lost or gave up
  };
  for (const Case& c : cases) {
    const game::web::VictoryFlags f = game::web::VictoryOf(c.completed, c.total, c.first, c.players);
    EXPECT_EQ(f.victory, c.victory) << c.total << " " << c.players;
    EXPECT_EQ(f.onlineVictory, c.online) << c.total << " " << c.players;
  }
}

TEST(RecordUpload, QueryKeysInOrderWithTheCheckValue) {
  // The upload's four flags appear as Vic, Onl, VOn and trk, in that order, with S for true and N
  // for false. The sender's fields fill Jug, Pas, Lng, Idm, idp and fdg.
  game::web::RecordUpload r{"Orbita", "0123456789abcdef0123456789abcdef", "1.2", 1500, 2300, true, false, false, true};
  const game::web::RecordSender s{"ana maria", platform::Md5Hex("pw"), "es", "castellano", 3, "0a1b2c3d4e"};
  // The check value is the Md5Hex of score, stage name, raw player name and final score joined
  // with no separators. The name is percent-encoded only inside the query.
  const std::string crc = platform::Md5Hex("1500Orbitaana maria2300");
  EXPECT_EQ(game::web::RecordCheckValue(1500, "Orbita", "ana maria", 2300), crc);
  // Ver=44 and SVer=B come from neither struct, so the query builder supplies them itself.
  EXPECT_EQ(game::web::RecordQuery(r, s),
            "actualizarrecord.php?Fas=Orbita&Jug=ana%20maria&Pas=" + platform::Md5Hex("pw") + "&Rec=1500&ReF=2300&CRC=" +
                crc + "&CRF=0123456789abcdef0123456789abcdef&Lng=es&Ver=44&SVer=B&VFas=1.2&Vic=S&Onl=N&VOn=N"
                      "&Idm=castellano&idp=3&fdg=0a1b2c3d4e&trk=S");
}

TEST(RecordUpload, RefusalMarkersEachShowTheirMessage) {
  struct Case {
    const char* reply;
    std::vector<std::pair<int, std::string>> shown;
  };
  // Each refusal pairs the error number with its message key: 5 gives m87, 6 gives m88, 7 gives
  // m89, 9 gives m90 and 8 gives an empty key. The result follows the error numbers, not their
  // place in the reply, and text after a marker is not part of the key.
  const Case cases[] = {
      {"OK", {}},
      {"*ERR5*", {{5, "m87"}}},
      {"*ERR6* x *ERR5*", {{5, "m87"}, {6, "m88"}}},   // both, in the markers' order
      {"*ERR7*", {{7, "m89"}}},
      {"*ERR8*", {{8, ""}}},                            // m86 alone
      {"*ERR9*[http://x/y.zip]", {{9, "m90"}}},
      {"ERR5 *ERR5", {}},                               // without both asterisks: nothing
  };
  for (const Case& c : cases) {
    std::vector<std::pair<int, std::string>> shown;
    for (const auto& r : game::web::ReadRecordRefusals(c.reply)) shown.emplace_back(r.error, r.key);
    EXPECT_EQ(shown, c.shown) << c.reply;
  }
}

// A ticket is read only from a reply of OK&&, then 32 lowercase hex digits, then the closing
// #FFIINN. Thirty-one digits, uppercase, a missing terminator, surrounding markup or an error
// reply all give an empty string.
TEST(RecordUpload, APlayTicketIsReadFromItsReplyOnly) {
  const struct {
    const char* reply;
    const char* ticket;
  } cases[] = {
      {"OK&&00112233445566778899aabbccddeeff#FFIINN", "00112233445566778899aabbccddeeff"},
      {"*ERR4*FFIINN", ""},
      {"OK&&00112233445566778899aabbccddeef#FFIINN", ""},
      {"OK&&00112233445566778899AABBCCDDEEFF#FFIINN", ""},
      {"OK&&00112233445566778899aabbccddeeff", ""},
      {"<html>OK&&</html>", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(game::web::ReadPlayTicket(c.reply), c.ticket) << c.reply;
}

}  // namespace
