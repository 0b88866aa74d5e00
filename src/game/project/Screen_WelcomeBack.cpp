/*
 * Drives the welcome screen as a state machine advanced by update(), one state per tick at most.
 * Online, the path is transition in, a single tick that requests the list, a wait for the list, a
 * wait for the icon, and then the active state in which the buttons answer. init() prepares the
 * tips beforehand, so the panels have text to fall back on. Leaving for the title always goes
 * through the transition-out state, while the featured-games screen opens over an unchanged active
 * state.
 */
#include "game/project/Screen_WelcomeBack.hpp"

#include "game/project/ScreenKit.hpp"
#include "game/project/Standalone.hpp"
#include "game/project/WelcomeTips.hpp"
#include "plox/system/util/Random.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/TextField.hpp"

namespace project {

// The click callbacks hold a plain pointer to this screen, so they must be gone before it is.
Screen_WelcomeBack::~Screen_WelcomeBack() {
  backListener_.remove();
  moreListener_.remove();
}

std::shared_ptr<runtime::MovieClip> Screen_WelcomeBack::panelChild(const char* childName) const {
  return ScreenKit::panelChild(*target, childName);
}

std::shared_ptr<runtime::MovieClip> Screen_WelcomeBack::gameIcon(const char* item) const {
  auto clip = panelChild(item);
  return clip ? ScreenKit::child<runtime::MovieClip>(*clip, "gameIcon") : nullptr;
}

void Screen_WelcomeBack::listen(const char* child, ScreenKit::ClickListener& listener,
                                void (Screen_WelcomeBack::*fn)()) {
  listener.listen(panelChild(child), [this, fn] { (this->*fn)(); });
}

void Screen_WelcomeBack::ShowPanel(const char* item, const std::string& title,
                                   const std::string& body) const {
  auto clip = panelChild(item);
  if (!clip) return;
  if (auto field = ScreenKit::child<runtime::TextField>(*clip, "title")) field->setText(title);
  if (auto field = ScreenKit::child<runtime::TextField>(*clip, "bodyText")) field->setText(body);
}

void Screen_WelcomeBack::ShowTip(const char* item, std::size_t tip, std::int32_t icon) const {
  // Frame numbers below 1 show the first frame.
  if (auto clip = gameIcon(item)) clip->gotoAndStop(icon < 1 ? 1 : icon);
  // A tip index past the end, as with an empty tip list, gives an empty body.
  ShowPanel(item, TIP_TITLE, tip < mTips.size() ? mTips[tip] : std::string());
}

void Screen_WelcomeBack::init() {
  for (const char* item : {"gameItem0", "gameItem1"})
    if (auto clip = panelChild(item)) clip->setVisible(false);
  if (auto spinner = panelChild("loadingHex")) spinner->setVisible(false);
  mContentLoader = std::make_unique<com::ContentLoader>();
  mTips = WelcomeTips::list();
  const std::size_t count = mTips.size();
  // With 5 tips a draw of 0.9 gives 4.5, cut to index 4; the second tip then wraps round to index
  // 0. With one tip, or none, both indices are 0.
  mFirstTip = static_cast<std::size_t>(plox::Random::draw() * static_cast<double>(count));
  if (mFirstTip >= count) mFirstTip = 0;
  mSecondTip = mFirstTip + 1 < count ? mFirstTip + 1 : 0;
  ShowPanel("gameItem0", TIP_TITLE, count ? mTips[mFirstTip] : std::string());
  // Draws below 1 give 0 to 5. Since 0 is possible, the value is raised to 1 wherever it picks a
  // frame.
  mTipIcon = static_cast<std::int32_t>(plox::Random::draw() * MAX_TIP_ICONS);
}

void Screen_WelcomeBack::show() {
  GameScreen::show();
  play();
  // Without a network the screen starts in its leaving state, so no list is requested and the
  // panels stay hidden.
  mScreenState = Standalone::NETWORK_AVAILABLE ? SCREEN_TRANSITION_IN : SCREEN_TRANSITION_OUT;
  mStartTime = ScreenKit::now();
}

void Screen_WelcomeBack::update() {
  GameScreen::update();
  switch (mScreenState) {
    case SCREEN_TRANSITION_IN:
      if (ScreenKit::transitionOver(mStartTime)) mScreenState = SCREEN_SPECIAL;
      break;
    case SCREEN_TRANSITION_OUT:
      if (ScreenKit::transitionOver(mStartTime)) {
        mScreenState = SCREEN_INACTIVE;
        GameScreen::show("Screen_Splash", FADE_IN);
      }
      break;
    case SCREEN_SPECIAL:
      if (auto spinner = panelChild("loadingHex")) spinner->setVisible(true);
      if (mContentLoader) mContentLoader->LoadXMLFile(FeaturedGameItem::FeaturedListURL(APPSTORE));
      // The wait counts from the request, so time spent on the transition does not shorten it.
      mTimeOutStart = ScreenKit::now();
      mScreenState = SCREEN_WAITING;
      break;
    case SCREEN_WAITING:
      ScreenKit::turnHexes(*target);
      // The list is checked before the clock, so one that is there at the tick of the timeout is
      // still used.
      if (mContentLoader && mContentLoader->HasDocument()) {
        TakeInList();
        mScreenState = SCREEN_LOADING;
      } else if (ScreenKit::now() > mTimeOutStart + MAX_WAIT_TIME) {
        // No list in time: on to the title.
        mScreenState = SCREEN_TRANSITION_OUT;
      }
      break;
    case SCREEN_LOADING:
      ScreenKit::turnHexes(*target);
      if (FeaturedIconLoaded()) {
        ShowPanels();
        // FeaturedIconLoaded() has just shown that the list is not empty, which front() relies on.
        mGameItems.front()->DrawGameIcon(gameIcon("gameItem1"));
        mScreenState = SCREEN_ACTIVE;
      } else if (ScreenKit::now() > mTimeOutStart + MAX_WAIT_TIME) {
        // No icon in time: the game panel shows the other tip.
        ShowPanels();
        // Raised only after ShowPanels() has set the first panel, so the two differ: with 3, the
        // first panel shows frame 3 and the second frame 4.
        ++mTipIcon;
        ShowTip("gameItem1", mSecondTip, mTipIcon);
        mScreenState = SCREEN_ACTIVE;
      }
      break;
    default:
      break;
  }
}

void Screen_WelcomeBack::TakeInList() {
  if (auto icon = gameIcon("gameItem0")) icon->gotoAndStop(mTipIcon < 1 ? 1 : mTipIcon);
  for (const auto& entry : FeaturedGameItem::Entries(mContentLoader->GetData().get())) {
    auto game = FeaturedGameItem::FromEntry(*entry);
    mGameItems.push_back(game);
    // Entries of other priorities are kept in mGameItems but touch neither the panel nor the icon
    // loading.
    if (game->Priority != 0) continue;
    if (game->appStoreUrl.empty()) {
      ShowTip("gameItem1", mSecondTip, mTipIcon);
    } else {
      runtime::trace("[Screen_WelcomeBack::TakeInList()] featured game: " + game->title);
      runtime::trace("[Screen_WelcomeBack::TakeInList()] url: " + game->url);
      game->InitGameIcon(game->imageUrl);
      if (auto icon = gameIcon("gameItem1")) icon->gotoAndStop("featuredGame");
      ShowPanel("gameItem1", game->title, game->description);
    }
  }
  // The clock restarts here, so the icon gets a full MAX_WAIT_TIME of its own however long the
  // list took.
  mTimeOutStart = ScreenKit::now();
}

bool Screen_WelcomeBack::FeaturedIconLoaded() const {
  // The maker's list puts its featured game first.
  return !mGameItems.empty() && mGameItems.front()->imageLoaded;
}

// Both ways into the active state pass through here, with or without the icon, so the buttons are
// connected in either case.
void Screen_WelcomeBack::ShowPanels() {
  if (auto spinner = panelChild("loadingHex")) spinner->setVisible(false);
  if (auto icon = gameIcon("gameItem0")) icon->gotoAndStop(mTipIcon < 1 ? 1 : mTipIcon);
  for (const char* item : {"gameItem0", "gameItem1"})
    if (auto clip = panelChild(item)) clip->setVisible(true);
  listen("backButton", backListener_, &Screen_WelcomeBack::OnBack);
  listen("moreGamesButton", moreListener_, &Screen_WelcomeBack::OnMoreGames);
}

void Screen_WelcomeBack::OnBack() {
  // The buttons answer from the panels' showing on, and not while the other screen is up.
  if (!mButtonsActive || mScreenState != SCREEN_ACTIVE) return;
  backListener_.remove();
  moreListener_.remove();
  GameScreen::hide("Screen_WelcomeBack");
  // The next update() sees the old start time as elapsed and shows the title.
  mScreenState = SCREEN_TRANSITION_OUT;
}

void Screen_WelcomeBack::OnMoreGames() {
  if (!mButtonsActive || mScreenState != SCREEN_ACTIVE) return;
  // The listeners and the active state stay as they are; this flag alone blocks both buttons until
  // ScreenActive(true) is called.
  mButtonsActive = false;
  GameScreen::show("Screen_MoreGames", FADE_IN);
}

}  // namespace project
