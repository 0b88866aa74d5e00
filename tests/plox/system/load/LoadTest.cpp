// The loader: results by type, one job per URI, four transfers at a time, failures that never
// reach the callbacks, and nothing loaded from outside the asset folder.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>

#include "LoadFixture.hpp"
#include "plox/system/Load.hpp"
#include "plox/system/util/Utils.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/MovieClip.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/display/Timeline.hpp"

namespace loadtest {
namespace {

using plox::Load;
using runtime::Value;

// Four jobs of different types run side by side: xml, json and image read files from the asset
// folder, vars asks the loopback server. Nothing is read from the results until all four callbacks
// have been answered, so the order in which the jobs end does not matter.
TEST_F(LoadTest, EachTypeGivesItsResult) {
  write("cfg/levels.xml", "<data><levels><item>one</item><item>two</item></levels></data>");
  write("reply.json", R"({"name":"Vantrel","scores":[3,5]})");
  write("dot.png", dotPng());
  ASSERT_TRUE(server.start());
  server.serve("/vars.txt", "coins=12&name=two%20words");

  Received xml, json, vars, image;
  Load::xml("cfg/levels.xml", xml.fn);
  Load::json("reply.json", json.fn);
  Load::vars(server.url("/vars.txt"), vars.fn);
  Load::image("dot.png", image.fn);
  ASSERT_TRUE(poll([&] {
    return !xml.values.empty() && !json.values.empty() && !vars.values.empty() &&
           !image.values.empty();
  }));

  // The outer data element is not part of the path, and the repeated item elements become a list:
  // levels[1] is the second item, "two".
  const Value levels = xml.values[0]["levels"];
  ASSERT_EQ(levels.length(), 2u);
  EXPECT_EQ(levels[1].toString(), "two");
  EXPECT_EQ(json.values[0]["name"].toString(), "Vantrel");
  EXPECT_EQ(json.values[0]["scores"][1].toNumber(), 5);
  EXPECT_EQ(vars.values[0]["coins"].toString(), "12");
  EXPECT_EQ(vars.values[0]["name"].toString(), "two words");
  auto bitmap = image.values[0].object<runtime::BitmapData>();
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->width(), 24);
  EXPECT_EQ(bitmap->height(), 24);
  // The dot is yellow in its middle and clear in its corner.
  EXPECT_EQ(bitmap->getPixel32(0, 0) >> 24, 0u);
  // The top byte of a pixel is its alpha, so shifting right by 24 leaves 0xFF for an opaque pixel
  // and 0 for the clear corner.
  EXPECT_EQ(bitmap->getPixel32(12, 12) >> 24, 0xFFu);

