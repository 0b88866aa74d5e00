#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Clock.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/net/URLLoader.hpp"
#include "support/Gzip.hpp"
#include "support/LoopbackServer.hpp"
#include "support/NetTestSupport.hpp"

namespace runtime {
namespace {
using testing_support::EventLog;
using testing_support::gzipped;
using testing_support::LoopbackServer;
using testing_support::pollUntil;
using testing_support::RawReplyServer;
using Strings = std::vector<std::string>;

// A configuration document of exactly `size` bytes (at least 17).
std::string configOf(std::size_t size) {
  return "<config>" + std::string(size - 17, 'x') + "</config>";
}

class URLLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& h = server.http;
    h.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello world", "text/plain");
    });
    h.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("oops", "text/plain");
    });
    h.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 200; });
    h.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      server.hold();
      res.set_content("late", "text/plain");
    });
    h.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(5000, 'b'), "application/octet-stream");
    });
    h.Get("/bigchunked", [](const httplib::Request&, httplib::Response& res) {
      res.set_chunked_content_provider("application/octet-stream",
                                       [](std::size_t offset, httplib::DataSink& sink) {
                                         if (offset >= 5000) {
                                           sink.done();
                                           return true;
                                         }
                                         std::string part(500, 'c');
                                         sink.write(part.data(), part.size());
                                         return true;
                                       });
    });
    h.Get("/drop", [](const httplib::Request&, httplib::Response& res) {
      // Promises 1000 bytes, sends 100, then the connection goes away.
      res.set_content_provider(1000, "text/plain",
                               [](std::size_t, std::size_t, httplib::DataSink& sink) {
                                 std::string part(100, 'd');
                                 sink.write(part.data(), part.size());
                                 return false;
                               });
    });
    h.Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
      ++hits;
      res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    auto form = [this](const httplib::Request& req, httplib::Response& res) {
      ++hits;
      std::string out;
      for (const auto& [k, v] : req.params) {
        if (!out.empty()) out += "&";
        out +=
            httplib::detail::encode_query_param(k) + "=" + httplib::detail::encode_query_param(v);
      }
      res.set_content(out, "text/plain");
    };
    h.Post("/form", form);
    h.Get("/form", form);
    h.Get("/vars", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("a=1&b=two%20words&c=x+y", "text/plain");
    });
    h.Get("/badvars", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("a=%zz", "text/plain");
    });
    // Compressed by us (the server leaves that type alone), with or without a length, or by
    // the server itself (a text type, in whatever encoding the client accepts).
    h.Get(R"(/gzip/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");
      res.set_content(gzipped(configOf(std::stoul(req.matches[1]))), "application/octet-stream");
    });
    h.Get(R"(/gzip-chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_header("Content-Encoding", "gzip");
      auto bytes = std::make_shared<std::string>(gzipped(configOf(std::stoul(req.matches[1]))));
      res.set_chunked_content_provider(
          "application/octet-stream", [bytes](std::size_t offset, httplib::DataSink& sink) {
            if (offset >= bytes->size()) {
              sink.done();
              return true;
            }
            const std::size_t n = std::min<std::size_t>(7, bytes->size() - offset);
            sink.write(bytes->data() + offset, n);
            return true;
          });
    });
    h.Get(R"(/xml/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(configOf(std::stoul(req.matches[1])), "text/xml");
    });
    h.Get("/to-gzip",
          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/gzip/2048"); });
    h.Get("/headers", [this](const httplib::Request& req, httplib::Response& res) {
      ++hits;
      res.set_content(req.get_header_value("X-Game"), "text/plain");
    });
    ASSERT_TRUE(server.start());
  }
  void TearDown() override {
    server.stop();
    Network::reset();
    setProgramClock(nullptr);
  }

  // Loads `request` and polls until the loader reported its end.
  EventLog run(URLLoader& loader, const URLRequest& request) {
    EventLog log;
    log.watch(loader);
    loader.load(request);
    EXPECT_TRUE(pollUntil([&] { return log.ended(); })) << request.url;
    return log;
  }

  LoopbackServer server;
  std::atomic<int> hits{0};
};

