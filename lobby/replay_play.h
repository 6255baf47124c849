#pragma once
// What identifies the game a replay holds, whoever's name stands in its header: the digest of
// everything the game plays from (the stage and its digest, the random generator, the settings,
// the ship, the held keys, the events and every frame), read by the game's own replay reader and
// written out again in one form, so that neither the lines a person may edit without changing
// play (Player, Date, Program, StageVersion, the claimed Score, Total and Cleared) nor another
// spelling of the same values or another deflating of the same frames make it another game.
#include <string>
#include <string_view>

#include "game/replay/replay_file.h"

namespace lobby {

struct ReplayPlay {
  std::string player;   // the header's Player line, as written
  std::string digest;   // 32 lower-case hexadecimal characters
};

// The play digest of a replay as the game's reader read it.
std::string PlayDigest(game::replay::Replay replay);

// False when the bytes are not a replay the game reads.
bool ReadReplayPlay(std::string_view bytes, ReplayPlay& play);

// The play digest of a kept replay; of its bytes as they are when the game cannot read it.
std::string PlayDigestOf(std::string_view bytes);

}  // namespace lobby
