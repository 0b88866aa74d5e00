#pragma once
// Callables with identity. Registries keyed "by the function itself" need to tell whether two
// callables are the same one, which std::function cannot: an Fn carries a key beside the
// function. Keys come from
//   - Fn::member(obj, &Class::method): the address of obj's Class part and the member-pointer
//     bytes;
//   - a plain function pointer: its address;
//   - Fn::keyed(owner, token, f): an explicit owner address and token;
//   - any other callable: a fresh unique token, so only copies of that Fn compare equal.
// Calling an empty Fn does nothing and returns a value-initialised result.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace runtime {

// What makes two Fn the same callable.
struct FnKey {
  enum Kind : std::uint8_t { NONE, TOKEN, FUNCTION, MEMBER };
  Kind kind = NONE;
  const void* object = nullptr;  // member: the object; token: optional owner
  std::uintptr_t token = 0;      // token or function address
  std::array<unsigned char, 2 * sizeof(void*)> method{};

  friend bool operator==(const FnKey& a, const FnKey& b) {
    return a.kind == b.kind && a.object == b.object && a.token == b.token && a.method == b.method;
  }

  // A token no other unique() call returns.
  static std::uintptr_t uniqueToken() {
    static std::atomic<std::uintptr_t> next{0};
    return ++next;
  }
};

template <class Sig>
class Fn;

template <class R, class... A>
class Fn<R(A...)> {
 public:
  using Function = std::function<R(A...)>;

  Fn() = default;
  Fn(std::nullptr_t) {}  // NOLINT: an empty Fn where a callback is optional

  // A free function: the same function pointer is the same Fn.
  Fn(R (*f)(A...)) : fn_(f) {  // NOLINT: implicit like std::function
    if (f) {
      key_.kind = FnKey::FUNCTION;
      key_.token = reinterpret_cast<std::uintptr_t>(f);
    } else {
      fn_ = nullptr;
    }
  }

  // Any other callable gets an identity of its own, shared by its copies.
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Fn> &&
                                              !std::is_same_v<std::decay_t<F>, std::nullptr_t> &&
                                              !std::is_pointer_v<std::decay_t<F>> &&
                                              std::is_invocable_v<F&, A...>>>
  Fn(F&& f) : fn_(std::forward<F>(f)) {  // NOLINT: implicit like std::function
    if (fn_) {
      key_.kind = FnKey::TOKEN;
      key_.token = FnKey::uniqueToken();
    }
  }

  // An explicit key: the same (owner, token) is the same Fn whatever the function.
  template <class F>
  static Fn keyed(const void* owner, std::uintptr_t token, F&& f) {
    Fn r;
    r.fn_ = Function(std::forward<F>(f));
    r.key_.kind = FnKey::TOKEN;
    r.key_.object = owner;
    r.key_.token = token;
    return r;
  }

  // obj->method(args...). The method may take the signature's arguments or none at all.
  // The caller keeps obj alive while the Fn is registered (or uses the shared_ptr form).
  template <class T, class M>
  static Fn member(T* obj, M method) {
    static_assert(std::is_member_function_pointer_v<M>);
    Fn r;
    if (!obj || !method) return r;
    r.fn_ = [obj, method](A... args) -> R {
      return invokeMember(obj, method, std::forward<A>(args)...);
    };
    r.setMemberKey(obj, method);
    return r;
  }

  // As above, but holds the object weakly: once it died, calls do nothing.
  template <class T, class M>
  static Fn member(const std::shared_ptr<T>& obj, M method) {
    static_assert(std::is_member_function_pointer_v<M>);
    Fn r;
    if (!obj || !method) return r;
    std::weak_ptr<T> weak = obj;
    r.fn_ = [weak, method](A... args) -> R {
      if (std::shared_ptr<T> o = weak.lock())
        return invokeMember(o.get(), method, std::forward<A>(args)...);
      if constexpr (!std::is_void_v<R>) return R{};
    };
    r.setMemberKey(obj.get(), method);
    return r;
  }

