#pragma once

#include <QV/Base/Adapter/Export.h>

#include <string>
#include <vector>

namespace QV {
namespace Base {
namespace Adapter {

// Clears `pieces`, cuts `text` at every `delimiter`, trims blanks around each piece and appends
// the non-empty ones in order; an empty piece is replaced by `replacement` when that is not
// empty and dropped otherwise. An empty text or delimiter gives nothing. Returns the count.
QV_ADAPTER_API int splitString(const std::string& text, const std::string& delimiter, std::vector<std::string>& pieces,
                               const std::string& replacement = std::string());

} // namespace Adapter
} // namespace Base
} // namespace QV
