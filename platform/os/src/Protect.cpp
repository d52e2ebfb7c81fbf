#include <PlatformOs/Protect.h>

#include <PlatformOs/UserPaths.h>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace PlatformOs {

namespace {

constexpr size_t keySize = 32;
constexpr size_t nonceSize = 12;
constexpr size_t tagSize = 16;
const char prefix[] = "v1:";
const unsigned char aad[] = "RWHF saved secret v1";

struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using Cipher = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

// Wipes a key when it goes out of scope.
struct Key {
    unsigned char bytes[keySize] = {};
    ~Key() { OPENSSL_cleanse(bytes, sizeof bytes); }
};

const char keyName[] = "protect.key";

// Usable only as a plain file of this user that nobody else can read or write.
bool readKey(int folder, Key& key)
{
    const int fd = ::openat(folder, keyName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 077) == 0 &&
              st.st_size == static_cast<off_t>(keySize);
    size_t got = 0;
    while (ok && got < keySize) {
        const ssize_t n = ::read(fd, key.bytes + got, keySize - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else got += static_cast<size_t>(n);
    }
    ::close(fd);
    return ok;
}

bool makeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) return true;
    return false;
}

// The key folder, opened once and used through its descriptor so that it cannot be swapped
// between the check and the use. A link in its place, a folder of another user, or one that
// group or others can write is refused: whoever can write it could plant or replace the key.
class KeyFolder {
public:
    explicit KeyFolder(bool create)
    {
        const std::string home = configHome();
        const std::string path = home + "/RWHF";
        if (create && (!makeFolder(home) || !makeFolder(path))) return;
        fd_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0) {
            missing_ = errno == ENOENT;
            return;
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 022) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~KeyFolder()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    KeyFolder(const KeyFolder&) = delete;
    KeyFolder& operator=(const KeyFolder&) = delete;
    int fd() const { return fd_; }
    bool missing() const { return missing_; }

private:
    int fd_ = -1;
    bool missing_ = false;
};

// The key of this user, made on first use. A new key is written to a private temporary file
// and linked into place, so a racing process either wins or reads the winner's whole key.
bool loadOrCreateKey(Key& key)
{
    {
        const KeyFolder folder(false);
        if (folder.fd() >= 0) {
            if (readKey(folder.fd(), key)) return true;
            // Present: another process may just have made it; otherwise it is not usable.
            if (::faccessat(folder.fd(), keyName, F_OK, AT_SYMLINK_NOFOLLOW) == 0) return readKey(folder.fd(), key);
            if (errno != ENOENT) return false;
        } else if (!folder.missing()) {
            return false; // there but refused (a link, another owner, writable by others)
        }
    }
    const KeyFolder folder(true);
    if (folder.fd() < 0) return false;
    unsigned char suffix[8];
    if (RAND_bytes(suffix, sizeof suffix) != 1) return false;
    std::string tmp = std::string(keyName) + ".";
    static const char hex[] = "0123456789abcdef";
    for (unsigned char c : suffix) {
        tmp.push_back(hex[c >> 4]);
        tmp.push_back(hex[c & 15]);
    }
    const int fd = ::openat(folder.fd(), tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    Key fresh;
    bool ok = ::fchmod(fd, 0600) == 0 && RAND_bytes(fresh.bytes, keySize) == 1 &&
              ::write(fd, fresh.bytes, keySize) == static_cast<ssize_t>(keySize) && ::fsync(fd) == 0;
    ::close(fd);
    if (ok) ok = ::linkat(folder.fd(), tmp.c_str(), folder.fd(), keyName, 0) == 0 || errno == EEXIST;
    ::unlinkat(folder.fd(), tmp.c_str(), 0);
    return ok && readKey(folder.fd(), key);
}

std::string base64(const std::vector<unsigned char>& bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), static_cast<int>(bytes.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

bool unbase64(const std::string& text, std::vector<unsigned char>& bytes)
{
    if (text.size() % 4 != 0 || text.empty()) return false;
    for (char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                        c == '/' || c == '=';
        if (!ok) return false;
    }
    bytes.assign(text.size() / 4 * 3, 0);
    const int n = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) return false;
    size_t padding = 0;
    if (text.size() >= 1 && text[text.size() - 1] == '=') ++padding;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
    bytes.resize(static_cast<size_t>(n) - padding);
    return true;
}

} // namespace

std::string protectKeyPath()
{
    return configHome() + "/RWHF/protect.key";
}

bool protect(const std::string& secret, std::string& protectedText)
{
    protectedText.clear();
    if (secret.empty()) return true;
    Key key;
    if (!loadOrCreateKey(key)) return false;
    std::vector<unsigned char> out(nonceSize + secret.size() + tagSize);
    if (RAND_bytes(out.data(), nonceSize) != 1) return false;
    Cipher ctx(EVP_CIPHER_CTX_new());
    int n = 0;
    bool ok = ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) == 1 &&
              EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes, out.data()) == 1 &&
              EVP_EncryptUpdate(ctx.get(), nullptr, &n, aad, sizeof aad - 1) == 1 &&
              EVP_EncryptUpdate(ctx.get(), out.data() + nonceSize, &n, reinterpret_cast<const unsigned char*>(secret.data()),
                                static_cast<int>(secret.size())) == 1 &&
              EVP_EncryptFinal_ex(ctx.get(), out.data() + nonceSize + n, &n) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, tagSize, out.data() + nonceSize + secret.size()) == 1;
    if (!ok) return false;
    protectedText = prefix + base64(out);
    return true;
}

bool unprotect(const std::string& protectedText, std::string& secret)
{
    secret.clear();
    if (protectedText.empty()) return true;
    if (protectedText.compare(0, sizeof prefix - 1, prefix) != 0) return false;
    std::vector<unsigned char> in;
    if (!unbase64(protectedText.substr(sizeof prefix - 1), in) || in.size() < nonceSize + tagSize) return false;
    Key key;
    if (!loadOrCreateKey(key)) return false;
    const size_t length = in.size() - nonceSize - tagSize;
    std::string plain(length, '\0');
    Cipher ctx(EVP_CIPHER_CTX_new());
    int n = 0;
    std::vector<unsigned char> tag(in.end() - tagSize, in.end());
    bool ok = ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) == 1 &&
              EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.bytes, in.data()) == 1 &&
              EVP_DecryptUpdate(ctx.get(), nullptr, &n, aad, sizeof aad - 1) == 1 &&
              EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()), &n, in.data() + nonceSize,
                                static_cast<int>(length)) == 1 &&
              EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) == 1 &&
              EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plain.data()) + n, &n) == 1;
    if (!ok) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return false;
    }
    secret = std::move(plain);
    return true;
}

} // namespace PlatformOs
