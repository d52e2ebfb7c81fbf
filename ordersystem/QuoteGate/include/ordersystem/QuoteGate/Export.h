#pragma once

// Symbols are hidden by default; what QuoteGate offers its users carries this mark.
#define QUOTEGATE_API __attribute__((visibility("default")))