TEST_F(URLLoaderTest, ReportsEachOutcomeWithTheRightEvents) {
  struct Case {
    std::string path;
    std::size_t maxBytes;
    double timeoutMs;
    Strings expected;
    std::string text;
    bool empty;
  };
  const std::size_t big = Network::kDefaultMaxReplyBytes;
  const std::vector<Case> cases = {
      {"/hello", big, 10000, {"open", "httpStatus:200", "complete"}, "hello world", false},
      {"/status/404", big, 10000, {"open", "httpStatus:404", "ioError"}, "oops", false},
      {"/status/500", big, 10000, {"open", "httpStatus:500", "ioError"}, "oops", false},
      {"/empty", big, 10000, {"open", "httpStatus:200", "complete"}, "", true},
      {"/slow", big, 300, {"open", "ioError"}, "", false},
      {"/big", 1000, 10000, {"open", "httpStatus:200", "ioError"}, "", false},
      {"/bigchunked", 1000, 10000, {"open", "httpStatus:200", "ioError"}, "", false},
      {"/drop", big, 10000, {"open", "httpStatus:200", "ioError"}, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Network::setMaxReplyBytes(c.maxBytes);
    Network::setTotalTimeoutMs(c.timeoutMs);
    URLLoader loader;
    int errorID = -1;
    loader.addEventListener(ErrorEvent::IO_ERROR,
                            [&](Event& e) { errorID = static_cast<ErrorEvent&>(e).errorID; });
    EventLog log = run(loader, URLRequest(server.url(c.path)));
    EXPECT_EQ(log.milestones(), c.expected);
    if (c.expected.back() == "ioError") {
      // Callers tell a reply past the cap from one that is missing or broken by this alone.
      EXPECT_EQ(errorID, c.maxBytes < big ? URLLoader::ERROR_REPLY_TOO_LARGE : 0);
    }
    if (c.expected.back() == "complete") {
      EXPECT_EQ(loader.text(), c.text);
      EXPECT_EQ(loader.emptyReply(), c.empty);
    }
    if (c.path.starts_with("/status/")) {
      EXPECT_EQ(loader.text(), c.text) << "error bodies stay readable";
    }
    EXPECT_FALSE(loader.loading());
  }
  EXPECT_EQ(Network::activeLoads(), 0u);
}

TEST_F(URLLoaderTest, ConnectionRefusedIsAnIOError) {
  LoopbackServer closed;
  ASSERT_TRUE(closed.start());
  const std::string url = closed.url("/hello");
  closed.stop();
  URLLoader loader;
  EventLog log = run(loader, URLRequest(url));
  EXPECT_EQ(log.milestones(), (Strings{"open", "ioError"}));
}

TEST_F(URLLoaderTest, TheTotalTimeoutRunsOnTheProgramClock) {
  auto clock = std::make_shared<ManualClock>();
  setProgramClock(clock);
  Network::setTotalTimeoutMs(4000);
  URLLoader loader;
  EventLog log;
  log.watch(loader);
  loader.load(URLRequest(server.url("/slow")));
  int ticks = 0;
  pollUntil([&] { return ticks >= 10; }, 5000, &ticks);
  clock->advance(4000);
  Network::poll();
  EXPECT_TRUE(loader.loading()) << "not past the limit yet";
  clock->advance(1);
  Network::poll();
  EXPECT_EQ(log.milestones(), (Strings{"open", "ioError"}));
  EXPECT_EQ(log.errorTexts, Strings{"timed out"});
  EXPECT_EQ(Network::activeLoads(), 0u);
  setProgramClock(nullptr);
}

TEST_F(URLLoaderTest, PollingGoesOnWhileAReplyIsSlow) {
  URLLoader loader;
  EventLog log;
  log.watch(loader);
  loader.load(URLRequest(server.url("/slow")));
  int ticks = 0;
  // The loop keeps ticking while the server holds the reply.
  pollUntil([&] { return ticks >= 30; }, 5000, &ticks);
  EXPECT_EQ(ticks, 30);
  EXPECT_TRUE(loader.loading());
  EXPECT_EQ(log.events, Strings{"open"});
  server.release();
  EXPECT_TRUE(pollUntil([&] { return log.ended(); }));
  EXPECT_EQ(log.milestones(), (Strings{"open", "httpStatus:200", "complete"}));
  EXPECT_EQ(loader.text(), "late");
}

TEST_F(URLLoaderTest, NothingIsDispatchedInsideLoad) {
  URLLoader loader;
  EventLog log;
  log.watch(loader);
  loader.load(URLRequest(server.url("/hello")));
  loader.load(URLRequest("missing-file.txt"));
  EXPECT_TRUE(log.events.empty());
  EXPECT_TRUE(pollUntil([&] { return log.ended(); }));
  // The first load was replaced before it reported anything.
  EXPECT_EQ(log.milestones(), (Strings{"open", "ioError"}));
}

TEST_F(URLLoaderTest, ProgressCountsTheBytes) {
  URLLoader loader;
  loader.dataFormat = URLLoaderDataFormat::BINARY;
  std::vector<double> loaded;
  loader.addEventListener(ProgressEvent::PROGRESS, [&](Event& e) {
    auto& p = static_cast<ProgressEvent&>(e);
    loaded.push_back(p.bytesLoaded);
    EXPECT_EQ(p.bytesTotal, 5000);
  });
  EventLog log = run(loader, URLRequest(server.url("/big")));
  ASSERT_FALSE(loaded.empty());
  EXPECT_TRUE(std::is_sorted(loaded.begin(), loaded.end()));
  EXPECT_EQ(loaded.back(), 5000);
  EXPECT_EQ(loader.bytes().size(), 5000u);
  EXPECT_EQ(loader.bytesLoaded(), 5000);
}

TEST_F(URLLoaderTest, ProgressOfACompressedReplyNeverPassesAHundredPercentAndEndsThere) {
  struct Case {
    std::string path;
    std::size_t size;  // of the decoded document
  };
  const std::vector<Case> cases = {
      {"/gzip/21", 21},    {"/gzip/2048", 2048}, {"/gzip-chunked/2048", 2048},
      {"/xml/2048", 2048}, {"/to-gzip", 2048},   {"/hello", 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    URLLoader loader;
    std::vector<double> percents;
    double lastLoaded = -1, lastTotal = -1;
    loader.addEventListener(ProgressEvent::PROGRESS, [&](Event& e) {
      auto& p = static_cast<ProgressEvent&>(e);
      EXPECT_GE(p.bytesLoaded, lastLoaded) << "the count only grows";
      if (p.bytesTotal > 0) {
        EXPECT_LE(p.bytesLoaded, p.bytesTotal);
        percents.push_back(p.bytesLoaded * 100 / p.bytesTotal);
      }
      lastLoaded = p.bytesLoaded;
      lastTotal = p.bytesTotal;
    });
    EventLog log = run(loader, URLRequest(server.url(c.path)));
    ASSERT_EQ(log.milestones().back(), "complete");
    EXPECT_EQ(loader.text().size(), c.size) << "the body is decoded";
    if (c.path != "/hello") {
      EXPECT_EQ(loader.text(), configOf(c.size));
    }
    ASSERT_FALSE(percents.empty());
    EXPECT_EQ(percents.back(), 100);
    EXPECT_GT(lastTotal, 0);
    EXPECT_EQ(lastLoaded, lastTotal);
    EXPECT_EQ(loader.bytesLoaded(), loader.bytesTotal());
  }
}

TEST_F(URLLoaderTest, AReplyThatIsNotHttpIsAnIOErrorNotASecurityError) {
  const std::string notHttp = "the reply is not HTTP: the server sent no HTTP/1.x status line";
  RawReplyServer raw({
      {"/nine", "<html>an HTTP/0.9 reply has no status line</html>\n"},
      {"/binary", std::string("\x16\x03\x01\x00\x05hello", 10)},
      {"/via", "HTTP/1.1 302 Found\r\nLocation: /nine\r\nContent-Length: 0\r\n\r\n"},
      {"/ftp", "HTTP/1.1 302 Found\r\nLocation: ftp://127.0.0.1/x\r\nContent-Length: 0\r\n\r\n"},
  });
  ASSERT_GT(raw.port(), 0);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/nine", "ioError"},
      {"/binary", "ioError"},
      {"/via", "ioError"},
      // A redirect to a scheme the loader does not follow stays a security error.
      {"/ftp", "securityError"},
  };
  for (const auto& [path, ending] : cases) {
    SCOPED_TRACE(path);
    URLLoader loader;
    EventLog log = run(loader, URLRequest(raw.url(path)));
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.back(), ending);
    ASSERT_EQ(log.errorTexts.size(), 1u);
    EXPECT_EQ(log.errorTexts[0],
              ending == "ioError" ? notHttp
                                  : "refused a redirect to an address that is not http or https");
  }
}

