#include <gtest/gtest.h>

#include "runtime/assets/AssetError.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/assets/SvgArt.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/Art.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/Shape.hpp"
#include "runtime/display/Stage.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/render/CairoPaintContext.hpp"

using namespace runtime;

namespace {

// Stands in for a class bound to a symbol: the constructor counts its runs, so a test can tell how
// many objects the library really built, including any it would throw away.
class Tagged : public MovieClip {
 public:
  Tagged() { ++made; }
  // Shared by the whole test program, so a test that checks the count must set it to 0 first.
  static inline int made = 0;
};

// Derives from Object but not from MovieClip, so a library asked to build a symbol on it cannot
// use the result as a clip.
class NotAClip : public Object {};

// The library gets a pointer to the registry, not ownership of it. Members are destroyed in
// reverse order, so declaring the registry first lets it outlive the library here; keep that
// order.
struct SampleLibrary : testing::Test {
  void SetUp() override {
    classes.addDefault<Tagged>("SampleButton");
    lib = AssetLibrary::openFolder(PLOX_SOURCE_DIR "/tests/app/sample-pack", &classes);
  }
  ClassRegistry classes;
  AssetLibraryPtr lib;
};

// Returns the alpha, 0 to 255, of one pixel of a 32-bit ARGB image surface. Cairo must be flushed
// before its memory is read directly, and the stride is in bytes, so the row is found on the byte
// pointer before the cast to 32-bit pixels. Coordinates are not checked against the surface size.
std::uint32_t alphaAt(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  return reinterpret_cast<std::uint32_t*>(row)[x] >> 24;
}

}  // namespace

TEST_F(SampleLibrary, InstancesAreFreshCopiesWithNamedChildren) {
  auto a = lib->createInstance("Screen_Test");
  auto b = lib->createInstance("Screen_Test");
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->symbolName(), "Screen_Test");
  auto btnA = a->getChildByName("test_btn");
  auto btnB = b->getChildByName("test_btn");
  ASSERT_TRUE(btnA && btnB);
  // Distinct parents are not enough: children must be separate objects too, or moving one screen's
  // button would move the other's.
  EXPECT_NE(btnA, btnB);
  EXPECT_EQ(btnA->x(), 240);
  EXPECT_EQ(btnA->y(), 480);
  // Nested: the button's own children come from its symbol.
  auto btn = std::dynamic_pointer_cast<MovieClip>(btnA);
  ASSERT_TRUE(btn);
  auto label = std::dynamic_pointer_cast<TextField>(btn->getChildByName("label"));
  ASSERT_TRUE(label);
  EXPECT_EQ(label->text(), "PRESS");
  auto title = std::dynamic_pointer_cast<TextField>(a->getChildByName("title"));
  ASSERT_TRUE(title);
  // A result of 0 means the text begins with the word; what follows it is left open.
  EXPECT_EQ(title->text().find("Vantrel"), 0u) << title->text();
  // An unknown symbol name yields null instead of an exception, so callers have to test the
  // result.
  EXPECT_EQ(lib->createInstance("Nope"), nullptr);
  // A clone made from a clip is a fresh instance of its symbol.
  auto c = a->clone();
  ASSERT_TRUE(c);
  EXPECT_NE(c, a);
  EXPECT_EQ(c->symbolName(), "Screen_Test");
  EXPECT_TRUE(c->getChildByName("test_btn"));
}

TEST_F(SampleLibrary, ClassesAreBuiltOnTheirClips) {
  Tagged::made = 0;
  auto screen = lib->createInstance("Screen_Test");
  // The one construction is the button nested in the screen: classes apply to placed children as
  // well as to symbols asked for directly.
  EXPECT_EQ(Tagged::made, 1);
  EXPECT_TRUE(std::dynamic_pointer_cast<Tagged>(screen->getChildByName("test_btn")));
  auto direct = std::dynamic_pointer_cast<Tagged>(lib->createInstance("Button_Test"));
  ASSERT_TRUE(direct);
  // Tagged defines no frames or children itself, so the two frames and the label can only have
  // come from the symbol's timeline.
  EXPECT_EQ(direct->totalFrames(), 2);
  EXPECT_TRUE(direct->getChildByName("label"));
  // Without the class registered the symbol is a plain clip.
  auto plain = AssetLibrary::openFolder(PLOX_SOURCE_DIR "/tests/app/sample-pack", nullptr)
                   ->createInstance("Button_Test");
  ASSERT_TRUE(plain);
  EXPECT_FALSE(std::dynamic_pointer_cast<Tagged>(plain));
}

