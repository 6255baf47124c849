// The pieces of a stage travelling from host to guest: which names a guest writes, the limits,
// the escaping of file bytes inside frames, and the receiver that installs a stage in one step.
#include "game/net/stage_transfer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>

#include "game/net/messages.h"
#include "platform/paths.h"
#include "stageformat/digest.h"

namespace game::net {
namespace {

namespace fs = std::filesystem;

// StageFilePath takes a name as it travels, with backslash separators, and gives the local path
// with forward slashes, or "" to refuse it. Plain top-level names pass. A name may go exactly one
// level into Graficos, Musicas, Enemigos or Lasers, and that folder's spelling is made canonical.
// Refused are "..", forward slashes, rooted paths, drive letters, other folders, deeper levels, an
// empty last part, hidden names, control characters and the empty name.
TEST(StageTransfer, OnlyNamesInsideTheStageFoldersAreWritten) {
  struct Case {
    const char* wire;
    const char* path;   // "" refused
  } cases[] = {
      {"mapa.pmg", "mapa.pmg"},
      {"Info.ini", "Info.ini"},
      {"Graficos\\roca.bmp", "Graficos/roca.bmp"},
      {"graficos\\roca.bmp", "Graficos/roca.bmp"},   // the sub-folder as the game spells it
      {"MUSICAS\\tema 1.mp3", "Musicas/tema 1.mp3"},
      {"Enemigos\\Enemy07B.bmp", "Enemigos/Enemy07B.bmp"},
      {"Lasers\\l1.bmp", "Lasers/l1.bmp"},
      {"..", ""},
      {"..\\Config.ini", ""},
      {"Graficos\\..", ""},
      {"Graficos\\..\\..\\x", ""},
      {"Graficos/roca.bmp", ""},
      {"/etc/passwd", ""},
      {"\\etc\\passwd", ""},
      {"C:\\x.ini", ""},
      {"C:x.ini", ""},
      {"Otra\\x.bmp", ""},                           // not one of the stage's folders
      {"Graficos\\sub\\x.bmp", ""},                  // no deeper
      {"Graficos\\", ""},
      {".save-journal", ""},                         // hidden
      {"a\tb", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(StageFilePath(c.wire), c.path) << c.wire;
  // The length limit is inclusive: kStageNameLimit characters pass, and one more is refused.
  EXPECT_EQ(StageFilePath(std::string(kStageNameLimit + 1, 'a')), "");
  EXPECT_EQ(StageFilePath(std::string(kStageNameLimit, 'a')), std::string(kStageNameLimit, 'a'));
}

// All 256 byte values go through AppendEscaped in one string, so every value is tried once,
// including the escape byte 0x1B itself.
TEST(StageTransfer, EscapedBytesComeBackAndNeverHoldTheForbiddenOnes) {
  std::string all;
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  std::string wire;
  AppendEscaped(wire, all);
  for (unsigned char c : wire) EXPECT_TRUE(c != 0 && c != 9 && c != 10 && c != 13 && c != 30 && c != 31) << int(c);
  // Seven bytes grow to two each: the six forbidden values plus the escape byte, which must itself
  // be escaped so that Unescape can tell it apart.
  EXPECT_EQ(wire.size(), all.size() + 7);
  std::string back;
  ASSERT_TRUE(Unescape(wire, back));
  EXPECT_EQ(back, all);
  // An escape cut short, or one that names a byte that is never escaped.
  EXPECT_FALSE(Unescape(std::string("ab\x1B"), back));
  // 0x1B followed by 'A' asks for a byte that AppendEscaped never escapes, so Unescape refuses it
  // rather than passing the 'A' through.
  EXPECT_FALSE(Unescape(std::string("\x1B" "A"), back));
}

// CheckOffer's limits are inclusive: kStageFilesLimit files and kStageBytesLimit bytes pass, and
// one more of either is refused. The folder must be a plain name: no "..", no root, and no leading
// dot, which also keeps out the receiver's own ".recibiendo-" folders. The digest must be 32
// characters, and a 'z' among them is refused like a short digest.
TEST(StageTransfer, OffersAreCheckedAgainstTheLimits) {
  const std::string digest(32, 'a');
  struct Case {
    StageOffer offer;
    TransferError expected;
  } cases[] = {
      {{digest, 6, 1000, "Nebula"}, TransferError::None},
      {{digest, kStageFilesLimit, kStageBytesLimit, "Nebula"}, TransferError::None},
      {{digest, kStageFilesLimit + 1, 1000, "Nebula"}, TransferError::TooMany},
      {{digest, 6, kStageBytesLimit + 1, "Nebula"}, TransferError::TooBig},
      {{digest, 6, 1000, "../Nebula"}, TransferError::BadName},
      {{digest, 6, 1000, "/tmp"}, TransferError::BadName},
      {{digest, 6, 1000, ".."}, TransferError::BadName},
      {{digest, 6, 1000, ".recibiendo-x"}, TransferError::BadName},
      {{"zz" + std::string(30, 'a'), 6, 1000, "Nebula"}, TransferError::WrongDigest},
      {{"abc", 6, 1000, "Nebula"}, TransferError::WrongDigest},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckOffer(c.offer), c.expected) << c.offer.folder << " " << c.offer.total;
}

TEST(StageTransfer, MessagesOfTheTransferReadBack) {
  // Fields are (shared, digest, files, total, folder). The folder holds a '|' so that the parser
  // must read the folder as the rest of the body and not as one more split field.
  StageOfferInfo offer{true, std::string(32, 'b'), 12, 34567, "Fase|rara"};
  const auto control = SplitControl(StageOfferMessage(offer));
  ASSERT_TRUE(control);
  EXPECT_EQ(control->code, kCtlStageOffer);
  const auto back = ParseStageOffer(control->body);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->shared);
  EXPECT_EQ(back->digest, offer.digest);
  EXPECT_EQ(back->files, 12u);
  EXPECT_EQ(back->total, 34567u);
  EXPECT_EQ(back->folder, "Fase|rara");
  // A refusal carries no digest and zero counts, but still names the folder, so the guest can tell
  // which stage was refused.
  const auto refused = ParseStageOffer(SplitControl(StageOfferMessage({false, "", 0, 0, "Nebula"}))->body);
  ASSERT_TRUE(refused);
  EXPECT_FALSE(refused->shared);
  EXPECT_EQ(refused->folder, "Nebula");
  const auto file = ParseStageFile(SplitControl(StageFileMessage(2048, "Graficos\\a.bmp"))->body);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->size, 2048u);
  EXPECT_EQ(file->name, "Graficos\\a.bmp");
  // Refused are an empty body, a size that is not a number, a negative size, a size of 13 digits,
  // and a body with no name after the size.
  for (const char* bad : {"", "x|a", "-1|a", "1234567890123|a", "12"}) EXPECT_FALSE(ParseStageFile(bad)) << bad;
  // Refused are a leading flag other than the ones the parser accepts, a file count that is not a
  // number, and a body with no folder field.
  for (const char* bad : {"", "2abc|2|3|f", "1abc|x|3|f", "1abc|2|3"}) EXPECT_FALSE(ParseStageOffer(bad)) << bad;
  EXPECT_EQ(ParseStageAnswer("2"), StageAnswer::HasIt);
  // An answer code the parser does not know gives an empty result instead of a default answer.
  EXPECT_FALSE(ParseStageAnswer("9"));
}

// A small stage on disk, as the editor writes one.
class StageOnDisk : public ::testing::Test {
protected:
  // Each test gets its own root, named after the test, and clears what an earlier run may have
  // left. The user's stages folder is not created here, so the receiver must make it.
  void SetUp() override {
    root_ = ::testing::TempDir() + "stage_transfer_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(root_);
    host_ = root_ + "/host/Mapas/Nebula";
    user_ = root_ + "/user/Mapas";
    // The files hold every byte the escaping has to deal with: NUL, tab, LF, CR, ESC, 0x1E, 0x1F
    // and 0xFF in the picture, and 5000 ESC bytes in the music, which double to 10000 on the wire.
    // The empty files check that a zero-length file still arrives.
    files_ = {{"Config.ini", "[Datos]\r\nNivel=1\r\n"},
              {"Info.ini", "[Datos]\r\nNombre=Nebula\r\n"},
              {"Graficos.ini", "[roca.bmp]\r\nFramesH=1\r\n"},
              {"Enemigos.ini", ""},
              {"mapa.pmg", "12\r\n\r\n0,0,1,1,0,roca.bmp,0,\r\n"},
              {"eventos.pme", ""},
              {"Graficos/roca.bmp", std::string("BM\0\x09\x0A\x0D\x1B\x1E\x1F\xFF", 10)},
              {"Musicas/tema.mid", std::string(5000, '\x1B')}};
    for (const auto& [name, bytes] : files_) {
      fs::create_directories(fs::path(host_ + "/" + name).parent_path());
      ASSERT_TRUE(platform::WriteFileBytes(host_ + "/" + name, bytes));
    }
  }
  void TearDown() override { fs::remove_all(root_); }

