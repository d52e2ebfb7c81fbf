#pragma once

#include <SarvikBLL/Export.h>

// Start and end of the business library. Init runs once on the GUI thread after the
// application object exists; Uninit once at shut-down.
namespace SarvikBLL {
SARVIKBLL_API void Init();
SARVIKBLL_API void Uninit();
// Ends the web session within limitMs however the server fares (a frozen one included): the
// logout runs on a thread of its own, whose new connection takes these limits. Uninit does it
// with kEndLogoutLimitMs, so that the program's end never waits the calls' usual limit.
SARVIKBLL_API void logOutWithin(int limitMs);
constexpr int kEndLogoutLimitMs = 3000;
// Loads the language file that "app.ini" names (English when the system is, else Chinese).
SARVIKBLL_API void reLoadTranster();
} // namespace SarvikBLL
