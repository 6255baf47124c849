/*
 * Moves a stage's files over the session and installs them on the guest. On the host,
 * ReadStageManifest lists the stage's top-level files and those in its known sub-folders in sorted
 * order, with sizes, total and digest. StageSender turns that list into messages: for each file a
 * header and then escaped data chunks, and finally one end message. On the guest, CheckOffer vets
 * the announced stage. After Start makes a temporary folder, StageReceiver takes BeginFile,
 * AddData and Finish in that order, checking names, counts and sizes against the offer. Finish
 * verifies the digest and renames the folder into place, and Discard removes whatever remains.
 */
#include "game/net/stage_transfer.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "game/net/messages.h"
#include "game/net/wire.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "stageformat/digest.h"
#include "stageformat/stage_folder.h"

namespace game::net {

namespace fs = std::filesystem;

namespace {

// The stage's own sub-folders, spelt as the game and the editor spell them.
constexpr std::array<std::string_view, 4> kSubFolders = {"Graficos", "Enemigos", "Lasers", "Musicas"};
// Marks folders still being received, so that RemoveStaleTemporaryFolders can recognise them by
// prefix.
constexpr std::string_view kTemporaryPrefix = ".recibiendo-";

// Each of these bytes travels as 27 followed by the byte plus 64. For example, byte 10 becomes 27
// then 74, and 27 itself becomes 27 then 91.
bool Escaped(unsigned char c) { return c == 0 || c == 9 || c == 10 || c == 13 || c == 27 || c == 30 || c == 31; }

// A plain file name: no separators, drive letters or control characters, not hidden, not "." or "..".
bool PlainFileName(std::string_view name) {
  // Emptiness is tested first because front() and back() need a character; a trailing space is
  // refused too.
  if (name.empty() || name.front() == '.' || name.back() == ' ') return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    // Bytes 128 and above pass, so names with non-ASCII characters are allowed.
    return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 32;
  });
}

bool IsRegularFile(const fs::path& p) {
  std::error_code ec;
  // symlink_status does not follow links, so a symbolic link never counts as a regular file; on
  // error the status is not regular either.
  return fs::is_regular_file(fs::symlink_status(p, ec));
}

}  // namespace

// Maps each error to the key of its chat message; None and anything unlisted fall back to the same
// key as BadData.
const char* TransferErrorKey(TransferError e) {
  switch (e) {
    case TransferError::BadName: return "m113";
    case TransferError::TooBig: return "m114";
    case TransferError::TooMany: return "m115";
    case TransferError::BadData: return "m116";
    case TransferError::WrongDigest: return "m117";
    case TransferError::CannotWrite: return "m118";
    case TransferError::TimedOut: return "m119";
    case TransferError::HostStopped: return "m140";
    case TransferError::Refused: return "m141";
    case TransferError::None: break;
  }
  return "m116";
}

const char* TransferErrorName(TransferError e) {
  switch (e) {
    case TransferError::None: return "none";
    case TransferError::BadName: return "name";
    case TransferError::TooBig: return "too big";
    case TransferError::TooMany: return "too many files";
    case TransferError::BadData: return "data";
    case TransferError::WrongDigest: return "digest";
    case TransferError::CannotWrite: return "cannot write";
    case TransferError::TimedOut: return "timed out";
    case TransferError::HostStopped: return "host stopped";
    case TransferError::Refused: return "refused";
  }
  return "?";
}

// Turns a wire name into a path relative to the stage folder. It is either a plain file name, or a
// known sub-folder, a backslash and a plain file name. The sub-folder matches in any case and is
// rewritten in its own spelling, so "graficos\a.png" becomes "Graficos/a.png". An unknown
// sub-folder or a deeper path yields the empty string.
std::string StageFilePath(std::string_view wireName) {
  if (wireName.empty() || wireName.size() > kStageNameLimit) return {};
  const size_t slash = wireName.find('\\');
  if (slash == std::string_view::npos) return PlainFileName(wireName) ? std::string(wireName) : std::string();
  const std::string_view sub = wireName.substr(0, slash), file = wireName.substr(slash + 1);
  if (!PlainFileName(file)) return {};
  for (std::string_view known : kSubFolders)
    if (platform::EqualsNoCase(sub, known)) return std::string(known) + "/" + std::string(file);
  return {};
}

