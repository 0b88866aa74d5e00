#pragma once
// The welcome screen after the studio logo. Online it shows a random playing tip and the maker's
// featured game (the priority-0 entry of the featured-games list, with its icon and link), with
// a button on to the title screen and one to the featured-games screen. Offline (always so away
// from ARM devices) it passes straight on to the title screen at the next tick; so it does when
// the list does not arrive within MAX_WAIT_TIME. When the featured game's icon does not arrive
// within MAX_WAIT_TIME of the list, both panels show tips.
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

class Screen_WelcomeBack : public plox::GameScreen {
 public:
  static constexpr std::int32_t APPSTORE_GOOGLE = FeaturedGameItem::APPSTORE_GOOGLE;
  static constexpr std::int32_t APPSTORE_AMZN = FeaturedGameItem::APPSTORE_AMZN;
  static constexpr std::int32_t APPSTORE_IOS = FeaturedGameItem::APPSTORE_IOS;
  static constexpr std::int32_t APPSTORE = APPSTORE_GOOGLE;
  static constexpr double MAX_WAIT_TIME = 6000;
  static constexpr std::int32_t MAX_TIP_ICONS = 6;
  static constexpr const char* TIP_TITLE = "Game Tip:";

  explicit Screen_WelcomeBack(ClipPtr clip, std::optional<std::string> screenName = std::nullopt)
      : GameScreen(std::move(clip), std::move(screenName)) {}
  ~Screen_WelcomeBack() override;

  void init() override;
  void show() override;
  void update() override;

  // The featured-games screen makes the buttons answer again before it shows this one.
  void ScreenActive(bool active) { mButtonsActive = active; }

  bool mButtonsActive = true;
  // Every entry of every list loaded since start-up, in order of arrival.
  std::vector<FeaturedGameItem::Ptr> mGameItems;
  std::vector<std::string> mTips;
  std::size_t mFirstTip = 0;
  std::size_t mSecondTip = 0;
  std::int32_t mTipIcon = 0;

  const com::ContentLoader* contentLoader() const { return mContentLoader.get(); }

 private:
  std::shared_ptr<runtime::MovieClip> panelChild(const char* childName) const;
  std::shared_ptr<runtime::MovieClip> gameIcon(const char* item) const;
  void listen(const char* child, ScreenKit::ClickListener& listener,
              void (Screen_WelcomeBack::*fn)());
  void ShowPanel(const char* item, const std::string& title, const std::string& body) const;
  void ShowTip(const char* item, std::size_t tip, std::int32_t icon) const;
  void TakeInList();
  bool FeaturedIconLoaded() const;
  void ShowPanels();
  void OnBack();
  void OnMoreGames();

  std::unique_ptr<com::ContentLoader> mContentLoader;
  double mStartTime = 0;
  double mTimeOutStart = 0;
  ScreenKit::ClickListener backListener_, moreListener_;
};

}  // namespace project