  // The offer a host would announce for its own manifest, with the folder always "Nebula".
  StageOffer OfferOf(const StageManifest& m) const { return {m.digest, m.files.size(), m.total, "Nebula"}; }
  // The receiver's lookup takes a folder name and gives the digest of the local stage there; ""
  // means the user has no stage by that name.
  static std::string NoStage(const std::string&) { return ""; }
  // Everything under the user's stages folder, as relative paths.
  std::vector<std::string> UserEntries() const {
    std::vector<std::string> out;
    if (!fs::exists(user_)) return out;
    // Paths are taken relative to the stages folder and sorted, so that front() is the same on
    // every run.
    for (const auto& e : fs::recursive_directory_iterator(user_)) out.push_back(fs::relative(e.path(), user_).string());
    std::sort(out.begin(), out.end());
    return out;
  }
  // Runs a sender into a receiver; the receiver's first refusal, or None once installed.
  TransferError Carry(StageReceiver& r, StageSender& s, std::string& installed) {
    if (TransferError e = r.Start(); e != TransferError::None) return e;
    std::string message;
    while (s.NextPiece(message)) {
      const auto m = SplitControl(message);
      if (!m) return TransferError::BadData;
      TransferError e = TransferError::None;
      if (m->code == kCtlStageFile) {
        const auto h = ParseStageFile(m->body);
        e = r.BeginFile(h->name, h->size);
      } else if (m->code == kCtlStageData) {
        std::string bytes;
        e = Unescape(m->body, bytes) ? r.AddData(bytes) : TransferError::BadData;
      } else if (m->code == kCtlStageEnd) {
        return r.Finish(installed);
      }
      if (e != TransferError::None) return e;
    }
    return TransferError::BadData;
  }

