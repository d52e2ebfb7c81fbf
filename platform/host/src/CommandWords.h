#pragma once

#include <QV/Base/Adapter/MDRecords.h>
#include <QV/Base/Adapter/TradeRecords.h>

#include <string>
#include <vector>

namespace QV {
namespace Host {

namespace A = QV::Base::Adapter;

// Reading what the operator types. Every reader is strict: a word that does not read whole
// is refused with the reason in `why`, before anything is sent.

// The words of a line, split at any run of blanks (spaces, tabs).
std::vector<std::string> splitWords(const std::string& line);
std::string lowerCase(std::string text);
bool sameWord(const std::string& a, const std::string& b); // ignoring case

// A volume: a whole decimal number from 1 to 2147483647 ("1e3", "100.5", "0x10" are refused).
bool readVolume(const std::string& text, int& volume, std::string& why);
// A price: a plain decimal number above 0 ("10", "10.5"; no sign, exponent, hex, inf or nan).
bool readPrice(const std::string& text, double& price, std::string& why);
// "SSE.600000": an exchange by name (any case) and a code that fits the record's field.
bool readInstrument(const std::string& text, A::InstrumentKey& key, std::string& why);
// Names as the records print them, in any case; false for an unknown name.
bool readDirection(const std::string& text, A::Direction& direction);
bool readOffsetFlag(const std::string& text, A::OffsetFlag& flag);

// The names the console accepts, for its help.
std::vector<std::string> directionNames();
std::vector<std::string> offsetFlagNames();
std::vector<std::string> exchangeNames();

} // namespace Host
} // namespace QV
