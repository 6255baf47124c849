#pragma once
// A real X display for end-to-end tests: an Xvfb server of its own (1280 x 800, 24 bits, the
// display number it picks is free) with the openbox window manager, while the object lives.
#include <sys/types.h>

#include <string>

namespace e2e {

// The full path of a program found on PATH; empty when there is none.
std::string FindProgram(const std::string& name);

class XDisplay {
public:
  // Empty Name() when Xvfb or openbox is missing or the server did not start.
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  const std::string& Name() const { return name_; }   // ":N"
  // Why there is no display (for a skip message); empty when there is one.
  const std::string& Missing() const { return missing_; }

private:
  pid_t server_ = -1, manager_ = -1;
  std::string name_, missing_;
};

}  // namespace e2e
