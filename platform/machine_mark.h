#pragma once
// The machine mark that a record upload carries (its "fdg" value): the last four digits of this
// computer's system serial number, enciphered twice with the game's additive digit cipher around
// a re-ordering of their hexadecimal text, then a check byte. Ten hexadecimal characters:
// eight of the enciphered bytes and two of the low byte of their sum.
#include <string>
#include <string_view>

namespace platform {

// The mark of a four-digit text (missing digits count as "0").
std::string MachineMarkOf(std::string_view fourDigits);
// This computer's mark: from the digits of the first 32 bits of /etc/machine-id (the system's
// serial number on Linux); "0000" when it cannot be read.
std::string MachineMark();
// True for ten hexadecimal characters whose last byte is the check byte of the first four.
bool IsMachineMark(std::string_view mark);

}  // namespace platform
