// Reading the most hostile packages the reader meets: each must end in a refusal within a
// fraction of a second, however much the package claims to hold, since a read runs inside a tick.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/assets/AssetPackage.hpp"
#include "support/Gzip.hpp"

namespace {

using testing_support::gzipped;

// A ustar header block of an entry of type `type` and `size` bytes.
std::string tarHeader(const std::string& name, char type, std::size_t size) {
  std::string h(512, '\0');
  auto put = [&h](std::size_t at, const std::string& field) { h.replace(at, field.size(), field); };
  char number[16];
  std::snprintf(number, sizeof number, "%011llo", static_cast<unsigned long long>(size));
  put(0, name);
  put(100, "0000644");
  put(108, "0000000");
  put(116, "0000000");
  put(124, number);
  put(136, "00000000000");
  h[156] = type;
  put(257, std::string("ustar\0"
                       "00",
                       8));
  put(148, std::string(8, ' '));
  unsigned sum = 0;
  for (char c : h) sum += static_cast<unsigned char>(c);
  std::snprintf(number, sizeof number, "%06o", sum);
  put(148, std::string(number, 6) + '\0');
  return h;
}

// A one-byte file entry named `name`.
std::string fileEntry(const std::string& name) {
  return tarHeader(name, '0', 1) + "x" + std::string(511, '\0');
}

// Entries that each come after 31 extended headers of a megabyte (as many as the archive
// library reads before one entry): a few megabytes that ask for gigabytes to be skipped.
std::vector<std::uint8_t> headerBomb(int entries) {
  const std::size_t size = 1u << 20;
  const std::string digits = std::to_string(size);
  std::string record = digits + " comment=";
  record += std::string(size - record.size() - 1, 'y') + "\n";
  std::string headers;
  for (int i = 0; i < 31; ++i) headers += tarHeader("x", 'x', size) + record;
  const std::string headersMember = gzipped(headers);
  std::string all;
  for (int i = 0; i < entries; ++i)
    all += headersMember + gzipped(fileEntry("f" + std::to_string(i)));
  all += gzipped(std::string(1024, '\0'));
  return {all.begin(), all.end()};
}

// `count` folder entries, then a file.
std::vector<std::uint8_t> folders(int count) {
  std::string tar;
  for (int i = 0; i < count; ++i) tar += tarHeader("d" + std::to_string(i) + "/", '5', 0);
  tar += fileEntry("library.xml") + std::string(1024, '\0');
  const std::string gz = gzipped(tar);
  return {gz.begin(), gz.end()};
}

void readRefused(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
  std::string error;
  for (auto _ : state) {
    auto files = runtime::AssetPackage::read(bytes, &error);
    benchmark::DoNotOptimize(files);
    if (files) state.SkipWithError("the package was not refused");
  }
  state.SetLabel(std::to_string(bytes.size() / 1024) + " KiB: " + error);
}

void BM_ReadHeaderBomb(benchmark::State& state) {
  static const auto bytes = headerBomb(300);
  readRefused(state, bytes);
}
BENCHMARK(BM_ReadHeaderBomb)->Unit(benchmark::kMillisecond);

void BM_ReadManyFolders(benchmark::State& state) {
  static const auto bytes = folders(200000);
  readRefused(state, bytes);
}
BENCHMARK(BM_ReadManyFolders)->Unit(benchmark::kMillisecond);

}  // namespace
