#include <SarvikCore/DESHelper.h>

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

std::string fromHex(const std::string& hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

unsigned char reverseBits(unsigned char b)
{
    unsigned char r = 0;
    for (int i = 0; i < 8; ++i) r = static_cast<unsigned char>(r | (((b >> i) & 1) << (7 - i)));
    return r;
}

std::string reversed(std::string s)
{
    for (char& c : s) c = static_cast<char>(reverseBits(static_cast<unsigned char>(c)));
    return s;
}

// The standard cipher of one block, from the platform's crypto library.
std::string standardDes(const std::string& block, const std::string& key)
{
    DES_cblock k;
    DES_cblock in;
    DES_cblock out;
    std::memcpy(k, key.data(), 8);
    std::memcpy(in, block.data(), 8);
    DES_key_schedule schedule;
    DES_set_key_unchecked(&k, &schedule);
    DES_ecb_encrypt(&in, &out, &schedule, DES_ENCRYPT);
    return std::string(reinterpret_cast<char*>(out), 8);
}

} // namespace

TEST(DESHelperTest, IsStandardDesWithBitsOfEachByteReversed)
{
    DESHelper des;
    // Published test vector, then random blocks against the crypto library.
    const std::string key = fromHex("133457799BBCDFF1");
    const std::string plain = fromHex("0123456789ABCDEF");
    EXPECT_EQ(reversed(des.Encrypt(reversed(plain), reversed(key))), fromHex("85E813540F0AB405"));

    std::mt19937 random(7);
    for (int i = 0; i < 50; ++i) {
        std::string k(8, '\0');
        std::string p(8, '\0');
        for (char& c : k) c = static_cast<char>(random());
        for (char& c : p) c = static_cast<char>(random());
        EXPECT_EQ(des.Encrypt(p, k), reversed(standardDes(reversed(p), reversed(k))));
    }
}

TEST(DESHelperTest, RoundTripsWithZeroPadding)
{
    DESHelper des;
    for (std::size_t n : {1u, 7u, 8u, 9u, 16u, 23u}) {
        std::string plain;
        for (std::size_t i = 0; i < n; ++i) plain.push_back(static_cast<char>(i * 37 + 1));
        const std::string cipher = des.Encrypt(plain, "secret");
        ASSERT_EQ(cipher.size(), (n + 7) / 8 * 8);
        std::string expected = plain;
        expected.resize(cipher.size(), '\0');
        EXPECT_EQ(des.Decrypt(cipher, "secret"), expected);
    }
}

TEST(DESHelperTest, KeysArePaddedCutAndIgnoreTheTopBitOfEachByte)
{
    DESHelper des;
    const std::string plain = "account!";
    EXPECT_EQ(des.Encrypt(plain, "abc"), des.Encrypt(plain, std::string("abc\0\0\0\0\0", 8)));
    EXPECT_EQ(des.Encrypt(plain, "abcdefgh-more"), des.Encrypt(plain, "abcdefgh"));
    std::string highBits = "abcdefgh";
    for (char& c : highBits) c = static_cast<char>(static_cast<unsigned char>(c) | 0x80);
    EXPECT_EQ(des.Encrypt(plain, highBits), des.Encrypt(plain, "abcdefgh"));
    EXPECT_NE(des.Encrypt(plain, "abcdefgi"), des.Encrypt(plain, "abcdefgh"));
}

TEST(DESHelperTest, RefusesEmptyInputsAndPartialBlocks)
{
    DESHelper des;
    EXPECT_EQ(des.Encrypt("", "key"), "");
    EXPECT_EQ(des.Encrypt("text", ""), "");
    EXPECT_EQ(des.Decrypt("", "key"), "");
    EXPECT_EQ(des.Decrypt(std::string(15, 'x'), "key"), "");
    EXPECT_EQ(des.Decrypt(std::string(16, 'x'), ""), "");
}
