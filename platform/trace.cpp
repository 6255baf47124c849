/*
 * Builds one-line JSON trace records and appends them to a file. TraceLine escapes the event and
 * the keys with JsonEscape and formats each value with AppendValue. Trace::Write adds a newline
 * and flushes after every line, so a run that crashes still leaves all the lines written before.
 * Write does nothing until Open succeeds.
 */
#include "platform/trace.h"

#include <cerrno>
#include <cmath>
#include <cstring>

namespace platform {
namespace {

// Length of the valid UTF-8 sequence at the start of `s`, or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view s) {
  const auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(0);
  size_t n;
  uint32_t cp;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1F; }
  else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0F; }
  else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07; }
  else return 0;
  if (s.size() < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (b(i) & 0x3F);
  }
  // The decoded value is checked as well as the bytes. Overlong three- and four-byte forms,
  // surrogates and values above U+10FFFF all give 0.
  const bool overlong = (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

void AppendValue(std::string& out, const TraceField& field) {
  if (const auto* i = std::get_if<long long>(&field.value)) {
    out += std::to_string(*i);
  } else if (const auto* d = std::get_if<double>(&field.value)) {
    // JSON has no NaN or infinity, so such values are written as null. %.17g keeps enough digits
    // to read the same double back.
    if (!std::isfinite(*d)) { out += "null"; return; }
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.17g", *d);
    out += buf;
  } else if (const auto* b = std::get_if<bool>(&field.value)) {
    out += *b ? "true" : "false";
  } else {
    out += '"';
    out += JsonEscape(std::get<std::string>(field.value));
    out += '"';
  }
}

}  // namespace

std::string JsonEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '"': out += "\\\""; ++i; continue;
      case '\\': out += "\\\\"; ++i; continue;
      case '\n': out += "\\n"; ++i; continue;
      case '\r': out += "\\r"; ++i; continue;
      case '\t': out += "\\t"; ++i; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      ++i;
      continue;
    }
    // A valid multi-byte character is copied whole. A byte that starts no valid sequence becomes a
    // single U+FFFD, and scanning resumes at the next byte.
    const size_t n = Utf8SequenceLength(text.substr(i));
    if (n == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not UTF-8
      ++i;
    } else {
      out.append(text.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::string TraceLine(long long frame, std::string_view event, std::initializer_list<TraceField> fields) {
  std::string line = "{\"frame\":" + std::to_string(frame) + ",\"event\":\"" + JsonEscape(event) + '"';
  for (const TraceField& f : fields) {
    line += ",\"";
    line += JsonEscape(f.key);
    line += "\":";
    AppendValue(line, f);
  }
  line += '}';
  return line;
}

Trace::~Trace() { Close(); }

bool Trace::Open(const std::string& path, std::string* error) {
  // Closing first means a second Open cannot leak the earlier file. If the new open fails, no file
  // is left open.
  Close();
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_ && error) *error = "cannot write the trace file " + path + ": " + std::strerror(errno);
  return file_ != nullptr;
}

void Trace::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

void Trace::Write(long long frame, std::string_view event, std::initializer_list<TraceField> fields) {
  if (!file_) return;
  const std::string line = TraceLine(frame, event, fields) + '\n';
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}

}  // namespace platform
