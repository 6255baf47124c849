#pragma once
// Collects bytes as they arrive from a stream and hands out whole lines (without their "\n").
// A line longer than the limit is dropped whole, so a peer cannot make it grow without end.
#include <string>
#include <vector>

namespace platform {

class LineReader {
public:
  explicit LineReader(size_t maxLine = 64 * 1024) : maxLine_(maxLine) {}
  void Feed(const char* data, size_t size) {
    for (size_t i = 0; i < size; ++i) {
      if (data[i] == '\n') {
        if (!dropping_) lines_.push_back(std::move(partial_));
        partial_.clear();
        dropping_ = false;
      } else if (dropping_ || partial_.size() >= maxLine_) {
        dropping_ = true;
        partial_.clear();
      } else {
        partial_ += data[i];
      }
    }
  }
  std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(lines_);
    return out;
  }

private:
  size_t maxLine_;
  std::string partial_;
  std::vector<std::string> lines_;
  bool dropping_ = false;
};

}  // namespace platform