TEST_F(SampleLibrary, ClassThatIsNoClipFallsBackToAPlainClip) {
  // Registered after the library was opened and still expected to take effect, so the class is
  // looked up when an instance is made, not when the pack is read.
  classes.add("SampleButton",
              [](const Value&) -> ObjectPtr { return std::make_shared<NotAClip>(); });
  // Has to exist before the instance is created, since the message is traced during creation.
  TraceCapture trace;
  auto clip = lib->createInstance("Button_Test");
  ASSERT_TRUE(clip);
  // The fallback loses the class but not the content: the plain clip still has the symbol's two
  // frames.
  EXPECT_EQ(clip->totalFrames(), 2);
  EXPECT_TRUE(trace.contains("is not a clip class"));
}

TEST_F(SampleLibrary, FramesLabelsAndIdentityAcrossFrames) {
  auto orbit = lib->createInstance("Orbit");
  ASSERT_TRUE(orbit);
  EXPECT_EQ(orbit->totalFrames(), 4);
  auto ball = orbit->getChildByName("ball");
  ASSERT_TRUE(ball);
  EXPECT_EQ(ball->x(), 40);
  EXPECT_FALSE(orbit->getChildByName("trail"));
  // Labels resolve to frame numbers counted from 1; "b" is frame 3.
  orbit->gotoAndStop("b");
  EXPECT_EQ(orbit->currentFrame(), 3);
  // The same object, moved to its place on "b"; "trail" appears.
  EXPECT_EQ(orbit->getChildByName("ball"), ball);
  // Read through the pointer taken on frame 1, which shows that the jump updated the existing
  // object in place.
  EXPECT_EQ(ball->x(), 0);
  EXPECT_EQ(ball->y(), 40);
  auto trail = orbit->getChildByName("trail");
  ASSERT_TRUE(trail);
  EXPECT_DOUBLE_EQ(trail->alpha(), 0.5);
  EXPECT_DOUBLE_EQ(trail->scaleX(), 0.5);
  // A child absent from the new frame is removed, while one present in both frames survives the
  // jump.
  orbit->gotoAndStop("c");
  EXPECT_EQ(orbit->getChildByName("ball"), ball);
  EXPECT_FALSE(orbit->getChildByName("trail"));
  // The label list comes from the pack.
  auto labels = orbit->currentLabels();
  ASSERT_EQ(labels.size(), 3u);
  EXPECT_EQ(labels[1].name, "b");
  EXPECT_EQ(labels[1].frame, 3);
}

TEST_F(SampleLibrary, FrameActionsRunOnTheStage) {
  Stage stage(480, 800);
  auto orbit = lib->createInstance("Orbit");
  auto screen = lib->createInstance("Screen_Test");
  stage.addChild(orbit);
  stage.addChild(screen);
  // Orbit plays on; the action of frame 4 sends it back to "a" before frame 4 is ever shown, and
  // the screen's stop holds it on frame 1. (A clip just made shows frame 1 for one frame.)
  std::vector<int> seen;
  for (int i = 0; i < 6; ++i) {
    stage.enterFrame();
    seen.push_back(orbit->currentFrame());
  }
  // The first step leaves the new clip on 1, the next two reach 2 and 3, and the fourth runs into
  // the jump and records 1. Two further steps show that the clip keeps playing after the jump.
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 1, 2, 3})) << "frames seen";
  EXPECT_FALSE(screen->isPlaying());
  EXPECT_EQ(screen->currentFrame(), 1);
}

