#pragma once
// The score keeper, on named values so that value displays redraw by themselves: "levelscore",
// "totalscore", "maxscore" (the best total, never reset) and "scoremultiplier". Points are added
// times the multiplier; pending combo amounts ("combo0", "combo1", ...) wait until cashed.
//
// The class-wide operations keep the plain names. A score made with an id (one per player or
// side) is a Score::Keeper on the id, "_" and the same names; its operations are the class-wide
// ones under the same names, except pts.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plox/system/Data.hpp"
#include "runtime/display/DisplayObject.hpp"

namespace plox {

class Score {
 public:
  class Keeper {
   public:
    // The empty id gives the plain names.
    explicit Keeper(std::string id = "");

    void reset();
    void resetLevel();
    // Points cut to a 32-bit integer, times the multiplier, onto the level and the total score;
    // the best total follows the total upward.
    void increase(double points = 1);
    std::int32_t totalscore() const;
    std::int32_t levelscore() const;
    std::int32_t multiplier() const;
    std::int32_t increaseMultiplier(double n = 1);
    void resetMultiplier();
    // A new pending amount, named "combo" and its position (the id, "_combo" and it).
    void add(double amount = 0);
    // Every pending amount through increase, in order; then none is pending.
    void cash();
    void resetCombo();
    std::size_t pending() const { return combos_.size(); }

    const std::string& id() const { return id_; }
    // The named value's name under this keeper ("levelscore", or "id_levelscore").
    std::string nameOf(const std::string& base) const;

   private:
    std::string id_;
    std::vector<Data::Ptr> combos_;
  };

  // A score under the id, kept with the others for the class-wide reset.
  static std::shared_ptr<Keeper> make(const std::string& id);

  // Totals 0, then resetLevel, then the reset of every score made with an id.
  static void reset();
  static void resetLevel();
  static void increase(double points = 1);
  // The mini message shows the points and "Pts" where the clip is (in the level flow's
  // container), then increase.
  static void pts(const runtime::DisplayObject& clip, double points);
  static std::int32_t totalscore();
  static std::int32_t levelscore();
  static std::int32_t multiplier();
  static std::int32_t increaseMultiplier(double n = 1);
  static void resetMultiplier();
  static void add(double amount = 0);
  static void cash();
  static void resetCombo();
  static std::size_t pending();

  // Forgets the scores made with an id and the pending amounts (tests).
  static void clear();

 private:
  static Keeper& plain();
  static std::vector<std::shared_ptr<Keeper>>& made();
};

}  // namespace plox
