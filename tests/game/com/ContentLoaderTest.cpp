// The featured-games list loader and its entries, against a loopback server: one document at a
// time, the entries read from it, icons fetched and drawn, links opened through the browser
// service, and every failure traced without a document or an icon to show for it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "game/com/ContentLoader.hpp"
#include "game/project/FeaturedGameItem.hpp"
#include "plox/system/Load.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/io/Browser.hpp"
#include "runtime/net/Network.hpp"
#include "support/GameFixture.hpp"
#include "support/LoopbackServer.hpp"
#include "support/NetTestSupport.hpp"

namespace {

using com::ContentLoader;
using project::FeaturedGameItem;

const char* LIST =
    "<data><games>"
    "<game><priority>0</priority><title>Star Hopper</title><imageURL>IMG/a.png</imageURL>"
    "<linkURL>http://store.test/a</linkURL><description>Hop!</description></game>"
    "<game><title>No Priority</title></game>"
    "<game><priority>3</priority><title>Third</title><imageURL>IMG/c.png</imageURL>"
    "<linkURL>https://store.test/c</linkURL><description>C game</description></game>"
    "</games></data>";

std::string dotPng() {
  std::ifstream in(std::filesystem::path(PLOX_SOURCE_DIR) / "tests/app/sample-pack/bitmaps/dot.png",
                   std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FeaturedTest : public testsupport::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    runtime::Network::setTotalTimeoutMs(1e9);
    server.serve("/list.xml", LIST, 200, "text/xml");
    server.serve("/bad.xml", "<data><games><game>", 200, "text/xml");
    server.serve("/missing.xml", "gone", 404);
    server.serve("/a.png", dotPng(), 200, "image/png");
    server.serve("/noise.png", "no picture at all", 200, "image/png");
    ASSERT_TRUE(server.start());
    browser = std::make_shared<runtime::RecordingBrowserOpener>();
    runtime::Browser::setOpener(browser);
  }
  void TearDown() override {
    server.stop();
    GameTest::TearDown();
  }

  // The list with its icon addresses on this server.
  std::string list() const {
    std::string text = LIST;
    for (std::size_t at; (at = text.find("IMG/")) != std::string::npos;)
      text.replace(at, 4, server.url("/"));
    return text;
  }

  testing_support::LoopbackServer server;
  std::shared_ptr<runtime::RecordingBrowserOpener> browser;
};

TEST_F(FeaturedTest, LoadsOneDocumentAtATimeAndReadsItsEntries) {
  ContentLoader loader;
  EXPECT_TRUE(loader.GetStatus());
  EXPECT_FALSE(loader.GetData());
  runtime::TraceCapture trace;
  loader.LoadXMLFile(server.url("/list.xml"));
  EXPECT_FALSE(loader.GetStatus());
  // Asked again while busy: traced, and the first load goes on alone.
  loader.LoadXMLFile(server.url("/missing.xml"));
  EXPECT_TRUE(trace.contains(ContentLoader::BUSY_TRACE));
  ASSERT_TRUE(testing_support::pollUntil([&] { return loader.GetStatus(); }));
  ASSERT_TRUE(loader.GetData());
  EXPECT_EQ(server.requestsOf("/missing.xml"), 0);

  const auto entries = FeaturedGameItem::Entries(loader.GetData().get());
  ASSERT_EQ(entries.size(), 3u);
  auto first = FeaturedGameItem::FromEntry(*entries[0]);
  EXPECT_EQ(first->Priority, 0);
  EXPECT_EQ(first->title, "Star Hopper");
  EXPECT_EQ(first->appStoreUrl, "http://store.test/a");
  EXPECT_EQ(first->imageUrl, "IMG/a.png");
  EXPECT_EQ(first->description, "Hop!");
  // Missing children read as empty text, a missing priority as 0.
  auto second = FeaturedGameItem::FromEntry(*entries[1]);
  EXPECT_EQ(second->Priority, 0);
  EXPECT_EQ(second->title, "No Priority");
  EXPECT_EQ(second->appStoreUrl, "");
  EXPECT_EQ(second->imageUrl, "");
  EXPECT_EQ(second->description, "");
  EXPECT_EQ(FeaturedGameItem::FromEntry(*entries[2])->Priority, 3);
  // The loader is free for the next document.
  loader.LoadXMLFile(server.url("/list.xml"));
  EXPECT_FALSE(loader.GetStatus());
}

TEST_F(FeaturedTest, FailuresAreTracedAndLeaveNoDocument) {
  struct Case {
    std::string url;
    bool idleAfter;  // a reply arrived (but was no XML); else the loader stays busy
    const char* traced;
  } cases[] = {
      {server.url("/bad.xml"), true, "No XML document"},
      {server.url("/missing.xml"), false, "HTTP status 404"},
      {"http://127.0.0.1:9/list.xml", false, "127.0.0.1:9"},
      // Never a file of the asset folder, nor another scheme.
      {"apps/xml/FeaturedGameAndroid.xml", false, "not a web address"},
      {"file:///etc/passwd", false, "not a web address"},
  };
  for (const Case& c : cases) {
    ContentLoader loader;
    runtime::TraceCapture trace;
    loader.LoadXMLFile(c.url);
    testing_support::pollUntil([&] { return loader.GetStatus() || trace.contains("error."); });
    EXPECT_EQ(loader.GetStatus(), c.idleAfter) << c.url;
    EXPECT_FALSE(loader.GetData()) << c.url;
    EXPECT_TRUE(trace.contains("[ContentLoader]: LoadXMLFile error.")) << c.url;
    EXPECT_TRUE(trace.contains(c.traced)) << c.url;
  }
}

TEST_F(FeaturedTest, IconsArriveOnlyFromTheWebAndOpenTheirLinkWhenClicked) {
  auto game = std::make_shared<FeaturedGameItem>();
  EXPECT_EQ(game->title, "Game Title");
  game->appStoreUrl = "https://store.test/first";
  auto clip = std::make_shared<runtime::MovieClip>();
  clip->addChild(std::make_shared<runtime::Sprite>());
  game->DrawGameIcon(clip);  // no pixels yet: nothing
  EXPECT_EQ(clip->numChildren(), 1);

  game->InitGameIcon(server.url("/a.png"));
  ASSERT_TRUE(testing_support::pollUntil([&] { return game->imageLoaded; }));
  ASSERT_TRUE(game->bitMapData);
  game->DrawGameIcon(clip);
  ASSERT_EQ(clip->numChildren(), 1);
  EXPECT_TRUE(std::dynamic_pointer_cast<runtime::Bitmap>(clip->getChildAt(0)));

  runtime::MouseEvent click(runtime::MouseEvent::CLICK);
  clip->dispatchEvent(click);
  EXPECT_EQ(browser->opened, std::vector<std::string>{"https://store.test/first"});

  // Another entry drawn into the same clip takes its link over: one page per click.
  auto other = std::make_shared<FeaturedGameItem>();
  other->appStoreUrl = "http://store.test/second";
  other->InitGameIcon(server.url("/a.png"));  // fetched once for the run: here at once
  EXPECT_TRUE(other->imageLoaded);
  EXPECT_EQ(server.requestsOf("/a.png"), 1);
  other->DrawGameIcon(clip);
  browser->opened.clear();
  clip->dispatchEvent(click);
  EXPECT_EQ(browser->opened, std::vector<std::string>{"http://store.test/second"});

  // A link of another scheme is never opened.
  auto sly = std::make_shared<FeaturedGameItem>();
  sly->appStoreUrl = "javascript:alert(1)";
  sly->bitMapData = game->bitMapData;
  sly->DrawGameIcon(clip);
  browser->opened.clear();
  runtime::TraceCapture trace;
  clip->dispatchEvent(click);
  EXPECT_TRUE(browser->opened.empty());
}

TEST_F(FeaturedTest, IconsThatCannotBeHadStayMissing) {
  for (std::string url : {server.url("/noise.png"), server.url("/none.png"),
                          std::string("bitmaps/dot.png"), std::string("ftp://127.0.0.1/a.png")}) {
    auto game = std::make_shared<FeaturedGameItem>();
    runtime::TraceCapture trace;
    game->InitGameIcon(url);
    testing_support::pollUntil([&] { return !trace.lines().empty(); });
    EXPECT_FALSE(game->imageLoaded) << url;
    EXPECT_FALSE(game->bitMapData) << url;
    EXPECT_FALSE(trace.lines().empty()) << url;
  }
  // An entry gone before its icon arrives is no harm.
  {
    auto game = std::make_shared<FeaturedGameItem>();
    game->InitGameIcon(server.url("/a.png"));
  }
  testing_support::pollUntil([] { return plox::Load::loadingCount() == 0; });
}

}  // namespace
