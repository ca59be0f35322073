/*
 * Generates, once per process, a P-256 certificate authority and a server certificate it signs,
 * and writes both certificates and the server key as PEM files in a temporary folder. makeCert
 * builds either certificate, addExtension attaches its X.509v3 extensions, and writePem writes one
 * certificate or one key; each failure checked here throws a runtime_error through check.
 */
#include "tls.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "tempDir.h"

namespace nurvela::testing {
namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

void check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    // The issuer is needed for the authority key identifier; for the self-signed CA it is the
    // certificate itself.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    check(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// With no issuer the certificate is self-signed and names itself as issuer, while signer supplies
// the signing key.
CertPtr makeCert(EVP_PKEY* key, EVP_PKEY* signer, X509* issuer, const char* cn, long serial, bool ca) {
    CertPtr cert(X509_new(), &X509_free);
    X509* x = cert.get();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial);
    // Valid from one hour before now, so a clock slightly behind still accepts it, until 30 days
    // after.
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 30L * 24 * 3600);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(cn), -1, -1, 0);
    X509* iss = issuer ? issuer : x;
    X509_set_issuer_name(x, X509_get_subject_name(iss));
    addExtension(x, iss, NID_subject_key_identifier, "hash");
    addExtension(x, iss, NID_authority_key_identifier, "keyid:always");
    if (ca) {
        addExtension(x, iss, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(x, iss, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        addExtension(x, iss, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(x, iss, NID_key_usage, "critical,digitalSignature");
        addExtension(x, iss, NID_ext_key_usage, "serverAuth");
        // Covers both the host() and namedHost() forms of the test server.
        addExtension(x, iss, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    }
    check(X509_sign(x, signer, EVP_sha256()) > 0, "sign");
    return cert;
}

void writePem(const std::filesystem::path& p, X509* cert, EVP_PKEY* key) {
    std::FILE* f = std::fopen(p.c_str(), "wb");
    check(f != nullptr, "open");
    // A null cert means the key is written instead, unencrypted.
    bool ok = cert ? PEM_write_X509(f, cert) == 1 : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    std::fclose(f);
    check(ok, "write");
}

}  // namespace

const TestPki& testPki() {
    static TestPki pki;
    static std::once_flag once;
    std::call_once(once, [] {
        // Static, so the folder and its files last until the process exits.
        static TempDir dir("pki");
        KeyPtr caKey(EVP_EC_gen("P-256"), &EVP_PKEY_free);
        KeyPtr serverKey(EVP_EC_gen("P-256"), &EVP_PKEY_free);
        check(caKey && serverKey, "key");
        CertPtr ca = makeCert(caKey.get(), caKey.get(), nullptr, "Nurvela test CA", 1, true);
        CertPtr server = makeCert(serverKey.get(), caKey.get(), ca.get(), "localhost", 2, false);
        pki.caFile = dir.path() / "ca.pem";
        pki.certFile = dir.path() / "server.pem";
        pki.keyFile = dir.path() / "server.key";
        writePem(pki.caFile, ca.get(), nullptr);
        writePem(pki.certFile, server.get(), nullptr);
        writePem(pki.keyFile, nullptr, serverKey.get());
    });
    return pki;
}

}  // namespace nurvela::testing
