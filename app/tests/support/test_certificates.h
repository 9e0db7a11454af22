#pragma once

// Certificates for the TLS tests, made at run time with OpenSSL: an authority of the tests'
// own, certificates it issues (for names, addresses, any validity) and self-signed ones, so no
// private key lies in the tree. TrustedAuthority makes the process trust an authority for the
// length of a test through Qt's default TLS configuration; the code under test keeps its full
// certificate checks.

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <chrono>

namespace stelo::test {

// A certificate and its private key, both PEM.
struct TestIdentity {
    QByteArray certificate;
    QByteArray key;
};

struct CertificateRequest {
    QByteArray commonName;
    QList<QByteArray> dnsNames;
    QList<QByteArray> ipAddresses;
    // Valid from now plus notBefore until now plus notAfter.
    std::chrono::seconds notBefore = std::chrono::hours(-1);
    std::chrono::seconds notAfter = std::chrono::hours(24);
};

class TestAuthority {
public:
    explicit TestAuthority(const QByteArray &name);

    QSslCertificate certificate() const;
    TestIdentity issue(const CertificateRequest &request) const;
    static TestIdentity selfSigned(const CertificateRequest &request);

private:
    TestIdentity m_identity;
};

class TrustedAuthority {
public:
    explicit TrustedAuthority(const QSslCertificate &authority);
    TrustedAuthority(const TrustedAuthority &) = delete;
    TrustedAuthority &operator=(const TrustedAuthority &) = delete;
    ~TrustedAuthority();

private:
    QSslConfiguration m_previous;
};

} // namespace stelo::test
