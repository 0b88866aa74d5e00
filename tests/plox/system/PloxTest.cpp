/*
 * Checks the start-up sequence of a Plox document: when it begins, the order of its steps, and how
 * external config and assets delay init. The fixture puts recording functions in place of the
 * service hooks and the scan, and they write to one log together with Doc::init. A test places a
 * Doc on a stage or in a holder, triggers start-up with a load report or a frame, and compares the
 * log. Plox, Motor, Data and the hooks are static state, so SetUp and TearDown reset or restore
 * them around each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plox/Plox.hpp"
#include "plox/system/Data.hpp"
#include "plox/system/Motor.hpp"
#include "plox/system/util/Utils.hpp"
#include "runtime/core/Clock.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/Sprite.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/io/SharedObject.hpp"

using plox::Plox;
using runtime::Value;

namespace {

// Points to the running test's log, so that Doc::init and the captureless scan hook can write
// without knowing the fixture. It is null between tests, and note then does nothing.
std::vector<std::string>* gLog = nullptr;
void note(const std::string& s) {
  if (gLog) gLog->push_back(s);
}

// A document class: its own construction steps come after Plox's, and init is its override.
class Doc : public Plox {
 public:
  Doc() { constructed = true; }
  // A call before the constructor body has run would add a mark here and so break the comparison
  // with fullStart.
  void init() override { note(std::string("Doc.init") + (constructed ? "" : " (unconstructed)")); }
  bool constructed = false;
};

class PloxTest : public ::testing::Test {
 protected:
  // Puts the shared state into a known condition and keeps what it replaces, so that TearDown can
  // give it back.
  void SetUp() override {
    gLog = &log;
    // The cookie opened at start-up lives in the build tree, never in the user's data folder.
    runtime::SharedObject::setStorageDirectory(std::string(PLOX_BINARY_DIR) +
                                               "/tests/plox/system/plox-store");
    runtime::SharedObject::resetForTests();
    previousClock_ = runtime::setProgramClock(std::make_shared<runtime::ManualClock>());
    plox::Motor::reset();
    plox::Data::clear();
    Plox::reset();
    stage = std::make_shared<runtime::Stage>(800, 1024);
    // The rate of 24 and the low quality differ from the 60 and "high" that start-up sets, so a
    // test can see whether and when that happened.
    stage->setFrameRate(24);
    stage->setQuality("low");
    using S = Plox::Service;
    const std::vector<std::pair<S, std::string>> names = {
        {S::FULL_SCREEN, "fullscreen"}, {S::BENCHMARK, "benchmark"}, {S::KEYBOARD, "keyboard"},
        {S::POINTER, "pointer"},        {S::SOUNDS, "sounds"},       {S::QUALITY, "quality"},
        {S::SCREENS, "screens"}};
    for (const auto& [service, name] : names) {
      // Each step notes what earlier steps have done: the stage set, Motor's frame rate, Data.
      saved_.push_back({service, Plox::setStartHook(service, [this, name = name] {
                          note(name + (Plox::stage ? "" : " (no stage)") +
                               " fps=" + std::to_string(static_cast<int>(stage->frameRate())) +
                               (plox::Data::config.has("gameobjects") ? " data" : ""));
                        })});
    }
    savedScan_ = Plox::setScanHook(
        [](const runtime::DisplayObjectContainerPtr& clip) { note("scan:" + clip->name()); });
    // With no loaders in place, a test that needs external content has to install its own.
    savedConfig_ = Plox::setConfigLoader(nullptr);
    savedAssets_ = Plox::setAssetsLoader(nullptr);
  }
  // Puts back the replaced hooks, loaders and clock and clears the static state, so that no later
  // test calls a hook bound to this dead fixture.
  void TearDown() override {
    for (auto& [service, hook] : saved_) Plox::setStartHook(service, hook);
    Plox::setScanHook(savedScan_);
    Plox::setConfigLoader(savedConfig_);
    Plox::setAssetsLoader(savedAssets_);
    Plox::reset();
    plox::Motor::reset();
    plox::Data::clear();
    plox::Utils::setSWFFolder("");
    runtime::setProgramClock(previousClock_);
    runtime::SharedObject::resetForTests();
    runtime::SharedObject::setStorageDirectory("");
    // Done last, since log dies with the fixture while gLog outlives it.
    gLog = nullptr;
  }

  // The log of a start-up without external content. It also shows what happens between the
  // services: the frame rate goes from 24 to 60 after full screen, and the game object data
  // appears between pointer and sounds. The scan and init come at the end.
  static std::vector<std::string> fullStart(const std::string& scanned) {
    return {"fullscreen fps=24",   "benchmark fps=60",   "keyboard fps=60",
            "pointer fps=60",      "sounds fps=60 data", "quality fps=60 data",
            "screens fps=60 data", "scan:" + scanned,    "Doc.init"};
  }

  // Reports load progress on the document itself, standing in for the loader of its content.
  void progress(Plox& p, double loaded, double total) {
    runtime::ProgressEvent e(runtime::ProgressEvent::PROGRESS, loaded, total);
    p.dispatchEvent(e);
  }

  std::vector<std::string> log;
  runtime::StagePtr stage;

 private:
  // What SetUp replaced, held until TearDown.
  std::shared_ptr<runtime::Clock> previousClock_;
  std::vector<std::pair<Plox::Service, Plox::StartHook>> saved_;
  Plox::ScanHook savedScan_;
  Plox::ConfigLoader savedConfig_;
  Plox::AssetsLoader savedAssets_;
};

}  // namespace

TEST_F(PloxTest, RootWithoutParentStartsOnTheFirstFrameOnStage) {
  auto doc = Plox::create<Doc>();
  doc->setName("root");
  EXPECT_FALSE(doc->started());
  // Without a parent there is no load to wait for, so the document checks on each frame whether it
  // has reached a stage.
  EXPECT_TRUE(doc->hasEventListener(runtime::Event::ENTER_FRAME));
  EXPECT_TRUE(log.empty());

  stage->addChild(doc);
  EXPECT_FALSE(doc->started());  // waits for the frame
  stage->enterFrame();
  EXPECT_EQ(log, fullStart("root"));
  EXPECT_TRUE(doc->started());
  // The check has to go once start-up has begun, or later frames would go on calling it.
  EXPECT_FALSE(doc->hasEventListener(runtime::Event::ENTER_FRAME));
  EXPECT_EQ(Plox::root, doc);
  EXPECT_EQ(Plox::stage, stage);
  // target is a weak pointer to the document itself, so it does not keep the document alive.
  EXPECT_EQ(doc->target.lock(), doc);
  EXPECT_EQ(stage->quality(), "low");  // the quality hook stands in for the quality service

  log.clear();
  stage->enterFrame();
  // A full load report after start-up must not begin it again.
  progress(*doc, 10, 10);
  EXPECT_TRUE(log.empty());  // start-up runs once
}

TEST_F(PloxTest, ALoadReportThatStartsARootWithoutParentEndsItsFrameCheck) {
  // Made without a parent: the per-frame check is installed; then, as the shell does, the root
  // goes on the stage and its content reports itself loaded before any frame.
  auto doc = Plox::create<Doc>();
  doc->setName("root");
  ASSERT_TRUE(doc->hasEventListener(runtime::Event::ENTER_FRAME));
  stage->addChild(doc);
  // 1 of 1 counts as loaded and the document is on a stage, so start-up runs inside this call.
  progress(*doc, 1, 1);
  EXPECT_EQ(log, fullStart("root"));
  EXPECT_FALSE(doc->hasEventListener(runtime::Event::ENTER_FRAME));
  EXPECT_FALSE(doc->hasEventListener(runtime::ProgressEvent::PROGRESS));
  log.clear();
  // A frame check left behind would log a second start-up here.
  stage->enterFrame();
  EXPECT_TRUE(log.empty());
}

TEST_F(PloxTest, ARootMadeAnyWayStartsAfterItsConstruction) {
  // As a class registry makes it: no factory of Plox involved.
  std::shared_ptr<Doc> doc = std::make_shared<Doc>();
  doc->setName("root");
  stage->addChild(doc);
  stage->enterFrame();
  EXPECT_EQ(log, fullStart("root"));
}

TEST_F(PloxTest, RootOnStageWaitsForItsContentsLoad) {
  // createIn makes the document inside its parent, so it waits for load reports from the beginning
  // and not for frames.
  auto doc = Plox::createIn<Doc>(*stage);
  doc->setName("root");
  EXPECT_FALSE(doc->started());
  stage->enterFrame();
  EXPECT_FALSE(doc->started());  // no frame check while the content loads
  // 0 of 0 is equal but means that nothing has been reported yet, so it does not count as loaded.
  // Neither does 50 of 100; only the report of 100 of 100 starts the document.
  progress(*doc, 0, 0);
  progress(*doc, 50, 100);
  EXPECT_FALSE(doc->started());
  progress(*doc, 100, 100);
  EXPECT_EQ(log, fullStart("root"));
}

TEST_F(PloxTest, LoadedContentOffStageWaitsForTheStage) {
  // The holder is on no stage, so the document has a parent but cannot reach a stage through it.
  auto holder = std::make_shared<runtime::Sprite>();
  auto doc = Plox::createIn<Doc>(*holder);
  doc->setName("root");
  // The content is complete, but start-up needs the stage, so the document changes over to waiting
  // for a frame.
  progress(*doc, 5, 5);
  EXPECT_FALSE(doc->started());
  stage->addChild(holder);
  stage->enterFrame();
  EXPECT_EQ(log, fullStart("root"));
}

TEST_F(PloxTest, QualityWithoutAHookIsSetHigh) {
  // Removing the hook lets Plox's own quality step run in place of the recorder.
  Plox::setStartHook(Plox::Service::QUALITY, nullptr);
  auto doc = Plox::createIn<Doc>(*stage);
  progress(*doc, 1, 1);
  EXPECT_EQ(stage->quality(), "high");
}

TEST_F(PloxTest, StartUpOpensDataAndStartsTheFrameLoop) {
  // A leftover entry from before start-up, which has to be replaced by an empty node.
  plox::Data::config.set("gameobjects", Value::record({{"old", 1}}));
  auto doc = Plox::createIn<Doc>(*stage);
  progress(*doc, 1, 1);
  EXPECT_EQ(plox::Data::config["gameobjects"].size(), 0u);
  EXPECT_EQ(plox::Motor::updateFPS(), 60);
  EXPECT_EQ(stage->frameRate(), 60);
  EXPECT_TRUE(plox::Data::cookieOpen());
}

TEST_F(PloxTest, ExternalConfigThenAssetsThenScanOfThePackage) {
  plox::Utils::setSWFFolder("/game");
  Plox::externalConfig = "cfg.xml";
  Plox::externalAssets = "https://cdn.test/pack";
  // The loaders below keep their callbacks here, so the test decides when each load answers and
  // can look at the state in between.
  std::function<void(const Value&)> configDone;
  std::function<void(const runtime::DisplayObjectContainerPtr&)> assetsDone;
  Plox::setConfigLoader([&](const std::string& url, std::function<void(const Value&)> done) {
    note("load config " + url);
    configDone = std::move(done);
  });
  Plox::setAssetsLoader([&](const std::string& url,
                            std::function<void(const runtime::DisplayObjectContainerPtr&)> done) {
    note("load assets " + url);
    assetsDone = std::move(done);
  });
  auto doc = Plox::createIn<Doc>(*stage);
  doc->setName("root");
  progress(*doc, 1, 1);
  // Seven services and the config request. The scan and init are absent because they wait for the
  // loads.
  ASSERT_EQ(log.size(), 8u);
  // The relative config name gets the program folder in front; the assets location further down is
  // a web address and stays as given.
  EXPECT_EQ(log.back(), "load config /game/cfg.xml");
  ASSERT_TRUE(configDone);
  // The loads run one after the other: assets are requested only once the config has answered.
  EXPECT_FALSE(assetsDone);

  // The answer goes into Data::config before the assets request is made.
  configDone(Value::record({{"levels", Value::list({1, 2, 3})}}));
  EXPECT_EQ(plox::Data::config["levels"].length(), 3u);
  EXPECT_EQ(log.back(), "load assets https://cdn.test/pack");
  ASSERT_TRUE(assetsDone);
  EXPECT_FALSE(doc->initialized());

  auto package = std::make_shared<runtime::Sprite>();
  package->setName("package");
  assetsDone(package);
  // The package is scanned in place of the root, and init follows.
  EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
            (std::vector<std::string>{"scan:package", "Doc.init"}));
  assetsDone(package);  // a second answer changes nothing
  EXPECT_EQ(log.back(), "Doc.init");
  // The last entry would be "Doc.init" after a second init too; only the count shows that it ran
  // once.
  EXPECT_EQ(std::count(log.begin(), log.end(), "Doc.init"), 1);
}

TEST_F(PloxTest, OnlyExternalAssetsScansThePackageNotTheRoot) {
  Plox::externalAssets = "pack";
  Plox::setAssetsLoader(
      [](const std::string&, std::function<void(const runtime::DisplayObjectContainerPtr&)> done) {
        auto package = std::make_shared<runtime::Sprite>();
        package->setName("package");
        // The callback runs before the loader has returned, so start-up has to be ready for an
        // answer inside its own request.
        done(package);  // answers at once
      });
  auto doc = Plox::createIn<Doc>(*stage);
  doc->setName("root");
  progress(*doc, 1, 1);
  EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
            (std::vector<std::string>{"scan:package", "Doc.init"}));
  EXPECT_EQ(std::count(log.begin(), log.end(), "scan:root"), 0);
}

TEST_F(PloxTest, OnlyExternalConfigScansTheRootAfterIt) {
  Plox::externalConfig = "http://host.test/c.xml";
  Plox::setConfigLoader([](const std::string&, std::function<void(const Value&)> done) {
    // This loader also answers at once. With no external assets the root is the clip to scan,
    // after the config has been stored.
    done(Value::record({{"text", Value::record({{"hi", "x"}})}}));
  });
  auto doc = Plox::createIn<Doc>(*stage);
  doc->setName("root");
  progress(*doc, 1, 1);
  EXPECT_EQ(plox::Data::config["text"]["hi"], Value("x"));
  EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
            (std::vector<std::string>{"scan:root", "Doc.init"}));
}

TEST_F(PloxTest, EmptyExternalLocationsCountAsNone) {
  Plox::externalConfig = "";
  Plox::externalAssets = "";
  // Caching marks must not be added to an empty location: that would turn it into "?rand=..." and
  // make it look like something to load.
  Plox::AVOID_CACHING = true;
  auto doc = Plox::createIn<Doc>(*stage);
  doc->setName("root");
  progress(*doc, 1, 1);
  EXPECT_EQ(log, fullStart("root"));
  EXPECT_EQ(*Plox::externalConfig, "");
}

TEST_F(PloxTest, AFailedExternalLoadNeverReachesInit) {
  Plox::externalConfig = "missing.xml";
  // Never calls its callback, as a load that failed would. The document counts as started but
  // stays uninitialized.
  Plox::setConfigLoader([](const std::string&, std::function<void(const Value&)>) {});
  auto doc = Plox::createIn<Doc>(*stage);
  progress(*doc, 1, 1);
  EXPECT_TRUE(doc->started());
  EXPECT_FALSE(doc->initialized());
  EXPECT_EQ(std::count(log.begin(), log.end(), "Doc.init"), 0);
}

TEST_F(PloxTest, NoLoaderForAnExternalLocationIsTraced) {
  runtime::TraceCapture trace;
  // SetUp left no assets loader, so the location cannot be loaded: the problem is traced and init
  // is not reached.
  Plox::externalAssets = "pack";
  auto doc = Plox::createIn<Doc>(*stage);
  progress(*doc, 1, 1);
  EXPECT_FALSE(doc->initialized());
  EXPECT_TRUE(trace.contains("external assets pack"));
}

TEST_F(PloxTest, AvoidCachingMarksEachExternalLocation) {
  Plox::AVOID_CACHING = true;
  Plox::externalConfig = "c.xml";
  Plox::externalAssets = "a.pack";
  std::string configUrl;
  Plox::setConfigLoader(
      [&](const std::string& url, std::function<void(const Value&)>) { configUrl = url; });
  auto doc = Plox::createIn<Doc>(*stage);
  progress(*doc, 1, 1);
  // Accepts base, then "?rand=", then one or more digits. The 6 is the length of "?rand=", so
  // "c.xml?rand=123" leaves "123" to check.
  auto marked = [](const std::string& s, const std::string& base) {
    if (s.rfind(base + "?rand=", 0) != 0) return false;
    const std::string stamp = s.substr(base.size() + 6);
    return !stamp.empty() && stamp.find_first_not_of("0123456789") == std::string::npos;
  };
  EXPECT_TRUE(marked(configUrl, "c.xml")) << configUrl;
  EXPECT_TRUE(marked(*Plox::externalAssets, "a.pack")) << *Plox::externalAssets;
}

TEST_F(PloxTest, BlockAndUnblockSwitchTheRootsMouse) {
  auto doc = Plox::createIn<Doc>(*stage);
  auto child = std::make_shared<runtime::Sprite>();
  // Hit testing needs something drawn; the rectangle covers the point (50, 50) tested below.
  child->graphics().beginFill(0xFF0000);
  child->graphics().drawRect(0, 0, 100, 100);
  child->setMouseChildren(false);  // its own switches stay as they are
  doc->addChild(child);
  Plox::block();  // before start-up: no root yet, nothing happens
  EXPECT_TRUE(doc->mouseEnabled());
  progress(*doc, 1, 1);
  EXPECT_EQ(stage->hitTarget(50, 50), child.get());

  Plox::block();
  EXPECT_FALSE(doc->mouseEnabled());
  EXPECT_FALSE(doc->mouseChildren());
  // With both switches of the root off, neither it nor its children can be hit, so the point falls
  // through to the stage.
  EXPECT_EQ(stage->hitTarget(50, 50), stage.get());
  Plox::unblock();
  EXPECT_TRUE(doc->mouseEnabled());
  EXPECT_TRUE(doc->mouseChildren());
  // Block and unblock touch the root's switches alone, so the child keeps the setting it had
  // before.
  EXPECT_TRUE(child->mouseEnabled());
  EXPECT_FALSE(child->mouseChildren());
  EXPECT_EQ(stage->hitTarget(50, 50), child.get());
}
