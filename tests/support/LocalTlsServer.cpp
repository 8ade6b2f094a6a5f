#include <winsock2.h>

#include "tests/support/LocalTlsServer.h"

#include <wincrypt.h>

#include <stdexcept>
#include <vector>

#include "tests/support/UnixCommand.h"

namespace TestSupport {

namespace {

// Made for these tests only: CN and subject names 127.0.0.1 (an IP entry for
// Windows, a DNS entry for Wine, which matches only those), valid for a century.
const char kCertificate[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIDJzCCAg+gAwIBAgIUH4CLAiY5YsU0pEwCskQs5jmBbIcwDQYJKoZIhvcNAQEL\n"
    "BQAwFDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxMDAyMjM1MFoYDzIxMjYx\n"
    "MTE2MDIyMzUwWjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwggEiMA0GCSqGSIb3DQEB\n"
    "AQUAA4IBDwAwggEKAoIBAQC1woXlEPAg/D+fNcxVRV85FGStlsoHbOVaEutJL5fz\n"
    "+qb91i6/KUMFVIVvXwqK8sUiG+07DCz0M8kq6E3lpQCoWFLaKYfivKOjF5/G/AGb\n"
    "AToc8G9dsC4L/GnXv1OaIbVyLssDP7PmKeEPoozgZMaOVEvrfmqlWd1zLbrOMesc\n"
    "EDIr8DXIvFTTDuBhe152CU+FyO1sHM/dFemECtkg3+DH7oVJ+onNFikp22bcGdU3\n"
    "cnkQDuTmfnbzBKRMBjrXtKdJi/gVPUL6Il0Neo4yIdr9ZS5UBCqm9Kp/57nZW4pW\n"
    "3IHd+P2jthl3am0ogvP3Gd1bT9v/5AQPvOau1l60Pt+3AgMBAAGjbzBtMB0GA1Ud\n"
    "DgQWBBRpb2eaDBxy80rdDEY1tYH1ZiIzLDAfBgNVHSMEGDAWgBRpb2eaDBxy80rd\n"
    "DEY1tYH1ZiIzLDAPBgNVHRMBAf8EBTADAQH/MBoGA1UdEQQTMBGHBH8AAAGCCTEy\n"
    "Ny4wLjAuMTANBgkqhkiG9w0BAQsFAAOCAQEAdeGykBcNF/FRD5Yyq8QTgbNUetHL\n"
    "BqvYUwV98k1ZGj0u2FyzgtFbb70ZnvypFEg9dPhPWi3BwqWHPZqNVshouN+tjHed\n"
    "ke4W++yhqQHneX0yNDNEvEC1/Ii86BWI4e61c8IjKSyUTMvEp/a3hUHM598SrnBG\n"
    "9zoVRywSx3it2hYZk3M4J65jEZK/ykOIrxs8Fglw0R+Y7yI5Z1pikksoM3+6T5rT\n"
    "dMdJj8SEAK2NKYyHkaD0GZGjgqIwWgfU33qdr0gzjPdX4jKCn2gYC7tPGzVpu6rw\n"
    "ad3Uf4UkvULLouJDzLg+CExYoEEJy1lFIPOKYA1QTncL3fc2rfCMlsGJ5A==\n"
    "-----END CERTIFICATE-----\n";
const char kKey[] =
    "-----BEGIN PRIVATE KEY-----\n"
    "MIIEvAIBADANBgkqhkiG9w0BAQEFAASCBKYwggSiAgEAAoIBAQC1woXlEPAg/D+f\n"
    "NcxVRV85FGStlsoHbOVaEutJL5fz+qb91i6/KUMFVIVvXwqK8sUiG+07DCz0M8kq\n"
    "6E3lpQCoWFLaKYfivKOjF5/G/AGbAToc8G9dsC4L/GnXv1OaIbVyLssDP7PmKeEP\n"
    "oozgZMaOVEvrfmqlWd1zLbrOMescEDIr8DXIvFTTDuBhe152CU+FyO1sHM/dFemE\n"
    "Ctkg3+DH7oVJ+onNFikp22bcGdU3cnkQDuTmfnbzBKRMBjrXtKdJi/gVPUL6Il0N\n"
    "eo4yIdr9ZS5UBCqm9Kp/57nZW4pW3IHd+P2jthl3am0ogvP3Gd1bT9v/5AQPvOau\n"
    "1l60Pt+3AgMBAAECggEACD+f2vGQrDaLs+/O6kRqhLPKY98BeSJ11XIhWmITYnT1\n"
    "ah9JDM9/D/lc0DKUebzNucq2/TnZZRW1OJdv8uQw6kg5LlcPKHjeG5MsDZg3LG/Q\n"
    "UYA51ZseuS2HJ3gyf5QDC3+tzTkcCBh4yGsHO1G8zw2/9PEjlDBxWSjx9CnrcmEC\n"
    "tx4Uh+/ReqtXE9TMTGGQhETg1tSQt7DQtpTEd9v4x+bwAg9V/zWuZaC5dG9B0J2G\n"
    "0/x3Bn3TrsJ6+VGLT0kMp72hjhLrWZkp3116S3w6bRfY1ColDVQNkpCWR4PwvSIh\n"
    "QRRn+3s+2XNwTebhcQbwCIyr3c5poJFPQwCE+cSsCQKBgQD0tq7Zw3UZqtLSFN5p\n"
    "FHWFYqDUNU72Zb1Sj/YC6z9sAQ7aUBRgdgLNtclzHruYBzeFMqC2U3wqP0KZLYgq\n"
    "/ijoIYkQH1oG8kA0/51sSoCJCVYZH+L8ZNMrM9bbY0f4mOkYOqZxeH3S7RBNk1PZ\n"
    "7/FtoUSr9Bl7t8m7Hn/LRquBSQKBgQC+JIyiGSGjWfj33LLAvtnR7VN4gmLBGXNE\n"
    "Rf9QWkkMvOnNwCC3SZbxET8BSGORib9BB5iWROUMSEP7RR+96+f+ud5ikgPDS593\n"
    "LtCF6YlBbZZFBFxLlVdudZyf2Pi03k/SxjnpGJCo8yMoO4zWAiIMIBFDXyi0L5Yc\n"
    "DtRGezhY/wKBgF/jdYA+5pO4LAPFyaDDM4mgrAR7HwXNt/GyF2PtalyXzYod9t4V\n"
    "X+PbZ6SEVl2r9kVrIS5QaEblouMCxGiUTtMm0N5QaqZuJlqeDsFwMA2CawpNRFRB\n"
    "7bzwAzDUJk9zG2MzGCU+YY9U9R5wrFqpeqDKoG4AqDuiOJnpyYmNl4aBAoGAI9e7\n"
    "8uqN3r8dIYwm3hKb+Oil7XeWqhPkGKChSkJatt39rN1kzWg/3d2EZPeCXXL77IRE\n"
    "DT+bdb9BoWIcY67OosPi2e3wa6Ybv1nB0Rx+1SiVRRlXVKAoRRhCmBdMervVjEP1\n"
    "sq0Ax/hdTj47hDQOuv5ogqyzfZPi1hMtjMO5kX0CgYBAKb3WNzh5zCH06AMqWdyK\n"
    "l1rwXUOiT4zvF1eCxmQj32/I87Ycvzd6mIR7oQplj+iae8araoK1KeqPJYQKWxS2\n"
    "p7yywyVwa+fRqvT9uAZFj/Qrbms+jR6+Qads6OWe04XPyBa+JWw+vZ7eZ+SvVDmS\n"
    "H8rnnbSpDTQKA+AxHIi6jw==\n"
    "-----END PRIVATE KEY-----\n";

// A port nobody listens on now.
unsigned short FreePort() {
    SOCKET probe = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port on 127.0.0.1");
    ::closesocket(probe);
    return ntohs(address.sin_port);
}

bool Accepts(unsigned short port) {
    SOCKET probe = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool connected = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    ::closesocket(probe);
    return connected;
}

void TrustCertificate() {
    DWORD size = 0;
    std::vector<BYTE> der(4096);
    size = static_cast<DWORD>(der.size());
    if (!::CryptStringToBinaryA(kCertificate, 0, CRYPT_STRING_BASE64HEADER, der.data(), &size, nullptr, nullptr) ||
        !::CertAddEncodedCertificateToSystemStoreW(L"Root", der.data(), size))
        throw std::runtime_error("cannot trust the test certificate");
}

}  // namespace

LocalTlsServer::LocalTlsServer(int connections, Protocols protocols) {
    WSADATA data;
    if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
    TrustCertificate();
    WriteTextFile(m_folder / L"cert.pem", kCertificate);
    WriteTextFile(m_folder / L"key.pem", kKey);
    m_port = FreePort();
    std::string command = "Z:\\usr\\bin\\timeout 120 /usr/bin/openssl s_server -quiet -HTTP -naccept " +
                          std::to_string(connections + 1) + " -accept 127.0.0.1:" + std::to_string(m_port) + " -cert " +
                          UnixPath(m_folder / L"cert.pem") + " -key " + UnixPath(m_folder / L"key.pem");
    if (protocols == Protocols::Tls10Only) command += " -tls1 -cipher DEFAULT@SECLEVEL=0";
    std::wstring line(command.begin(), command.end());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    // A host program started by Wine gives no handle to wait on: the port tells when it is up.
    if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, m_folder.Path().c_str(), &startup,
                          &process))
        throw std::runtime_error("cannot start openssl");
    bool up = false;
    for (int wait = 0; wait < 300 && !(up = Accepts(m_port)); ++wait) ::Sleep(100);
    if (!up) throw std::runtime_error("openssl s_server did not start");
}

LocalTlsServer::~LocalTlsServer() {
    for (int left = 0; left < 100 && Accepts(m_port); ++left) {
    }
    ::WSACleanup();
}

void LocalTlsServer::Add(const std::string& name, const std::string& response) {
    WriteTextFile(m_folder / std::wstring(name.begin(), name.end()), response);
}

std::wstring LocalTlsServer::Url(const std::string& name) const {
    const std::string url = "https://127.0.0.1:" + std::to_string(m_port) + "/" + name;
    return std::wstring(url.begin(), url.end());
}

}  // namespace TestSupport