TEST_F(SampleLibrary, ArtBitmapsTextAndShapes) {
  auto dot = lib->createInstance("Dot");
  auto bmp = std::dynamic_pointer_cast<Bitmap>(dot->getChildAt(0));
  ASSERT_TRUE(bmp && bmp->bitmapData());
  EXPECT_EQ(bmp->bitmapData()->width(), 24);
  // The top byte of the pixel value is alpha: the middle of the 24-pixel-wide dot is opaque and
  // its corner fully transparent, so transparency survived decoding.
  EXPECT_EQ(bmp->bitmapData()->getPixel32(12, 12) >> 24, 0xffu);
  EXPECT_EQ(bmp->bitmapData()->getPixel32(0, 0) >> 24, 0u);
  // Bitmaps and art are loaded once and shared by every instance.
  auto dot2 = lib->createInstance("Dot");
  // Compares the pixel data behind the two Bitmap objects, not the display objects themselves.
  EXPECT_EQ(std::dynamic_pointer_cast<Bitmap>(dot2->getChildAt(0))->bitmapData(),
            bmp->bitmapData());

  auto star = lib->createInstance("Star");
  auto art = std::dynamic_pointer_cast<Art>(star->getChildAt(0));
  ASSERT_TRUE(art && art->source());
  EXPECT_EQ(art->source()->bounds().width, 60);
  // With a width of 60, an offset of -30 spans -30 to 30 and so centres the star on its clip's
  // origin horizontally.
  EXPECT_EQ(art->x(), -30);
  EXPECT_EQ(std::dynamic_pointer_cast<Art>(lib->createInstance("Star")->getChildAt(0))->source(),
            art->source());

  auto orbit = lib->createInstance("Orbit");
  auto track = std::dynamic_pointer_cast<Shape>(orbit->getChildByName("track"));
  ASSERT_TRUE(track);
  EXPECT_NEAR(track->graphics().bounds(false).width, 80, 0.01);
}

TEST_F(SampleLibrary, RootHoldsTheScreensAndTheConfiguration) {
  auto root = lib->createRoot();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->name(), "root");
  EXPECT_TRUE(std::dynamic_pointer_cast<MovieClip>(root->getChildByName("Screen_Test")));
  auto config = std::dynamic_pointer_cast<TextField>(root->getChildByName("config"));
  ASSERT_TRUE(config);
  // The configuration travels as the text of a hidden field, so it can be read by name without
  // being drawn.
  EXPECT_FALSE(config->visible());
  EXPECT_NE(config->text().find("<title>Vantrel</title>"), std::string::npos);
}

// The symbol has three frames and the root document one, so a frame count tells which timeline was
// used wherever the two share a name.
TEST(AssetLibrary, ASymbolNamedRootIsNotTheRoot) {
  auto src = std::make_shared<AssetMemory>();
  src->add("library.xml",
           "<library><symbol name=\"root\"><frame/><frame/><frame/></symbol></library>");
  src->add("root.xml",
           "<root width=\"10\" height=\"20\" frameRate=\"30\" background=\"#000000\"><frame>"
           "<place name=\"inner\" symbol=\"root\"/></frame></root>");
  auto lib = AssetLibrary::open(src, nullptr);
  auto root = lib->createRoot();
  ASSERT_TRUE(root);
  EXPECT_EQ(root->totalFrames(), 1);
  auto inner = std::dynamic_pointer_cast<MovieClip>(root->getChildByName("inner"));
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->totalFrames(), 3);
  EXPECT_EQ(lib->createInstance("root")->totalFrames(), 3);
  // A clone found again through the name "root" would have three frames; one frame shows that it
  // kept the root's own timeline.
  EXPECT_EQ(root->clone()->totalFrames(), 1);
  EXPECT_NE(lib->rootTimeline(), lib->timeline("root"));
}

TEST(AssetLibrary, ANameShowingAnotherSymbolIsAnotherObject) {
  auto src = std::make_shared<AssetMemory>();
  src->add("library.xml",
           "<library><symbol name=\"A\"><frame/></symbol><symbol name=\"B\"><frame/></symbol>"
           "<symbol name=\"Holder\"><frame><place name=\"sign\" symbol=\"A\"/></frame>"
           "<frame frames=\"2\"><place name=\"sign\" symbol=\"B\" x=\"5\"/></frame>"
           "<frame><place name=\"sign\" symbol=\"B\" x=\"9\"/></frame></symbol></library>");
  // The last argument is false because this pack has no root.xml to read.
  auto lib = AssetLibrary::open(src, nullptr, false);
  auto holder = lib->createInstance("Holder");
  ASSERT_TRUE(holder);
  // Jumps, then returns the child named "sign". The count of one catches an old child left behind
  // next to its replacement, which a lookup by name alone could miss.
  auto at = [&](int frame) {
    holder->gotoAndStop(frame);
    EXPECT_EQ(holder->numChildren(), 1) << frame;
    return std::dynamic_pointer_cast<MovieClip>(holder->getChildByName("sign"));
  };
  auto a = at(1);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->symbolName(), "A");
  // Jumping straight to a frame of another symbol replaces the child; the same symbol keeps it.
  auto b = at(4);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->symbolName(), "B");
  EXPECT_EQ(b->x(), 9);
  // The second entry lasts two frames, so symbol B fills frames 2 to 4. Going back from 4 to 2
  // therefore keeps the object and moves x from 9 to 5.
  EXPECT_EQ(at(2), b);
  EXPECT_EQ(b->x(), 5);
  EXPECT_EQ(at(1)->symbolName(), "A");
}

