/*
 * Filesystem helpers on POSIX: stat-based existence tests, case-insensitive path resolution,
 * directory creation and sorted listings, and the executable and user-data folders. It also does
 * whole-file reads and writes. Names are compared through the UTF-8 case helpers of text.h.
 * WriteFileBytes writes a sibling .tmp file and renames it over the target, so the target is only
 * replaced by a completely written file.
 */
#include "platform/paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/text.h"

namespace platform {

std::string ToNativeSeparators(std::string_view path) {
  std::string r(path);
  std::replace(r.begin(), r.end(), '\\', '/');
  return r;
}

bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::string ResolvePath(std::string_view root, std::string_view relativePath) {
  std::string result(root.empty() ? "." : root);
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  // When the root is not a directory, no case search happens and the parts are joined as given.
  bool resolving = DirectoryExists(result);
  for (const std::string& part : Split(ToNativeSeparators(relativePath), '/')) {
    if (part.empty() || part == ".") continue;
    std::string next = result + "/" + part;
    // A part that already exists, or "..", is taken literally. For example, with root "data", a
    // missing part "skins" and an entry named "Skins", next becomes "data/Skins".
    if (resolving && part != ".." && !Exists(next)) {
      // Find the entry whose name matches without regard to case.
      bool found = false;
      if (DIR* d = opendir(result.c_str())) {
        while (dirent* e = readdir(d)) {
          if (EqualsNoCaseUtf8(e->d_name, part)) {
            next = result + "/" + e->d_name;
            found = true;
            break;
          }
        }
        closedir(d);
      }
      // Once a part has no match, later parts are appended without searching, since their parent
      // does not exist.
      if (!found) resolving = false;
    }
    result = next;
  }
  return result;
}

bool CreateDirectories(const std::string& path) {
  if (path.empty()) return false;
  std::string cur;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') {
      cur = path.substr(0, i);
      // A failed mkdir is accepted if the directory exists afterwards, as when another process
      // created it. For "/a", the empty prefix at index 0 is skipped.
      if (!cur.empty() && !DirectoryExists(cur) && mkdir(cur.c_str(), 0755) != 0 && !DirectoryExists(cur))
        return false;
    }
  }
  return DirectoryExists(path);
}

static std::vector<std::string> List(const std::string& dir, bool wantDirs, std::string_view ext) {
  std::vector<std::string> out;
  DIR* d = opendir(dir.c_str());
  if (!d) return out;
  while (dirent* e = readdir(d)) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    // stat follows links; anything that is not a directory, including entries stat cannot read,
    // counts as a file.
    bool isDir = DirectoryExists(dir + "/" + name);
    if (isDir != wantDirs) continue;
    // The name must be longer than the extension, so a file named just ".ttf" is left out.
    if (!wantDirs && !ext.empty() &&
        !(name.size() > ext.size() && EqualsNoCase(std::string_view(name).substr(name.size() - ext.size()), ext)))
      continue;
    out.push_back(name);
  }
  closedir(d);
  // Sorted by lower-cased UTF-8 names, so the order ignores case.
  std::sort(out.begin(), out.end(), [](const std::string& a, const std::string& b) {
    return ToLowerUtf8(a) < ToLowerUtf8(b);
  });
  return out;
}

std::vector<std::string> ListFiles(const std::string& dir, std::string_view ext) { return List(dir, false, ext); }
std::vector<std::string> ListDirectories(const std::string& dir) { return List(dir, true, {}); }

std::string ExecutableFolder() {
  char buf[4096];
  // readlink writes no terminator, so n gives the length. An executable directly in "/" yields
  // "/".
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return ".";
  std::string p(buf, static_cast<size_t>(n));
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
}

bool FolderWritable(const std::string& dir) {
  std::string probe = dir + "/.write-test-XXXXXX";
  // mkstemp replaces the X's with a unique name and creates the file, which is removed at once.
  const int fd = mkstemp(probe.data());
  if (fd < 0) return false;
  close(fd);
  unlink(probe.c_str());
  return true;
}

std::string UserDataFolder(std::string_view name) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // XDG_DATA_HOME counts only when it is absolute; otherwise HOME, or "." without it, gets
  // "/.local/share" appended.
  if (xdg && *xdg == '/') return std::string(xdg) + "/" + std::string(name);
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : ".") + "/.local/share/" + std::string(name);
}

bool ReadFileBytes(const std::string& path, std::string& out) {
  // A directory is refused rather than read as a file.
  if (DirectoryExists(path)) return false;
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  // Reaching end of file sets failbit but not badbit, so only a read error fails here.
  return !f.bad();
}

bool WriteFileBytes(const std::string& path, std::string_view bytes) {
  // Never leave a half-written file: write a temporary beside it, then rename over it.
  std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    f.flush();
    if (!f) {
      std::remove(tmp.c_str());
      return false;
    }
  }
  // Respect a read-only target: the game must not overwrite a file the user protected.
  if (Exists(path) && access(path.c_str(), W_OK) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  // On failure the temporary is removed and the target is left as it was.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    return false;
  }
  return true;
}

}  // namespace platform
