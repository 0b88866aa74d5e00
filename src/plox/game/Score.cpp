/*
 * Scores live in named Data values, so a Keeper holds only its id and its pending amounts, and
 * each getter reads the value back cut to a 32-bit integer. The static functions forward to one
 * Keeper with an empty id, while Keepers made with an id sit in a list that the class-wide reset
 * also walks. Points go straight through increase, or wait through add until cash sends them to
 * increase one by one.
 */
#include "plox/game/Score.hpp"

#include <utility>

#include "plox/game/GameLogic.hpp"
#include "plox/gui/Message.hpp"
#include "plox/system/util/SpriteUtil.hpp"
#include "runtime/core/Value.hpp"

namespace plox {

Score::Keeper::Keeper(std::string scoreId) : id_(std::move(scoreId)) {}

// Keepers with the same id read and write the same named values.
std::string Score::Keeper::nameOf(const std::string& base) const {
  return id_.empty() ? base : id_ + "_" + base;
}

void Score::Keeper::reset() {
  Data::set(nameOf("totalscore"), 0);
  resetLevel();
}

// Pending amounts are dropped unscored, so cash has to run first if they should count.
void Score::Keeper::resetLevel() {
  Data::set(nameOf("levelscore"), 0);
  resetCombo();
  resetMultiplier();
}

void Score::Keeper::increase(double points) {
  // The points are cut before multiplying: 2.9 at multiplier 3 adds 6, not 8.
  const double n = static_cast<double>(runtime::toInt32(points)) * multiplier();
  Data::increase(nameOf("levelscore"), n);
  Data::increase(nameOf("totalscore"), n);
  const double total = Data::get(nameOf("totalscore"));
  if (total > Data::get(nameOf("maxscore"))) Data::set(nameOf("maxscore"), total);
}

std::int32_t Score::Keeper::totalscore() const {
  return runtime::toInt32(Data::get(nameOf("totalscore")));
}

std::int32_t Score::Keeper::levelscore() const {
  return runtime::toInt32(Data::get(nameOf("levelscore")));
}

std::int32_t Score::Keeper::multiplier() const {
  return runtime::toInt32(Data::get(nameOf("scoremultiplier")));
}

std::int32_t Score::Keeper::increaseMultiplier(double n) {
  Data::increase(nameOf("scoremultiplier"), n);
  return multiplier();
}

void Score::Keeper::resetMultiplier() { Data::set(nameOf("scoremultiplier"), 1); }

void Score::Keeper::add(double amount) {
  // The position is the list's size before the push: with two pending, the third is "combo2".
  auto d = Data::getInstance(nameOf("combo") + std::to_string(combos_.size()));
  d->value(amount);
  combos_.push_back(std::move(d));
}

void Score::Keeper::cash() {
  // A copy: increase may reach listeners that add further amounts, which wait for the next cash.
  const std::vector<Data::Ptr> amounts = combos_;
  // Each amount is multiplied on its own: 10 and 20 at multiplier 2 add 20, then 40.
  for (const auto& d : amounts) increase(d->value());
  resetCombo();
}

void Score::Keeper::resetCombo() { combos_.clear(); }

// ---- class-wide ----

Score::Keeper& Score::plain() {
  static auto* k = new Keeper();
  return *k;
}

std::vector<std::shared_ptr<Score::Keeper>>& Score::made() {
  static auto* m = new std::vector<std::shared_ptr<Keeper>>;
  return *m;
}

std::shared_ptr<Score::Keeper> Score::make(const std::string& scoreId) {
  auto k = std::make_shared<Keeper>(scoreId);
  made().push_back(k);
  return k;
}

void Score::reset() {
  plain().reset();
  // A copy keeps the loop valid if a listener makes a new score during the reset.
  const auto keepers = made();
  for (const auto& k : keepers) k->reset();
}

void Score::resetLevel() { plain().resetLevel(); }
void Score::increase(double points) { plain().increase(points); }

// The message shows the points before multiplying: 50 at multiplier 2 reads "50Pts" but adds 100.
void Score::pts(const runtime::DisplayObject& clip, double points) {
  if (Message::mini) {
    const auto& in = GameLogic::container;
    const runtime::Point p = SpriteUtil::localToLocal(clip, in.get());
    Message::mini->show(runtime::numberToString(points) + "Pts", p.x, p.y, nullptr, nullptr, in);
  }
  increase(points);
}

std::int32_t Score::totalscore() { return plain().totalscore(); }
std::int32_t Score::levelscore() { return plain().levelscore(); }
std::int32_t Score::multiplier() { return plain().multiplier(); }
std::int32_t Score::increaseMultiplier(double n) { return plain().increaseMultiplier(n); }
void Score::resetMultiplier() { plain().resetMultiplier(); }
void Score::add(double amount) { plain().add(amount); }
void Score::cash() { plain().cash(); }
void Score::resetCombo() { plain().resetCombo(); }
std::size_t Score::pending() { return plain().pending(); }

void Score::clear() {
  plain().resetCombo();
  made().clear();
}

}  // namespace plox