void AppendEscaped(std::string& out, std::string_view bytes) {
  for (char c : bytes) {
    if (Escaped(static_cast<unsigned char>(c))) {
      out += static_cast<char>(27);
      out += static_cast<char>(c + 64);
    } else {
      out += c;
    }
  }
}

bool Unescape(std::string_view data, std::string& out) {
  out.clear();
  out.reserve(data.size());
  for (size_t i = 0; i < data.size(); ++i) {
    if (data[i] != 27) {
      out += data[i];
      continue;
    }
    // An escape byte at the very end is invalid.
    if (++i == data.size()) return false;
    // A follower below 64 gives a negative c; together with any follower that does not decode to
    // an escaped value, this rejects the whole data.
    const int c = static_cast<unsigned char>(data[i]) - 64;
    if (c < 0 || !Escaped(static_cast<unsigned char>(c))) return false;
    out += static_cast<char>(c);
  }
  return true;
}

// Sorting the entries makes the list come out in the same order for the same folder on every run.
TransferError ReadStageManifest(const std::string& stageDir, StageManifest& manifest) {
  manifest = {};
  auto add = [&](const fs::path& path, const std::string& wireName) {
    std::error_code ec;
    const uint64_t size = fs::file_size(path, ec);
    if (ec) return TransferError::CannotWrite;
    manifest.files.push_back({wireName, size});
    manifest.total += size;
    // The limits are checked after each file, so the first file that crosses one stops the scan; a
    // bad name is reported only when no limit has been crossed.
    if (manifest.files.size() > kStageFilesLimit) return TransferError::TooMany;
    if (manifest.total > kStageBytesLimit) return TransferError::TooBig;
    return StageFilePath(wireName).empty() ? TransferError::BadName : TransferError::None;
  };
  std::error_code ec;
  std::vector<fs::path> entries;
  for (const auto& e : fs::directory_iterator(stageDir, ec)) entries.push_back(e.path());
  if (ec) return TransferError::CannotWrite;
  std::sort(entries.begin(), entries.end());
  for (const fs::path& p : entries) {
    const std::string name = p.filename().string();
    // Entries whose names begin with a dot are skipped, here and inside sub-folders.
    if (name.front() == '.') continue;
    if (IsRegularFile(p)) {
      if (TransferError e = add(p, name); e != TransferError::None) return e;
      continue;
    }
    const auto sub = std::find_if(kSubFolders.begin(), kSubFolders.end(),
                                  [&](std::string_view k) { return platform::EqualsNoCase(k, name); });
    // Only a real directory whose name matches a known sub-folder in any case is entered, and
    // never through a link. Its files are named with the canonical spelling from *sub.
    if (sub == kSubFolders.end() || fs::is_symlink(p, ec) || !fs::is_directory(p, ec)) continue;
    std::vector<fs::path> files;
    for (const auto& f : fs::directory_iterator(p, ec)) files.push_back(f.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      const std::string fileName = f.filename().string();
      if (fileName.front() == '.' || !IsRegularFile(f)) continue;
      if (TransferError e = add(f, std::string(*sub) + "\\" + fileName); e != TransferError::None) return e;
    }
  }
  manifest.digest = stage::StageDigest(stageDir);
  return TransferError::None;
}

// ---- the host's side ----

StageSender::StageSender(std::string stageDir, StageManifest manifest)
    : dir_(std::move(stageDir)), manifest_(std::move(manifest)) {}

StageSender::~StageSender() { Close(); }

void StageSender::Close() {
  if (open_) std::fclose(open_);
  open_ = nullptr;
}

