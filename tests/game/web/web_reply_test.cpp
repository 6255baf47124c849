/*
 * Table-driven checks of the game's web reply helpers. They cover URL escaping and query building,
 * reading error, message and link markers from a reply, the created address, the end marker and
 * the service notice, the "$$"-framed games list, and small text helpers. Each test feeds literal
 * reply strings and compares the parsed fields, and every failing case is labelled with its input
 * text.
 */
#include "game/web/web_reply.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace game::web;

namespace {

// Every character that could end a value or start a key ("&", "=", "?", "/", "+", "%") must come
// out percent-escaped. A typed value such as "x&Pas=1" then stays one value and cannot add a Pas
// key of its own.
TEST(WebQuery, ValuesAreEscapedSoTheyCannotAddKeys) {
  struct Case {
    const char* value;
    const char* travels;
  };
  const Case cases[] = {
      {"juan perez", "juan%20perez"},              // a blank travels as %20
      {"a#b", "a*b"},                              // "#" travels as "*"
      {"x&Pas=1", "x%26Pas%3D1"},                  // no key of its own
      {"in stage", "in%20stage"},
      {"ñandú", "%F1and%FA"},                      // Windows western code page
      {"100%", "100%25"},
      {"a+b?c/d", "a%2Bb%3Fc%2Fd"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(EscapeUrl(c.value), c.travels) << c.value;
  // Query joins its first pair with "?" and later ones with "&", escaping each value (the blank in
  // "ana maria") and writing integers in decimal.
  EXPECT_EQ(Query("crearpartida.php").Add("Ser", "ana maria").Add("Por", 6500).Text(),
            "crearpartida.php?Ser=ana%20maria&Por=6500");
}

TEST(WebReply, MarkersDecideInOrderAndCarryMessageAndLink) {
  struct Case {
    std::string reply;
    int error;
    bool hasMessage;
    std::string message;
    bool hasLink;
    std::string link;
  };
  // A message is framed by this byte pair on both sides; when the closing pair is missing, the
  // message runs to the end of the reply, as the "open ended" case shows.
  const std::string q = "\xBF\xBF";
  // When several markers appear, the lower number of 1 to 4 wins even when it comes later, so
  // "*ERR4* *ERR1*" gives 1. A link is read only after a message, from "[" to "]" or the end, and
  // is trimmed. Message text is trimmed, "/" becomes a line break and single bytes come back as
  // UTF-8.
  const std::vector<Case> cases = {
      {"OK&&1.2.3.4#", 0, false, "", false, ""},
      {"*ERR4* *ERR1*", 1, false, "", false, ""},                  // ERR1 wins over ERR4
      {"*ERR3**ERR2*", 2, false, "", false, ""},
      {"xx*ERR3*", 3, false, "", false, ""},
      {"*ERR4*", 4, false, "", false, ""},
      {"*ERR5*", 0, false, "", false, ""},                          // not a games marker
      {q + " hola/mundo " + q + "tail", 0, true, "hola\nmundo", false, ""},
      {q + "new version" + q + "[ http://x/y ]*ERR2*", 2, true, "new version", true, "http://x/y"},
      {q + "open ended [http://a", 0, true, "open ended [http:\n\na", true, "http://a"},   // "/" breaks lines
      {q + "caf\xE9" + q, 0, true, "café", false, ""},
      {"[link] without message", 0, false, "", false, ""},
      {"", 0, false, "", false, ""},
  };
  for (const Case& c : cases) {
    const ReplyMarkers m = ReadReplyMarkers(c.reply);
    EXPECT_EQ(m.error, c.error) << c.reply;
    EXPECT_EQ(m.hasMessage, c.hasMessage) << c.reply;
    EXPECT_EQ(m.message, c.message) << c.reply;
    EXPECT_EQ(m.hasLink, c.hasLink) << c.reply;
    EXPECT_EQ(m.link, c.link) << c.reply;
  }
}

TEST(WebReply, CreatedAddressEndMarkerAndNotice) {
  std::string address;
  const std::string_view reply = CutAtEnd(" OK &&  81.2.3.4 #more text FFIINN && 9.9.9.9#");
  ASSERT_TRUE(ReadCreatedAddress(reply, address));
  EXPECT_EQ(address, "81.2.3.4");
  EXPECT_FALSE(ReadCreatedAddress("OK 81.2.3.4#", address));
  ASSERT_TRUE(ReadCreatedAddress("&&10.0.0.1", address));   // no "#": the rest
  EXPECT_EQ(address, "10.0.0.1");
  EXPECT_EQ(CutAtEnd("abcFFIINNdef"), "abc");
  EXPECT_EQ(CutAtEnd("abc"), "abc");
  // ReadServiceNotice returns the trimmed text between the "@@" pair, or an empty string when
  // there is no pair.
  EXPECT_EQ(ReadServiceNotice("x@@ 1#2#3#24# @@y"), "1#2#3#24#");
  EXPECT_EQ(ReadServiceNotice("no notice"), "");
}

// Builds one games-list entry of thirteen "#"-ended fields ending in "$@". The players, version
// and port fields are the ones the cases break. The player-names field has a trailing blank that
// the reader trims.
std::string Entry(const std::string& name, const std::string& players, const std::string& version,
                  const std::string& comment = "PARTIDA SKARNID ONLINE") {
  return name + "#127.0.0.1#waiting#Mapa1#" + players + "#2#" + comment + "#" + name + " #" + version +
         "#es#N#6500#$@#";
}

TEST(WebReply, GamesListReadsEntriesAndStopsAtABrokenOne) {
  // The comment field carries markup that the reader strips, so "<b>bold</b> game" comes back as
  // "bold game".
  const std::string two = "$$ " + Entry("ana", "1", "44", "<b>bold</b> game") + Entry("bob", "3", "43") + " $$";
  GamesList list = ReadGamesList(two);
  ASSERT_EQ(list.entries.size(), 2u);
  EXPECT_FALSE(list.broken);
  const TPartida& a = list.entries[0];
  EXPECT_EQ(a.Servidor, "ana");
  EXPECT_EQ(a.IP, "127.0.0.1");
  EXPECT_EQ(a.Sesion, "waiting");
  EXPECT_EQ(a.Fase, "Mapa1");
  EXPECT_EQ(a.Jugadores, 1);
  EXPECT_EQ(a.Nivel, 2);
  EXPECT_EQ(a.Comentario, "bold game");
  EXPECT_EQ(a.NombresJugadores, "ana");
  EXPECT_EQ(a.Version, 44);
  EXPECT_EQ(a.Pais, "es");
  EXPECT_FALSE(a.Ham);
  EXPECT_EQ(a.Puerto, 6500);
  EXPECT_EQ(list.entries[1].Version, 43);   // another version is still listed

  struct Case {
    std::string reply;
    size_t entries;
    bool broken;
  };
  // Reading stops at the first entry with a bad integer field (letters, too few fields, a value
  // past int), keeping the earlier entries and setting broken. A second "$$" ends the list, so
  // "zed" is not read. A list with no closing "$$" still yields its entries, and signed numbers
  // such as "-1" and "+44" are accepted.
  const std::vector<Case> cases = {
      {"no list at all", 0, false},
      {"$$   $$", 0, false},
      {"$$" + Entry("ana", "1", "44") + Entry("bob", "x", "44") + Entry("cid", "1", "44") + "$$", 1, true},
      {"$$" + Entry("ana", "1", "44") + "a#b#c#$$", 1, true},                        // too few fields
      {"$$" + Entry("ana", "99999999999", "44") + "$$", 0, true},                    // beyond int
      {"$$" + Entry("ana", "1", "44") + "$$" + Entry("zed", "1", "44") + "$$", 1, false},
      {"$$" + Entry("ana", "-1", "+44"), 1, false},                                   // no closing "$$"
  };
  for (const Case& c : cases) {
    list = ReadGamesList(c.reply);
    EXPECT_EQ(list.entries.size(), c.entries) << c.reply;
    EXPECT_EQ(list.broken, c.broken) << c.reply;
  }
}

// PlayerNames ends each name with " , " or a last blank, and gives "" for no names. StripTags
// drops from "<" to the next ">", or to the end when no ">" follows. ReadInteger needs the whole
// text to be a signed decimal, so it refuses empty text, a lone sign and trailing letters.
TEST(WebReply, SmallHelpers) {
  EXPECT_EQ(PlayerNames({"ana", "bob"}), "ana , bob ");
  EXPECT_EQ(PlayerNames({}), "");
  EXPECT_EQ(StripTags("a<b>c<i x='1'>d</i>"), "acd");
  EXPECT_EQ(StripTags("x < y"), "x ");
  int v = 0;
  EXPECT_TRUE(ReadInteger("-12", v));
  EXPECT_EQ(v, -12);
  EXPECT_FALSE(ReadInteger("12a", v));
  EXPECT_FALSE(ReadInteger("", v));
  EXPECT_FALSE(ReadInteger("+", v));
}

}  // namespace
