#include "stageformat/atomic_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/paths.h"

namespace stage {
namespace {

std::string FolderOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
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

// Writes `bytes` to a new temporary file beside `path`; its name, or empty after a failure.
std::string WriteTemporary(const std::string& path, const std::string& bytes, const char* kind, std::string* why) {
  std::string name;
  const int fd = CreateBeside(path, kind, &name);
  if (fd < 0) {
    *why = std::strerror(errno);
    return {};
  }
  const bool ok = WriteAll(fd, bytes);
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
  return WriteTemporary(path, bytes, "old", why);
}

void SyncFolder(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

bool WriteFilesAtomically(const std::vector<FileContent>& files, std::string* error) {
  std::vector<std::string> temporaries(files.size()), olds(files.size());
  auto cleanUp = [&] {
    for (const std::string& t : temporaries)
      if (!t.empty()) unlink(t.c_str());
    for (const std::string& o : olds)
      if (!o.empty()) unlink(o.c_str());
  };
  auto fail = [&](const std::string& path, const std::string& why) {
    if (error) *error = path + ": " + why;
    cleanUp();
    return false;
  };

  // 1. Every new file written and flushed beside its old one.
  for (size_t i = 0; i < files.size(); ++i) {
    std::string why;
    temporaries[i] = WriteTemporary(files[i].path, files[i].bytes, "new", &why);
    if (temporaries[i].empty()) return fail(files[i].path, why);
  }
  // 2. The old contents kept under a second name, so that they can come back.
  for (size_t i = 0; i < files.size(); ++i) {
    if (!platform::FileExists(files[i].path)) continue;
    std::string why;
    olds[i] = KeepOld(files[i].path, &why);
    if (olds[i].empty()) return fail(files[i].path, why);
  }
  // 3. The new files take the old ones' places; a refusal puts back those already replaced.
  for (size_t i = 0; i < files.size(); ++i) {
    if (std::rename(temporaries[i].c_str(), files[i].path.c_str()) == 0) {
      temporaries[i].clear();
      continue;
    }
    const std::string why = std::strerror(errno);
    for (size_t j = 0; j < i; ++j) {
      if (olds[j].empty()) unlink(files[j].path.c_str());
      else if (std::rename(olds[j].c_str(), files[j].path.c_str()) == 0) olds[j].clear();
    }
    return fail(files[i].path, why);
  }
  cleanUp();
  if (!files.empty()) SyncFolder(FolderOf(files.front().path));
  return true;
}

}  // namespace stage
