#pragma once

// The trading page (module 10) comes from its own library; its navigation icons stay in the
// shell's pages.qrc, registered with the shell's pages.
#include <SarvikAppTrading/SarvikAppTrading.h>
