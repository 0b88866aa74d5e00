#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/bitmap/ImageDecoder.hpp"

namespace {

// A GIF whose logical screen is `w` x `h` and which holds one white 1 x 1 frame at its corner.
std::vector<std::uint8_t> gif(unsigned w, unsigned h) {
  std::vector<std::uint8_t> b = {'G', 'I', 'F', '8', '9', 'a'};
  for (unsigned v : {w, h}) {
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
  }
  const std::vector<std::uint8_t> rest = {0x80, 0, 0,    0xFF, 0xFF, 0xFF, 0, 0, 0,     // palette
                                          0x2C, 0, 0,    0,    0,    1,    0, 1, 0, 0,  // the frame
                                          2,    2, 0x44, 1,    0,    0x3B};
  b.insert(b.end(), rest.begin(), rest.end());
  return b;
}

TEST(ImageDecoderTest, GifDecodesOnItsLogicalScreen) {
  std::string error;
  auto bitmap = runtime::ImageDecoder::decode(gif(3, 2), &error);
  ASSERT_TRUE(bitmap) << error;
  EXPECT_EQ(bitmap->width(), 3);
  EXPECT_EQ(bitmap->height(), 2);
  EXPECT_EQ(bitmap->getPixel32(0, 0), 0xFFFFFFFFu);
}

// A few bytes of header must not make the loader allocate a screen of gigabytes: the screen's
// size is refused before any pixel is, even though the one frame in it is tiny. A screen at the
// limit still decodes.
TEST(ImageDecoderTest, GifScreenOverTheLimitIsRefused) {
  static_assert(runtime::ImageDecoder::MAX_SIDE == 4096);
  struct Case {
    unsigned w, h;
  };
  // 5376 x 10754 came from the fuzzer: 40 bytes that asked for 460 MB.
  for (Case c :
       {Case{4097, 1}, Case{1, 20000}, Case{5376, 10754}, Case{65282, 37265}, Case{65535, 65535}}) {
    std::string error;
    EXPECT_EQ(runtime::ImageDecoder::decode(gif(c.w, c.h), &error), nullptr) << c.w << "x" << c.h;
    EXPECT_EQ(error, "the picture is more than 4096 pixels on a side") << c.w << "x" << c.h;
  }
}

TEST(ImageDecoderTest, GifScreenAtTheLimitDecodes) {
  auto bitmap = runtime::ImageDecoder::decode(gif(4096, 2));
  ASSERT_TRUE(bitmap);
  EXPECT_EQ(bitmap->width(), 4096);
}

// Only PNG, JPEG and GIF are read: the image library would take SVG too (drawn by a renderer
// that a few KB of nested uses keeps busy for minutes) and formats pictures never need.
TEST(ImageDecoderTest, OtherFormatsAreNotRead) {
  auto bytes = [](const std::string& s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
  std::string svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect width=\"4\" "
      "height=\"4\"/></svg>";
  std::string xpm = "/* XPM */\nstatic char * x[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n";
  std::string pnm = "P1\n1 1\n1\n";
  for (const std::string& s : {svg, xpm, pnm}) {
    std::string error;
    EXPECT_EQ(runtime::ImageDecoder::decode(bytes(s), &error), nullptr) << s;
    EXPECT_EQ(error, "no picture that can be read") << s;
  }
}

TEST(ImageDecoderTest, NoPictureIsAnError) {
  std::string error;
  EXPECT_EQ(runtime::ImageDecoder::decode({}, &error), nullptr);
  EXPECT_FALSE(error.empty());
  const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
  EXPECT_EQ(runtime::ImageDecoder::decode(text, &error), nullptr);
  EXPECT_EQ(error, "no picture that can be read");
}

}  // namespace