TEST_F(SampleLibrary, SymbolsAndSoundsByName) {
  // Separate from the fixture's registry, which the library goes on using to build its clips.
  ClassRegistry reg;
  reg.addDefault<Tagged>("Star");  // an existing class keeps its name
  lib->registerSymbols(reg);
  EXPECT_TRUE(std::dynamic_pointer_cast<MovieClip>(reg.create("Orbit")));
  EXPECT_NE(reg.create("Orbit"), reg.create("Orbit"));
  EXPECT_TRUE(std::dynamic_pointer_cast<Tagged>(reg.create("Star")));
  EXPECT_EQ(reg.create("Nope"), nullptr);
  // The fallback to an empty string makes a missing sound fail the comparison instead of reading
  // an empty optional.
  EXPECT_EQ(lib->soundFile("Sound_Click").value_or(""), "sounds/click.wav");
  auto bytes = lib->soundBytes("Sound_Click");
  ASSERT_TRUE(bytes);
  EXPECT_EQ(bytes->substr(0, 4), "RIFF");
  EXPECT_FALSE(lib->soundFile("Orbit"));
  // The class name of a symbol makes the class's clip with its timeline, not a bare object;
  // the registry no longer hands out the bare class, the library keeps building with it.
  reg.addDefault<Tagged>("SampleButton");
  lib->registerSymbols(reg);
  lib->registerSymbols(reg);  // again: nothing changes
  auto byClass = std::dynamic_pointer_cast<Tagged>(reg.create("SampleButton"));
  ASSERT_TRUE(byClass);
  EXPECT_EQ(byClass->totalFrames(), 2);
  EXPECT_TRUE(byClass->getChildByName("label"));
  // Asking for the bare class must now fail, as an object made from it would lack the timeline;
  // "Star" keeps its class because it was registered under the symbol's own name.
  EXPECT_FALSE(reg.getClass("SampleButton"));
  EXPECT_TRUE(reg.getClass("Star"));
  // The classes hold the library weakly: once it is gone they make nothing.
  lib.reset();
  EXPECT_EQ(reg.create("Orbit"), nullptr);
}

TEST(AssetLibrary, BadFilesAreReportedWithTheirPlace) {
  struct Case {
    std::string file, bytes, fragment;
  } cases[] = {
      {"art/a.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><rect", "bad SVG"},
      {"art/a.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "has no size"},
      {"b.png", "not a png", "not a PNG (it does not start with the PNG signature)"},
  };
  {
    auto src = std::make_shared<AssetMemory>();
    src->add("library.xml", "<library>\n<sound name=\"Snd\" src=\"s.wav\"/></library>");
    // The content starts with the RIFF tag yet is still refused, so the tag alone does not make a
    // file a WAV.
    src->add("s.wav", "RIFF not really");
    try {
      AssetLibrary::open(src, nullptr, false);
      ADD_FAILURE() << "a sound that is no sound was accepted";
    } catch (const AssetError& e) {
      EXPECT_EQ(std::string(e.what()),
                "assets/library.xml:2: \"assets/s.wav\" is not a WAV, OGG or MP3 sound");
    }
  }
  for (const auto& c : cases) {
    auto src = std::make_shared<AssetMemory>();
    bool isArt = c.file.find(".svg") != std::string::npos;
    src->add("library.xml", "<library><symbol name=\"S\"><frame>\n\n" +
                                std::string(isArt ? "<art src=\"" : "<bitmap src=\"") + c.file +
                                "\"/>\n</frame></symbol></library>");
    src->add(c.file, c.bytes);
    try {
      AssetLibrary::open(src, nullptr, false);
      ADD_FAILURE() << c.file << " accepted";
    } catch (const AssetError& e) {
      EXPECT_EQ(e.line(), 3) << e.what();
      EXPECT_NE(e.message().find(c.fragment), std::string::npos) << e.what();
      EXPECT_NE(e.message().find("assets/" + c.file), std::string::npos) << e.what();
    }
  }
}

TEST(SvgArt, SizesRasterCacheAndPixels) {
  const std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 20 10\"><rect x=\"10\" width=\"10\" "
      "height=\"10\" "
      "fill=\"#ff0000\"/></svg>";
  // The document gives no width or height, so its size comes from the viewBox.
  SvgArt viewBoxOnly(svg);
  EXPECT_EQ(viewBoxOnly.bounds().width, 20);
  EXPECT_EQ(viewBoxOnly.bounds().height, 10);
  // A width of 40 against a viewBox 20 wide is a scale of 2, which turns the height of 10 into 20.
  SvgArt stretched(svg, 40.0);  // height follows the aspect ratio
  EXPECT_EQ(stretched.bounds().height, 20);

  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 20);
  cairo_t* cr = cairo_create(s);
  CairoPaintContext ctx(cr);
  stretched.paint(ctx);
  stretched.paint(ctx);
  // Two paints at the same scale share one raster.
  EXPECT_EQ(stretched.cachedRasters(), 1u);
  // At scale 2, pixel 5 falls at 2.5 in the viewBox, left of the rectangle, which starts at 10;
  // pixel 30 falls at 15, inside it.
  EXPECT_EQ(alphaAt(s, 5, 10), 0u);     // left half is empty
  EXPECT_EQ(alphaAt(s, 30, 10), 255u);  // right half is the red square
  ctx.scale(2, 2);
  stretched.paint(ctx);
  // A new scale needs its own raster, and the earlier one stays cached beside it.
  EXPECT_EQ(stretched.cachedRasters(), 2u);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  EXPECT_THROW(SvgArt("not svg at all"), std::runtime_error);
  EXPECT_THROW(SvgArt("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100000\" height=\"10\"/>"),
               std::runtime_error);
  // The size limit covers the requested width as well as the one written in the document: this SVG
  // was accepted above at width 40.
  EXPECT_THROW(SvgArt(svg, 20000.0), std::runtime_error);
}

