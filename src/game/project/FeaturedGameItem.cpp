/*
 * Turns the featured-games list into items and draws their icons into clips. A caller gets the
 * list's address from FeaturedListURL, passes the loaded document to Entries and each entry to
 * FromEntry, then starts the icon with InitGameIcon; DrawGameIcon has an effect once the pixels
 * have arrived. The items share one list of clips and click listeners, which lets a later item
 * take over a clip that another one used.
 */
#include "game/project/FeaturedGameItem.hpp"

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

#include "game/project/ScreenKit.hpp"
#include "plox/system/Load.hpp"
#include "plox/system/util/Utils.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/services/LaunchParameters.hpp"

namespace project {

namespace {

// The clips that open a link, with their click listener.
struct ClickThrough {
  // Weak, so the list does not keep a discarded clip alive. Entries whose clip is gone are dropped
  // at the next draw.
  std::weak_ptr<runtime::MovieClip> clip;
  runtime::ListenerId id = 0;
};

std::vector<ClickThrough>& clickThroughs() {
  static std::vector<ClickThrough> list;
  return list;
}

bool isWebAddress(const std::string& address) {
  const std::string scheme = runtime::Network::schemeOf(address);
  return scheme == "http" || scheme == "https";
}

// Looks at direct children only and returns the first match. The pointer is borrowed from the
// parent node and must not outlive it.
const runtime::XMLNode* childElement(const runtime::XMLNode& parent, std::string_view name) {
  for (const auto& child : parent.childNodes())
    if (child->isElement() && child->nodeName() == name) return child.get();
  return nullptr;
}

std::string childText(const runtime::XMLNode& parent, std::string_view name) {
  const runtime::XMLNode* child = childElement(parent, name);
  return child ? child->textContent() : std::string();
}

// Indexed by the APPSTORE_ constants, so the order here must follow their values: Google 0, Amazon
// 1, iOS 2.
constexpr const char* LIST_PATHS[] = {"/apps/xml/FeaturedGameAndroid.xml",
                                      "/apps/xml/FeaturedGameAmzn.xml",
                                      "/apps/xml/FeaturedGameIOS.xml"};

}  // namespace

std::string FeaturedGameItem::FeaturedListURL(std::int32_t store) {
  std::string server =
      runtime::LaunchParameters::get(CONTENT_SERVER_SETTING).value_or(CONTENT_SERVER_URL);
  if (!isWebAddress(server)) {
    // The value itself stays out of the trace, like every setting's.
    runtime::trace(std::string("[FeaturedGameItem::FeaturedListURL()] the setting ") +
                   CONTENT_SERVER_SETTING + " is no http or https address");
    return "";
  }
  while (!server.empty() && server.back() == '/') server.pop_back();
  const std::size_t i = store >= 0 && store <= APPSTORE_IOS ? static_cast<std::size_t>(store) : 0;
  return server + LIST_PATHS[i];
}

std::vector<runtime::XMLNodePtr> FeaturedGameItem::Entries(const runtime::XMLDocument* document) {
  std::vector<runtime::XMLNodePtr> entries;
  const runtime::XMLNodePtr root = document ? document->documentElement() : nullptr;
  const runtime::XMLNode* games = root ? childElement(*root, "games") : nullptr;
  if (!games) return entries;
  for (const auto& child : games->childNodes())
    if (child->isElement()) entries.push_back(child);
  return entries;
}

FeaturedGameItem::Ptr FeaturedGameItem::FromEntry(const runtime::XMLNode& entry) {
  auto item = std::make_shared<FeaturedGameItem>();
  const long long priority = ScreenKit::wholeNumber(childText(entry, "priority")).value_or(0);
  // Limited before the narrowing cast, so a priority of 3000000000 becomes 2147483647 instead of
  // wrapping to a negative number.
  item->Priority = static_cast<std::int32_t>(
      std::clamp<long long>(priority, std::numeric_limits<std::int32_t>::min(),
                            std::numeric_limits<std::int32_t>::max()));
  // A missing element gives an empty string, which replaces the default text set in the class.
  item->title = childText(entry, "title");
  item->appStoreUrl = childText(entry, "linkURL");
  item->imageUrl = childText(entry, "imageURL");
  item->description = childText(entry, "description");
  return item;
}

void FeaturedGameItem::InitGameIcon(const std::string& iconUrl) {
  if (!isWebAddress(iconUrl)) {
    runtime::trace("[FeaturedGameItem::InitGameIcon()] not a web address: " +
                   runtime::Network::addressForLog(iconUrl));
    return;
  }
  // The load can finish after the item is gone, so the callback holds it weakly and then does
  // nothing. The item must be owned by a shared_ptr, as FromEntry's are; otherwise the weak
  // pointer is empty and the picture is dropped.
  std::weak_ptr<FeaturedGameItem> weak = weak_from_this();
  plox::Load::image(iconUrl, [weak](const runtime::Value& result) {
    auto self = weak.lock();
    auto pixels = result.object<runtime::BitmapData>();
    if (!self || !pixels) return;
    self->bitMapData = std::move(pixels);
    self->imageLoaded = true;
  });
}

void FeaturedGameItem::DrawGameIcon(const std::shared_ptr<runtime::MovieClip>& clip) {
  if (!clip || !bitMapData) return;
  // The slot's own size, measured before its art makes way.
  const double slotWidth = clip->scaleX() != 0 ? clip->width() / clip->scaleX() : 0;
  const double slotHeight = clip->scaleY() != 0 ? clip->height() / clip->scaleY() : 0;
  while (clip->numChildren() > 0) clip->removeChildAt(0);
  auto picture = std::make_shared<runtime::Bitmap>(bitMapData);
  picture->setSmoothing(true);
  // With an empty slot or image the picture keeps its natural scale, which avoids a division by
  // zero or a scale of 0.
  if (slotWidth > 0 && slotHeight > 0 && bitMapData->width() > 0 && bitMapData->height() > 0) {
    picture->setScaleX(slotWidth / static_cast<double>(bitMapData->width()));
    picture->setScaleY(slotHeight / static_cast<double>(bitMapData->height()));
  }
  clip->addChild(picture);

  link = runtime::URLRequest(appStoreUrl);
  auto& list = clickThroughs();
  // Drops this clip's earlier listener along with the entries of dead clips; other live clips keep
  // theirs. Without this, one click would open the old link as well as the new one.
  std::erase_if(list, [&](const ClickThrough& c) {
    auto on = c.clip.lock();
    if (on && on != clip) return false;
    if (on) on->removeEventListener(c.id);
    return true;
  });
  // The listener gets its own copy of the address, so the click still works after the item is
  // gone.
  const std::string target = appStoreUrl;
  const runtime::ListenerId id = clip->addEventListener(
      runtime::MouseEvent::CLICK, [target](runtime::Event&) { plox::Utils::getURL(target); });
  list.push_back({clip, id});
}

void FeaturedGameItem::reset() {
  // Listeners are removed before the list is cleared, because their ids are kept nowhere else.
  for (const ClickThrough& c : clickThroughs())
    if (auto on = c.clip.lock()) on->removeEventListener(c.id);
  clickThroughs().clear();
}

}  // namespace project
