#pragma once
// The trace file of a run (--trace FILE): one JSON object per line,
//   {"frame":N,"event":"name","key":value,...}
// written and flushed as it happens, so tests can compare runs and read what a program did.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace platform {

// One "key":value pair. Numbers, booleans and texts; texts are JSON-escaped (invalid UTF-8
// bytes become U+FFFD).
struct TraceField {
  template <typename T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
  TraceField(std::string_view k, T v) : key(k), value(static_cast<long long>(v)) {}
  TraceField(std::string_view k, double v) : key(k), value(v) {}
  TraceField(std::string_view k, bool v) : key(k), value(v) {}
  TraceField(std::string_view k, std::string_view v) : key(k), value(std::string(v)) {}
  TraceField(std::string_view k, const char* v) : key(k), value(std::string(v ? v : "")) {}
  TraceField(std::string_view k, const std::string& v) : key(k), value(v) {}
  std::string key;
  std::variant<long long, double, bool, std::string> value;
};

// `text` as the contents of a JSON string (without the quotes).
std::string JsonEscape(std::string_view text);
// One trace line without the line end.
std::string TraceLine(long long frame, std::string_view event, std::initializer_list<TraceField> fields);

class Trace {
public:
  Trace() = default;
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;
  // Creates (truncates) the file; false with `error` when it cannot be written.
  bool Open(const std::string& path, std::string* error = nullptr);
  void Close();
  bool Enabled() const { return file_ != nullptr; }
  // Does nothing while no file is open.
  void Write(long long frame, std::string_view event, std::initializer_list<TraceField> fields = {});
private:
  std::FILE* file_ = nullptr;
};

}  // namespace platform
