#pragma once

// Log texts of the UFX records and the info-level unpacker dump. Secrets (user_token,
// password) are masked.

#include "UfxRecords.h"

#include <string>

namespace QV {
namespace Base {
namespace Adapter {

class ToString {
public:
    static std::string of(const UfxEntrust& e);
    static void LogUnPacker(IF2UnPacker* unpacker, const std::string& info);
};

} // namespace Adapter
} // namespace Base
} // namespace QV