TEST_F(URLLoaderTest, PostsARawBodyWithItsContentType) {
  URLRequest request(server.url("/echo"));
  request.method = URLRequestMethod::POST;
  request.contentType = "application/octet-stream";
  request.data = std::string("a\0b\r\nc", 6);
  URLLoader loader;
  EventLog log = run(loader, request);
  EXPECT_EQ(log.milestones().back(), "complete");
  EXPECT_EQ(loader.text(), std::string("application/octet-stream|a\0b\r\nc", 31));
}

TEST_F(URLLoaderTest, VariablesRoundTripThroughTheServer) {
  URLVariables sent;
  sent.set("name", "a b&c=d");
  sent.set("accent", "\xC3\xA9t\xC3\xA9");
  sent.set("empty", "");
  for (const char* method : {URLRequestMethod::POST, URLRequestMethod::GET}) {
    SCOPED_TRACE(method);
    URLRequest request(server.url("/form"));
    request.method = method;
    request.data = sent;
    URLLoader loader;
    loader.dataFormat = URLLoaderDataFormat::VARIABLES;
    EventLog log = run(loader, request);
    EXPECT_EQ(log.milestones().back(), "complete");
    EXPECT_EQ(loader.variables().size(), 3u);
    for (const auto& [name, value] : sent.pairs())
      EXPECT_EQ(loader.variables().get(name), value) << name;
  }
}

