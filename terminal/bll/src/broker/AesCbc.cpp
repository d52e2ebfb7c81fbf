#include <SarvikBLL/AesCbc.h>

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr int kBlock = 16;
// The padded length must fit the result's length byte.
constexpr int kMaxPlain = 239;

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

} // namespace

std::vector<unsigned char> aesCbcEncrypt(const unsigned char* key, const unsigned char* iv, const unsigned char* plain)
{
    if (!key || !iv || !plain) return {};
    const int length = plain[0];
    if (length > kMaxPlain) return {0};

    const int padded = (length / kBlock + 1) * kBlock;
    std::vector<unsigned char> out(1 + padded);
    out[0] = static_cast<unsigned char>(padded);

    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key, iv) != 1) return {};
    // PKCS#7 padding is EVP's default for block ciphers.
    int written = 0;
    int tail = 0;
    if (EVP_EncryptUpdate(ctx.get(), out.data() + 1, &written, plain + 1, length) != 1
        || EVP_EncryptFinal_ex(ctx.get(), out.data() + 1 + written, &tail) != 1 || written + tail != padded) {
        return {};
    }
    return out;
}
