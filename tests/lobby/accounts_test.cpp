// Accounts, records and pages of the lobby, over real HTTP: the registration form, the password
// change, the record upload's checks, the records page, the notice, and that neither a clear
// password nor its digest ever reaches the database file.
#include <gtest/gtest.h>
#include <httplib.h>

#include <sqlite3.h>

#include <regex>

#include "lobby/passwords.h"
#include "lobby_fixture.h"
#include "platform/machine_mark.h"
#include "platform/md5.h"
#include "platform/paths.h"
#include "platform/text.h"

using lobbytest::Lobby;

namespace {

// A fixed 32-hex-digit digest that the setup records for the "Orbita" stage. Uploads send it as
// CRF, and any other digest counts as a changed stage.
constexpr const char* kStageDigest = "0123456789abcdef0123456789abcdef";

// One known stage (folder, digest, version "3", download link) and a notice. The notice's fields
// reappear in the "@@" block of the upload and list replies, and its "|" shows as a line break on
// the index page.
lobby::ServiceSetup StagesAndNotice() {
  lobby::ServiceSetup setup;
  setup.stages.Add({"Orbita", kStageDigest, "3", "http://example.org/Orbita.zip"});
  setup.notice = {24, "news|today", "7", "hello"};
  return setup;
}

// Every tag closed in order and every void element written as "<x ... />": an XML reader takes it.
bool WellFormed(const std::string& html, std::string& why) {
  // Names of the tags still open; a closing tag must match the last one.
  std::vector<std::string> open;
  // Group 1 is the "/" of a closing tag, group 2 the tag name, and group 3 the "/" of a
  // self-closed tag. The attributes in between may hold no "<" or ">".
  const std::regex tag(R"(<(/?)([a-zA-Z][a-zA-Z0-9]*)[^<>]*?(/?)>)");
  size_t tags = 0;
  for (std::sregex_iterator it(html.begin(), html.end(), tag), end; it != end; ++it, ++tags) {
    const std::string name = (*it)[2];
    if ((*it)[3].length()) continue;   // <x ... />
    if ((*it)[1].length() == 0) {
      open.push_back(name);
    } else if (open.empty() || open.back() != name) {
      why = "</" + name + "> closes " + (open.empty() ? "nothing" : "<" + open.back() + ">");
      return false;
    } else {
      open.pop_back();
    }
  }
  if (!open.empty()) why = "<" + open.back() + "> left open";
  // Besides balance, the page must start with the HTML5 doctype and hold more than ten tags, so a
  // short error or plain-text reply does not pass.
  return open.empty() && tags > 10 && html.starts_with("<!DOCTYPE html>");
}

// Loopback client that prefixes each path with the lobby's "/skarnid/online/" folder. A failed
// request yields "<no reply>" instead of a body, so the page checks fail with readable output.
struct Http {
  explicit Http(int port) : client("127.0.0.1", port) {}
  std::string Get(const std::string& path) {
    auto r = client.Get("/skarnid/online/" + path);
    return r ? r->body : "<no reply>";
  }
  std::string Post(const std::string& path, const httplib::Params& form) {
    auto r = client.Post("/skarnid/online/" + path, form);
    return r ? r->body : "<no reply>";
  }
  httplib::Client client;
};

// Posts the registration form with both password fields equal and country "es"; the returned page
// says whether the account was created.
std::string Register(Http& http, const std::string& name, const std::string& password) {
  return http.Post("registro.php", {{"nombre", name}, {"clave", password}, {"clave2", password}, {"pais", "es"}});
}

TEST(LobbyAccounts, RegistrationFormChecksItsFieldsAndEscapesWhatItShowsAgain) {
  Lobby lobby;
  ASSERT_TRUE(lobby.service && lobby.Serve(4));
  Http http(lobby.port);
  // Besides the four fields and the POST method, the form must carry the publi value "n" back as a
  // value attribute.
  const std::string form = http.Get("registro.php?publi=n");
  std::string why;
  EXPECT_TRUE(WellFormed(form, why)) << why << form;
  for (const char* field : {"name=\"nombre\"", "name=\"clave\"", "name=\"clave2\"", "name=\"pais\"",
                            "method=\"post\"", "value=\"n\""})
    EXPECT_NE(form.find(field), std::string::npos) << field;

  struct Case {
    const char* nombre;
    const char* clave;
    const char* clave2;
    const char* says;   // the page's class="ok" or class="error" text
  };
  // The cases run in order against one database, so "Ana", created first, makes "ANA" a taken
  // name. Names are kept in lower case, 16 characters is over the limit, and blanks or "#" make a
  // name invalid.
  const Case cases[] = {
      {"Ana", "s3cret", "s3cret", "Cuenta creada: ana"},            // stored in lower case
      {"ANA", "other", "other", "ese nombre ya está registrado."},   // taken, whatever the case
      {"", "x", "x", "debe especificar el nombre de usuario."},
      {"bob", "", "", "debe especificar la contraseña."},
      {"bob", "a b", "a b", "la contraseña no puede contener espacios."},
      {"bob", "abc", "abC", "las contraseñas no coinciden."},
      {"b ob", "x", "x", "el nombre no es válido"},
      {"bo#b", "x", "x", "el nombre no es válido"},
      {"a123456789012345", "x", "x", "el nombre no es válido"},   // 16 characters
      {"ñandú", "x", "x", "Cuenta creada: ñandú"},
  };
  for (const Case& c : cases) {
    const std::string page =
        http.Post("registro.php", {{"nombre", c.nombre}, {"clave", c.clave}, {"clave2", c.clave2}, {"pais", "es"}});
    EXPECT_NE(page.find(c.says), std::string::npos) << c.nombre << "\n" << page;
    EXPECT_TRUE(WellFormed(page, why)) << why;
  }
  // A name with markup comes back escaped, inside the form and the message alike.
  const std::string page = http.Post("registro.php", {{"nombre", "<i>x\"y"}, {"clave", "a"}, {"clave2", "b"}});
  EXPECT_EQ(page.find("<i>"), std::string::npos);
  EXPECT_NE(page.find("value=\"&lt;i&gt;x&quot;y\""), std::string::npos) << page;
  lobby::Account ana;
  // Only "Ana" was stored, as "ana". Its hash is an Argon2id string over the MD5 hex digest of the
  // password, so verification is given the digest rather than the clear password.
  ASSERT_EQ(lobby.storage->FindAccount("ana", ana), lobby::Lookup::Found);
  EXPECT_TRUE(ana.passwordHash.starts_with("$argon2id$")) << ana.passwordHash;
  EXPECT_TRUE(lobby::VerifyPasswordDigest(platform::Md5Hex("s3cret"), ana.passwordHash));
  EXPECT_FALSE(lobby::VerifyPasswordDigest(platform::Md5Hex("other"), ana.passwordHash));
}

// Registers two accounts with the same password, changes one through cambiarcontrasenya.php, then
// searches the raw database bytes.
TEST(LobbyAccounts, PasswordChangeAndNoClearPasswordOrDigestInTheDatabase) {
  Lobby lobby;
  ASSERT_TRUE(lobby.service && lobby.Serve(4));
  Http http(lobby.port);
  ASSERT_NE(Register(http, "ana", "s3cret").find("Cuenta creada"), std::string::npos);
  ASSERT_NE(Register(http, "bob", "s3cret").find("Cuenta creada"), std::string::npos);
  const std::string oldDigest = platform::Md5Hex("s3cret"), newDigest = platform::Md5Hex("n3w");
  struct Case {
    std::string query;
    const char* reply;
  };
  // Pas and NPa are MD5 hex digests. ERR2 stands for an old password that does not check, whether
  // the digest is wrong or the player unknown, and ERR3 for a missing or malformed field. The
  // player name matches in any case, and after the change the old digest fails.
  const Case cases[] = {
      {"Jug=ana&Pas=" + newDigest + "&NPa=" + newDigest, "ERR2FFIINN"},    // wrong old password
      {"Jug=zoe&Pas=" + oldDigest + "&NPa=" + newDigest, "ERR2FFIINN"},    // no such player
      {"Jug=ana&Pas=" + oldDigest + "&NPa=", "ERR3FFIINN"},                // new password missing
      {"Jug=ana&Pas=" + oldDigest + "&NPa=n3w", "ERR3FFIINN"},             // not a digest
      {"Jug=&Pas=" + oldDigest + "&NPa=" + newDigest, "ERR3FFIINN"},
      {"Jug=ANA&Pas=" + oldDigest + "&NPa=" + newDigest, "OKFFIINN"},
      {"Jug=ana&Pas=" + oldDigest + "&NPa=" + newDigest, "ERR2FFIINN"},    // the old one no longer works
  };
  for (const Case& c : cases) {
    // Moving the fixture clock past the longest lock keeps a wrong-password case from locking the
    // next case out and changing its reply.
    lobby.now += lobby::LoginThrottle::kMaxLockSeconds;   // past the lock a wrong password left
    EXPECT_EQ(http.Get("cambiarcontrasenya.php?" + c.query), c.reply) << c.query;
  }
  lobby::Account ana, bob;
  ASSERT_EQ(lobby.storage->FindAccount("ana", ana), lobby::Lookup::Found);
  ASSERT_EQ(lobby.storage->FindAccount("bob", bob), lobby::Lookup::Found);
  EXPECT_TRUE(lobby::VerifyPasswordDigest(newDigest, ana.passwordHash));
  EXPECT_NE(ana.passwordHash, bob.passwordHash);
  // Two accounts with the same password: different salts, so different hashes.
  EXPECT_TRUE(lobby::VerifyPasswordDigest(oldDigest, bob.passwordHash));
  // Both the database file and its write-ahead log are searched, because recent writes can still
  // sit in the "-wal" file. The log read's result is ignored, so a missing log only adds nothing.
  std::string bytes, wal;
  ASSERT_TRUE(platform::ReadFileBytes(lobby.dbPath, bytes));
  platform::ReadFileBytes(lobby.dbPath + "-wal", wal);
  bytes += wal;
  // No byte may hold either clear password or either digest, while the Argon2id prefix must
  // appear, which shows the search really reads the stored hashes.
  for (const std::string& secret : {std::string("s3cret"), std::string("n3w"), oldDigest, newDigest})
    EXPECT_EQ(bytes.find(secret), std::string::npos) << secret;
  EXPECT_NE(bytes.find("$argon2id$"), std::string::npos);
}

// An actualizarrecord.php query whose defaults the service accepts: a registered player, the known
// stage with its catalog digest and version, and a valid machine mark.
struct Upload {
  std::string player = "ana", password = "s3cret", stage = "Orbita", digest = kStageDigest, version = "3";
  int score = 500, total = 700;
  bool tamper = false;   // the check value of another score
  // A mark built from "1234". The "bad machine mark" case flips the low bit of its tenth
  // character.
  std::string mark = platform::MachineMarkOf("1234");
  // Sent as trk; "S" gets an OK reply but the record is not kept.
  std::string cheats = "N";
  std::string Query() const {
    // CRC is the MD5 of score, stage, player and total joined as text, e.g. "500Orbitaana700".
    // With tamper the total inside the check is one less than the ReF sent, so they no longer
    // agree.
    const std::string crc =
        platform::Md5Hex(std::to_string(score) + stage + player + std::to_string(tamper ? total - 1 : total));
    return "actualizarrecord.php?Fas=" + stage + "&Jug=" + player + "&Pas=" + platform::Md5Hex(password) +
           "&Rec=" + std::to_string(score) + "&ReF=" + std::to_string(total) + "&CRC=" + crc + "&CRF=" + digest +
           "&Lng=es&Ver=44&SVer=B&VFas=" + version + "&Vic=S&Onl=N&VOn=N&Idm=Castellano&idp=1&fdg=" + mark +
           "&trk=" + cheats;
  }
};

TEST(LobbyRecords, UploadChecksRepliesAndTheRecordsPage) {
  Lobby lobby({}, StagesAndNotice());
  ASSERT_TRUE(lobby.service && lobby.Serve(4));
  Http http(lobby.port);
  ASSERT_NE(Register(http, "ana", "s3cret").find("Cuenta creada"), std::string::npos);
  // Twenty "#"-ended fields: 4 to 7 are the notice's, the rest empty.
  const std::string notice = "@@###24#news|today#7#hello#" + std::string(13, '#') + "@@";
  struct Case {
    const char* what;
    Upload upload;
    std::string reply;
  };
  // Returns a default Upload after one change, so each case states only how it differs from the
  // accepted upload.
  auto with = [](auto change) {
    Upload u;
    change(u);
    return u;
  };
  // The cases run in order on one account. Failed checks add their own markers: ERR5 for the check
  // value, ERR6 for the digest, both when both fail. ERR9 comes with the download link when the
  // sent stage version is older. Account failures (ERR3, ERR4) come back without the notice.
  const Case cases[] = {
      {"kept", {}, "OK" + notice + "FFIINN"},
      {"best total kept", with([](Upload& u) { u.score = 900, u.total = 650; }), "OK" + notice + "FFIINN"},
      {"score tampered", with([](Upload& u) { u.tamper = true, u.total = 5000; }), "*ERR5*" + notice + "FFIINN"},
      {"stage changed", with([](Upload& u) { u.digest = platform::Md5Hex("x"); }), "*ERR6*" + notice + "FFIINN"},
      {"both", with([](Upload& u) { u.tamper = true, u.digest = platform::Md5Hex("x"); }),
       "*ERR5**ERR6*" + notice + "FFIINN"},
      {"unknown stage", with([](Upload& u) { u.stage = "Nada"; }), "*ERR7*" + notice + "FFIINN"},
      {"older stage", with([](Upload& u) { u.digest = platform::Md5Hex("x"), u.version = "2"; }),
       "*ERR9*[http://example.org/Orbita.zip]" + notice + "FFIINN"},
      {"bad machine mark", with([](Upload& u) { u.mark[9] ^= 1; }), "*ERR8*" + notice + "FFIINN"},
      {"no such player", with([](Upload& u) { u.player = "zoe"; }), "*ERR3*FFIINN"},
      {"wrong password", with([](Upload& u) { u.password = "nope"; }), "*ERR4*FFIINN"},
      {"cheats: not kept", with([](Upload& u) { u.cheats = "S", u.total = 9999; }), "OK" + notice + "FFIINN"},
  };
  for (const Case& c : cases) {
    lobby.now += lobby::LoginThrottle::kMaxLockSeconds;   // past the lock a wrong password left
    EXPECT_EQ(http.Get(c.upload.Query()), c.reply) << c.what;
  }

  // One row for the stage: the best total, 700, with its score 500. The 9999 total of the cheats
  // upload is not kept, and plays and victories stand at 2.
  std::vector<lobby::RecordRow> rows;
  ASSERT_TRUE(lobby.storage->ListRecords("", "", 10, rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].stage, "Orbita");
  EXPECT_EQ(rows[0].total, 700);
  EXPECT_EQ(rows[0].score, 500);
  EXPECT_EQ(rows[0].plays, 2);
  EXPECT_EQ(rows[0].victories, 2);
  const std::string page = http.Get("jugadores.php?publi=n");
  std::string why;
  EXPECT_TRUE(WellFormed(page, why)) << why << page;
  EXPECT_NE(page.find("<h2>Orbita</h2>"), std::string::npos) << page;
  EXPECT_NE(page.find(">ana</a></td><td>es</td><td class=\"n\">700</td>"), std::string::npos) << page;
  // The jugador filter shows only that player's rows and matches the name in any case.
  EXPECT_EQ(http.Get("jugadores.php?jugador=bob").find(">ana<"), std::string::npos);
  EXPECT_NE(http.Get("jugadores.php?jugador=ANA").find(">ana<"), std::string::npos);

  // The index page (a form post as the game's window sends it) with the notice's text.
  auto index = http.client.Post("/skarnid/online/index.php", "PG=si", "application/x-www-form-urlencoded");
  ASSERT_TRUE(index);
  // The notice's "|" is written as a self-closed line break, which keeps the page well formed.
  EXPECT_NE(index->body.find("news<br />today"), std::string::npos) << index->body;
  EXPECT_TRUE(WellFormed(index->body, why)) << why;
  EXPECT_NE(index->get_header_value("Content-Type").find("text/html"), std::string::npos);
  // The games list carries the notice too; a script never takes a form.
  EXPECT_NE(http.Get("leerpartidas.php?Ver=44").find("$$" + notice + "FFIINN"), std::string::npos);
  // Scripts take only GET, so a form POST to the games list is answered 405.
  auto posted = http.client.Post("/skarnid/online/leerpartidas.php", "Ver=44", "application/x-www-form-urlencoded");
  ASSERT_TRUE(posted);
  EXPECT_EQ(posted->status, 405);
}

TEST(LobbyRecords, MachineMarksAndStageCatalogOfAProgramFolder) {
  struct Case {
    std::string mark;
    bool valid;
  };
  // A valid mark needs exactly ten characters and a matching check. So a 9- or 11-character mark,
  // one ending in "zz" and one with its first character changed are refused, while this machine's
  // own MachineMark() is valid.
  const std::string good = platform::MachineMarkOf("4821");
  const Case cases[] = {
      {good, true},
      {platform::MachineMarkOf("0000"), true},
      {platform::MachineMark(), true},
      {good.substr(0, 9), false},
      {good + "0", false},
      {good.substr(0, 8) + "zz", false},
      {std::string(good).replace(0, 1, good[0] == 'f' ? "e" : "f"), false},   // the check byte no longer adds up
  };
  for (const Case& c : cases) EXPECT_EQ(platform::IsMachineMark(c.mark), c.valid) << c.mark;
  EXPECT_EQ(good.size(), 10u);
  EXPECT_NE(platform::MachineMarkOf("4821"), platform::MachineMarkOf("4822"));

  // Loads the stages of the built program folder. Find matches folder names in any case ("ORBITA"
  // finds "Orbita") and returns null for an unknown name, and an empty path gives an empty
  // catalog.
  const lobby::StageCatalog catalog = lobby::StageCatalog::Load(SKARNID_DIST_DIR);
  const lobby::KnownStage* orbita = catalog.Find("ORBITA");
  ASSERT_NE(orbita, nullptr) << "the built program folder's sample stage";
  EXPECT_EQ(orbita->folder, "Orbita");
  EXPECT_EQ(orbita->digest.size(), 32u);
  EXPECT_EQ(catalog.Find("Nada"), nullptr);
  EXPECT_EQ(lobby::StageCatalog::Load("").Size(), 0u);
}

TEST(LobbyAccounts, OnlyNamesTheGameCanSendAreRegistered) {
  Lobby lobby;
  ASSERT_TRUE(lobby.service && lobby.Serve(4));
  Http http(lobby.port);
  struct Case {
    const char* what;
    std::string name;
    bool accepted;
  };
  // Western letters and the euro sign, which the code page holds, are accepted. Invisible,
  // formatting, look-alike and control characters are refused with the invalid-name message.
  const Case cases[] = {
      {"western letters", "ñandú", true},
      {"the euro sign (in the code page)", "pago€", true},
      {"a no-break space", "ana\u00A0maria", false},
      {"a soft hyphen", "ana\u00ADmaria", false},
      {"a zero-width space", "ana\u200B", false},
      {"a right-to-left override", "\u202Eana", false},
      {"a Cyrillic a", "\u0430na", false},
      {"a control byte", "an\x01" "a", false},
  };
  for (const Case& c : cases) {
    const std::string page = Register(http, c.name, "s3cret");
    EXPECT_EQ(page.find("Cuenta creada") != std::string::npos, c.accepted) << c.what;
    if (!c.accepted) {
      EXPECT_NE(page.find("el nombre no es válido"), std::string::npos) << c.what;
    }
    lobby::Account account;
    // The lookup uses the lower-cased name, as names are stored, so an accepted name must be found
    // and a refused one must not.
    EXPECT_EQ(lobby.storage->FindAccount(platform::ToLowerUtf8(c.name), account) == lobby::Lookup::Found, c.accepted)
        << c.what;
  }
}

TEST(LobbyAccounts, AStorageFailureIsNotANameTaken) {
  Lobby lobby;
  ASSERT_TRUE(lobby.service && lobby.Serve(4));
  Http http(lobby.port);
  ASSERT_NE(Register(http, "ana", "s3cret").find("Cuenta creada"), std::string::npos);
  EXPECT_NE(Register(http, "ana", "other").find("ese nombre ya está registrado"), std::string::npos);
  // The database can no longer write (as on a full disk): another way of failing than a taken name.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(lobby.dbPath.c_str(), &db), SQLITE_OK);
  // A trigger that fails every insert into accounts imitates a write failure. The page must then
  // report an account creation error and not the taken-name message, so the two outcomes stay
  // apart.
  EXPECT_EQ(sqlite3_exec(db, "CREATE TRIGGER full BEFORE INSERT ON accounts BEGIN SELECT RAISE(FAIL, 'disk is full'); END",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const std::string page = Register(http, "bob", "s3cret");
  EXPECT_EQ(page.find("ya está registrado"), std::string::npos);
  EXPECT_NE(page.find("error al crear la cuenta"), std::string::npos);
}

TEST(LobbyRecords, TheRecordsPageKeepsItsRowsPerStageAndShowsNothingForAnUnknownStage) {
  lobby::ServiceSetup setup;
  setup.stages.Add({"Orbita", kStageDigest, "3", ""});
  setup.stages.Add({"Cueva", kStageDigest, "3", ""});
  Lobby lobby({}, std::move(setup));
  ASSERT_TRUE(lobby.service && lobby.Serve(4));
  // A busy stage with more rows than a page shows, and a quiet one.
  for (int i = 0; i < lobby::kRecordsShown + 20; ++i)
    ASSERT_EQ(lobby.storage->PutRecord({"Orbita", "p" + std::to_string(i), 10, 1000 + i, false, false, "m", 1}),
              lobby::RecordResult::Kept);
  ASSERT_EQ(lobby.storage->PutRecord({"Cueva", "quiet", 10, 5, false, false, "m", 1}), lobby::RecordResult::Kept);
  std::vector<lobby::RecordRow> rows;
  // With empty filters, the limit of kRecordsShown applies per stage. The busy stage returns
  // exactly the limit and the quiet stage adds its one row.
  ASSERT_TRUE(lobby.storage->ListRecords("", "", lobby::kRecordsShown, rows));
  EXPECT_EQ(rows.size(), static_cast<size_t>(lobby::kRecordsShown) + 1);
  Http http(lobby.port);
  const std::string all = http.Get("jugadores.php?publi=n");
  EXPECT_NE(all.find(">quiet<"), std::string::npos);
  EXPECT_NE(all.find(">p519<"), std::string::npos);   // the best of the busy stage
  EXPECT_EQ(all.find(">p0<"), std::string::npos);     // its 520th is past the page
  // An unknown stage, or a name starting with a blank, gives a well-formed page with no rows of
  // any stage. The stage filter matches in any case ("cueva").
  for (const char* query : {"jugadores.php?fase=Nada", "jugadores.php?fase=%20x"}) {
    const std::string page = http.Get(query);
    std::string why;
    EXPECT_TRUE(WellFormed(page, why)) << why;
    EXPECT_EQ(page.find(">quiet<"), std::string::npos) << query;
    EXPECT_EQ(page.find(">p519<"), std::string::npos) << query;
  }
  EXPECT_NE(http.Get("jugadores.php?fase=cueva").find(">quiet<"), std::string::npos);
}

TEST(LobbyRecords, ControlBytesNeverReachAPage) {
  Lobby lobby;
  ASSERT_TRUE(lobby.service && lobby.Serve(4));
  Http http(lobby.port);
  for (const char* query : {"jugadores.php?jugador=a%01b%1Bc%7F", "registro.php?pais=%02x"}) {
    const std::string page = http.Get(query);
    std::string why;
    EXPECT_TRUE(WellFormed(page, why)) << why;
    // Every byte of the page must be printable, a line break or a tab, so control bytes from the
    // query never pass through.
    for (unsigned char c : page) EXPECT_TRUE(c >= 0x20 || c == '\n' || c == '\t' || c == '\r') << query << int(c);
  }
  // A control byte in a shown value is replaced by the Unicode replacement character, written in
  // UTF-8.
  EXPECT_NE(http.Get("jugadores.php?jugador=a%01b").find("a\xEF\xBF\xBD" "b"), std::string::npos);
}

TEST(LobbyRecords, TheNoticeFileIsReadInUtf8OrTheWesternCodePage) {
  // The same notice text, once in UTF-8 and once in single bytes, must both load as the UTF-8 "Año
  // nuevo". Each file is written, loaded and removed in turn.
  for (const std::string& bytes : {std::string("[Aviso]\nHoras=2\nTexto=A\xC3\xB1o nuevo\n"),
                                   std::string("[Aviso]\nHoras=2\nTexto=A\xF1o nuevo\n")}) {
    const std::string path = lobbytest::TempPath("notice.ini");
    ASSERT_TRUE(platform::WriteFileBytes(path, bytes));
    lobby::ServiceNotice notice;
    ASSERT_TRUE(lobby::ServiceNotice::Load(path, notice));
    EXPECT_EQ(notice.text, "Año nuevo");
    std::remove(path.c_str());
  }
}

}  // namespace

// Shared with the PostgreSQL tests. The explicit lengths keep the NUL and what follows inside each
// string. The lookup must report Failed, not Found for the existing nulcheck, and the failed
// insert must leave no nulcheck2 behind.
void lobbytest::CheckNulIsRefused(Lobby& lobby) {
  ASSERT_EQ(lobby.storage->AddAccount({"nulcheck", lobby::HashPasswordDigest(platform::Md5Hex("s")), "es", 0}),
            lobby::AddResult::Added);
  lobby::Account account;
  EXPECT_EQ(lobby.storage->FindAccount(std::string("nulcheck\0junk", 13), account), lobby::Lookup::Failed);
  EXPECT_EQ(lobby.storage->AddAccount({std::string("nulcheck2\0x", 11), "h", "es", 0}), lobby::AddResult::Failed);
  EXPECT_EQ(lobby.storage->FindAccount("nulcheck2", account), lobby::Lookup::Missing);
}

namespace {

// Runs the shared NUL check on the default storage; the PostgreSQL test runs the same check, so
// both storage kinds must refuse NUL alike.
TEST(LobbyStorage, ANulByteIsRefusedAsInPostgreSql) {
  Lobby lobby;
  ASSERT_TRUE(lobby.storage);
  lobbytest::CheckNulIsRefused(lobby);
}

}  // namespace
