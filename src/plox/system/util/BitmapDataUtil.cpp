/*
 * Draws display objects into bitmaps, cuts discs out of them and counts the pixels left with some
 * alpha. Counts sit in one small table shared by the process and keyed by bitmap revision.
 * getPixelCount fills the table; erase only carries a known count over to the revision its disc
 * produces, and never counts by itself. A bitmap therefore needs one getPixelCount on its current
 * pixels before erasing keeps later counts cheap.
 */
#include "plox/system/util/BitmapDataUtil.hpp"

#include <array>
#include <cmath>

#include "plox/Plox.hpp"
#include "plox/system/Cursor.hpp"
#include "plox/system/util/Depth.hpp"
#include "runtime/bitmap/DiscErase.hpp"

namespace plox {

namespace {

// Counts known for a bitmap revision. Revisions are unique across bitmaps and change with every
// change, so a matching revision is a count of exactly the pixels there are now.
struct CountCache {
  struct Entry {
    std::uint64_t revision = 0;
    // A negative count marks a free slot; the revision alone can't, as 0 is also its default.
    std::int64_t count = -1;
  };
  std::array<Entry, 8> entries{};
  std::size_t next = 0;

  const Entry* find(std::uint64_t revision) const {
    for (const Entry& e : entries)
      if (e.count >= 0 && e.revision == revision) return &e;
    return nullptr;
  }
  void put(std::uint64_t revision, std::int64_t count) {
    for (Entry& e : entries)
      if (e.count >= 0 && e.revision == revision) {
        e.count = count;
        return;
      }
    // Slots are reused in a ring, and outdated revisions stay until overwritten. Eight new
    // revisions from one bitmap push out the count of another, which costs that one a full
    // recount.
    entries[next] = {revision, count};
    next = (next + 1) % entries.size();
  }
};

CountCache& counts() {
  static CountCache cache;
  return cache;
}

// The pointer in the coordinates of the object's parent (the root's, without one).
runtime::Point pointerIn(const runtime::DisplayObject& object) {
  runtime::Point p(Cursor::x, Cursor::y);
  // The cursor is held in root coordinates, so it goes up to global ones before coming down into
  // the parent.
  if (Plox::root) p = Plox::root->localToGlobal(p);
  if (const auto* parent = object.parent()) return parent->globalToLocal(p);
  return Plox::root ? Plox::root->globalToLocal(p) : p;
}

}  // namespace

BitmapDataUtil::BitmapDataPtr BitmapDataUtil::draw(const runtime::DisplayObject& object,
                                                   const BitmapDataPtr& target) {
  BitmapDataPtr bitmap = target;
  if (!bitmap) {
    const double w = std::floor(object.width()), h = std::floor(object.height());
    // Written as negations so that NaN is refused too. A width of 0.9 floors to 0 and gives
    // nullptr.
    if (!(w >= 1) || !(h >= 1)) return nullptr;
    bitmap = runtime::BitmapData::create(static_cast<int>(w), static_cast<int>(h), true, 0);
    if (!bitmap) return nullptr;
  }
  bitmap->fillRect(bitmap->rect(), 0x000000FF);
  bitmap->draw(object, nullptr, nullptr, runtime::BlendMode::NORMAL, nullptr, true);
  return bitmap;
}

void BitmapDataUtil::erase(const runtime::Bitmap& bitmapDisplay,
                           const std::optional<runtime::Point>& centre, std::int32_t size) {
  const BitmapDataPtr& bitmap = bitmapDisplay.bitmapData();
  if (!bitmap || bitmap->disposed()) return;
  const runtime::Point c = centre ? *centre : pointerIn(bitmapDisplay);
  const CountCache::Entry* known = counts().find(bitmap->revision());
  // Copied before the erase, since the erase changes the revision and the later put may overwrite
  // the slot behind the pointer.
  const std::int64_t before = known ? known->count : -1;
  const std::int64_t cleared = runtime::eraseDisc(*bitmap, c.x, c.y, size);
  // With 5000 known and 300 cleared, 4700 is stored under the new revision. An unknown count stays
  // unknown.
  if (before >= 0) counts().put(bitmap->revision(), before - cleared);
}

void BitmapDataUtil::eraseSprite(const runtime::Bitmap& bitmapDisplay,
                                 const runtime::DisplayObject* object, std::int32_t size) {
  if (!object) return;
  erase(bitmapDisplay, Depth::localToLocal(*object, bitmapDisplay.parent()), size);
}

std::int32_t BitmapDataUtil::getPixelCount(const runtime::BitmapData& bitmap) {
  if (const CountCache::Entry* known = counts().find(bitmap.revision()))
    return static_cast<std::int32_t>(known->count);
  const std::int64_t n = bitmap.countOpaque(1);
  counts().put(bitmap.revision(), n);
  return static_cast<std::int32_t>(n);
}

std::vector<std::uint8_t> BitmapDataUtil::getPng(const runtime::DisplayObject& object,
                                                 const BitmapDataPtr& target) {
  // A passed target keeps the drawing after the encoding.
  BitmapDataPtr bitmap = draw(object, target);
  if (!bitmap) return {};
  return bitmap->encodePNGToBytes().value_or(std::vector<std::uint8_t>{});
}

}  // namespace plox
