#include "CqgCodes.h"

namespace QV {
namespace Base {
namespace Adapter {
namespace CqgCodes {

OrderStatus toOrderStatus(int s)
{
    switch (s) {
    case 1:
    case 2:
    case 8:
    case 16: return OrderStatus::Submitting;
    case 4: return OrderStatus::NoTradeQueueing;
    case 10: return OrderStatus::Canceled;
    case 11: return OrderStatus::AllTraded;
    case 0:
    case 3:
    case 5:
    case 6:
    case 7:
    case 12:
    case 13:
    case 15: return OrderStatus::Error;
    default: return OrderStatus::NA;
    }
}

Direction toDirection(int side) { return side == 1 ? Direction::Buy : side == 2 ? Direction::Sell : Direction::NA; }

OrderType toOrderType(int type)
{
    switch (type) {
    case 1: return OrderType::Market;
    case 2: return OrderType::Limit;
    case 3: return OrderType::MarketStop;
    case 4: return OrderType::LimitStop;
    default: return OrderType::NA;
    }
}

int toControlSide(Direction direction) { return direction == Direction::Buy ? 1 : direction == Direction::Sell ? 2 : 0; }

int toControlType(OrderType type)
{
    switch (type) {
    case OrderType::Market: return 1;
    case OrderType::Limit: return 2;
    case OrderType::MarketStop: return 3;
    case OrderType::LimitStop: return 4;
    default: return 0;
    }
}

int dateOf(const CQG::DateTime& v)
{
    if (!v.valid || v.year < 0 || v.year > 9999 || v.month < 0 || v.month > 99 || v.day < 0 || v.day > 99) return 0;
    return v.year * 10000 + v.month * 100 + v.day;
}

int timeOf(const CQG::DateTime& v)
{
    if (!v.valid || v.hour < 0 || v.hour > 99 || v.minute < 0 || v.minute > 99 || v.second < 0 || v.second > 99) return 0;
    return v.hour * 10000 + v.minute * 100 + v.second;
}

std::string toUtf8(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::u16string toUtf16(const std::string& text)
{
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        uint32_t code = 0xFFFD;
        std::size_t length = 1;
        if (c < 0x80) {
            code = c;
        } else if ((c & 0xE0) == 0xC0) {
            length = 2;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
        }
        if (length > 1) {
            if (i + length > text.size()) {
                length = 1;
            } else {
                code = c & (0xFF >> (length + 1));
                for (std::size_t k = 1; k < length; ++k) {
                    const unsigned char cc = static_cast<unsigned char>(text[i + k]);
                    if ((cc & 0xC0) != 0x80) {
                        code = 0xFFFD;
                        length = k;
                        break;
                    }
                    code = (code << 6) | (cc & 0x3F);
                }
            }
        }
        if (code >= 0x10000 && code <= 0x10FFFF) {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code > 0xFFFF ? 0xFFFD : code));
        }
        i += length;
    }
    return out;
}

} // namespace CqgCodes
} // namespace Adapter
} // namespace Base
} // namespace QV
