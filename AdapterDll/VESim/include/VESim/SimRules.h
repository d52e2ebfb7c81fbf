#pragma once

#include <map>
#include <string>
#include <vector>

namespace QV {
namespace AdapterDll {
namespace VESim {

// The rules that decide how each order ends: "6:IF*|rb1801, 2:IC*, 7:600000" fills IF contracts
// and rb1801, queues IC orders and cancels orders on 600000 at once. A pattern with "*" matches
// every instrument ID that starts with the characters before its first "*".
class SimRules {
public:
    // Replaces the rules; malformed rules are logged and skipped. The number of rules kept.
    // With `error`, the first rule that does not read as "status:pattern|pattern" with one of
    // the statuses 2, 4, 6, 7, 8 or 10 is described there.
    int parse(const std::string& text, std::string* error = nullptr);
    // The status of the first matching pattern, statuses ascending; 0 when none matches.
    int match(const std::string& instrumentID) const;
    bool empty() const { return m_rules.empty(); }

private:
    std::map<int, std::vector<std::string>> m_rules;
};

// Reads "name,number" lines (the multiplier and reference-price files): blanks around fields
// are trimmed, lines without exactly two fields are ignored, a later line for a name replaces
// an earlier one. A missing file gives an empty table and 0; a number that does not read whole
// (or is no finite number: "inf", "nan") gives -1 and the offending line in `error`.
int loadNumberFile(const std::string& path, std::map<std::string, double>& table, std::string& error);

} // namespace VESim
} // namespace AdapterDll
} // namespace QV
