#include <SarvikCore/DESHelper.h>

#include <algorithm>

// The tables hold 0-based bit positions. PC2_Table and Move_Table are ours to choose; we use
// the standard's values, so the cipher is DES with the bit order inside each byte reversed.
const char DESHelper::IP_Table[64] = {
    57, 49, 41, 33, 25, 17, 9,  1, 59, 51, 43, 35, 27, 19, 11, 3, 61, 53, 45, 37, 29, 21,
    13, 5,  63, 55, 47, 39, 31, 23, 15, 7, 56, 48, 40, 32, 24, 16, 8,  0, 58, 50, 42, 34,
    26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4, 62, 54, 46, 38, 30, 22, 14, 6};

const char DESHelper::IP_1_Table[64] = {
    39, 7, 47, 15, 55, 23, 63, 31, 38, 6, 46, 14, 54, 22, 62, 30, 37, 5, 45, 13, 53, 21,
    61, 29, 36, 4, 44, 12, 52, 20, 60, 28, 35, 3, 43, 11, 51, 19, 59, 27, 34, 2, 42, 10,
    50, 18, 58, 26, 33, 1, 41, 9,  49, 17, 57, 25, 32, 0, 40, 8,  48, 16, 56, 24};

const char DESHelper::Expand_Table[48] = {31, 0,  1,  2,  3,  4,  3,  4,  5,  6,  7,  8,  7,  8,  9,  10,
                                          11, 12, 11, 12, 13, 14, 15, 16, 15, 16, 17, 18, 19, 20, 19, 20,
                                          21, 22, 23, 24, 23, 24, 25, 26, 27, 28, 27, 28, 29, 30, 31, 0};

const char DESHelper::Permute_Table[32] = {15, 6, 19, 20, 28, 11, 27, 16, 0,  14, 22, 25, 4,  17, 30, 9,
                                           1,  7, 23, 13, 31, 26, 2,  8,  18, 12, 29, 5,  21, 10, 3,  24};

const char DESHelper::PC1_Table[56] = {56, 48, 40, 32, 24, 16, 8,  0,  57, 49, 41, 33, 25, 17,
                                       9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43, 35,
                                       62, 54, 46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21,
                                       13, 5,  60, 52, 44, 36, 28, 20, 12, 4,  27, 19, 11, 3};

const char DESHelper::PC2_Table[48] = {13, 16, 10, 23, 0,  4,  2,  27, 14, 5,  20, 9,  22, 18, 11, 3,
                                       25, 7,  15, 6,  26, 19, 12, 1,  40, 51, 30, 36, 46, 54, 29, 39,
                                       50, 44, 32, 47, 43, 48, 38, 55, 33, 52, 45, 41, 49, 35, 28, 31};