bool StageSender::NextPiece(std::string& message) {
  // After the end or stop message has been given, the sender yields nothing more, which ends the
  // host's loop.
  if (ended_) return false;
  if (file_ >= manifest_.files.size()) {
    Close();
    ended_ = true;
    message = StageEndMessage();
    return true;
  }
  const StageFile& f = manifest_.files[file_];
  if (!headerSent_) {
    // If fopen fails, open_ stays null; the first data step then reads nothing, and the file is
    // treated as cut short.
    const std::string path = dir_ + "/" + StageFilePath(f.name);
    open_ = std::fopen(path.c_str(), "rb");
    left_ = f.size;
    headerSent_ = true;
    message = StageFileMessage(f.size, f.name);
    return true;
  }
  // As many bytes as fit a frame once escaped (each byte takes two at most).
  char buffer[kMaxPayload / 2];
  // At most kMaxPayload/2 - 1 bytes are read. Escaping at most doubles them, and with the code
  // byte added the message stays within kMaxPayload - 1.
  const size_t want = static_cast<size_t>(std::min<uint64_t>(left_, sizeof buffer - 1));
  const size_t got = want > 0 && open_ ? std::fread(buffer, 1, want, open_) : 0;
  // Reading nothing means either the file is done, with left_ at 0, or it shrank or could not be
  // opened.
  if (got == 0) {
    Close();
    ++file_;
    headerSent_ = false;
    if (left_ > 0) {
      // The file changed under the host: the guest finds it cut short and stops.
      ended_ = true;
      message = StageStopMessage();
      return true;
    }
    // The recursion yields the next file's header, or the end message once every file is done.
    return NextPiece(message);
  }
  left_ -= got;
  sent_ += got;
  message.clear();
  AppendByte(message, kCtlStageData);
  AppendEscaped(message, std::string_view(buffer, got));
  return true;
}

// ---- the guest's side ----

TransferError CheckOffer(const StageOffer& offer) {
  // The digest must be exactly 32 hex digits in either case; the receiver lower-cases it before
  // comparing.
  if (offer.digest.size() != 32 ||
      !std::all_of(offer.digest.begin(), offer.digest.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
    return TransferError::WrongDigest;
  if (!stage::IsPlainName(offer.folder) || offer.folder.front() == '.' || offer.folder.size() > kStageNameLimit)
    return TransferError::BadName;
  // These are the announced counts; StageReceiver checks the files that actually arrive against
  // them again.
  if (offer.files > kStageFilesLimit) return TransferError::TooMany;
  if (offer.total > kStageBytesLimit) return TransferError::TooBig;
  return TransferError::None;
}

// Keeps the offered name unless a stage of that name exists with a different digest. In that case
// '~' and the digest's first 8 characters are appended, so "Lago" becomes "Lago~0123abcd" for a
// digest starting 0123abcd. An existing value of "-" never equals a digest, so a name held by a
// folder that is not a whole stage also gets the suffix.
std::string InstallName(const std::string& folder, const std::string& digest,
                        const std::function<std::string(const std::string&)>& existing) {
  const std::string own = existing(folder);
  if (own.empty() || own == digest) return folder;
  return folder + "~" + digest.substr(0, 8);
}

StageReceiver::StageReceiver(std::string userStages, StageOffer offer,
                             std::function<std::string(const std::string&)> existingDigest)
    : userStages_(std::move(userStages)), offer_(std::move(offer)), existing_(std::move(existingDigest)) {}

StageReceiver::~StageReceiver() { Discard(); }

// The temporary folder goes with all its contents. After a successful Finish, temp_ is empty, so
// the installed folder stays.
void StageReceiver::Discard() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!temp_.empty()) {
    std::error_code ec;
    fs::remove_all(temp_, ec);
    temp_.clear();
  }
}

// What a copy that was killed mid-transfer left behind. A folder untouched for a day belongs to no
// live transfer (one is cut after `TiempoFases`), so it goes when the next transfer starts.
static void RemoveStaleTemporaryFolders(const std::string& userStages) {
  std::error_code ec;
  const auto dayAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
  for (const fs::directory_entry& entry : fs::directory_iterator(userStages, ec)) {
    const std::string name = entry.path().filename().string();
    std::error_code statError;
    // An entry is removed only when its type and time could be read without error and its last
    // change is more than a day old.
    if (name.rfind(kTemporaryPrefix, 0) == 0 && entry.is_directory(statError) && !entry.is_symlink(statError) &&
        entry.last_write_time(statError) < dayAgo && !statError)
      fs::remove_all(entry.path(), statError);
  }
}

