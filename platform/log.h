#pragma once
// Diagnostic log: lines to standard error and, when opened, to a file. Not for user messages.
#include <string_view>

namespace platform {

enum class LogLevel { Debug, Info, Warning, Error };

void SetLogLevel(LogLevel level);
bool OpenLogFile(const char* path);
void Log(LogLevel level, std::string_view message);
inline void LogInfo(std::string_view m) { Log(LogLevel::Info, m); }
inline void LogWarning(std::string_view m) { Log(LogLevel::Warning, m); }
inline void LogError(std::string_view m) { Log(LogLevel::Error, m); }

}  // namespace platform
