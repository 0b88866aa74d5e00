// Certificates are verified: a server whose certificate nobody vouches for is a security error.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <chrono>
#include <memory>
#include <thread>

#include "NetTestSupport.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/net/URLLoader.hpp"

namespace runtime {
namespace {
using testing_support::EventLog;
using testing_support::pollUntil;

// A P-256 key and a certificate signed with that same key, so no authority vouches for it. The
// struct owns both.
struct SelfSigned {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  SelfSigned() {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    // Stops early when either object could not be made. The destructor still works then, since
    // both free functions accept null.
    if (!key || !cert) return;
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    // The offsets are seconds from now: valid since a minute ago and for an hour, so the dates are
    // no reason for a refusal.
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    // Issuer and subject are the same name, which makes the certificate self-signed. Signing comes
    // last because the signature covers the fields set above.
    X509_set_issuer_name(cert, name);
    X509_sign(cert, key, EVP_sha256());
  }
  ~SelfSigned() {
    X509_free(cert);
    EVP_PKEY_free(key);
  }
};

TEST(TlsTest, AnUntrustedCertificateIsASecurityError) {
  SelfSigned identity;
  ASSERT_NE(identity.key, nullptr);
  httplib::SSLServer server(identity.cert, identity.key);
  ASSERT_TRUE(server.is_valid());
  int hits = 0;
  server.Get("/hello", [&](const httplib::Request&, httplib::Response& res) {
    ++hits;
    res.set_content("hello", "text/plain");
  });
  server.set_keep_alive_max_count(1);
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread thread([&] { server.listen_after_bind(); });
  // The server thread needs a moment to start listening; the wait gives up after 5 seconds instead
  // of hanging.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  URLLoader loader;
  EventLog log;
  log.watch(loader);
  loader.load(URLRequest("https://127.0.0.1:" + std::to_string(port) + "/hello"));
  EXPECT_TRUE(pollUntil([&] { return log.ended(); }));
  // The exact list also shows that no HTTP status and no "complete" was reported.
  EXPECT_EQ(log.milestones(), (std::vector<std::string>{"open", "securityError"}));
  EXPECT_TRUE(loader.text().empty());

  server.stop();
  thread.join();
  // The handler counts on the server's side, so the counter is read only after stop() and join().
  EXPECT_EQ(hits, 0) << "no request goes over an unverified connection";
  Network::reset();
}

}  // namespace
}  // namespace runtime
