#pragma once

// One row of an Apex answer, or one pushed message, read by field tag: through the kit in the
// adapter, from a table of texts in the fuzz target and the tests. Absent fields read as the
// empty text and 0.

#include <string>

namespace QV {
namespace Base {
namespace Adapter {

class APEXQRow {
public:
    virtual ~APEXQRow() = default;
    virtual std::string text(long tag) const = 0;
    // The field's leading decimal number.
    virtual long number(long tag) const = 0;
    virtual double real(long tag) const = 0;
};

} // namespace Adapter
} // namespace Base
} // namespace QV
