#pragma once
// Named persistent stores of keys to Values ("local shared objects"). Each store is one JSON file
// <storage directory>/<name>.json. getLocal reads it once and hands out the same object for the
// same name; `data()` is a live node that callers change in place; `flush()` writes it atomically.
// Objects of classes registered in ClassAliases are stored tagged with their alias and read back as
// that class. A file that was read whole but is no store is corrupt: it is moved aside (file name +
// ".corrupt-" + UTC time) and reported, and the store starts empty. A file that cannot be read at
// all stays where it is: the store starts empty and is never written in this run, so nothing is
// overwritten unseen.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/Object.hpp"
#include "runtime/core/Value.hpp"

namespace runtime {

class SharedObject : public Object {
 public:
  // The store of that name, loaded from disk on first use; nullptr (and a trace line) for a name
  // that is empty, longer than MAX_NAME_LENGTH or holds anything but A-Z, a-z, 0-9, "_" and "-".
  static std::shared_ptr<SharedObject> getLocal(const std::string& name);
  static bool isValidName(std::string_view name);
  static constexpr std::size_t MAX_NAME_LENGTH = 128;

  // Where the files live: the directory set (e.g. by --data-dir), else $XDG_DATA_HOME/vantrel,
  // else ~/.local/share/vantrel. An empty text restores the default.
  static void setStorageDirectory(std::string dir);
  static std::string storageDirectory();

  // Writes every open store that holds something or has a file (for the program's exit).
  static void flushAll();
  // Forgets the open stores without writing them (tests; a later getLocal reads the file again).
  static void resetForTests();

  const std::string& name() const { return name_; }
  // The store's contents: a node whose named members are the keys.
  const Value& data() const { return data_; }
  // Writes the contents now; false (and a trace line) when they could not be written.
  [[nodiscard]] bool flush();
  // Empties the store and removes its file.
  void clear();
  bool isEmpty() const;
  // The number of keys.
  std::size_t size() const;
  std::string filePath() const;

  // The JSON text that flush writes (nullopt when a value cannot be stored) and its reverse.
  [[nodiscard]] static std::optional<std::string> encode(const Value& data);
  [[nodiscard]] static std::optional<Value> decode(std::string_view text,
                                                   std::string* why = nullptr);

  explicit SharedObject(std::string name);

 private:
  void load();

  std::string name_;
  Value data_;
  // Set when the file could not be read, or was corrupt and could not be moved aside: flushing
  // would destroy it.
  bool writeBlocked_ = false;
};

}  // namespace runtime
