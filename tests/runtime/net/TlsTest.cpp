// Certificates are verified: a server whose certificate nobody vouches for is a security error.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "runtime/net/Network.hpp"
#include "runtime/net/URLLoader.hpp"
#include "support/NetTestSupport.hpp"

namespace runtime {
namespace {
using testing_support::EventLog;
using testing_support::pollUntil;

struct SelfSigned {
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  SelfSigned() {
    key = EVP_EC_gen("P-256");
    cert = X509_new();
    if (!key || !cert) return;
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    // Names the loopback address, so a client that trusts the certificate accepts the server.
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (auto [nid, value] : {std::pair{NID_subject_alt_name, "IP:127.0.0.1"},
                              std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
      X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
      if (ext) X509_add_ext(cert, ext, -1);
      X509_EXTENSION_free(ext);
    }
    X509_sign(cert, key, EVP_sha256());
  }
  // The certificate as a PEM file, for a client that is to trust it.
  std::filesystem::path writePem() const {
    auto path = std::filesystem::temp_directory_path() /
                ("vantrel-tls-" + std::to_string(::getpid()) + ".pem");
    if (std::FILE* f = std::fopen(path.c_str(), "w")) {
      PEM_write_X509(f, cert);
      std::fclose(f);
    }
    return path;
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
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!server.is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  URLLoader loader;
  EventLog log;
  log.watch(loader);
  loader.load(URLRequest("https://127.0.0.1:" + std::to_string(port) + "/hello"));
  EXPECT_TRUE(pollUntil([&] { return log.ended(); }));
  EXPECT_EQ(log.milestones(), (std::vector<std::string>{"open", "securityError"}));
  EXPECT_TRUE(loader.text().empty());

  server.stop();
  thread.join();
  EXPECT_EQ(hits, 0) << "no request goes over an unverified connection";
  Network::reset();
}

// Once on https, a load stays on https: a redirect to plain http is refused before anything is
// sent there, while a redirect to another https address is followed.
TEST(TlsTest, AnHttpsAddressIsNeverRedirectedToPlainHttp) {
  SelfSigned identity;
  ASSERT_NE(identity.key, nullptr);
  const auto pem = identity.writePem();
  Network::setTrustedCertificatesForTests(pem);

  httplib::Server plain;
  int plainHits = 0;
  plain.Get("/x", [&](const httplib::Request&, httplib::Response& res) {
    ++plainHits;
    res.set_content("in the clear", "text/plain");
  });
  const int plainPort = plain.bind_to_any_port("127.0.0.1");
  ASSERT_GT(plainPort, 0);
  std::thread plainThread([&] { plain.listen_after_bind(); });

  httplib::SSLServer server(identity.cert, identity.key);
  ASSERT_TRUE(server.is_valid());
  server.Get("/down", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect("http://127.0.0.1:" + std::to_string(plainPort) + "/x");
  });
  server.Get("/across",
             [&](const httplib::Request&, httplib::Response& res) { res.set_redirect("/there"); });
  server.Get("/there", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content("secure", "text/plain");
  });
  // One request a connection: stopping never waits for an idle connection to time out.
  server.set_keep_alive_max_count(1);
  plain.set_keep_alive_max_count(1);
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread thread([&] { server.listen_after_bind(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while ((!server.is_running() || !plain.is_running()) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const std::string base = "https://127.0.0.1:" + std::to_string(port);

  {
    URLLoader loader;
    EventLog log;
    log.watch(loader);
    loader.load(URLRequest(base + "/across"));
    EXPECT_TRUE(pollUntil([&] { return log.ended(); }));
    EXPECT_EQ(loader.text(), "secure") << "the certificate is trusted, so the test means something";
  }
  {
    URLLoader loader;
    EventLog log;
    log.watch(loader);
    loader.load(URLRequest(base + "/down"));
    EXPECT_TRUE(pollUntil([&] { return log.ended(); }));
    ASSERT_EQ(log.errorTexts.size(), 1u);
    EXPECT_EQ(log.events.back(), "securityError");
    EXPECT_EQ(log.errorTexts[0], "refused a redirect from https to an address that is not https");
    EXPECT_TRUE(loader.text().empty());
  }

  server.stop();
  plain.stop();
  thread.join();
  plainThread.join();
  EXPECT_EQ(plainHits, 0) << "nothing goes over plain http";
  std::filesystem::remove(pem);
  Network::reset();
}

}  // namespace
}  // namespace runtime
