#pragma once

#include <string>

namespace QV {
namespace Testing {

// PEM files of a certificate authority and the server certificates it signed, made in a
// private temporary folder the first time a process asks for them and removed at exit.
struct TestCertificates {
    std::string folder;
    std::string caFile;             // the authority's certificate: the one file a client trusts
    std::string serverCertFile;     // for "localhost" and 127.0.0.1
    std::string serverKeyFile;
    std::string wrongHostCertFile;  // signed by the same authority for another host name
    std::string wrongHostKeyFile;
    std::string commonNameOnlyCertFile; // common name "localhost", alternative names another host
    std::string commonNameOnlyKeyFile;
    std::string otherCaFile;        // an unrelated authority, for "untrusted" cases
};

// Made once per process (thread-safe); throws std::runtime_error when OpenSSL fails.
const TestCertificates& testCertificates();

// The certificates are made in this folder and stay there after the process ends; an
// authority an earlier process left there ("ca.pem" with its key "ca.key") signs the new
// server certificates, so a client that trusts it keeps trusting a restarted server. When
// the process made its certificates elsewhere already, the folder gets a copy of that
// authority ("ca.pem", "ca.key") and the servers go on with the certificates made; false when
// the folder cannot be written.
bool keepTestCertificatesIn(const std::string& folder);

} // namespace Testing
} // namespace QV