  std::string root_, host_, user_;
  std::map<std::string, std::string> files_;
};

TEST_F(StageOnDisk, AStageArrivesWholeAndByteForByte) {
  StageManifest manifest;
  ASSERT_EQ(ReadStageManifest(host_, manifest), TransferError::None);
  EXPECT_EQ(manifest.files.size(), files_.size());
  EXPECT_EQ(manifest.digest, stage::StageDigest(host_));
  StageSender sender(host_, manifest);
  StageReceiver receiver(user_, OfferOf(manifest), NoStage);
  std::string installed;
  ASSERT_EQ(Carry(receiver, sender, installed), TransferError::None);
  EXPECT_EQ(installed, "Nebula");
  // Received counts the file bytes after unescaping, so it matches the manifest total and not the
  // size on the wire.
  EXPECT_EQ(receiver.Received(), manifest.total);
  for (const auto& [name, bytes] : files_) {
    std::string got;
    ASSERT_TRUE(platform::ReadFileBytes(user_ + "/Nebula/" + name, got)) << name;
    EXPECT_EQ(got, bytes) << name;
  }
  // Nothing else: no temporary folder left beside it.
  const std::vector<std::string> entries = UserEntries();
  // Only one top-level entry may exist, so the hidden receiving folder must be gone once the stage
  // is installed.
  EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [](const std::string& e) { return e.find('/') == std::string::npos; }),
            1);
  EXPECT_EQ(entries.front(), "Nebula");
}

