#pragma once
// One entry of the featured-games list: a game of the maker with its icon and its link.
//
// The icon is fetched through the framework's loader (one fetch per address for the whole run, so
// a later visit finds it at once). Only web addresses are fetched or opened: an entry from the
// network never reaches a file of the asset folder, and the browser opens http and https alone.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/MovieClip.hpp"
#include "runtime/io/XMLDocument.hpp"
#include "runtime/net/URLRequest.hpp"

namespace runtime {
class BitmapData;
}

namespace project {

class FeaturedGameItem : public std::enable_shared_from_this<FeaturedGameItem> {
 public:
  static constexpr const char* DEFAULT_TITLE = "Game Title";
  static constexpr const char* DEFAULT_DESCRIPTION = "This is the game's description.";
  // The maker's own pages, until the list gives an entry's links (a reserved name until the real
  // site is set up: nothing is asked of a stranger's host).
  static constexpr const char* DEFAULT_IMAGE_URL = "http://www.brevonic.example/images/icon.png";
  static constexpr const char* DEFAULT_APP_STORE_URL = "http://www.brevonic.example/games";
  static constexpr const char* DEFAULT_URL = "http://www.brevonic.example/";

  using Ptr = std::shared_ptr<FeaturedGameItem>;

  // The store whose list is fetched; this build is the Android one.
  static constexpr std::int32_t APPSTORE_GOOGLE = 0;
  static constexpr std::int32_t APPSTORE_AMZN = 1;
  static constexpr std::int32_t APPSTORE_IOS = 2;
  // The content server: this launch parameter, else the maker's own; only http and https.
  static constexpr const char* CONTENT_SERVER_SETTING = "CONTENT_SERVER_URL";
  static constexpr const char* CONTENT_SERVER_URL = "http://www.brevonic.example";

  // The address of the store's list on the content server; "" (traced) when the setting is no
  // web address.
  static std::string FeaturedListURL(std::int32_t store);

  // The entries of a list document: every child element of its "games", in document order.
  static std::vector<runtime::XMLNodePtr> Entries(const runtime::XMLDocument* document);
  // An item from one entry: "priority" (a whole number, 0 when missing), "title", "linkURL",
  // "imageURL" and "description" (empty when missing).
  static Ptr FromEntry(const runtime::XMLNode& entry);

  std::int32_t Priority = 0;
  std::string title = DEFAULT_TITLE;
  std::string description = DEFAULT_DESCRIPTION;
  std::string imageUrl = DEFAULT_IMAGE_URL;
  std::string appStoreUrl = DEFAULT_APP_STORE_URL;
  // Only written to the trace.
  std::string url = DEFAULT_URL;

  std::shared_ptr<runtime::BitmapData> bitMapData;
  bool imageLoaded = false;
  // The request for appStoreUrl, made when the icon is drawn.
  std::optional<runtime::URLRequest> link;

  // Starts loading the picture at the URL; when it arrives its pixels are kept and imageLoaded
  // is set. A failed load (traced by the loader) leaves imageLoaded false.
  void InitGameIcon(const std::string& iconUrl);
  // Nothing while the pixels are missing. Otherwise the clip's children make way for the icon,
  // fitted to the clip's size, and a click on the clip opens appStoreUrl in the browser; a clip
  // opens one link at a time, so drawing into it replaces the link it opened before.
  void DrawGameIcon(const std::shared_ptr<runtime::MovieClip>& clip);

  // Forgets which clips open which links (tests).
  static void reset();
};

}  // namespace project
