#include "support/test_certificates.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

namespace stelo::test {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;
using Bio = std::unique_ptr<BIO, decltype(&BIO_free)>;

void require(bool ok, const char *what) {
    if (!ok) {
        throw std::runtime_error(std::string("cannot make a test certificate: ") + what);
    }
}

Key newKey() {
    Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    require(key != nullptr, "key");
    return key;
}

Bio readBio(const QByteArray &pem) {
    return Bio(BIO_new_mem_buf(pem.constData(), static_cast<int>(pem.size())), BIO_free);
}

QByteArray bioText(BIO *bio) {
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    return QByteArray(data, static_cast<qsizetype>(size));
}

void addExtension(X509 *certificate, X509 *issuer, int nid, const QByteArray &value) {
    X509V3_CTX context;
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    X509_EXTENSION *extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData());
    require(extension != nullptr, "extension");
    X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
}

// Signed by issuerKey as issuer; a null issuer signs itself.
TestIdentity make(const CertificateRequest &request, bool authority, X509 *issuer, EVP_PKEY *issuerKey) {
    static std::atomic<long> serial = 1;
    const Key key = newKey();
    const Certificate certificate(X509_new(), X509_free);
    X509 *x = certificate.get();
    X509_set_version(x, X509_VERSION_3);
    ASN1_INTEGER_set(X509_get_serialNumber(x), serial++);
    X509_gmtime_adj(X509_getm_notBefore(x), static_cast<long>(request.notBefore.count()));
    X509_gmtime_adj(X509_getm_notAfter(x), static_cast<long>(request.notAfter.count()));
    X509_set_pubkey(x, key.get());
    X509_NAME *name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char *>(request.commonName.constData()), -1,
                               -1, 0);
    X509 *signer = issuer != nullptr ? issuer : x;
    X509_set_issuer_name(x, X509_get_subject_name(signer));
    addExtension(x, signer, NID_basic_constraints, authority ? "critical,CA:TRUE" : "critical,CA:FALSE");
    addExtension(x, signer, NID_key_usage,
                 authority ? "critical,keyCertSign,cRLSign" : "critical,digitalSignature,keyEncipherment");
    addExtension(x, signer, NID_subject_key_identifier, "hash");
    if (!authority) {
        addExtension(x, signer, NID_ext_key_usage, "serverAuth");
        QList<QByteArray> names;
        for (const QByteArray &dns : request.dnsNames) {
            names << "DNS:" + dns;
        }
        for (const QByteArray &ip : request.ipAddresses) {
            names << "IP:" + ip;
        }
        if (!names.isEmpty()) {
            addExtension(x, signer, NID_subject_alt_name, names.join(','));
        }
    }
    require(X509_sign(x, issuerKey != nullptr ? issuerKey : key.get(), EVP_sha256()) > 0, "signature");

    const Bio certificateText(BIO_new(BIO_s_mem()), BIO_free);
    const Bio keyText(BIO_new(BIO_s_mem()), BIO_free);
    require(PEM_write_bio_X509(certificateText.get(), x) == 1 &&
                PEM_write_bio_PrivateKey(keyText.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) ==
                    1,
            "PEM");
    return {bioText(certificateText.get()), bioText(keyText.get())};
}

} // namespace

TestAuthority::TestAuthority(const QByteArray &name) {
    CertificateRequest request;
    request.commonName = name;
    m_identity = make(request, true, nullptr, nullptr);
}

QSslCertificate TestAuthority::certificate() const {
    return QSslCertificate(m_identity.certificate, QSsl::Pem);
}

TestIdentity TestAuthority::issue(const CertificateRequest &request) const {
    const Bio certificateText = readBio(m_identity.certificate);
    const Bio keyText = readBio(m_identity.key);
    const Certificate issuer(PEM_read_bio_X509(certificateText.get(), nullptr, nullptr, nullptr), X509_free);
    const Key issuerKey(PEM_read_bio_PrivateKey(keyText.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    require(issuer && issuerKey, "authority");
    return make(request, false, issuer.get(), issuerKey.get());
}

TestIdentity TestAuthority::selfSigned(const CertificateRequest &request) {
    return make(request, false, nullptr, nullptr);
}

TrustedAuthority::TrustedAuthority(const QSslCertificate &authority)
    : m_previous(QSslConfiguration::defaultConfiguration()) {
    QSslConfiguration trusting = m_previous;
    trusting.addCaCertificate(authority);
    QSslConfiguration::setDefaultConfiguration(trusting);
}

TrustedAuthority::~TrustedAuthority() {
    QSslConfiguration::setDefaultConfiguration(m_previous);
}

} // namespace stelo::test
