#pragma once
// Members by name. Objects that answer calls by name (toggle handlers "on_" + name, level hooks,
// game objects and their behaviours) implement this interface, usually from one table per class
// filled once. A name the object does not have does nothing and gives undefined.
#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "runtime/core/Value.hpp"

namespace plox {

class Members {
 public:
  virtual ~Members() = default;

  virtual bool hasMember(std::string_view name) const = 0;
  // Extra arguments reach the member as the list; missing ones read as undefined.
  virtual runtime::Value callMember(std::string_view name, const runtime::Args& args = {}) = 0;

  // A table from name to member of class T. Member functions are adapted: each parameter is
  // taken from the argument at its position (bool by truthiness, numbers by number conversion,
  // text by text form, Value as it is, `const runtime::Args&` takes the whole list).
  template <class T>
  class Table {
   public:
    using Method = std::function<runtime::Value(T&, const runtime::Args&)>;

    // Adding a name again replaces its member.
    Table& add(std::string name, Method method) {
      if (method) methods_.insert_or_assign(std::move(name), std::move(method));
      return *this;
    }

    template <class R, class C, class... P, std::enable_if_t<std::is_base_of_v<C, T>, int> = 0>
    Table& add(std::string name, R (C::*method)(P...)) {
      if (!method) return *this;
      return add(std::move(name), Method([method](T& self, const runtime::Args& args) {
                   return invoke(self, method, args, std::index_sequence_for<P...>{});
                 }));
    }

    // Every member of a base class's table that this table does not name itself.
    template <class B, std::enable_if_t<std::is_base_of_v<B, T>, int> = 0>
    Table& inherit(const Table<B>& base) {
      for (const auto& [name, method] : base.methods()) {
        if (methods_.count(name)) continue;
        typename Table<B>::Method m = method;
        methods_.emplace(name, [m](T& self, const runtime::Args& args) { return m(self, args); });
      }
      return *this;
    }

    bool has(std::string_view name) const { return methods_.find(name) != methods_.end(); }

    runtime::Value call(T& self, std::string_view name, const runtime::Args& args = {}) const {
      auto it = methods_.find(name);
      if (it == methods_.end()) return runtime::Value();
      // A copy: the member may change the table (a table is normally filled once).
      Method m = it->second;
      return m(self, args);
    }

    const std::map<std::string, Method, std::less<>>& methods() const { return methods_; }

   private:
    template <class P>
    static auto arg(const runtime::Args& args, std::size_t i) {
      using D = std::remove_cv_t<std::remove_reference_t<P>>;
      static const runtime::Value none;
      const runtime::Value& v = i < args.size() ? args[i] : none;
      if constexpr (std::is_same_v<D, runtime::Args>) {
        return std::cref(args);
      } else if constexpr (std::is_same_v<D, runtime::Value>) {
        return v;
      } else if constexpr (std::is_same_v<D, bool>) {
        return v.toBoolean();
      } else if constexpr (std::is_integral_v<D>) {
        return static_cast<D>(v.toInt32());
      } else if constexpr (std::is_floating_point_v<D>) {
        return static_cast<D>(v.toNumber());
      } else if constexpr (std::is_same_v<D, std::string>) {
        return v.toString();
      } else {
        static_assert(std::is_same_v<D, runtime::Value>,
                      "no conversion from a value to this parameter");
      }
    }

    template <class R, class C, class... P, std::size_t... I>
    static runtime::Value invoke(T& self, R (C::*method)(P...), const runtime::Args& args,
                                 std::index_sequence<I...>) {
      if constexpr (std::is_void_v<R>) {
        (self.*method)(arg<P>(args, I)...);
        return runtime::Value();
      } else {
        return runtime::Value((self.*method)(arg<P>(args, I)...));
      }
    }

    std::map<std::string, Method, std::less<>> methods_;
  };
};

}  // namespace plox
