#pragma once

// The single-stock page (module 3) comes from its own library; its navigation icons stay in
// the shell's pages.qrc, registered with the shell's pages.
#include <SarvikSignalStock/SarvikSignalStock.h>
