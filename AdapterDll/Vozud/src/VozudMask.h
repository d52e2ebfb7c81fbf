#pragma once

#include <string>

namespace QV {
namespace Base {
namespace Adapter {

// Log forms of Vozud messages: the text of every element that holds a secret (passwords)
// or personal data (names, identity codes, addresses, phones, bank accounts) becomes "***".
// Works on any text, well-formed or not. Any thread.
class VozudMask {
public:
    static std::string mask(const std::string& message);
    // True for an element name whose text never reaches a log.
    static bool isHidden(const std::string& element);
};

} // namespace Adapter
} // namespace Base
} // namespace QV