TEST(SvgArt, DrawnAtAnyScaleItsRasterLandsOneToOne) {
  // Stripes one output pixel wide at these scales, a pixel apart, across 100 pixels: drawn from a
  // raster made at another scale they would smear into each other toward the right.
  for (double scale : {0.76, 0.7031, 1.37}) {
    SCOPED_TRACE(scale);
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      std::to_string(100 / scale) + "\" height=\"10\">";
    for (int k = 0; k < 50; ++k)
      svg += "<rect x=\"" + std::to_string(2 * k / scale) + "\" width=\"" +
             std::to_string(1 / scale) + "\" height=\"10\"/>";
    svg += "</svg>";
    SvgArt art(svg);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 110, 10);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    CairoPaintContext ctx(cr);
    art.paint(ctx);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    for (int x = 0; x < 100; ++x) {
      const std::uint32_t a = alphaAt(s, x, 5);
      EXPECT_TRUE(x % 2 ? a < 8 : a > 247) << "x " << x << ": " << a;
    }
    cairo_surface_destroy(s);
  }
}

namespace {

const char* const kSvgOpen =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    "width=\"40\" height=\"40\">";

// Levels of `kind` ("use" or "pattern"), each drawing the one below `fan` times: fan^levels
// elements from a few KB.
std::string nestedArt(const std::string& kind, int levels, int fan) {
  std::string s = std::string(kSvgOpen) + "<defs><rect id=\"l0\" width=\"1\" height=\"1\"/>";
  for (int l = 1; l <= levels; ++l) {
    const std::string below = "l" + std::to_string(l - 1);
    if (kind == "use") {
      s += "<g id=\"l" + std::to_string(l) + "\">";
      for (int i = 0; i < fan; ++i) s += "<use xlink:href=\"#" + below + "\"/>";
      s += "</g>";
    } else {
      s += "<pattern id=\"l" + std::to_string(l) +
           "\" width=\"10\" height=\"10\" patternUnits=\"userSpaceOnUse\">";
      for (int i = 0; i < fan; ++i)
        s += "<rect width=\"1\" height=\"10\" style=\"fill: url(#" + below + ")\"/>";
      s += "</pattern>";
    }
  }
  const std::string top = "l" + std::to_string(levels);
  s += "</defs>";
  s += kind == "use" ? "<use xlink:href=\"#" + top + "\"/>"
                     : "<rect width=\"40\" height=\"40\" fill=\"url(#" + top + ")\"/>";
  return s + "</svg>";
}

}  // namespace

