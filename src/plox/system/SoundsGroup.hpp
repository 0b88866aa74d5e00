#pragma once
// A volume group of sounds ("fx", "music"): a name, a volume applied on top of each member's own
// volume, and its members. A sound belongs to at most one group; groups live for the whole run
// in a class-wide registry by name.
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace plox {

class Sounds;

class SoundsGroup : public std::enable_shared_from_this<SoundsGroup> {
 public:
  using Ptr = std::shared_ptr<SoundsGroup>;

  // The group of that name, made (and registered) on first use.
  static Ptr make(const std::string& name);
  // The registered group of that name, or nullptr.
  static Ptr getGroup(const std::string& name);
  // Forgets every group (tests).
  static void clear();

  const std::string& name() const { return name_; }
  // Multiplies every member's volume; read by each playing member once per tick.
  double volume = 1;

  // Takes the sound out of every group, then into this one.
  void add(Sounds& sound);
  void remove(Sounds& sound);
  bool contains(const Sounds& sound) const { return members_.count(&sound) != 0; }
  std::size_t size() const { return members_.size(); }

  struct Token;
  SoundsGroup(const Token&, std::string name);
  SoundsGroup(const SoundsGroup&) = delete;
  SoundsGroup& operator=(const SoundsGroup&) = delete;

 private:
  std::string name_;
  // Sounds leave their group when they die, so these never dangle.
  std::set<Sounds*, std::less<>> members_;
};

}  // namespace plox
