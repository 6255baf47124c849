#pragma once
// What the web window lets a page do: it navigates only to http and https pages (the form page it
// makes itself is loaded as HTML, not navigated to), and it never downloads: a reply sent as an
// attachment or of a type the engine cannot show is dropped.
#include <string>
#include <string_view>

namespace webview {

inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != prefix[i]) return false;
  }
  return true;
}

inline bool IsPageAddress(std::string_view uri) {
  return StartsWithNoCase(uri, "http://") || StartsWithNoCase(uri, "https://");
}

// A Content-Disposition header that asks for a download.
inline bool IsAttachment(std::string_view contentDisposition) {
  while (!contentDisposition.empty() && (contentDisposition[0] == ' ' || contentDisposition[0] == '\t'))
    contentDisposition.remove_prefix(1);
  return StartsWithNoCase(contentDisposition, "attachment");
}

// Text for an HTML attribute in either kind of quotes, or for an element's content.
inline std::string HtmlEscape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace webview
