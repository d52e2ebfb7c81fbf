// The request text builder over arbitrary values: each value is either refused or comes back
// from the service's parser as exactly the field it was given.
#include "RequestText.h"

#include <QV/sdk/citic/CiticWire.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using QV::Base::Adapter::CITIC::RequestText;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const char* const keys[] = {"stock_code", "batch_no", "position_str", "op_station", "password", "entrust_no"};
    std::vector<std::pair<std::string, std::string>> given;
    RequestText text;
    std::string current;
    std::size_t k = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0xFF) {
            const char* key = keys[k++ % (sizeof keys / sizeof keys[0])];
            text.add(key, current);
            given.emplace_back(key, current);
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (!text.ok()) return 0;
    if (text.text().size() > RequestText::kMaxText) __builtin_trap();
    std::vector<std::pair<std::string, std::string>> parsed;
    if (!citic_wire::parseText(text.text(), parsed)) __builtin_trap();
    if (parsed != given) __builtin_trap();
    // The log form never holds the password's value.
    const std::string log = RequestText::forLog(text.text());
    if (log.find("password:") != std::string::npos) {
        const std::size_t at = log.find("password:") + 9;
        if (at < log.size() && log[at] != ',') __builtin_trap();
    }
    return 0;
}