TEST_F(URLLoaderTest, VariablesRepliesAreDecodedOrRefused) {
  URLLoader loader;
  loader.dataFormat = URLLoaderDataFormat::VARIABLES;
  EventLog good = run(loader, URLRequest(server.url("/vars")));
  EXPECT_EQ(good.milestones().back(), "complete");
  EXPECT_EQ(loader.variables().get("b"), "two words");
  EXPECT_EQ(loader.variables().get("c"), "x y");

  URLLoader bad;
  bad.dataFormat = URLLoaderDataFormat::VARIABLES;
  EventLog log = run(bad, URLRequest(server.url("/badvars")));
  EXPECT_EQ(log.milestones(), (Strings{"open", "httpStatus:200", "ioError"}));
}

TEST_F(URLLoaderTest, SendsValidHeadersAndRefusesInjectedOnes) {
  URLRequest ok(server.url("/headers"));
  ok.requestHeaders.push_back({"X-Game", "vantrel"});
  URLLoader loader;
  run(loader, ok);
  EXPECT_EQ(loader.text(), "vantrel");
  EXPECT_EQ(hits.load(), 1);

  URLRequest injected(server.url("/headers"));
  injected.requestHeaders.push_back({"X-Game", "a\r\nX-Other: b"});
  URLRequest badName(server.url("/headers"));
  badName.requestHeaders.push_back({"X Game", "a"});
  URLRequest badMethod(server.url("/headers"));
  badMethod.method = "TRACE";
  for (const auto* request : {&injected, &badName, &badMethod}) {
    URLLoader refused;
    EventLog log = run(refused, *request);
    EXPECT_EQ(log.milestones(), (Strings{"open", "ioError"}));
  }
  EXPECT_EQ(hits.load(), 1) << "refused requests never reach the server";
}

