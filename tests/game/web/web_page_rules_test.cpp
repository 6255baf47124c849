// What the web window's helper lets a page do: only http and https pages, no downloads, and the
// form page it makes escapes every quote.
#include "webview/page_rules.h"

#include <gtest/gtest.h>

namespace {

TEST(WebPageRules, OnlyHttpAndHttpsPagesAndNoAttachments) {
  struct Case {
    const char* uri;
    bool page;
  };
  for (const Case c : {Case{"http://127.0.0.1:8080/skarnid/online/registro.php", true},
                       Case{"HTTPS://lobby.example.org/skarnid/online/", true}, Case{"file:///etc/passwd", false},
                       Case{"javascript:alert(1)", false}, Case{"data:text/html,<b>x</b>", false},
                       Case{"ftp://example.org/x.zip", false}, Case{"about:config", false}, Case{"http:", false},
                       Case{"", false}})
    EXPECT_EQ(webview::IsPageAddress(c.uri), c.page) << c.uri;
  struct Disposition {
    const char* header;
    bool attachment;
  };
  for (const Disposition d : {Disposition{"attachment; filename=\"x.exe\"", true}, Disposition{"  ATTACHMENT", true},
                              Disposition{"inline", false}, Disposition{"", false}})
    EXPECT_EQ(webview::IsAttachment(d.header), d.attachment) << d.header;
}

TEST(WebPageRules, TheFormPageEscapesEveryQuote) {
  EXPECT_EQ(webview::HtmlEscape("a'b\"c<d>&"), "a&#39;b&quot;c&lt;d&gt;&amp;");
}

}  // namespace