TEST_F(StageOnDisk, AnotherVersionGoesBesideTheOldOneWhichStays) {
  StageManifest manifest;
  ASSERT_EQ(ReadStageManifest(host_, manifest), TransferError::None);
  fs::create_directories(user_ + "/Nebula");
  ASSERT_TRUE(platform::WriteFileBytes(user_ + "/Nebula/mapa.pmg", "old"));
  StageSender sender(host_, manifest);
  StageReceiver receiver(user_, OfferOf(manifest),
                         [](const std::string& f) { return f == "Nebula" ? std::string(32, '0') : std::string(); });
  std::string installed;
  ASSERT_EQ(Carry(receiver, sender, installed), TransferError::None);
  EXPECT_EQ(installed, "Nebula~" + manifest.digest.substr(0, 8));
  std::string old;
  ASSERT_TRUE(platform::ReadFileBytes(user_ + "/Nebula/mapa.pmg", old));
  EXPECT_EQ(old, "old");
  // The stage installed under the new name must hash the same as the host's stage.
  EXPECT_EQ(stage::StageDigest(user_ + "/" + installed), manifest.digest);
}

TEST_F(StageOnDisk, ARefusedTransferLeavesNothing) {
  StageManifest manifest;
  ASSERT_EQ(ReadStageManifest(host_, manifest), TransferError::None);
  struct Case {
    const char* what;
    StageOffer offer;
    TransferError expected;
  } cases[] = {
      {"wrong digest", {std::string(32, 'c'), manifest.files.size(), manifest.total, "Nebula"}, TransferError::WrongDigest},
      {"fewer files announced", {manifest.digest, 3, manifest.total, "Nebula"}, TransferError::TooMany},
      {"fewer bytes announced", {manifest.digest, manifest.files.size(), 40, "Nebula"}, TransferError::TooBig},
  };
  for (const Case& c : cases) {
    StageSender sender(host_, manifest);
    std::string installed;
    {
      // The receiver lives in its own scope, so it has been destroyed before the disk is checked;
      // whatever it wrote must be gone by then.
      StageReceiver receiver(user_, c.offer, NoStage);
      EXPECT_EQ(Carry(receiver, sender, installed), c.expected) << c.what;
    }
    // On failure the message names the first thing left behind.
    EXPECT_TRUE(UserEntries().empty()) << c.what << ": " << (UserEntries().empty() ? "" : UserEntries().front());
  }
}

// A copy killed mid-transfer leaves its hidden folder; the next transfer clears one a day old and
// leaves a fresh one (another copy may be receiving into it).
TEST_F(StageOnDisk, LeftoversOfAKilledTransferGoWhenTheyAreADayOld) {
  const std::string stale = user_ + "/.recibiendo-old123", fresh = user_ + "/.recibiendo-new456";
  for (const std::string& f : {stale, fresh}) {
    fs::create_directories(f);
    ASSERT_TRUE(platform::WriteFileBytes(f + "/mapa.pmg", "part"));
  }
  // Backdated by 25 hours, past the one-day age, while the fresh folder keeps the present time and
  // so must survive the transfer.
  fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::hours(25));
  StageManifest manifest;
  ASSERT_EQ(ReadStageManifest(host_, manifest), TransferError::None);
  StageSender sender(host_, manifest);
  StageReceiver receiver(user_, OfferOf(manifest), NoStage);
  std::string installed;
  ASSERT_EQ(Carry(receiver, sender, installed), TransferError::None);
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(fs::exists(fresh + "/mapa.pmg"));
  EXPECT_TRUE(fs::exists(user_ + "/Nebula/mapa.pmg"));
}

