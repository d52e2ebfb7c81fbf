#pragma once

// Symbols are hidden by default; the watch-list panel is the one class this library offers.
#define SARVIKSELFSTOCK_API __attribute__((visibility("default")))