const char DESHelper::Move_Table[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

const char DESHelper::SBox_Table[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

namespace {

template <std::size_t N>
void permute(const std::string& in, std::string& out, const char (&table)[N])
{
    out.resize(N);
    for (std::size_t k = 0; k < N; ++k) out[k] = in[static_cast<std::size_t>(table[k])];
}

} // namespace

DESHelper::DESHelper() = default;
DESHelper::~DESHelper() = default;

DESHelper& DESHelper::operator=(const DESHelper&)
{
    return *this;
}

std::string DESHelper::Encrypt(const std::string& plain, const std::string& key)
{
    if (plain.empty() || key.empty()) return std::string();
    SubKeys subKeys;
    if (!CreateSubKey(key, subKeys)) return std::string();
    std::string result;
    result.reserve((plain.size() + 7) / 8 * 8);
    for (std::size_t i = 0; i < plain.size(); i += 8) {
        std::string block = plain.substr(i, 8);
        block.resize(8, '\0');
        if (!EncryptBlock(block, subKeys)) return std::string();
        result += block;
    }
    return result;
}

std::string DESHelper::Decrypt(const std::string& cipher, const std::string& key)
{
    if (cipher.empty() || key.empty() || cipher.size() % 8 != 0) return std::string();
    SubKeys subKeys;
    if (!CreateSubKey(key, subKeys)) return std::string();
    std::string result;
    result.reserve(cipher.size());
    for (std::size_t i = 0; i < cipher.size(); i += 8) {
        std::string block = cipher.substr(i, 8);
        if (!DecryptBlock(block, subKeys)) return std::string();
        result += block;
    }
    return result;
}

bool DESHelper::EncryptBlock(std::string& block, const SubKeys& subKeys)
{
    return Rounds(block, subKeys, false);
}

bool DESHelper::DecryptBlock(std::string& block, const SubKeys& subKeys)
{
    return Rounds(block, subKeys, true);
}

bool DESHelper::Rounds(std::string& block, const SubKeys& subKeys, bool decrypt)
{
    std::string bits;
    if (!Char8ToBit64(block, bits) || !IP_Transform(bits)) return false;
    std::string expanded;
    std::string sboxed;
    for (int r = 0; r < 16; ++r) {
        const int k = decrypt ? 15 - r : r;
        Expand_Transform(bits.substr(32, 32), expanded);
        XOR(expanded, std::string(subKeys[k], 48), 48);
        SBox_Transform(expanded, sboxed);
        Permute_Transform(sboxed);
        XOR(bits, sboxed, 32);
        if (r != 15) LeftCycle(bits, 0, 64, 32);
    }
    std::string bytes;
    if (!IP_1_Transform(bits) || !Bit64ToChar8(bits, bytes)) return false;
    block = bytes;
    return true;
}

bool DESHelper::CreateSubKey(const std::string& key, SubKeys& subKeys)
{
    std::string keyBytes = key.substr(0, 8);
    keyBytes.resize(8, '\0');
    std::string bits;
    std::string permuted;
    if (!Char8ToBit64(keyBytes, bits) || !PC1_Transform(bits, permuted)) return false;
    for (int r = 0; r < 16; ++r) {
        if (!LeftCycle(permuted, 0, 28, Move_Table[r]) || !LeftCycle(permuted, 28, 56, Move_Table[r]) ||
            !PC2_Transform(permuted, subKeys[r])) {
            return false;
        }
    }
    return true;
}

bool DESHelper::Char8ToBit64(const std::string& bytes, std::string& bits)
{
    if (bytes.size() != 8) return false;
    bits.resize(64);
    for (std::size_t i = 0; i < 8; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        for (std::size_t j = 0; j < 8; ++j) bits[8 * i + j] = static_cast<char>((byte >> j) & 1);
    }
    return true;
}

bool DESHelper::Bit64ToChar8(const std::string& bits, std::string& bytes)
{
    if (bits.size() != 64) return false;
    bytes.assign(8, '\0');
    for (std::size_t i = 0; i < 8; ++i) {
        unsigned value = 0;
        for (std::size_t j = 0; j < 8; ++j) value |= static_cast<unsigned>(bits[8 * i + j] & 1) << j;
        bytes[i] = static_cast<char>(value);
    }
    return true;
}

bool DESHelper::IP_Transform(std::string& bits)
{
    if (bits.size() != 64) return false;
    std::string out;
    permute(bits, out, IP_Table);
    bits.swap(out);
    return true;
}

bool DESHelper::IP_1_Transform(std::string& bits)
{
    if (bits.size() != 64) return false;
    std::string out;
    permute(bits, out, IP_1_Table);
    bits.swap(out);
    return true;
}

bool DESHelper::Permute_Transform(std::string& bits)
{
    if (bits.size() != 32) return false;
    std::string out;
    permute(bits, out, Permute_Table);
    bits.swap(out);
    return true;
}

bool DESHelper::Expand_Transform(const std::string& in, std::string& out)
{
    if (in.size() != 32) return false;
    permute(in, out, Expand_Table);
    return true;
}

bool DESHelper::SBox_Transform(const std::string& in, std::string& out)
{
    if (in.size() != 48) return false;
    out.resize(32);
    for (std::size_t k = 0; k < 8; ++k) {
        const char* b = in.data() + 6 * k;
        const int row = 2 * b[0] + b[5];
        const int column = 8 * b[1] + 4 * b[2] + 2 * b[3] + b[4];
        const int value = SBox_Table[k][row][column];
        for (int bit = 0; bit < 4; ++bit) out[4 * k + static_cast<std::size_t>(bit)] = static_cast<char>((value >> (3 - bit)) & 1);
    }
    return true;
}

bool DESHelper::PC1_Transform(const std::string& in, std::string& out)
{
    if (in.size() != 64) return false;
    permute(in, out, PC1_Table);
    return true;
}

bool DESHelper::PC2_Transform(const std::string& in, char out[48])
{
    if (in.size() != 56) return false;
    for (std::size_t k = 0; k < 48; ++k) out[k] = in[static_cast<std::size_t>(PC2_Table[k])];
    return true;
}

bool DESHelper::LeftCycle(std::string& bits, std::size_t first, std::size_t end, int amount)
{
    if (bits.size() < end || first >= end || amount < 0) return false;
    const std::size_t span = end - first;
    std::rotate(bits.begin() + static_cast<std::ptrdiff_t>(first),
                bits.begin() + static_cast<std::ptrdiff_t>(first + static_cast<std::size_t>(amount) % span),
                bits.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

bool DESHelper::XOR(std::string& a, const std::string& b, std::size_t count)
{
    if (a.size() < count || b.size() < count) return false;
    for (std::size_t i = 0; i < count; ++i) a[i] = static_cast<char>(a[i] ^ b[i]);
    return true;
}