TEST_F(URLLoaderTest, SecurityErrorsForTlsFailuresAndOtherSchemes) {
  const std::string tlsToPlainServer =
      "https://127.0.0.1:" + std::to_string(server.port()) + "/hello";
  for (const std::string& url :
       {tlsToPlainServer, std::string("ftp://127.0.0.1/x"), std::string("file:///etc/passwd"),
        std::string("FILE:///etc/passwd")}) {
    SCOPED_TRACE(url);
    URLLoader loader;
    EventLog log = run(loader, URLRequest(url));
    EXPECT_EQ(log.milestones(), (Strings{"open", "securityError"}));
    EXPECT_TRUE(loader.text().empty());
  }
}

TEST_F(URLLoaderTest, TheTraceNeverShowsTheQuery) {
  TraceCapture capture;
  URLLoader loader;
  run(loader, URLRequest(server.url("/status/404?token=s3cret&user=me")));
  URLLoader refused;
  run(refused, URLRequest("http://user:pa55@127.0.0.1:1/x?token=s3cret"));
  ASSERT_EQ(capture.lines().size(), 2u);
  EXPECT_EQ(capture.lines()[0], "[URLLoader] http://127.0.0.1:" + std::to_string(server.port()) +
                                    "/status/404 ERROR HTTP status 404");
  for (const auto& line : capture.lines()) {
    EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    EXPECT_EQ(line.find("pa55"), std::string::npos) << line;
    EXPECT_EQ(line.find("user="), std::string::npos) << line;
  }
}

TEST_F(URLLoaderTest, ListenersMayDestroyCloseOrReloadTheirLoader) {
  // Destroyed inside its own COMPLETE listener.
  auto owned = std::make_shared<URLLoader>();
  bool completed = false;
  owned->addEventListener(Event::COMPLETE, [&](Event&) {
    completed = true;
    owned.reset();
  });
  owned->load(URLRequest(server.url("/hello")));
  EXPECT_TRUE(pollUntil([&] { return completed; }));
  EXPECT_EQ(owned, nullptr);

  // Closed inside OPEN: nothing more is reported.
  URLLoader closing;
  EventLog closedLog;
  closedLog.watch(closing);
  closing.addEventListener(Event::OPEN, [&](Event&) { closing.close(); });
  closing.load(URLRequest(server.url("/hello")));
  int ticks = 0;
  pollUntil([&] { return ticks >= 20; }, 5000, &ticks);
  EXPECT_EQ(closedLog.events, Strings{"open"});
  EXPECT_EQ(Network::activeLoads(), 0u);

  // Reloaded from HTTP_STATUS: the first reply's COMPLETE is dropped, the second load completes.
  URLLoader reloading;
  EventLog log;
  log.watch(reloading);
  bool reloaded = false;
  reloading.addEventListener(HTTPStatusEvent::HTTP_STATUS, [&](Event&) {
    if (reloaded) return;
    reloaded = true;
    reloading.load(URLRequest(server.url("/vars")));
  });
  reloading.load(URLRequest(server.url("/hello")));
  EXPECT_TRUE(pollUntil([&] { return log.ended(); }));
  EXPECT_EQ(log.milestones(),
            (Strings{"open", "httpStatus:200", "open", "httpStatus:200", "complete"}));
  EXPECT_EQ(reloading.text(), "a=1&b=two%20words&c=x+y");
}

}  // namespace
}  // namespace runtime