// A few KB of nested references asked the renderer for billions of elements (a 3 KB file took
// seconds to draw, then the next scale again); art is counted with its references first, so a
// reasonable amount of reuse draws and a runaway one is bad SVG.
TEST(SvgArt, ReferencesThatRepeatTooMuchAreRefused) {
  struct Case {
    std::string svg;
    bool accepted;
  } cases[] = {
      {nestedArt("use", 4, 10), true},       // 11,111 elements
      {nestedArt("use", 11, 10), false},     // 10^11
      {nestedArt("pattern", 3, 10), true},   // 1,111
      {nestedArt("pattern", 7, 10), false},  // 10^7
      // Gradients may be named by style sheets: they draw no elements.
      {std::string(kSvgOpen) + "<style>rect { fill: url(#g) }</style>" +
           "<linearGradient id=\"g\"><stop offset=\"0\"/></linearGradient>" +
           "<rect width=\"4\" height=\"4\"/></svg>",
       true},
  };
  for (const auto& c : cases) {
    if (c.accepted) {
      EXPECT_NO_THROW(SvgArt art(c.svg)) << c.svg.substr(0, 300);
    } else {
      try {
        SvgArt art(c.svg);
        ADD_FAILURE() << "accepted: " << c.svg.substr(0, 300);
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("SVG draws more than 100000 elements"),
                  std::string::npos)
            << e.what();
      }
    }
  }
}

// What the count cannot bound is refused: a reference loop (the renderer followed a group of
// nine uses of itself many levels deep, most of a minute), a style sheet naming what draws
// (its rules' reach is not worked out), a document that does not read as XML, filter effects,
// embedded pictures.
TEST(SvgArt, ArtThatCannotBeCountedIsRefused) {
  const std::string open = kSvgOpen;
  struct Case {
    std::string svg, fragment;
  } cases[] = {
      {open + "<defs><g id=\"a\">" + std::string("<use xlink:href=\"#a\"/>") +
           "</g></defs><use xlink:href=\"#a\"/></svg>",
       "a reference leads back"},
      {open + "<pattern id=\"p\"><rect fill=\"url(#p)\"/></pattern></svg>",
       "a reference leads back"},
      {open + "<style>rect { fill: url(#p) }</style><pattern id=\"p\"><rect/></pattern>" +
           "<rect width=\"4\" height=\"4\"/></svg>",
       "a style sheet refers to a <pattern>"},
      {open + "<rect></svg>", "bad SVG: "},
      // One turbulence of many octaves on a large raster kept the renderer busy for minutes.
      {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4000\" height=\"4000\"><filter "
       "id=\"f\"><feTurbulence baseFrequency=\"0.5\" numOctaves=\"100000\"/></filter><rect "
       "width=\"4000\" height=\"4000\" filter=\"url(#f)\"/></svg>",
       "filter effects are not drawn"},
      {open + "<rect width=\"4\" height=\"4\" style=\"filter: blur(900px)\"/></svg>",
       "filter effects are not drawn"},
      {open + "<style>rect { filter: blur(900px) }</style><rect width=\"4\" height=\"4\"/></svg>",
       "filter effects are not drawn"},
      // A picture in a data address is decoded with none of the checks (an SVG in one brought
      // its own bomb, a PNG stating 16000 x 16000 took 2 GB).
      {open +
           "<image width=\"4\" height=\"4\" xlink:href=\"data:image/svg+xml;base64,PHN2Zy8+\"/>" +
           "</svg>",
       "embedded pictures (<image>) are not drawn"},
  };
  for (const auto& c : cases) {
    try {
      SvgArt art(c.svg);
      ADD_FAILURE() << "accepted: " << c.svg;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
}

// Entities are expanded by the renderer's XML reader, out of the count's sight: only plain-text
// ones (as drawing programs write for their name spaces) are taken. (A taken one is not drawn
// here: the renderer's XML reader keeps a little of every entity document.)
TEST(SvgArt, EntitiesHoldingMarkupAreRefused) {
  const std::string body = "<svg xmlns=\"&ns;\" width=\"4\" height=\"4\"><rect/></svg>";
  for (const char* entity : {"<!ENTITY u \"<use xlink:href='#a'/>\">", "<!ENTITY f \"url(#p)\">",
                             "<!ENTITY n \"&m;&m;\">", "<!ENTITY % p \"x\">"}) {
    try {
      SvgArt art("<!DOCTYPE svg [" + std::string(entity) +
                 "<!ENTITY ns \"http://www.w3.org/2000/svg\">]>" + body);
      ADD_FAILURE() << "accepted: " << entity;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("an entity holds markup"), std::string::npos)
          << e.what();
    }
  }
}
