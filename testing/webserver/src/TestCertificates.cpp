#include <QV/Testing/TestCertificates.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>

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
              const char* subjectAltName)
{
    Cert cert(X509_new());
    check(cert != nullptr, "certificate");
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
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

void writeCert(const std::string& path, X509* cert)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    check(f != nullptr, "writing a certificate");
    const bool ok = PEM_write_X509(f, cert) == 1;
    std::fclose(f);
    check(ok, "writing a certificate");
}

void writeKey(const std::string& path, EVP_PKEY* key)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    check(f != nullptr, "writing a key");
    const bool ok = PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(f);
    check(ok, "writing a key");
}

TestCertificates* g_made = nullptr;

void removeFolder()
{
    if (g_made) {
        std::error_code ec;
        std::filesystem::remove_all(g_made->folder, ec);
    }
}

TestCertificates make()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "qv-webcerts-XXXXXX").string();
    check(::mkdtemp(pattern.data()) != nullptr, "temporary folder");
    TestCertificates out;
    out.folder = pattern;

    Key caKey = makeKey();
    Cert ca = makeCert(caKey.get(), "QV test authority", nullptr, nullptr, 1, nullptr);
    Key serverKey = makeKey();
    Cert server = makeCert(serverKey.get(), "localhost", ca.get(), caKey.get(), 2, "DNS:localhost,IP:127.0.0.1");
    Key wrongKey = makeKey();
    Cert wrong = makeCert(wrongKey.get(), "wrong.host.invalid", ca.get(), caKey.get(), 3, "DNS:wrong.host.invalid");
    Key nameOnlyKey = makeKey();
    Cert nameOnly = makeCert(nameOnlyKey.get(), "localhost", ca.get(), caKey.get(), 5, "DNS:wrong.host.invalid");
    Key otherKey = makeKey();
    Cert other = makeCert(otherKey.get(), "QV unrelated authority", nullptr, nullptr, 4, nullptr);

    out.caFile = out.folder + "/ca.pem";
    out.serverCertFile = out.folder + "/server.pem";
    out.serverKeyFile = out.folder + "/server.key";
    out.wrongHostCertFile = out.folder + "/wronghost.pem";
    out.wrongHostKeyFile = out.folder + "/wronghost.key";
    out.commonNameOnlyCertFile = out.folder + "/nameonly.pem";
    out.commonNameOnlyKeyFile = out.folder + "/nameonly.key";
    out.otherCaFile = out.folder + "/other-ca.pem";
    writeCert(out.caFile, ca.get());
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
    static std::once_flag once;
    std::call_once(once, [] {
        g_made = new TestCertificates(make());
        std::atexit(removeFolder);
    });
    return *g_made;
}

} // namespace Testing
} // namespace QV
