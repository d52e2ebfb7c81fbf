#pragma once

#include <string>

namespace SarvikCoreDetail {

// The JSON-like text with the values of secret keys (passwords, trade passwords, tokens,
// session ids, verification codes, the web login's key code) replaced by "***", for logging. Works on any text:
// only quoted keys followed by ':' are looked at.
std::string maskSecrets(const char* text, std::size_t length);

bool isSecretKey(const std::string& key);

} // namespace SarvikCoreDetail
