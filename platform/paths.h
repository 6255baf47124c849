#pragma once
// Paths as the game writes them: relative to the program folder, with "\" separators, and
// matched without regard to case (the data mixes "Graficos" and "graficos"). Every component is
// resolved case-insensitively when the exact name does not exist.
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// "Graficos\Logo.bmp" -> "Graficos/Logo.bmp".
std::string ToNativeSeparators(std::string_view path);
// Joins `root` and the relative Windows path, resolving each component case-insensitively.
// Components that do not exist are kept as written, so the result can name a file to create.
std::string ResolvePath(std::string_view root, std::string_view relativePath);
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
bool CreateDirectories(const std::string& path);   // false when it could not be created
// Names (not paths) of the files in `dir` whose extension equals `ext` without regard to case
// ("*.lng" -> ext ".lng"), sorted by name. Directories are skipped.
std::vector<std::string> ListFiles(const std::string& dir, std::string_view ext);
std::vector<std::string> ListDirectories(const std::string& dir);
// The folder of the running program (from /proc/self/exe).
std::string ExecutableFolder();
// Whether a file can be created in `dir` (tried, not guessed from the permission bits).
bool FolderWritable(const std::string& dir);
// The per-user data folder of a program: $XDG_DATA_HOME/<name>, by default ~/.local/share/<name>.
std::string UserDataFolder(std::string_view name);
bool ReadFileBytes(const std::string& path, std::string& out);
bool WriteFileBytes(const std::string& path, std::string_view bytes);  // via a temporary + rename

}  // namespace platform
