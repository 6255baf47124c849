#pragma once
// A stage travelling with the session: the host sends the files of its stage folder to a guest
// that lacks it; the guest checks every name and size as it arrives, checks the stage digest when
// all have come, and installs the folder in one step into its per-user stages folder. Nothing
// here touches a socket; the session (session.cpp, dispatch.cpp) carries the pieces.
//
//   Host:  StageManifest m;  if (ReadStageManifest(stageDir, m) == TransferError::None) ...
//          StageSender s(stageDir, m);  while (s.NextPiece(piece)) queue(piece);   // 115, 116, 117
//   Guest: StageReceiver r(userStages, programDir, offer);
//          r.BeginFile(name, size);  r.AddData(bytes);  ...  r.Finish(installedName);
//
// Names on the wire are the stage's own: a plain file name ("mapa.pmg") or one of the stage's
// sub-folders and a plain file name ("Graficos\roca.bmp"). Nothing else is ever written.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace game::net {

inline constexpr uint64_t kStageBytesLimit = 64ull * 1024 * 1024;   // a whole stage
inline constexpr size_t kStageFilesLimit = 500;
inline constexpr size_t kStageNameLimit = 200;                      // bytes of one wire name

// Why a transfer stopped; each has a text for the room (TransferErrorKey).
enum class TransferError {
  None,
  BadName,        // a name outside the stage's folders
  TooBig,         // past the size limit (or past what the offer announced)
  TooMany,        // past the file limit
  BadData,        // pieces out of order, a file longer than announced, a file cut short
  WrongDigest,    // the files do not give the announced digest (or are not a stage)
  CannotWrite,    // the stages folder cannot be written
  TimedOut,
  HostStopped,    // the host stopped sending (or left)
  Refused,        // this copy's player (or setting) said no
};
// The language key of the reason shown in the room.
const char* TransferErrorKey(TransferError e);
const char* TransferErrorName(TransferError e);   // for the trace

// A wire name ("Graficos\roca.bmp") as a relative path with "/" ("Graficos/roca.bmp", the
// sub-folder spelt as the game spells it); empty when the name is not one a stage may hold.
std::string StageFilePath(std::string_view wireName);

// File data inside a frame: the bytes 0, 9, 10, 13, 27, 30 and 31 go as 27 and the byte + 64, so
// a payload stays a zero-free text like every other.
void AppendEscaped(std::string& out, std::string_view bytes);
// False when an escape is cut short or names a byte that is never escaped.
bool Unescape(std::string_view data, std::string& out);

struct StageFile {
  std::string name;   // wire name
  uint64_t size = 0;
};
struct StageManifest {
  std::string digest;   // the stage digest of the folder
  std::vector<StageFile> files;
  uint64_t total = 0;
};
// The files of a stage folder: the regular files in it and in its sub-folders Graficos, Enemigos,
// Lasers and Musicas (no deeper, no hidden files, no links). Refused past the limits.
TransferError ReadStageManifest(const std::string& stageDir, StageManifest& manifest);

// The host's side of one transfer: pieces (file header, data, end) in order, each a whole control
// message that fits a frame.
class StageSender {
public:
  StageSender(std::string stageDir, StageManifest manifest);
  ~StageSender();
  StageSender(const StageSender&) = delete;
  StageSender& operator=(const StageSender&) = delete;
  // The next message; false when everything has been given (the end message included). A file
  // that can no longer be read ends the transfer early (the guest then finds it cut short).
  bool NextPiece(std::string& message);
  uint64_t Sent() const { return sent_; }
  const StageManifest& Manifest() const { return manifest_; }

private:
  std::string dir_;
  StageManifest manifest_;
  size_t file_ = 0;
  bool headerSent_ = false, ended_ = false;
  std::FILE* open_ = nullptr;
  uint64_t left_ = 0;   // of the open file
  uint64_t sent_ = 0;
  void Close();
};

struct StageOffer {
  std::string digest;    // 32 lower-case hexadecimal characters
  size_t files = 0;
  uint64_t total = 0;
  std::string folder;    // the host's stage identifier
};
// The offer's own numbers within the limits, a digest of 32 hexadecimal characters and a plain folder.
TransferError CheckOffer(const StageOffer& offer);

// The folder a received stage is installed under: its own name when no stage of that name exists
// here, else the name with "~" and the digest's first eight characters (the other version stays).
// `existing` tells the digest of a stage of a name here ("" when there is none).
std::string InstallName(const std::string& folder, const std::string& digest,
                        const std::function<std::string(const std::string&)>& existing);

// The guest's side: files go into a hidden temporary folder beside the stages (in the per-user
// stages folder), checked piece by piece; Finish checks the digest and renames the folder into
// place. Destroyed before Finish, it leaves nothing behind.
class StageReceiver {
public:
  // `userStages` is created when missing; `existingDigest` as for InstallName.
  StageReceiver(std::string userStages, StageOffer offer, std::function<std::string(const std::string&)> existingDigest);
  ~StageReceiver();
  StageReceiver(const StageReceiver&) = delete;
  StageReceiver& operator=(const StageReceiver&) = delete;

  TransferError Start();   // makes the temporary folder
  TransferError BeginFile(std::string_view wireName, uint64_t size);
  TransferError AddData(std::string_view bytes);
  // All files have come: the digest is checked and the stage installed; `installed` is its folder.
  TransferError Finish(std::string& installed);

  uint64_t Received() const { return received_; }
  const StageOffer& Offer() const { return offer_; }
  const std::string& TemporaryFolder() const { return temp_; }

private:
  TransferError CloseFile();
  void Discard();

  std::string userStages_;
  StageOffer offer_;
  std::function<std::string(const std::string&)> existing_;
  std::string temp_;
  std::vector<std::string> names_;   // lower-case paths already begun
  std::FILE* file_ = nullptr;
  uint64_t fileLeft_ = 0;
  uint64_t received_ = 0, announced_ = 0;
};

}  // namespace game::net
