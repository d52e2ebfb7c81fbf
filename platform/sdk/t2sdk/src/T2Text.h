#pragma once

#include <string>

namespace t2_standin {

// GBK to UTF-8; ASCII passes as it is (the common case, no conversion done). Bytes that are
// not GBK are dropped rather than passed on.
std::string gbkToUtf8(const std::string& gbk);
std::string utf8ToGbk(const std::string& utf8);

} // namespace t2_standin
