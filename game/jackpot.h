// The jackpot file "jackpot.odf".
#pragma once

#include <cstdint>
#include <string>

#include "game/money.h"
#include "present/file_names.h"  // kJackpotFile

namespace quorva {

// The 8 bytes at offset 0 of "jackpot.odf": read at start-up (the file is
// created empty when missing) and written back after every play and at the
// end. From the load to the end of the program the game holds a lock that
// keeps a second game out of the folder. A save that fails leaves the file
// exactly as it was.
Money LoadJackpot();
void SaveJackpot(Money jackpot);
// The save without the error report: nullptr when it stood, else the name of
// the error.
const char* SaveJackpotQuietly(Money jackpot);

// Money as the file's eight bytes, little-endian two's complement, and back.
void EncodeMoney(Money amount, std::uint8_t (&bytes)[8]);
Money DecodeMoney(const std::uint8_t (&bytes)[8]);

}  // namespace quorva