  // The pool is keyed by the address as the caller gave it and keeps finished jobs, with their raw
  // bytes beside the decoded value.
  const Load::Ptr job = Load::pool.at("reply.json");
  EXPECT_EQ(job->type(), "json");
  EXPECT_EQ(job->state(), Load::State::DONE);
  EXPECT_EQ(job->attempts(), 1);
  EXPECT_EQ(std::string(job->bytes().begin(), job->bytes().end()),
            R"({"name":"Vantrel","scores":[3,5]})");
  EXPECT_EQ(Load::loadingCount(), 0u);
}

TEST_F(LoadTest, AnAssetPackageGivesItsRootAndItsSymbols) {
  write("bonus.assets", packageBytes());
  Received got;
  Load::assets("bonus.assets", got.fn);
  EXPECT_TRUE(got.values.empty());  // never inside the call for a first load
  ASSERT_TRUE(poll([&] { return !got.values.empty(); }));

  auto root = got.values[0].object<runtime::DisplayObjectContainer>();
  ASSERT_TRUE(root);
  auto screen = std::dynamic_pointer_cast<runtime::MovieClip>(root->getChildByName("Screen_Bonus"));
  ASSERT_TRUE(screen);
  EXPECT_TRUE(screen->getChildByName("star"));
  // The package's address can be found from its root object alone, and it is the same string that
  // the symbol lookups below take.
  EXPECT_EQ(plox::Utils::getFilePath(root.get()), "bonus.assets");

  // Its symbols by name, through the loader and through the class lookup.
  plox::Utils::Class star = Load::getDefinition("Star", "bonus.assets");
  ASSERT_TRUE(star);
  // The lookup gives a class and not an object; make builds an instance from it.
  EXPECT_TRUE(std::dynamic_pointer_cast<runtime::MovieClip>(star.make(Value())));
  EXPECT_TRUE(plox::Utils::getDefinition("bonus.assets", "Star"));
  // A symbol the package lacks and a package that was not loaded both give an empty class, which
  // tests as false.
  EXPECT_FALSE(Load::getDefinition("Moon", "bonus.assets"));
  EXPECT_FALSE(Load::getDefinition("Star", "other.assets"));
}

TEST_F(LoadTest, SwfCallbacksGetAFreshDecodingEach) {
  write("movie.swf", packageBytes());
  Received first, second, later;
  // Two callbacks wait on the same address, and a third asks after the job is done. Each must get
  // a tree of its own.
  Load::swf("movie.swf", first.fn);
  Load::swf("movie.swf", second.fn);
  ASSERT_TRUE(poll([&] { return !first.values.empty() && !second.values.empty(); }));
  Load::swf("movie.swf", later.fn);
  ASSERT_EQ(later.values.size(), 1u);  // at once, inside the call
  auto a = first.values[0].object<runtime::DisplayObjectContainer>();
  auto b = second.values[0].object<runtime::DisplayObjectContainer>();
  auto c = later.values[0].object<runtime::DisplayObjectContainer>();
  ASSERT_TRUE(a && b && c);
  // An image job hands the same bitmap to every caller, but a swf is decoded again for each
  // callback, so one caller can change or place its tree without touching another's.
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  EXPECT_TRUE(c->getChildByName("Screen_Bonus"));
}

TEST_F(LoadTest, BytesDecodeAsAPackageOrAPicture) {
  Received got;
  const std::string png = dotPng();
  // The span only points at the string's bytes, so the string has to live through the call. The
  // answer comes inside the call, hence no polling here.
  Load::byte(std::span(reinterpret_cast<const std::uint8_t*>(png.data()), png.size()), got.fn);
  ASSERT_EQ(got.values.size(), 1u);
  // A picture arrives as a display object here, whereas an image job answers with the bare
  // BitmapData.
  auto picture = got.values[0].object<runtime::Bitmap>();
  ASSERT_TRUE(picture && picture->bitmapData());
  EXPECT_EQ(picture->bitmapData()->width(), 24);

  runtime::TraceCapture trace;
  const std::string junk = "neither";
  Load::byte(std::span(reinterpret_cast<const std::uint8_t*>(junk.data()), junk.size()), got.fn);
  // Still one value, the picture from before: bytes that cannot be decoded leave a trace line and
  // no answer.
  EXPECT_EQ(got.values.size(), 1u);
  EXPECT_TRUE(trace.contains("[Load::byte] ERROR no package"));
}

TEST_F(LoadTest, OneJobPerUriSharedByEveryCaller) {
  ASSERT_TRUE(server.start());
  server.serve("/dot.png", dotPng(), 200, "image/png");
  const std::string uri = server.url("/dot.png");

  Received a, b, c;
  Load::image(uri, a.fn);
  Load::image(uri, b.fn);
  Load::image(uri, a.fn);  // the same function again: still once
  EXPECT_EQ(Load::pool.at(uri)->callbackCount(), 2u);
  ASSERT_TRUE(poll([&] { return !a.values.empty() && !b.values.empty(); }));
  // Keeps polling a little longer, so that a second request or a repeated answer would show before
  // the counts are checked.
  pollFor(50);
  EXPECT_EQ(server.requestsOf("/dot.png"), 1);
  ASSERT_EQ(a.values.size(), 1u);
  ASSERT_EQ(b.values.size(), 1u);
  auto shared = a.values[0].object<runtime::BitmapData>();
  EXPECT_EQ(b.values[0].object<runtime::BitmapData>(), shared);

  // Done: answered before load returns, with the kept bitmap, and nothing is sent.
  Load::load(uri, std::nullopt, c.fn);
  ASSERT_EQ(c.values.size(), 1u);
  EXPECT_EQ(c.values[0].object<runtime::BitmapData>(), shared);
  // A job keeps the type it was made with, whatever is asked later.
  Received asXml;
  Load::xml(uri, asXml.fn);
  ASSERT_EQ(asXml.values.size(), 1u);
  EXPECT_EQ(asXml.values[0].object<runtime::BitmapData>(), shared);
  pollFor(30);
  EXPECT_EQ(server.requestsOf("/dot.png"), 1);

  Load::removeCallback(a.fn);
  // Only b is left. The finished job kept its two waiting callbacks, while c and asXml were
  // answered at once and never joined them.
  EXPECT_EQ(Load::pool.at(uri)->callbackCount(), 1u);
}

TEST_F(LoadTest, AtMostFourTransfersAtATime) {
  // The server's handler runs on other threads than the test, so the counters are atomic.
  std::atomic<int> inFlight{0}, most{0}, served{0};
  server.http.Get(R"(/slow/(\d+)\.xml)", [&](const httplib::Request& req, httplib::Response& res) {
    const int now = ++inFlight;
    // Raises the maximum to now unless a higher value is already stored. A failed exchange reloads
    // seen, so the loop ends when the store works or when seen has reached now. If 3 and 4 race,
    // the result is 4 in either order.
    for (int seen = most.load(); now > seen && !most.compare_exchange_weak(seen, now);) {
    }
    // Keeps the request open until the release below, so that the four slots stay taken while the
    // test counts.
    server.hold();
    --inFlight;
    ++served;
    res.set_content("<data><n>" + req.matches[1].str() + "</n></data>", "text/xml");
  });
  ASSERT_TRUE(server.start());

  Received got;
  // Five addresses make five jobs, even with one shared callback. The split into four loading and
  // one pending is settled by the time the calls return.
  for (int i = 1; i <= 5; ++i) Load::xml(server.url("/slow/" + std::to_string(i) + ".xml"), got.fn);
  EXPECT_EQ(Load::loadingCount(), 4u);
  EXPECT_EQ(Load::pendingCount(), 1u);
  ASSERT_TRUE(poll([&] { return inFlight == 4; }));
  pollFor(100);
  EXPECT_EQ(inFlight, 4);  // the fifth waits for a free slot
  EXPECT_EQ(Load::pendingCount(), 1u);

  server.release();
  ASSERT_TRUE(poll([&] { return got.values.size() == 5; }));
  // The maximum covers the whole run, so it also shows that refilling a freed slot never put a
  // fifth request beside four others.
  EXPECT_EQ(most, 4);
  EXPECT_EQ(served, 5);
  EXPECT_EQ(Load::pool.at(server.url("/slow/5.xml"))->state(), Load::State::DONE);
}

TEST_F(LoadTest, TheFifthStartsWhenOneOfTheFourEnds) {
  // Files arrive at the next network step, so the queue can be followed step by step.
  for (int i = 1; i <= 4; ++i) write(std::to_string(i) + ".json", std::to_string(i));
  write("5.json", "5");
  Received got;
  Load::json("1.json", got.fn);
  Load::json("missing.json", got.fn);  // a failure frees its slot too
  Load::json("2.json", got.fn);
  Load::json("3.json", got.fn);
  Load::json("5.json", got.fn);
  EXPECT_EQ(Load::loadingCount(), 4u);
  EXPECT_EQ(Load::pendingCount(), 1u);
  // One poll ends the four jobs in flight: 1.json, 2.json and 3.json answer and missing.json
  // fails, which makes three values. The freed slot goes to 5.json during this same poll, but its
  // file arrives only with the next one.
  runtime::Network::poll();
  EXPECT_EQ(got.values.size(), 3u);
  EXPECT_EQ(Load::loadingCount(), 1u);  // the fifth, started as the first four ended
  EXPECT_EQ(Load::pool.at("5.json")->state(), Load::State::LOADING);
  runtime::Network::poll();
  ASSERT_EQ(got.values.size(), 4u);
  EXPECT_EQ(got.values[3].toNumber(), 5);
}

TEST_F(LoadTest, FailuresAreTracedAndNeverAnswered) {
  write("broken.xml", "<data><open></data>");
  write("broken.json", "{\"a\": ");
  write("noise.png", "these bytes are no picture");
  write("noise.assets", "nor are these a package");
  // The archive's own name is harmless, but its entry climbs out with "../". The refusal therefore
  // has to come from reading the package, not from checking the address.
  const auto escaping = testing_support::makeArchive({{"../library.xml", LIBRARY_XML, ""}});
  write("escape.assets", std::string(escaping.begin(), escaping.end()));
  ASSERT_TRUE(server.start());
  // The 404 has a body, so the failure must come from the status and not from an empty reply.
  server.serve("/gone.xml", "not here", 404);
  // "%zz" is no valid escape, since z is not a hex digit.
  server.serve("/bad.txt", "a=%zz");

  struct Case {
    std::string uri;
    std::string type;
    std::string why;  // in the trace line after "<address> ERROR "
  };
  // The list goes from addresses that cannot be used, through a bad status, to data that arrives
  // but cannot be decoded. The file ../secret.xml does exist, written by the fixture beside the
  // asset folder, so only the path check can stop it; without that check the load would succeed.
  const std::vector<Case> cases = {
      {"missing.xml", "xml", "file not found"},
      {"../secret.xml", "xml", "path leaves the asset folder"},
      {"/etc/hostname", "xml", "absolute path refused"},
      {"file:///etc/hostname", "xml", "unsupported scheme file"},
      {server.url("/gone.xml"), "xml", "HTTP status 404"},
      {"broken.xml", "xml", "no XML document that can be read"},
      {"broken.json", "json", "no JSON text that can be read"},
      {server.url("/bad.txt"), "vars", "malformed variables in the reply"},
      {"noise.png", "image", "no picture that can be read"},
      {"noise.assets", "assets", "no package: the data is no tar or zip archive"},
      {"escape.assets", "assets",
       "refused package: path \"../library.xml\" leaves the asset folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    // A new capture for each case, so a line traced for an earlier address cannot satisfy this
    // one.
    runtime::TraceCapture trace;
    Received got;
    // The test waits on the returned job, because a failure never reaches the callback.
    Load::Ptr job = Load::load(c.uri, c.type, got.fn);
    ASSERT_TRUE(poll([&] { return job->state() == Load::State::FAILED; }))
        << testing::PrintToString(trace.lines());
    EXPECT_TRUE(trace.contains(runtime::Network::addressForLog(c.uri) + " ERROR " + c.why))
        << testing::PrintToString(trace.lines());
    // Never again: a later load sends nothing and never answers.
    Load::load(c.uri, c.type, got.fn);
    pollFor(20);
    EXPECT_TRUE(got.values.empty());
    EXPECT_TRUE(job->data().isUndefined());
  }
  // One request although the address was loaded twice: the failed job stays failed, and a later
  // load does not start it again.
  EXPECT_EQ(server.requestsOf("/gone.xml"), 1);
  EXPECT_EQ(Load::loadingCount(), 0u);
}

TEST_F(LoadTest, EmptyRepliesAreAskedForAgainTenTimesAtMost) {
  ASSERT_TRUE(server.start());
  server.serve("/empty.xml", "");
  // The query carries a value that is easy to search for. The error line must show the address
  // without it, and so must every other traced line.
  const std::string uri = server.url("/empty.xml?session=s3cr3t");
  runtime::TraceCapture trace;
  Received got;
  Load::Ptr job = Load::load(uri, "xml", got.fn);
  // Twice the usual limit, as the job fails only after ten requests made one after another.
  ASSERT_TRUE(poll([&] { return job->state() == Load::State::FAILED; }, 10000));
  EXPECT_EQ(server.requestsOf("/empty.xml"), 10);
  // One more than the requests: the eleventh attempt finds the allowance used up and ends the job
  // without sending.
  EXPECT_EQ(job->attempts(), 11);
  EXPECT_TRUE(got.values.empty());
  const std::string line = server.url("/empty.xml") + " ERROR null";
  EXPECT_TRUE(trace.contains(line)) << testing::PrintToString(trace.lines());
  for (const std::string& l : trace.lines()) EXPECT_EQ(l.find("s3cr3t"), std::string::npos) << l;
}

TEST_F(LoadTest, TypesByExtension) {
  struct Case {
    std::string uri;
    std::string type;
    std::string traced;  // "" when nothing is traced
  };
  // The type comes from what follows the dot, in any case, so pic.PNG is an image. A query is not
  // cut off first: "jpg?x=1" matches no type, and the trace shows it only up to the question mark.
  // README has no dot, so the whole name in lower case is looked up and traced.
  const std::vector<Case> cases = {
      {"art/pic.PNG", "image", ""},
      {"http://host/a/photo.jpg", "image", ""},
      {"lib.assets", "assets", ""},
      {"music.mp3", "sound", ""},
      {"clip.fl4", "video", ""},
      {"config.xml", "xml", ""},
      {"words.txt", "vars", ""},
      {"reply.JSON", "json", ""},
      {"movie.swf", "swf", ""},
      {"pic.jpg?x=1", "", "jpg? ERROR NOT FOUND"},
      {"list.xml?token=s3cr3t", "", "xml? ERROR NOT FOUND"},
      {"README", "", "readme ERROR NOT FOUND"},
      {"archive.zip", "", "zip ERROR NOT FOUND"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uri);
    runtime::TraceCapture trace;
    EXPECT_EQ(Load::getFileType(c.uri), c.type);
    if (c.traced.empty()) {
      EXPECT_TRUE(trace.lines().empty());
    } else {
      EXPECT_EQ(trace.lines(), std::vector<std::string>{c.traced});
    }
  }
  EXPECT_EQ(Load::getDataFormat("image"), "binary");
  EXPECT_EQ(Load::getDataFormat("assets"), "binary");
  EXPECT_EQ(Load::getDataFormat("vars"), "variables");
  EXPECT_EQ(Load::getDataFormat("xml"), "text");
  EXPECT_EQ(Load::getDataFormat("json"), "text");
}

TEST_F(LoadTest, JobsThatCannotBeReadHoldNoSlot) {
  write("a.json", "1");
  Received got;
  // An empty address makes no job at all, not even a failed one, so the pool stays empty.
  Load::image("", got.fn);
  EXPECT_TRUE(Load::pool.empty());
  // No type: failed at once, never sent, never answered.
  Load::Ptr untyped = Load::load("pic.jpg?x=1", std::nullopt, got.fn);
  EXPECT_EQ(untyped->state(), Load::State::FAILED);
  // Sound and video transfer their bytes and give no result.
  write("music.mp3", "ID3 bytes of a track");
  Load::sound("music.mp3", got.fn);
  // The list is split at the commas, the empty entry is skipped, and each type comes from the
  // extension. Three jobs are then loading: music.mp3, a.json and b.xml. The untyped one is not
  // among them.
  Load::bulk("a.json,,b.xml");
  EXPECT_EQ(Load::loadingCount(), 3u);
  EXPECT_EQ(Load::pool.at("b.xml")->type(), "xml");
  runtime::Network::poll();
  EXPECT_EQ(Load::pool.at("a.json")->state(), Load::State::DONE);
  // A bulk load has no callback, so the result is read from the job itself.
  EXPECT_EQ(Load::pool.at("a.json")->data().toNumber(), 1);
  Load::Ptr music = Load::pool.at("music.mp3");
  EXPECT_EQ(music->state(), Load::State::DONE);
  // The text written to the file is 20 characters long, and the job keeps it undecoded.
  EXPECT_EQ(music->bytes().size(), 20u);
  // The job is done, so an image would be answered within this call; a sound gives nothing even
  // now.
  Load::sound("music.mp3", got.fn);
  EXPECT_TRUE(got.values.empty());
}

TEST_F(LoadTest, ProgressMovesTheLoadBar) {
  // A bar of 101 frames: frame 1 at 0%, the last at 100%.
  auto timeline = std::make_shared<runtime::Timeline>();
  // 101 frames leave 100 steps between the first and the last, one for each percent.
  timeline->frames.resize(101);
  auto bar = std::make_shared<runtime::MovieClip>(timeline);
  auto field = std::make_shared<runtime::TextField>();
  // Load is handed only the bar and has to reach the text field through it, as a child with this
  // name.
  field->setName("textField");
  bar->addChild(field);
  Load::loadBar = bar;

  write("levels.xml", "<data><a>1</a></data>");
  write("more.assets", packageBytes());
  Received got;
  Load::xml("levels.xml", got.fn);
  ASSERT_TRUE(poll([&] { return got.values.size() == 1; }));
  // The word follows the type and not the file name: levels.xml shows CONFIG because it is an xml
  // job, and the package below shows ASSETS.
  EXPECT_EQ(field->text(), "LOADING CONFIG 100%");
  EXPECT_EQ(bar->currentFrame(), 101);
  Load::Ptr job = Load::pool.at("levels.xml");
  EXPECT_EQ(job->bytesLoaded(), job->bytesTotal());
  EXPECT_EQ(job->percent(), 100);

  Load::assets("more.assets", got.fn);
  // Both loads share one Received, so the second answer brings the count from 1 to 2.
  ASSERT_TRUE(poll([&] { return got.values.size() == 2; }));
  EXPECT_EQ(field->text(), "LOADING ASSETS 100%");
}

}  // namespace
}  // namespace loadtest
