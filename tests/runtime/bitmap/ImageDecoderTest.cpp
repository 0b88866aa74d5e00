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

// The size a JPEG's frame header or a PNG's header states is read before the loader sees the
// bytes: a 205-byte JPEG from the fuzzer stating 65535 x 65535 cost 480 MB and two seconds in
// the loader (it scales by an eighth at most) before it was refused.
TEST(ImageDecoderTest, StatedSizeOverTheLimitIsRefusedFirst) {
  // SOI, an APP0 segment to step over, then a baseline frame header: precision, height, width.
  auto jpeg = [](unsigned w, unsigned h) {
    return std::vector<std::uint8_t>{0xFF,
                                     0xD8,
                                     0xFF,
                                     0xE0,
                                     0x00,
                                     0x04,
                                     'J',
                                     'F',
                                     0xFF,
                                     0xC0,
                                     0x00,
                                     0x11,
                                     0x08,
                                     std::uint8_t(h >> 8),
                                     std::uint8_t(h),
                                     std::uint8_t(w >> 8),
                                     std::uint8_t(w),
                                     0x03,
                                     0x01,
                                     0x22,
                                     0x00,
                                     0xFF,
                                     0xD9};
  };
  auto png = [](unsigned w, unsigned h) {
    std::vector<std::uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                   0,    0,   0,   13,  'I',  'H',  'D',  'R'};
    for (unsigned v : {w, h})
      for (int shift : {24, 16, 8, 0}) b.push_back(std::uint8_t(v >> shift));
    b.insert(b.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return b;
  };
  // The decoder steps over stray bytes before a marker; so does the header's reading.
  auto stray = jpeg(65535, 65535);
  stray.insert(stray.begin() + 8, {0x10, 0x10, 0x10});
  for (const auto& bytes :
       {jpeg(65535, 65535), jpeg(16, 4097), stray, png(5000, 1), png(1, 1u << 30)}) {
    std::string error;
    EXPECT_EQ(runtime::ImageDecoder::decode(bytes, &error), nullptr);
    EXPECT_EQ(error, "the picture is more than 4096 pixels on a side");
  }
  // Within the limit the header passes and the loader decides (this one has no scan data).
  std::string error;
  EXPECT_EQ(runtime::ImageDecoder::decode(jpeg(16, 16), &error), nullptr);
  EXPECT_EQ(error, "no picture that can be read");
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