TransferError StageReceiver::Start() {
  // The offer is checked again here, so a receiver built elsewhere still refuses a bad offer.
  if (TransferError e = CheckOffer(offer_); e != TransferError::None) return e;
  if (userStages_.empty() || !platform::CreateDirectories(userStages_)) return TransferError::CannotWrite;
  RemoveStaleTemporaryFolders(userStages_);
  std::string pattern = userStages_ + "/" + std::string(kTemporaryPrefix) + "XXXXXX";
  // mkdtemp replaces the six X's in place with a unique suffix and creates the folder readable
  // only by its owner.
  if (!mkdtemp(pattern.data())) return TransferError::CannotWrite;
  temp_ = pattern;
  return TransferError::None;
}

TransferError StageReceiver::CloseFile() {
  if (!file_) return TransferError::None;
  const bool written = std::fflush(file_) == 0;
  std::fclose(file_);
  file_ = nullptr;
  // A file that received fewer bytes than its header announced fails here, when the next header or
  // the end arrives.
  if (fileLeft_ > 0) return TransferError::BadData;
  return written ? TransferError::None : TransferError::CannotWrite;
}

TransferError StageReceiver::BeginFile(std::string_view wireName, uint64_t size) {
  if (temp_.empty()) return TransferError::BadData;
  if (TransferError e = CloseFile(); e != TransferError::None) return e;
  const std::string path = StageFilePath(wireName);
  if (path.empty()) return TransferError::BadName;
  const std::string key = platform::ToLowerAscii(path);
  // Names are compared in lower case, so two files that differ only in case are refused as
  // duplicates.
  if (std::find(names_.begin(), names_.end(), key) != names_.end()) return TransferError::BadName;
  if (names_.size() + 1 > offer_.files) return TransferError::TooMany;
  // Each header's size is added to announced_, so the headers together can never promise more than
  // the offer's total.
  if (size > kStageBytesLimit || announced_ + size > offer_.total) return TransferError::TooBig;
  names_.push_back(key);
  announced_ += size;
  const size_t slash = path.find('/');
  if (slash != std::string::npos && !platform::CreateDirectories(temp_ + "/" + path.substr(0, slash)))
    return TransferError::CannotWrite;
  // The 'x' mode makes fopen fail if the file already exists.
  file_ = std::fopen((temp_ + "/" + path).c_str(), "wbx");
  if (!file_) return TransferError::CannotWrite;
  fileLeft_ = size;
  return TransferError::None;
}

TransferError StageReceiver::AddData(std::string_view bytes) {
  if (!file_) return TransferError::BadData;
  // Data beyond the size named in the file's header is refused.
  if (bytes.size() > fileLeft_) return TransferError::TooBig;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) return TransferError::CannotWrite;
  fileLeft_ -= bytes.size();
  received_ += bytes.size();
  return TransferError::None;
}

TransferError StageReceiver::Finish(std::string& installed) {
  if (temp_.empty()) return TransferError::BadData;
  if (TransferError e = CloseFile(); e != TransferError::None) return e;
  // Counts must match exactly: fewer files or bytes than offered is bad data, even if every file
  // that came was complete.
  if (names_.size() != offer_.files || received_ != offer_.total) return TransferError::BadData;
  const stage::StageLocation where = stage::LocateStageDir(temp_, "");
  if (!stage::PresentForGame(where) || stage::StageDigest(temp_) != platform::ToLowerAscii(offer_.digest))
    return TransferError::WrongDigest;
  const std::string name = InstallName(offer_.folder, platform::ToLowerAscii(offer_.digest), existing_);
  const std::string target = userStages_ + "/" + name;
  // The rename is the install: the folder appears whole or not at all, and never replaces one.
  if (platform::DirectoryExists(target) || std::rename(temp_.c_str(), target.c_str()) != 0)
    return TransferError::CannotWrite;
  // Clearing temp_ keeps Discard, which the destructor runs, from deleting the installed folder.
  temp_.clear();
  installed = name;
  return TransferError::None;
}

}  // namespace game::net
