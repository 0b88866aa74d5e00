// The pieces of the sign-in through the browser: the PKCE challenge (the worked example of
// RFC 7636), base64url, the random texts, the constant-time comparison, which addresses may be
// the sign-in page or the token address, and a browser that will not open.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "runtime/core/Trace.hpp"
#include "runtime/io/Browser.hpp"
#include "runtime/net/LoopbackListener.hpp"
#include "runtime/online/PopupSignIn.hpp"

namespace {

using runtime::PopupSignIn;

// The digest is 32 bytes, so the challenge is 43 characters with the padding left off. The hash is
// taken over the verifier's own characters, not over the bytes they would decode to.
TEST(PopupSignIn, TheChallengeIsTheBase64urlOfTheVerifiersSha256) {
  EXPECT_EQ(PopupSignIn::codeChallenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(PopupSignIn, Base64urlHasNoPaddingAndTheUrlSafeLetters) {
  // One, two and three bytes give 2, 3 and 4 characters, so each tail length is met. The bytes FB
  // FF BF split into the six-bit values 62, 63, 62, 63, the two where this alphabet differs from
  // plain base64. The zero bytes need an explicit length, as a literal would end at the first of
  // them.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg"},
      {"fo", "Zm8"},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg"},
      {"\xfb\xff\xbf", "-_-_"},
      {std::string("\0\0", 2), "AAA"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(PopupSignIn::base64url(bytes), text);
}

TEST(PopupSignIn, RandomTextsAreLongEnoughForAVerifierAndDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 8; ++i) {
    // 32 bytes are 256 bits: 42 characters carry 252 and a 43rd carries the last 4.
    const auto text = PopupSignIn::randomText(32);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->size(), 43u);  // the shortest verifier allowed
    EXPECT_EQ(
        text->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
        std::string::npos);
    seen.insert(*text);
  }
  // The set drops duplicates, so a size of 8 means no two texts were equal.
  EXPECT_EQ(seen.size(), 8u);
}

TEST(PopupSignIn, SameTextComparesWholeTexts) {
  EXPECT_TRUE(PopupSignIn::sameText("abc", "abc"));
  EXPECT_TRUE(PopupSignIn::sameText("", ""));
  EXPECT_FALSE(PopupSignIn::sameText("abc", "abd"));
  EXPECT_FALSE(PopupSignIn::sameText("abc", "ab"));
  EXPECT_FALSE(PopupSignIn::sameText("ab", "abc"));
  // The texts differ only after a zero byte; a comparison that stopped there would call them
  // equal.
  EXPECT_FALSE(PopupSignIn::sameText(std::string("a\0b", 3), std::string("a\0c", 3)));
}

TEST(PopupSignIn, EndpointsAreWebAddressesWithAHostAndNoUserOrFragment) {
  const std::pair<const char*, bool> cases[] = {
      {"https://sign.example/dialog/oauth", true},
      {"http://127.0.0.1:8080/dialog?display=popup", true},
      {"HTTPS://sign.example", true},
      {"https://sign.example?x=1", true},
      {"", false},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https:///dialog", false},
      {"https://user:pw@sign.example/dialog", false},
      {"https://sign.example/dialog#frag", false},
      {"https://sign.example/a b", false},
      {"https://sign.example\\@evil/", false},
      {"https://sign.example/\n", false},
  };
  for (const auto& [address, ok] : cases)
    EXPECT_EQ(PopupSignIn::isEndpointAddress(address), ok) << address;
}

// The joining mark depends on the address: "?" when it has none, "&" after an existing parameter,
// nothing when it already ends in "?". The space becomes %20, not "+".
TEST(PopupSignIn, WithQueryJoinsTheParametersToAnyQueryThere) {
  runtime::URLVariables v;
  v.append("a", "1 2");
  EXPECT_EQ(PopupSignIn::withQuery("https://x/d", v), "https://x/d?a=1%202");
  EXPECT_EQ(PopupSignIn::withQuery("https://x/d?m=p", v), "https://x/d?m=p&a=1%202");
  EXPECT_EQ(PopupSignIn::withQuery("https://x/d?", v), "https://x/d?a=1%202");
}

TEST(PopupSignIn, ABrowserThatWillNotOpenEndsTheSignInAndItsListener) {
  auto recorder = std::make_shared<runtime::RecordingBrowserOpener>();
  recorder->succeed = false;
  auto previous = runtime::Browser::setOpener(recorder);
  runtime::TraceCapture trace;
  runtime::Value error;
  bool done = false;
  PopupSignIn::start(
      {"https://sign.example/dialog", "https://sign.example/token", "42"}, "_blank", {"email"},
      [&](const std::string&) { done = true; }, [&](const runtime::Value& e) { error = e; });
  // The opener is shared by the whole process, so it is put back before the first ASSERT, which
  // would leave the test early and keep the recorder installed.
  runtime::Browser::setOpener(previous);
  ASSERT_EQ(recorder->opened.size(), 1u);
  // Searching from position 0 makes this a prefix check; the redirect address that follows is left
  // unchecked.
  EXPECT_EQ(recorder->opened[0].rfind("https://sign.example/dialog?client_id=42&redirect_uri=", 0),
            0u);
  // No wait comes before this, so the failure must be reported before start returns.
  EXPECT_EQ(error["code"].asString(), "browser");
  EXPECT_FALSE(done);
  EXPECT_EQ(PopupSignIn::active(), 0u);
  EXPECT_EQ(runtime::LoopbackListener::openCount(), 0u);
  // The trace names the page by scheme, host and path only.
  EXPECT_TRUE(trace.contains("opening the sign-in page https://sign.example/dialog;"));
  EXPECT_FALSE(trace.contains("client_id"));
}

}  // namespace
