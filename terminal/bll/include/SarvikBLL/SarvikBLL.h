#pragma once

#include <SarvikBLL/Export.h>

// Start and end of the business library. Init runs once on the GUI thread after the
// application object exists; Uninit once at shut-down.
namespace SarvikBLL {
SARVIKBLL_API void Init();
SARVIKBLL_API void Uninit();
// Ends the web session within limitMs however the server fares (a frozen one included): the
// logout runs on a thread of its own, whose new connection takes these limits. Uninit does it
// with kEndLogoutLimitMs, so that the program's end never waits the calls' usual limit; after
// endWebSession there is nothing left to send.
SARVIKBLL_API void logOutWithin(int limitMs);
// Three seconds: a loaded machine still has its logout answered, and a frozen server holds the
// end no longer than that.
constexpr int kEndLogoutLimitMs = 3000;
// The program's end of its web work: the logout within kEndLogoutLimitMs, then every web call
// and download still under way is given up and later ones fail at once, so that what ends
// after it (pages, their pools and threads) waits for no server that holds its answers.
SARVIKBLL_API void endWebSession();
// Loads the language file that "app.ini" names (English when the system is, else Chinese).
SARVIKBLL_API void reLoadTranster();
} // namespace SarvikBLL
