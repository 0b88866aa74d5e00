#pragma once
// The maker's other games, two to a page, from the featured-games list fetched at each visit.
//
// The list's first entry (the featured game of the welcome screen) is not listed. Two pairs of
// item clips take turns: the pair in view sits on the MID rows and the other waits above (TOP) or
// below (BOT); paging slides both pairs a row and fills the pair coming into view. The spinner
// turns while the list and the icons load; a list that does not arrive within MAX_WAIT_TIME
// leaves the screen empty, with the back button (to the welcome screen) still answering.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/com/ContentLoader.hpp"
#include "game/project/FeaturedGameItem.hpp"
#include "game/project/ScreenKit.hpp"
#include "plox/screen/GameScreen.hpp"

namespace project {

class Screen_MoreGames : public plox::GameScreen {
 public:
  static constexpr std::int32_t APPSTORE_GOOGLE = FeaturedGameItem::APPSTORE_GOOGLE;
  static constexpr std::int32_t APPSTORE_AMZN = FeaturedGameItem::APPSTORE_AMZN;
  static constexpr std::int32_t APPSTORE_IOS = FeaturedGameItem::APPSTORE_IOS;
  static constexpr std::int32_t APPSTORE = APPSTORE_GOOGLE;
  static constexpr double MAX_WAIT_TIME = 3000;
  static constexpr double ITEM_TWEEN_SPEED = 0.35;
  static constexpr std::int32_t MAX_ITEMS_PER_PANEL = 2;
  static constexpr double ITEM_TOP_Y1 = -455;
  static constexpr double ITEM_TOP_Y2 = -320;
  static constexpr double ITEM_MID_Y1 = -173;
  static constexpr double ITEM_MID_Y2 = -48;
  static constexpr double ITEM_BOT_Y1 = 79;
  static constexpr double ITEM_BOT_Y2 = 205;
  static constexpr std::int32_t SCROLL_MODE_0 = 0;
  static constexpr std::int32_t SCROLL_MODE_1 = 1;

  explicit Screen_MoreGames(ClipPtr clip, std::optional<std::string> screenName = std::nullopt)
      : GameScreen(std::move(clip), std::move(screenName)) {}
  ~Screen_MoreGames() override;

  void init() override;
  void show() override;
  void update() override;

  // Paging, as the arrows do it.
  void NextPage();
  void PrevPage();

  std::int32_t mItemGroup = 0;
  std::int32_t mMaxItemGroups = 0;
  std::int32_t mNumGameItems = 0;
  std::int32_t mScrollMode = SCROLL_MODE_0;
  std::vector<FeaturedGameItem::Ptr> mGameItems;

  const com::ContentLoader* contentLoader() const { return mContentLoader.get(); }

 private:
  std::shared_ptr<runtime::MovieClip> panelChild(const char* childName) const;
  std::shared_ptr<runtime::MovieClip> item(int index) const;
  void listen(const char* child, ScreenKit::ClickListener& listener,
              void (Screen_MoreGames::*fn)());
  void BuildList();
  bool IconsLoaded() const;
  void FillPage();
  void FillItem(int clipIndex, int entryIndex);
  void SetArrows();
  // The pair in view leaves for the row on the far side; the other comes in from the near one.
  void SlidePairs(bool forward);
  void SlideTo(int clipIndex, double rowY) const;
  void PlaceAt(int clipIndex, double rowY) const;
  void OnBack();

  std::unique_ptr<com::ContentLoader> mContentLoader;
  double mStartTime = 0;
  double mTimeOutStart = 0;
  ScreenKit::ClickListener backListener_, leftListener_, rightListener_;
};

}  // namespace project
