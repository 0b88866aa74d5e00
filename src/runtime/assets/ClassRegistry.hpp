#pragma once
// Classes by name, for making objects from names found in content (the framework's attach,
// symbols that carry a class). Each layer registers its own classes explicitly with one
// registration function; nothing registers itself behind the program's back.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Object.hpp"
#include "runtime/core/Value.hpp"

namespace runtime {

class ClassRegistry {
 public:
  // Builds an object; `arg` is undefined when the caller gives no argument.
  using Constructor = std::function<ObjectPtr(const Value& arg)>;

  // The program's registry.
  static ClassRegistry& global();

  // Registers (or replaces) a class.
  void add(const std::string& name, Constructor make);
  // Registers (or replaces) a name that makes an instance of a library symbol (see
  // AssetLibrary::registerSymbols): create() finds it like a class, getClass() does not.
  void addSymbol(const std::string& name, Constructor make);
  // A class made without arguments, for example a clip class of library symbols.
  template <class T>
  void addDefault(const std::string& name) {
    add(name, [](const Value&) -> ObjectPtr { return std::make_shared<T>(); });
  }
  bool has(const std::string& name) const { return classes_.count(name) != 0; }
  // The constructor registered under a name (empty when there is none).
  Constructor get(const std::string& name) const;
  // The same, but only for a class added with add(), not for a symbol's name.
  Constructor getClass(const std::string& name) const;
  // A new object of the class, or nullptr when no class has that name (never an error).
  ObjectPtr create(const std::string& name, const Value& arg = Value()) const;
  void remove(const std::string& name) { classes_.erase(name); }
  void clear() { classes_.clear(); }
  std::vector<std::string> names() const;

 private:
  struct Entry {
    Constructor make;
    bool symbol = false;
  };
  std::map<std::string, Entry> classes_;
};

}  // namespace runtime
