#include "stageformat/atomic_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/paths.h"
#include "platform/text.h"

namespace stage {
namespace {

// The journal of a save between its commit and its end: one line per file, "<new>\t<old>\t<name>"
// (names inside the folder; <old> empty for a file that did not exist).
constexpr const char* kJournal = ".save-journal";

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The permissions a new file gets: the ones of the file it replaces, else the usual ones.
mode_t ModeFor(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

// A new, empty file beside `path` with a unique name; its descriptor, or -1.
int CreateBeside(const std::string& path, const char* kind, std::string* created) {
  std::string pattern = FolderOf(path) + "/." + NameOf(path) + "." + kind + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd >= 0) *created = name.data();
  return fd;
}

// Whether a name is one that CreateBeside makes: ".<name>.new.XXXXXX" or ".<name>.old.XXXXXX".
bool IsTemporaryName(const std::string& name) {
  if (name.size() < 13 || name[0] != '.') return false;
  const std::string tail = name.substr(name.size() - 11, 5);
  return name[name.size() - 12] != '.' && (tail == ".new." || tail == ".old.");
}

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return fsync(fd) == 0;
}

// Writes `bytes` to a new temporary file beside `path` with `mode`; its name, or empty after a
// failure.
std::string WriteTemporary(const std::string& path, const std::string& bytes, const char* kind, mode_t mode,
                           std::string* why) {
  std::string name;
  const int fd = CreateBeside(path, kind, &name);
  if (fd < 0) {
    *why = std::strerror(errno);
    return {};
  }
  const bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, bytes);
  const int saved = errno;
  if (close(fd) != 0 || !ok) {
    *why = std::strerror(ok ? errno : saved);
    unlink(name.c_str());
    return {};
  }
  return name;
}

// A second name for the file's present contents (a hard link, or a copy where the file system
// has none); empty after a failure.
std::string KeepOld(const std::string& path, std::string* why) {
  std::string name;
  const int fd = CreateBeside(path, "old", &name);
  if (fd < 0) {
    *why = std::strerror(errno);
    return {};
  }
  close(fd);
  unlink(name.c_str());
  if (link(path.c_str(), name.c_str()) == 0) return name;
  std::string bytes;
  if (!platform::ReadFileBytes(path, bytes)) {
    *why = "cannot be read";
    return {};
  }
  return WriteTemporary(path, bytes, "old", ModeFor(path), why);
}

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) names.emplace_back(entry->d_name);
    closedir(dir);
  }
  return names;
}

// A name read from the journal: one plain name inside the folder.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

}  // namespace

bool WriteFilesAtomically(const std::vector<FileContent>& files, std::string* error, const SaveStepHook& onStep) {
  if (files.empty()) return true;
  const std::string folder = FolderOf(files.front().path);
  std::vector<std::string> temporaries(files.size()), olds(files.size());
  std::string journalTemporary;
  auto cleanUp = [&] {
    for (const std::string& t : temporaries)
      if (!t.empty()) unlink(t.c_str());
    for (const std::string& o : olds)
      if (!o.empty()) unlink(o.c_str());
    if (!journalTemporary.empty()) unlink(journalTemporary.c_str());
  };
  auto fail = [&](const std::string& path, const std::string& why) {
    if (error) *error = NameOf(path) + ": " + why;
    cleanUp();
    return false;
  };
  auto step = [&](SaveStep s, size_t i) {
    if (onStep) onStep(s, i);
  };

  // 1. Every new file written and flushed beside its old one, with the old one's permissions.
  for (size_t i = 0; i < files.size(); ++i) {
    std::string why;
    temporaries[i] = WriteTemporary(files[i].path, files[i].bytes, "new", ModeFor(files[i].path), &why);
    if (temporaries[i].empty()) return fail(files[i].path, why);
  }
  // 2. The old contents kept under a second name, so that they can come back.
  for (size_t i = 0; i < files.size(); ++i) {
    if (!platform::FileExists(files[i].path)) continue;
    std::string why;
    olds[i] = KeepOld(files[i].path, &why);
    if (olds[i].empty()) return fail(files[i].path, why);
  }
  step(SaveStep::TemporariesWritten, 0);
  // 3. The journal: from here on an interrupted save is finished, not undone.
  const std::string journal = folder + "/" + kJournal;
  {
    std::string text, why;
    for (size_t i = 0; i < files.size(); ++i)
      text += NameOf(temporaries[i]) + "\t" + (olds[i].empty() ? "" : NameOf(olds[i])) + "\t" +
              NameOf(files[i].path) + "\n";
    journalTemporary = WriteTemporary(journal, text, "new", 0600, &why);
    if (journalTemporary.empty()) return fail(journal, why);
    if (std::rename(journalTemporary.c_str(), journal.c_str()) != 0) return fail(journal, std::strerror(errno));
    journalTemporary.clear();
    SyncFolder(folder);
  }
  step(SaveStep::Committed, 0);
  // 4. The new files take the old ones' places; a refusal puts back those already replaced.
  for (size_t i = 0; i < files.size(); ++i) {
    if (std::rename(temporaries[i].c_str(), files[i].path.c_str()) == 0) {
      temporaries[i].clear();
      step(SaveStep::Renamed, i);
      continue;
    }
    const std::string why = std::strerror(errno);
    for (size_t j = 0; j < i; ++j) {
      if (olds[j].empty()) unlink(files[j].path.c_str());
      else if (std::rename(olds[j].c_str(), files[j].path.c_str()) == 0) olds[j].clear();
    }
    unlink(journal.c_str());
    return fail(files[i].path, why);
  }
  SyncFolder(folder);
  step(SaveStep::AllRenamed, 0);
  cleanUp();
  unlink(journal.c_str());
  SyncFolder(folder);
  return true;
}

Recovery RecoverInterruptedSave(const std::string& folder, std::string* error) {
  Recovery done = Recovery::Nothing;
  const std::string journal = folder + "/" + kJournal;
  std::string text;
  if (platform::ReadFileBytes(journal, text)) {
    // Every new file was written before the journal: rename those that are still waiting.
    for (const std::string& line : platform::Split(text, '\n')) {
      const std::vector<std::string> names = platform::Split(line, '\t');
      if (names.size() != 3 || !IsPlainFileName(names[0]) || !IsPlainFileName(names[2]) ||
          !IsTemporaryName(names[0]))
        continue;
      const std::string from = folder + "/" + names[0];
      if (platform::FileExists(from) && std::rename(from.c_str(), (folder + "/" + names[2]).c_str()) != 0 && error)
        *error = names[2] + ": " + std::strerror(errno);
    }
    SyncFolder(folder);
    unlink(journal.c_str());
    done = Recovery::Finished;
  }
  for (const std::string& name : NamesIn(folder)) {
    if (!IsTemporaryName(name)) continue;
    unlink((folder + "/" + name).c_str());
    if (done == Recovery::Nothing) done = Recovery::RolledBack;
  }
  if (done != Recovery::Nothing) SyncFolder(folder);
  return done;
}

}  // namespace stage
