#pragma once
// Keeps the objects of one class for reuse: an unordered set of active objects and a list of
// given-back ones. Pulling by linkage hands out a given-back object of that linkage before it
// builds a new one. Class-wide registries map classes to their pools and linkage names to
// classes.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "runtime/core/Value.hpp"

namespace plox {

class Pool {
 public:
  // What a pooled object offers the pool.
  class Member {
   public:
    virtual ~Member() = default;
    virtual std::string linkage() const = 0;
    virtual void setLinkage(const std::string& linkage) = 0;
    // Asked of every active object by `clear`.
    virtual void remove() = 0;
  };
  using MemberPtr = std::shared_ptr<Member>;

  // A class a pool builds: its name and how to make one, with an argument or without.
  struct Class {
    std::string name;
    std::function<MemberPtr(const std::optional<runtime::Value>& argument)> make;
  };
  using ClassPtr = std::shared_ptr<const Class>;

  // The one Class of T (made on first use). T is built from the argument when it can be, else
  // default-constructed.
  template <class T>
  static ClassPtr classOf(const std::string& name) {
    static const ClassPtr cls = std::make_shared<const Class>(
        Class{name, [](const std::optional<runtime::Value>& argument) -> MemberPtr {
                if constexpr (std::is_constructible_v<T, const runtime::Value&>) {
                  if (argument) return std::make_shared<T>(*argument);
                }
                if constexpr (std::is_default_constructible_v<T>) {
                  return std::make_shared<T>();
                } else {
                  return std::make_shared<T>(argument.value_or(runtime::Value()));
                }
              }});
    return cls;
  }

  // Builds a pool for the class and enters it in the class-wide registry (replacing an earlier
  // pool of the same class there).
  static std::shared_ptr<Pool> create(const ClassPtr& cls);

  const ClassPtr& className() const { return className_; }

  // With a linkage: the oldest given-back object of that linkage, or a new one; its linkage is
  // then set. Without: the oldest given-back object, or a new one. The object becomes active.
  MemberPtr pull(const std::optional<std::string>& linkage = std::nullopt,
                 const std::optional<runtime::Value>& argument = std::nullopt);
  // The object leaves the active set and `all` and joins the given-back list (once).
  void push(const MemberPtr& object);
  void remove(const MemberPtr& object) { push(object); }
  // Tells every active object to remove itself, then pushes it.
  void clear();
  std::size_t lenght() const { return active_.size(); }

  const std::unordered_set<MemberPtr>& active() const { return active_; }
  // A copy of the active set, safe to walk while objects come and go.
  std::vector<MemberPtr> activeList() const { return {active_.begin(), active_.end()}; }
  bool isActive(const MemberPtr& object) const { return active_.count(object) > 0; }
  const std::vector<MemberPtr>& inactive() const { return inactive_; }

  // --- class-wide ---
  // Registers the class for the linkage; returns the class's pool, built when missing.
  static std::shared_ptr<Pool> addLinkage(const std::string& linkage, const ClassPtr& cls);
  // The pool of the class registered for the linkage, built when missing. A linkage without a
  // class falls back to "gameobject" and the game-object class (nullptr until that class is set).
  static std::shared_ptr<Pool> getPool(const std::string& linkage = "gameobject");
  // The class-wide pull: from the linkage's pool, without a linkage; the object enters `all`.
  static MemberPtr pullFrom(const std::string& linkage = "gameobject");
  // The class-wide push: back into the pool registered for the object's linkage, else into the
  // pool that holds it active.
  static void pushBack(const MemberPtr& object);
  // `clear` of the pool of every registered linkage.
  static void clearAll();
  // The class "gameobject" falls back to.
  static void setGameObjectClass(ClassPtr cls);

  static std::shared_ptr<Pool> poolOf(const ClassPtr& cls);
  static const std::unordered_map<std::string, ClassPtr>& linkages();
  static const std::unordered_set<MemberPtr>& all();
  // Forgets every registry (for tests).
  static void resetRegistries();

 private:
  explicit Pool(ClassPtr cls) : className_(std::move(cls)) {}
  MemberPtr build(const std::optional<runtime::Value>& argument) const;

  ClassPtr className_;
  std::unordered_set<MemberPtr> active_;
  std::vector<MemberPtr> inactive_;  // _inactive: oldest first, each once
};

}  // namespace plox
