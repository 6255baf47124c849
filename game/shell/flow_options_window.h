#pragma once
// The first-start profile question: a small window asking for the player's name, shown before
// the menu when the settings hold no account name. It answers like the options window would:
// saved (the name is set) or cancelled. Enter saves a name that is not blank, Escape cancels.
#include <string>

namespace game {

struct WindowHost;

enum class ProfileAnswer { Saved, Cancelled };

// Shows the window modally; on Saved `name` holds the trimmed name typed.
ProfileAnswer AskProfileName(WindowHost& host, std::string& name);

}  // namespace game