TEST_F(StageOnDisk, PiecesOutOfOrderAreRefused) {
  // The real digest, so that Start accepts the offer and the order checks can be reached.
  const StageOffer offer{stage::StageDigest(host_), 2, 100, "Nebula"};
  {
    StageReceiver r(user_, offer, NoStage);
    ASSERT_EQ(r.Start(), TransferError::None);
    EXPECT_EQ(r.AddData("x"), TransferError::BadData);                    // data before a file
    EXPECT_EQ(r.BeginFile("mapa.pmg", 10), TransferError::None);
    // The refused 11-byte chunk counts for nothing: the 4 bytes that follow are still accepted
    // against the file's 10.
    EXPECT_EQ(r.AddData(std::string(11, 'x')), TransferError::TooBig);     // past the file's size
    EXPECT_EQ(r.AddData(std::string(4, 'x')), TransferError::None);
    EXPECT_EQ(r.BeginFile("Info.ini", 10), TransferError::BadData);        // the last one cut short
  }
  {
    StageReceiver r(user_, offer, NoStage);
    ASSERT_EQ(r.Start(), TransferError::None);
    EXPECT_EQ(r.BeginFile("mapa.pmg", 0), TransferError::None);
    // Names are compared without regard to case, so "MAPA.PMG" is the file already begun.
    EXPECT_EQ(r.BeginFile("MAPA.PMG", 0), TransferError::BadName);        // the same file twice
  }
  {
    StageReceiver r(user_, offer, NoStage);
    ASSERT_EQ(r.Start(), TransferError::None);
    EXPECT_EQ(r.BeginFile("..\\..\\evil", 1), TransferError::BadName);
    std::string installed;
    // The bad name installed nothing, and neither of the two announced files arrived.
    EXPECT_EQ(r.Finish(installed), TransferError::BadData);                // not everything came
  }
  EXPECT_TRUE(UserEntries().empty());
  // The path given to BeginFile must not have reached beyond the test's root.
  EXPECT_FALSE(fs::exists(root_ + "/evil"));
}

TEST_F(StageOnDisk, TheHostListsOnlyTheStagesOwnFiles) {
  ASSERT_TRUE(platform::WriteFileBytes(host_ + "/.save-journal", "x"));
  fs::create_directories(host_ + "/Otra");
  ASSERT_TRUE(platform::WriteFileBytes(host_ + "/Otra/x.bmp", "x"));
  fs::create_directories(host_ + "/Graficos/sub");
  ASSERT_TRUE(platform::WriteFileBytes(host_ + "/Graficos/sub/x.bmp", "x"));
  // The link inside Graficos points outside the stage, and the manifest must leave it out along
  // with the hidden, foreign and nested files written above.
  fs::create_symlink("/etc/hostname", host_ + "/Graficos/link.bmp");
  StageManifest manifest;
  ASSERT_EQ(ReadStageManifest(host_, manifest), TransferError::None);
  std::vector<std::string> names;
  for (const StageFile& f : manifest.files) names.push_back(f.name);
  std::sort(names.begin(), names.end());
  // Names come back in their wire form with backslashes. Byte order sorts the lowercase names
  // last.
  EXPECT_EQ(names, (std::vector<std::string>{"Config.ini", "Enemigos.ini", "Graficos.ini", "Graficos\\roca.bmp",
                                             "Info.ini", "Musicas\\tema.mid", "eventos.pme", "mapa.pmg"}));
}

}  // namespace
}  // namespace game::net
