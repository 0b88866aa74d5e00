/*
 * Loads a list of featured games and shows them two at a time in four clips that work as two
 * pairs. update moves one state at a time: wait for the transition, start the load, wait for the
 * document, build the list, wait for the icons, then fill the page and set the arrows. From then
 * on the arrow clicks drive the screen: they change mItemGroup, and SlidePairs swaps the visible
 * pair for the other one, with mScrollMode telling which pair is in view.
 */
#include "game/project/Screen_MoreGames.hpp"

#include <algorithm>

#include "game/project/ScreenKit.hpp"
#include "game/project/Screen_WelcomeBack.hpp"
#include "plox/system/Tweenr.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/tween/TweenEngine.hpp"

namespace project {

namespace {

// Rows of the first and the second item of a pair.
struct Row {
  double first, second;
};
// MID is where the pair in view rests; TOP and BOT are where a pair leaves to or comes in from.
constexpr Row TOP{Screen_MoreGames::ITEM_TOP_Y1, Screen_MoreGames::ITEM_TOP_Y2};
constexpr Row MID{Screen_MoreGames::ITEM_MID_Y1, Screen_MoreGames::ITEM_MID_Y2};
constexpr Row BOT{Screen_MoreGames::ITEM_BOT_Y1, Screen_MoreGames::ITEM_BOT_Y2};

}  // namespace

// The listeners capture a bare this, so they must not outlive the screen.
Screen_MoreGames::~Screen_MoreGames() {
  for (auto* l : {&backListener_, &leftListener_, &rightListener_}) l->remove();
}

std::shared_ptr<runtime::MovieClip> Screen_MoreGames::panelChild(const char* childName) const {
  return ScreenKit::panelChild(*target, childName);
}

std::shared_ptr<runtime::MovieClip> Screen_MoreGames::item(int index) const {
  return panelChild(("gameItem" + std::to_string(index)).c_str());
}

void Screen_MoreGames::listen(const char* child, ScreenKit::ClickListener& listener,
                              void (Screen_MoreGames::*fn)()) {
  listener.listen(panelChild(child), [this, fn] { (this->*fn)(); });
}

void Screen_MoreGames::init() {
  for (int i = 0; i < 4; ++i) {
    auto clip = item(i);
    if (!clip) continue;
    clip->setVisible(false);
    if (auto icon = ScreenKit::child<runtime::MovieClip>(*clip, "gameIcon"))
      icon->gotoAndStop("featuredGame");
  }
  if (auto spinner = panelChild("loadingHex")) spinner->setVisible(false);
  for (const char* arrow : {"leftArrow", "rightArrow"})
    if (auto clip = panelChild(arrow)) clip->setAlpha(0.5);
  // A new loader each time keeps HasDocument from answering for an earlier visit's list. The items
  // are cleared because BuildList appends, and would otherwise add to the old ones.
  mContentLoader = std::make_unique<com::ContentLoader>();
  mGameItems.clear();
}

void Screen_MoreGames::show() {
  GameScreen::show();
  play();
  mScreenState = SCREEN_TRANSITION_IN;
  mStartTime = ScreenKit::now();
}

void Screen_MoreGames::update() {
  GameScreen::update();
  switch (mScreenState) {
    case SCREEN_TRANSITION_IN:
      if (ScreenKit::transitionOver(mStartTime)) {
        // Listening starts only after the transition, but before the load, so the player can go
        // back while the list is loading or after it has timed out.
        listen("backButton", backListener_, &Screen_MoreGames::OnBack);
        mScreenState = SCREEN_SPECIAL;
      }
      break;
    case SCREEN_SPECIAL:
      if (auto spinner = panelChild("loadingHex")) spinner->setVisible(true);
      if (mContentLoader) mContentLoader->LoadXMLFile(FeaturedGameItem::FeaturedListURL(APPSTORE));
      mTimeOutStart = ScreenKit::now();
      mScreenState = SCREEN_WAITING;
      break;
    case SCREEN_WAITING:
      ScreenKit::turnHexes(*target);
      // The document is tested before the clock, so one that has arrived by the tick the wait runs
      // out is still used.
      if (mContentLoader && mContentLoader->HasDocument()) {
        BuildList();
        mScreenState = SCREEN_HIDDEN;
      } else if (ScreenKit::now() > mTimeOutStart + MAX_WAIT_TIME) {
        mScreenState = SCREEN_TRANSITION_OUT;
      }
      break;
    case SCREEN_HIDDEN:
      ScreenKit::turnHexes(*target);
      if (IconsLoaded()) {
        if (auto spinner = panelChild("loadingHex")) spinner->setVisible(false);
        for (int i : {0, 1})
          if (auto clip = item(i)) clip->setVisible(true);
        FillPage();
        SetArrows();
        mScreenState = SCREEN_ACTIVE;
      }
      break;
    default:
      break;
  }
}

void Screen_MoreGames::BuildList() {
  for (const auto& entry : FeaturedGameItem::Entries(mContentLoader->GetData().get())) {
    auto game = FeaturedGameItem::FromEntry(*entry);
    game->InitGameIcon(game->imageUrl);
    runtime::trace("[Screen_MoreGames::BuildList()] " + game->title);
    mGameItems.push_back(std::move(game));
  }
  // The list's first entry is the welcome screen's featured game.
  if (!mGameItems.empty()) mGameItems.erase(mGameItems.begin());
  mNumGameItems = static_cast<std::int32_t>(mGameItems.size());
  // Rounds up, so a part-filled last page counts: with two to a panel, 5 games give (5 + 2 - 1) /
  // 2 = 3 groups. An empty list gives 0 groups, hence the floor of 0 on the clamp's upper bound.
  mMaxItemGroups = (mNumGameItems + MAX_ITEMS_PER_PANEL - 1) / MAX_ITEMS_PER_PANEL;
  // The page a previous visit left in view may be past a shorter list's end.
  mItemGroup = std::clamp(mItemGroup, 0, std::max(mMaxItemGroups - 1, 0));
}

// True for an empty list, so the screen then becomes active without waiting.
bool Screen_MoreGames::IconsLoaded() const {
  return std::all_of(mGameItems.begin(), mGameItems.end(),
                     [](const FeaturedGameItem::Ptr& g) { return g->imageLoaded; });
}

void Screen_MoreGames::FillItem(int clipIndex, int entryIndex) {
  auto clip = item(clipIndex);
  if (!clip) return;
  // Past the end of an odd list the clip is hidden: with 5 games, group 2 asks for entries 4 and
  // 5, and entry 5 does not exist.
  if (entryIndex < 0 || entryIndex >= mNumGameItems) {
    clip->setVisible(false);
    return;
  }
  const FeaturedGameItem::Ptr& game = mGameItems[static_cast<std::size_t>(entryIndex)];
  clip->setVisible(true);
  if (auto title = ScreenKit::child<runtime::TextField>(*clip, "title"))
    title->setText(game->title);
  if (auto body = ScreenKit::child<runtime::TextField>(*clip, "bodyText"))
    body->setText(game->description);
  game->DrawGameIcon(ScreenKit::child<runtime::MovieClip>(*clip, "gameIcon"));
}

// Fills only the pair mScrollMode names, clips 0 and 1 or clips 2 and 3, so the other pair keeps
// its old contents.
void Screen_MoreGames::FillPage() {
  const int first = mScrollMode == SCROLL_MODE_0 ? 0 : 2;
  FillItem(first, 2 * mItemGroup);
  FillItem(first + 1, 2 * mItemGroup + 1);
}

void Screen_MoreGames::SetArrows() {
  auto leftArrow = panelChild("leftArrow");
  auto rightArrow = panelChild("rightArrow");
  if (mNumGameItems > MAX_ITEMS_PER_PANEL) {
    for (int i : {2, 3})
      if (auto clip = item(i)) clip->setVisible(true);
    if (rightArrow) rightArrow->setAlpha(1);
    // ClickListener ignores a second listen on a living clip, so repeated visits do not make one
    // click turn several pages.
    listen("leftArrow", leftListener_, &Screen_MoreGames::PrevPage);
    listen("rightArrow", rightListener_, &Screen_MoreGames::NextPage);
  } else {
    if (leftArrow) leftArrow->setAlpha(0);
    if (rightArrow) rightArrow->setAlpha(0);
    leftListener_.remove();
    rightListener_.remove();
  }
}

void Screen_MoreGames::PlaceAt(int clipIndex, double rowY) const {
  auto clip = item(clipIndex);
  if (!clip) return;
  // A slide running on it would carry it off again.
  runtime::TweenEngine::killTweensOf(clip);
  clip->setY(rowY);
}

void Screen_MoreGames::SlideTo(int clipIndex, double rowY) const {
  auto clip = item(clipIndex);
  if (!clip) return;
  runtime::TweenVars vars;
  vars.set("y", rowY);
  plox::Tweenr::to(clip, ITEM_TWEEN_SPEED, std::move(vars));
}

// Going forward, the new pair enters from BOT and the old one leaves to TOP; going back, the
// reverse. Callers must have changed mItemGroup already, since the new pair is filled from it.
void Screen_MoreGames::SlidePairs(bool forward) {
  const Row& near = forward ? BOT : TOP;
  const Row& far = forward ? TOP : BOT;
  const int out = mScrollMode == SCROLL_MODE_0 ? 0 : 2;
  const int in = 2 - out;
  auto incoming = item(in);
  // A pair last sent the other way, or still sliding, is not at its entry row, so its slide is
  // stopped and it is moved there first.
  if (incoming && incoming->y() != near.first) {
    PlaceAt(in, near.first);
    PlaceAt(in + 1, near.second);
  }
  SlideTo(out, far.first);
  SlideTo(out + 1, far.second);
  SlideTo(in, MID.first);
  SlideTo(in + 1, MID.second);
  // Switched before FillPage, which would otherwise put the new games into the pair that is
  // leaving.
  mScrollMode = mScrollMode == SCROLL_MODE_0 ? SCROLL_MODE_1 : SCROLL_MODE_0;
  FillPage();
}

void Screen_MoreGames::NextPage() {
  ++mItemGroup;
  // With 3 groups, a click on the last page makes 3 > 2: the index returns to 2, the arrow dims
  // and nothing slides. The arrow therefore dims on the click past the end, not on reaching the
  // last page.
  if (mItemGroup > mMaxItemGroups - 1) {
    mItemGroup = std::max(mMaxItemGroups - 1, 0);
    if (auto rightArrow = panelChild("rightArrow")) rightArrow->setAlpha(0.5);
    return;
  }
  if (auto leftArrow = panelChild("leftArrow")) leftArrow->setAlpha(1);
  SlidePairs(true);
}

void Screen_MoreGames::PrevPage() {
  --mItemGroup;
  // The same at the front: a click on page 0 gives -1, which is set back to 0 without a slide.
  if (mItemGroup < 0) {
    mItemGroup = 0;
    if (auto leftArrow = panelChild("leftArrow")) leftArrow->setAlpha(0.5);
    if (mNumGameItems > MAX_ITEMS_PER_PANEL)
      if (auto rightArrow = panelChild("rightArrow")) rightArrow->setAlpha(1);
    return;
  }
  if (auto rightArrow = panelChild("rightArrow")) rightArrow->setAlpha(1);
  SlidePairs(false);
}

void Screen_MoreGames::OnBack() {
  // Taken off so that the next visit listens again only once its own transition is over.
  backListener_.remove();
  if (auto welcome = std::dynamic_pointer_cast<Screen_WelcomeBack>(
          GameScreen::getInstance("Screen_WelcomeBack")))
    welcome->ScreenActive(true);
  GameScreen::show("Screen_WelcomeBack", FADE_IN);
}

}  // namespace project
