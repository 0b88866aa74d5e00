#pragma once
// A selection group of buttons, one per key (a button's parent clip, or a name given by
// `choice`). Selecting adds the button's `data` record to `selData`; while more records than
// `_selMax` are selected the oldest goes, and every member holding it is deselected. Records are
// compared by identity.
//
// The group holds its members weakly: buttons live in their own registry.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/core/Value.hpp"

namespace plox {

class Button;

class Button_Group : public std::enable_shared_from_this<Button_Group> {
 public:
  using Ptr = std::shared_ptr<Button_Group>;
  using ButtonPtr = std::shared_ptr<Button>;

  // A group key: an object (compared by identity; it is not kept alive) or a name.
  class Key {
   public:
    Key() = default;
    Key(std::string name)
        : name_(std::move(name)), named_(true) {}  // NOLINT: keys are written as names
    Key(const char* name) : Key(std::string(name ? name : "")) {}  // NOLINT
    template <class T>
    Key(const std::shared_ptr<T>& object)
        : object_(std::shared_ptr<const void>(object)) {}  // NOLINT

    bool named() const { return named_; }
    const std::string& name() const { return name_; }
    friend bool operator<(const Key& a, const Key& b) {
      if (a.named_ != b.named_) return a.named_;
      if (a.named_) return a.name_ < b.name_;
      return a.object_.owner_before(b.object_);
    }

   private:
    std::weak_ptr<const void> object_;
    std::string name_;
    bool named_ = false;
  };

  // The key's group, made when missing.
  static Ptr getInstance(const Key& key);
  // Forgets every group (tests).
  static void clearPool();

  explicit Button_Group(Key key) : id(std::move(key)) {}

  // Adds a member once; returns this group.
  Ptr push(const ButtonPtr& button);
  void select(const ButtonPtr& button);
  // With a button: out of `selected` and its record out of `selData`. Without: every member's
  // own deselect.
  void deselect(const ButtonPtr& button = nullptr);
  // With a button: out of `selected`, `selData` unchanged. Without: every member's unselect.
  void unselect(const ButtonPtr& button = nullptr);
  bool isSelected(const Button& button) const;
  // Deselects every selected member and empties `selected` and `selData`.
  void clear();
  // Unselects every member, then selects, oldest record first, the members holding each record.
  void selectByData();
  // Members whose data is that very record.
  std::vector<ButtonPtr> getButtonsByData(const runtime::Value& record) const;
  std::size_t selLenght() const;
  // The limit; every member is selectable unless the limit is 0.
  void selMax(std::uint32_t limit);
  std::uint32_t selMax() const { return _selMax; }

  std::vector<ButtonPtr> members() const;
  std::vector<ButtonPtr> selected() const;

  Key id;
  std::uint32_t _selMax = 1;
  // Records of the selected members, oldest first, each once.
  std::vector<runtime::Value> selData;

 private:
  static std::vector<ButtonPtr> live(const std::vector<std::weak_ptr<Button>>& list);
  void drop(const Button& button);

  std::vector<std::weak_ptr<Button>> members_;
  std::vector<std::weak_ptr<Button>> selected_;
};

}  // namespace plox
