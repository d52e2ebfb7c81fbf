#pragma once

#include <SarvikBLL/Export.h>

// Start and end of the business library. Init runs once on the GUI thread after the
// application object exists; Uninit once at shut-down.
namespace SarvikBLL {
SARVIKBLL_API void Init();
SARVIKBLL_API void Uninit();
// Loads the language file that "app.ini" names (English when the system is, else Chinese).
SARVIKBLL_API void reLoadTranster();
} // namespace SarvikBLL
