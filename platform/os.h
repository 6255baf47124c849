#pragma once
// Operating-system services: the desktop's "open" action for links, process priority, memory
// trimming and the registration of the program's own fonts for the run.
#include <string>

namespace platform {

// Opens an http:// or https:// address with the desktop's handler (`launcher`, default
// xdg-open), started directly without a shell. Other schemes, blanks and control characters
// are refused. True when the handler was started.
bool OpenUrl(const std::string& url, std::string* error = nullptr, const char* launcher = "xdg-open");
bool IsWebUrl(const std::string& url);

// High or normal scheduling priority for this process (normal: the niceness it was started with);
// a refusal (no permission) is ignored.
// Returns whether the change was applied.
bool SetProcessPriority(bool high);

// Gives freed heap memory back to the system.
void TrimMemory();

// Registers every *.ttf file of `folder` (without regard to case) with fontconfig for this run,
// so TrueType text can find them by family name, and loads the folder's "fonts.conf" aliases when
// present. Returns how many font files were registered.
int RegisterFonts(const std::string& folder);

// Ends the program on SIGTERM (a desktop logging out, `kill`) and SIGINT in the program's own
// way: the handler only notes the request, which TerminationRequested() reports from then on.
// SDL's own handlers (which would turn the signal into a window-close request) are switched off;
// call before SDL starts.
void CatchTermination();
bool TerminationRequested();

}  // namespace platform
