#include <QV/Testing/TestCertificates.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace QV {
namespace Testing {

namespace {

struct KeyFree { void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); } };
struct CertFree { void operator()(X509* p) const { X509_free(p); } };
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

void check(bool ok, const char* what)
{
    if (!ok) throw std::runtime_error(std::string("test certificates: ") + what);
}

Key makeKey()
{
    // P-256 keys take microseconds to make, where RSA would slow every test start under ASan.
    Key key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation");
    return key;
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

Cert makeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial,
              const char* subjectAltName, long validDays = 7)
{
    Cert cert(X509_new());
    check(cert != nullptr, "certificate");
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), validDays * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("QV test"), -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
    X509* signer = issuer ? issuer : cert.get();
    X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
    if (!issuer) {
        addExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
        addExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    } else {
        addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
        addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
        addExtension(cert.get(), signer, NID_authority_key_identifier, "keyid:always");
        addExtension(cert.get(), signer, NID_subject_alt_name, subjectAltName);
    }
    check(X509_sign(cert.get(), issuerKey ? issuerKey : key, EVP_sha256()) > 0, "signing");
    return cert;
}

// Written under another name and renamed, so a start that fails midway never leaves half a
// file; keys are readable by their owner only.
void writeFile(const std::string& path, const std::function<bool(FILE*)>& write, const char* what)
{
    const std::string part = path + ".part";
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    check(fd >= 0, what);
    FILE* f = ::fdopen(fd, "wb");
    if (!f) ::close(fd);
    check(f != nullptr, what);
    const bool ok = write(f);
    check(std::fclose(f) == 0 && ok, what);
    check(std::rename(part.c_str(), path.c_str()) == 0, what);
}

void writeCert(const std::string& path, X509* cert)
{
    writeFile(path, [cert](FILE* f) { return PEM_write_X509(f, cert) == 1; }, "writing a certificate");
}

void writeKey(const std::string& path, EVP_PKEY* key)
{
    writeFile(path, [key](FILE* f) { return PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1; },
              "writing a key");
}

// The authority kept in a folder by an earlier run, when both files are there, belong
// together and the certificate is still valid for a while.
bool readAuthority(const std::string& certPath, const std::string& keyPath, Cert& cert, Key& key)
{
    FILE* c = std::fopen(certPath.c_str(), "rb");
    if (!c) return false;
    cert.reset(PEM_read_X509(c, nullptr, nullptr, nullptr));
    std::fclose(c);
    FILE* k = std::fopen(keyPath.c_str(), "rb");
    if (!k) return false;
    key.reset(PEM_read_PrivateKey(k, nullptr, nullptr, nullptr));
    std::fclose(k);
    if (!cert || !key || X509_check_private_key(cert.get(), key.get()) != 1) return false;
    // Still valid 30 days from now.
    const std::time_t soon = std::time(nullptr) + 30L * 24 * 3600;
    return X509_cmp_time(X509_get0_notAfter(cert.get()), const_cast<std::time_t*>(&soon)) > 0;
}

std::mutex g_mutex;
TestCertificates* g_made = nullptr;
std::string g_keepFolder;

void removeFolder()
{
    if (g_made) {
        std::error_code ec;
        std::filesystem::remove_all(g_made->folder, ec);
    }
}

TestCertificates make(const std::string& keepFolder)
{
    TestCertificates out;
    const bool kept = !keepFolder.empty();
    if (kept) {
        std::error_code ec;
        std::filesystem::create_directories(keepFolder, ec);
        check(!ec, "certificate folder");
        std::filesystem::permissions(keepFolder, std::filesystem::perms::owner_all, ec);
        out.folder = keepFolder;
    } else {
        std::string pattern = (std::filesystem::temp_directory_path() / "qv-webcerts-XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr, "temporary folder");
        out.folder = pattern;
    }
    out.caFile = out.folder + "/ca.pem";
    const std::string caKeyFile = out.folder + "/ca.key";

    // A kept authority is reused and lives for years; the certificates it signs are made anew
    // each run, with serials from the time so no two runs repeat one.
    Key caKey;
    Cert ca;
    const long base = kept ? static_cast<long>(std::time(nullptr)) * 8 : 0;
    if (!kept || !readAuthority(out.caFile, caKeyFile, ca, caKey)) {
        caKey = makeKey();
        ca = makeCert(caKey.get(), "QV test authority", nullptr, nullptr, base + 1, nullptr, kept ? 3650 : 7);
        // The key stays beside the authority also in a temporary folder (private to this
        // user), so a state folder named later in the process can keep the same authority.
        writeKey(caKeyFile, caKey.get());
        writeCert(out.caFile, ca.get());
    }
    const long days = kept ? 397 : 7;
    Key serverKey = makeKey();
    Cert server = makeCert(serverKey.get(), "localhost", ca.get(), caKey.get(), base + 2, "DNS:localhost,IP:127.0.0.1", days);
    Key wrongKey = makeKey();
    Cert wrong = makeCert(wrongKey.get(), "wrong.host.invalid", ca.get(), caKey.get(), base + 3, "DNS:wrong.host.invalid",
                          days);
    Key nameOnlyKey = makeKey();
    Cert nameOnly = makeCert(nameOnlyKey.get(), "localhost", ca.get(), caKey.get(), base + 5, "DNS:wrong.host.invalid",
                             days);
    Key otherKey = makeKey();
    Cert other = makeCert(otherKey.get(), "QV unrelated authority", nullptr, nullptr, base + 4, nullptr, days);

    out.serverCertFile = out.folder + "/server.pem";
    out.serverKeyFile = out.folder + "/server.key";
    out.wrongHostCertFile = out.folder + "/wronghost.pem";
    out.wrongHostKeyFile = out.folder + "/wronghost.key";
    out.commonNameOnlyCertFile = out.folder + "/nameonly.pem";
    out.commonNameOnlyKeyFile = out.folder + "/nameonly.key";
    out.otherCaFile = out.folder + "/other-ca.pem";
    writeCert(out.serverCertFile, server.get());
    writeKey(out.serverKeyFile, serverKey.get());
    writeCert(out.wrongHostCertFile, wrong.get());
    writeKey(out.wrongHostKeyFile, wrongKey.get());
    writeCert(out.commonNameOnlyCertFile, nameOnly.get());
    writeKey(out.commonNameOnlyKeyFile, nameOnlyKey.get());
    writeCert(out.otherCaFile, other.get());
    return out;
}

} // namespace

const TestCertificates& testCertificates()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_made) {
        g_made = new TestCertificates(make(g_keepFolder));
        if (g_keepFolder.empty()) std::atexit(removeFolder);
    }
    return *g_made;
}

bool keepTestCertificatesIn(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_made) {
        g_keepFolder = folder;
        return true;
    }
    if (g_made->folder == folder) return true;
    // Made elsewhere already (another server of this process came first): the folder gets a
    // copy of the authority the running servers use, so a client trusting it trusts them all.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) return false;
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
    for (const char* name : {"ca.pem", "ca.key"}) {
        std::filesystem::copy_file(g_made->folder + "/" + name, folder + "/" + name,
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) return false;
    }
    return true;
}

} // namespace Testing
} // namespace QV
