// Start-up fetches an external configuration and assets package through the loader.
#include <gtest/gtest.h>

#include "LoadFixture.hpp"
#include "plox/Plox.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/GameScreen.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/io/SharedObject.hpp"

namespace loadtest {
namespace {

using plox::Load;
using plox::Plox;

// Counts its init calls, so a test can tell whether start-up got that far and whether it ran init
// more than once.
class Doc : public Plox {
 public:
  void init() override { ++inits; }
  int inits = 0;
};

class PloxLoadTest : public LoadTest {
 protected:
  void SetUp() override {
    LoadTest::SetUp();
    // The cookie opened at start-up lives in the temporary folder.
    runtime::SharedObject::setStorageDirectory((folder / "store").string());
    runtime::SharedObject::resetForTests();
    stage = std::make_shared<runtime::Stage>(480, 800);
  }
  void TearDown() override {
    LoadTest::TearDown();
    runtime::SharedObject::resetForTests();
    runtime::SharedObject::setStorageDirectory("");
  }
  runtime::StagePtr stage;
};

TEST_F(PloxLoadTest, ConfigurationThenPackageThenScan) {
  write("ext/config.xml", "<data><text><hello>Hi</hello></text></data>");
  write("ext/bonus.assets", packageBytes());
  Plox::externalConfig = "ext/config.xml";
  Plox::externalAssets = "ext/bonus.assets";
  auto doc = Plox::create<Doc>();
  stage->addChild(doc);
  // One frame on the stage begins start-up; init still waits, as the loads have yet to finish.
  stage->enterFrame();
  ASSERT_TRUE(doc->started());
  EXPECT_EQ(doc->inits, 0);                             // waits for the loads
  EXPECT_EQ(Load::pool.count("ext/bonus.assets"), 0u);  // the package only after the config

  // The loads finish at a later time, so the test polls for init and then checks that it ran
  // exactly once.
  ASSERT_TRUE(poll([&] { return doc->inits > 0; }));
  EXPECT_EQ(doc->inits, 1);
  EXPECT_EQ(plox::Data::config["text"]["hello"].toString(), "Hi");
  // The package's root was scanned, not the document's own children.
  EXPECT_TRUE(plox::GameScreen::getInstance("Screen_Bonus"));
  EXPECT_EQ(Load::pool.at("ext/bonus.assets")->state(), Load::State::DONE);
  stage->removeChild(doc.get());
}

TEST_F(PloxLoadTest, AFailedConfigurationStopsStartUpBeforeTheScan) {
  runtime::TraceCapture trace;
  // This path climbs out of the folder and is refused before a pool entry is made, so the pool
  // stays empty and the package is not requested either.
  Plox::externalConfig = "../outside.xml";
  Plox::externalAssets = "ext/bonus.assets";
  auto doc = Plox::create<Doc>();
  stage->addChild(doc);
  stage->enterFrame();
  // No event marks "nothing happened", so the test lets time pass to give a wrong init the chance
  // to show.
  pollFor(50);
  EXPECT_EQ(doc->inits, 0);
  EXPECT_TRUE(trace.contains("refused a path that leaves the program's folder"));
  EXPECT_TRUE(Load::pool.empty());

  // The external paths are static and outlive the first document, so the framework is reset before
  // the second case sets its own.
  Plox::reset();
  Plox::externalConfig = "missing.xml";
  auto other = Plox::create<Doc>();
  stage->addChild(other);
  stage->enterFrame();
  // Unlike a refused path, a missing file does get a pool entry, which ends as FAILED.
  ASSERT_TRUE(poll([&] { return Load::pool.at("missing.xml")->state() == Load::State::FAILED; }));
  EXPECT_EQ(other->inits, 0);
  EXPECT_TRUE(trace.contains("missing.xml ERROR file not found"));
  stage->removeChild(doc.get());
  stage->removeChild(other.get());
}

}  // namespace
}  // namespace loadtest
