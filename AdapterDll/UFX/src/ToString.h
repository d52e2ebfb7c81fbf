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
    // The same text in two steps, for an entry: `middle` holds the fields from account_code to
    // limit_deal_amount, which neither the entry's answer nor its pushes change, so it can be
    // written while the call is in flight; `of` then writes the whole text into `out`.
    static void middleOf(const UfxEntrust& e, std::string& middle);
    static void of(const UfxEntrust& e, const std::string& middle, std::string& out);
    static void LogUnPacker(IF2UnPacker* unpacker, const std::string& info);
};

} // namespace Adapter
} // namespace Base
} // namespace QV
