/*
 * Process-wide logger: messages at or above g_level go to standard error. While a log file is
 * open, every message goes to it, whatever its level, flushed after each line.
 */
#include "platform/log.h"

#include <cstdio>

namespace platform {
namespace {
LogLevel g_level = LogLevel::Warning;
FILE* g_file = nullptr;
const char* Name(LogLevel l) {
  switch (l) {
    case LogLevel::Debug: return "debug";
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}
}  // namespace

void SetLogLevel(LogLevel level) { g_level = level; }

bool OpenLogFile(const char* path) {
  // Reopening closes the old file first; if the new one fails to open, file logging stops.
  if (g_file) fclose(g_file);
  g_file = fopen(path, "a");
  return g_file != nullptr;
}

void Log(LogLevel level, std::string_view message) {
  if (level < g_level && !g_file) return;
  if (level >= g_level)
    fprintf(stderr, "[%s] %.*s\n", Name(level), static_cast<int>(message.size()), message.data());
  if (g_file) {
    fprintf(g_file, "[%s] %.*s\n", Name(level), static_cast<int>(message.size()), message.data());
    fflush(g_file);
  }
}

}  // namespace platform
