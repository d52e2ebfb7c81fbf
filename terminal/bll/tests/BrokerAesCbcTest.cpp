#include <SarvikBLL/AesCbc.h>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

Bytes fromHex(const std::string& hex)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

Bytes framed(const Bytes& text)
{
    Bytes out{static_cast<unsigned char>(text.size())};
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// Undoes the chain block by block with the raw block cipher, so the check does not lean on the
// padding logic under test.
Bytes decryptRaw(const Bytes& key, const Bytes& iv, const Bytes& cipher)
{
    Bytes plain(cipher.size());
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    int n = 0;
    EVP_DecryptUpdate(ctx, plain.data(), &n, cipher.data(), static_cast<int>(cipher.size()));
    EVP_CIPHER_CTX_free(ctx);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] ^= i < 16 ? iv[i] : cipher[i - 16];
    return plain;
}

const Bytes kNistKey = fromHex("2b7e151628aed2a6abf7158809cf4f3c");
const Bytes kNistIv = fromHex("000102030405060708090a0b0c0d0e0f");

} // namespace

// The published vectors: FIPS-197 appendix C.1 (one block, zero vector, so CBC equals the bare
// cipher) and SP 800-38A F.2.1 (four chained blocks). PKCS#7 adds one whole block after them.
TEST(BrokerAesCbc, MatchesPublishedVectorsThenOneBlockOfPadding)
{
    struct Case {
        const char* key;
        const char* iv;
        const char* plain;
        const char* cipher;
    } cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "00000000000000000000000000000000", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"2b7e151628aed2a6abf7158809cf4f3c", "000102030405060708090a0b0c0d0e0f",
         "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
         "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
    };
    for (const Case& c : cases) {
        const Bytes key = fromHex(c.key), iv = fromHex(c.iv), plain = fromHex(c.plain), cipher = fromHex(c.cipher);
        const Bytes out = aesCbcEncrypt(key.data(), iv.data(), framed(plain).data());
        ASSERT_EQ(out.size(), 1 + cipher.size() + 16) << c.plain;
        EXPECT_EQ(out[0], cipher.size() + 16);
        EXPECT_EQ(Bytes(out.begin() + 1, out.begin() + 1 + cipher.size()), cipher) << c.plain;
        const Bytes back = decryptRaw(key, iv, Bytes(out.begin() + 1, out.end()));
        EXPECT_EQ(Bytes(back.end() - 16, back.end()), Bytes(16, 16));
    }
}

TEST(BrokerAesCbc, PadsEachLengthToTheNextWholeBlock)
{
    struct Case {
        size_t length;
        size_t padded;
    } cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {238, 240}, {239, 240}};
    for (const Case& c : cases) {
        Bytes text(c.length);
        for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<unsigned char>('a' + i % 26);
        const Bytes out = aesCbcEncrypt(kNistKey.data(), kNistIv.data(), framed(text).data());
        ASSERT_EQ(out.size(), 1 + c.padded) << c.length;
        EXPECT_EQ(out[0], c.padded);
        const Bytes back = decryptRaw(kNistKey, kNistIv, Bytes(out.begin() + 1, out.end()));
        const size_t added = c.padded - c.length;
        EXPECT_EQ(Bytes(back.begin(), back.begin() + c.length), text) << c.length;
        EXPECT_EQ(Bytes(back.begin() + c.length, back.end()), Bytes(added, static_cast<unsigned char>(added))) << c.length;
    }
}

TEST(BrokerAesCbc, PlainTextWhosePaddedLengthOverflowsTheLengthByteYieldsEmptyResult)
{
    for (size_t length : {240u, 255u}) {
        const Bytes text(length, 'x');
        EXPECT_EQ(aesCbcEncrypt(kNistKey.data(), kNistIv.data(), framed(text).data()), Bytes{0}) << length;
    }
}

// Each call starts from its own vector: the same input gives the same output whatever ran before.
TEST(BrokerAesCbc, KeepsNoStateBetweenCalls)
{
    const Bytes text = framed(Bytes{'s', 'e', 'c', 'r', 'e', 't'});
    const Bytes otherIv(16, 0x5a);
    const Bytes first = aesCbcEncrypt(kNistKey.data(), kNistIv.data(), text.data());
    const Bytes other = aesCbcEncrypt(kNistKey.data(), otherIv.data(), text.data());
    EXPECT_NE(first, other);
    EXPECT_EQ(aesCbcEncrypt(kNistKey.data(), kNistIv.data(), text.data()), first);
}
