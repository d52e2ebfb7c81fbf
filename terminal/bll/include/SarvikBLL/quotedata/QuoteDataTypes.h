#pragma once

#include <SarvikBLL/Export.h>

// Registers the records that the quote data channels send through queued signals.
SARVIKBLL_API void registerQuoteDataTypes();