  R operator()(A... args) const {
    if (!fn_) {
      if constexpr (std::is_void_v<R>) {
        return;
      } else {
        return R{};
      }
    }
    return fn_(std::forward<A>(args)...);
  }

  explicit operator bool() const { return static_cast<bool>(fn_); }
  const FnKey& key() const { return key_; }
  const Function& function() const { return fn_; }

  // Same key, same callable. Two empty Fn are equal.
  friend bool operator==(const Fn& a, const Fn& b) { return a.key_ == b.key_; }

 private:
  template <class T, class M, class... P>
  static R invokeMember(T* obj, M method, P&&... args) {
    if constexpr (std::is_invocable_v<M, T*, P...>) {
      if constexpr (std::is_void_v<R>) {
        std::invoke(method, obj, std::forward<P>(args)...);
      } else {
        return static_cast<R>(std::invoke(method, obj, std::forward<P>(args)...));
      }
    } else {
      static_assert(std::is_invocable_v<M, T*>, "the method takes neither the arguments nor none");
      if constexpr (std::is_void_v<R>) {
        std::invoke(method, obj);
      } else {
        return static_cast<R>(std::invoke(method, obj));
      }
    }
  }

  template <class M>
  struct MemberClass;
  template <class C, class F>
  struct MemberClass<F C::*> {
    using type = C;
  };

  template <class T, class M>
  void setMemberKey(T* obj, M method) {
    static_assert(sizeof(M) <= sizeof(FnKey::method), "member pointer larger than expected");
    key_.kind = FnKey::MEMBER;
    // The address of the subobject that declares the method: the same through any derived or
    // sibling pointer, and the same in constructors and destructors as afterwards.
    using C = typename MemberClass<M>::type;
    key_.object = static_cast<const void*>(static_cast<const C*>(obj));
    std::memcpy(key_.method.data(), &method, sizeof(M));
  }

  Function fn_;
  FnKey key_;
};

// An ordered set of callables keyed by identity. Adding a key already present does nothing.
// A walk (call/forEach) runs over the entries present when it started: an entry removed by a
// callee is no longer called, an entry added waits for the next walk. The registry itself may be
// destroyed by a callee; the walk then stops touching it.
template <class Sig>
class FnRegistry;

template <class R, class... A>
class FnRegistry<R(A...)> {
 public:
  using Callable = Fn<R(A...)>;

  FnRegistry() = default;
  FnRegistry(const FnRegistry&) = delete;
  FnRegistry& operator=(const FnRegistry&) = delete;
  ~FnRegistry() { clear(); }

  // False (and no change) when the key is present or the Fn is empty.
  bool add(Callable f) {
    if (!f || contains(f)) return false;
    entries_.push_back(std::make_shared<Entry>(Entry{std::move(f), false}));
    return true;
  }

  bool remove(const Callable& f) { return removeKey(f.key()); }

  bool removeKey(const FnKey& key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->fn.key() == key) {
        (*it)->removed = true;
        entries_.erase(it);
        return true;
      }
    }
    return false;
  }

  bool contains(const Callable& f) const { return containsKey(f.key()); }
  bool containsKey(const FnKey& key) const {
    for (const auto& e : entries_) {
      if (e->fn.key() == key) return true;
    }
    return false;
  }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }

  void clear() {
    for (auto& e : entries_) e->removed = true;
    entries_.clear();
  }

  // Calls every entry with the same arguments (results are dropped).
  template <class... P>
  void call(P&&... args) const {
    std::vector<std::shared_ptr<Entry>> snapshot = entries_;
    for (const auto& e : snapshot) {
      if (e->removed) continue;
      e->fn(args...);
    }
  }

  // Visits each entry's Fn with the same tolerance as call().
  template <class V>
  void forEach(V&& visit) const {
    std::vector<std::shared_ptr<Entry>> snapshot = entries_;
    for (const auto& e : snapshot) {
      if (e->removed) continue;
      visit(e->fn);
    }
  }

 private:
  struct Entry {
    Callable fn;
    bool removed;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
};

template <class Sig>
using FnSet = FnRegistry<Sig>;

}  // namespace runtime
