/*
 * Keeps named stores of Values in memory and saves each as one JSON file in the storage directory.
 * getLocal opens a store once per name, loads its file and from then on returns the same object;
 * changes reach the disk only through flush, flushAll or clear. Encoder and Decoder are mirror
 * images that carry what plain JSON cannot hold, such as undefined, NaN, mixed nodes and typed
 * records, in objects whose keys start with "$". A file that cannot be read, or is corrupt and
 * cannot be moved aside, sets writeBlocked_, after which neither flush nor clear touches it.
 */
#include "runtime/io/SharedObject.hpp"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "runtime/core/Trace.hpp"
#include "runtime/core/Utf8.hpp"
#include "runtime/io/AtomicFile.hpp"
#include "runtime/io/ClassAliases.hpp"
#include "runtime/io/JsonRules.hpp"

namespace runtime {
namespace {

using Json = nlohmann::ordered_json;

// Written into each file's header and compared by decode; changing it makes existing files count
// as corrupt, and load then moves them aside.
constexpr const char* kFormat = "vantrel-store";
constexpr int kVersion = 1;
// Counts every value on the way down, scalars included, so a scalar inside 512 nested nodes is
// already refused. Encoder and Decoder must count alike, or a store could be written that cannot
// be read back.
constexpr int kMaxDepth = 512;

// Tags of values plain JSON cannot hold. Member names that start with "$" are written with one
// more "$", so a single "$" at the start of a key always marks a tag.
constexpr const char* kUndefined = "$undefined";
constexpr const char* kNumber = "$number";
constexpr const char* kList = "$list";
constexpr const char* kMembers = "$members";
constexpr const char* kClass = "$class";
constexpr const char* kValue = "$value";

// Empty means that no directory was set and storageDirectory works one out from the environment.
std::string& configuredDirectory() {
  static std::string dir;
  return dir;
}

// Owns the open stores, so a store and its unsaved data live on when callers drop their pointers.
std::map<std::string, std::shared_ptr<SharedObject>>& openStores() {
  static std::map<std::string, std::shared_ptr<SharedObject>> stores;
  return stores;
}

// The pair must stay exact inverses: "$list" is stored as "$$list" and read back as "$list", and a
// lone "$" becomes "$$" and returns as "$". Without the extra sign a member named "$list" would be
// taken for a tag.
std::string escapeKey(const std::string& k) { return (!k.empty() && k[0] == '$') ? "$" + k : k; }
std::string unescapeKey(const std::string& k) {
  return (k.size() >= 2 && k[0] == '$' && k[1] == '$') ? k.substr(1) : k;
}

struct Encoder {
  // Holds just the nodes between the root and the current one, so a node reached twice by separate
  // branches is written twice, and only one inside itself is refused.
  std::unordered_set<const Node*> path;
  std::string fault;

  bool encode(const Value& v, int depth, Json& out) {
    if (depth >= kMaxDepth) {
      fault = "nesting deeper than " + std::to_string(kMaxDepth);
      return false;
    }
    switch (v.type()) {
      case Value::Type::UNDEFINED:
      case Value::Type::FUNCTION:  // code is never stored
        out = Json::object({{kUndefined, true}});
        return true;
      case Value::Type::NUL:
        out = nullptr;
        return true;
      case Value::Type::BOOL:
        out = v.asBool();
        return true;
      case Value::Type::NUMBER: {
        double d = v.asNumber();
        // JSON has no form for these, and the library would print them as null, so they travel as
        // tagged names.
        if (std::isnan(d)) {
          out = Json::object({{kNumber, "NaN"}});
        } else if (std::isinf(d)) {
          out = Json::object({{kNumber, d > 0 ? "Infinity" : "-Infinity"}});
        } else {
          out = jsonrules::finiteNumber(d);
        }
        return true;
      }
      case Value::Type::STRING:
        out = v.asString();
        return true;
      case Value::Type::NODE:
        return encodeNode(*v.asNode(), depth, out);
      case Value::Type::OBJECT: {
        const ObjectPtr& o = v.asObject();
        const ClassAliases::Entry* e = ClassAliases::forObject(*o);
        if (!e) {
          trace("SharedObject: an object of a class without an alias is stored as null");
          out = nullptr;
          return true;
        }
        // Alias and converter are copied out first, so the entry is no longer needed once the
        // converter runs, even if that code changes the registered aliases.
        std::string alias = e->alias;
        auto to = e->toValue;
        Json fields;
        // The converter may return another typed object, which is encoded in turn; the depth limit
        // ends a chain that never reaches plain data.
        if (!encode(to(*o), depth + 1, fields)) return false;
        out = Json::object({{kClass, alias}, {kValue, std::move(fields)}});
        return true;
      }
    }
    out = nullptr;
    return true;
  }

  // Picks one of three shapes: an object for named members or an empty node, an array for list
  // entries alone, and a "$list" and "$members" pair for both. An empty list therefore comes back
  // as an empty node.
  bool encodeNode(const Node& n, int depth, Json& out) {
    if (!path.insert(&n).second) {
      fault = "a node contains itself";
      return false;
    }
    Json list = Json::array();
    for (const Value& e : n.list()) {
      Json j;
      if (!encode(e, depth + 1, j)) return false;
      list.push_back(std::move(j));
    }
    Json members = Json::object();
    for (const auto& [name, value] : n.members()) {
      // A function among the members is left out, while one in the list above is stored as
      // undefined, since dropping it would shift the entries after it. Undefined members are kept,
      // by their tag.
      if (value.isCallable()) continue;
      Json j;
      if (!encode(value, depth + 1, j)) return false;
      members[escapeKey(name)] = std::move(j);
    }
    path.erase(&n);
    if (n.length() == 0) {
      out = std::move(members);
    } else if (n.memberCount() == 0) {
      out = std::move(list);
    } else {
      out = Json::object({{kList, std::move(list)}, {kMembers, std::move(members)}});
    }
    return true;
  }
};

struct Decoder {
  std::string fault;

  bool decode(const Json& j, int depth, Value& out) {
    if (depth >= kMaxDepth) {
      fault = "nesting deeper than " + std::to_string(kMaxDepth);
      return false;
    }
    // Handles null, booleans, numbers and strings; just arrays and objects go on to the switch.
    if (jsonrules::scalarToValue(j, out)) return true;
    switch (j.type()) {
      case Json::value_t::array: {
        out = Value::node();
        for (const Json& e : j) {
          Value v;
          if (!decode(e, depth + 1, v)) return false;
          out.push(std::move(v));
        }
        return true;
      }
      case Json::value_t::object:
        return decodeObject(j, depth, out);
      default:
        fault = "unexpected value";
        return false;
    }
  }

  // Tag keys are tested before the object is taken as plain members. This cannot confuse stored
  // data with tags, because escapeKey gave each member name starting with "$" a second one.
  bool decodeObject(const Json& j, int depth, Value& out) {
    if (j.contains(kUndefined)) {
      out = Value();
      return true;
    }
    if (j.contains(kNumber)) {
      const Json& s = j[kNumber];
      if (s == "NaN") {
        out = Value(std::nan(""));
      } else if (s == "Infinity") {
        out = Value(HUGE_VAL);
      } else if (s == "-Infinity") {
        out = Value(-HUGE_VAL);
      } else {
        fault = "bad number tag";
        return false;
      }
      return true;
    }
    if (j.contains(kClass)) {
      if (!j[kClass].is_string() || !j.contains(kValue)) {
        fault = "bad record tag";
        return false;
      }
      std::string alias = j[kClass].get<std::string>();
      Value fields;
      // The fields are decoded before the alias is looked up, because records nested in them run
      // converters of their own, and an entry found earlier might not outlast those calls.
      if (!decode(j[kValue], depth + 1, fields)) return false;
      const ClassAliases::Entry* e = ClassAliases::forAlias(alias);
      if (!e) {
        trace("SharedObject: no class registered for alias " + quote(alias) +
              "; read as plain data");
        // The fields survive as a plain node, but the class tag does not: a later flush writes
        // them without it.
        out = std::move(fields);
        return true;
      }
      auto from = e->fromValue;
      ObjectPtr o;
      try {
        o = from(fields);
      } catch (const std::exception& ex) {
        trace("SharedObject: record " + quote(alias) + " could not be rebuilt (" + ex.what() + ")");
      }
      // A converter that throws or returns null costs only the type; the fields are kept as plain
      // data.
      out = o ? Value(std::move(o)) : std::move(fields);
      return true;
    }
    if (j.contains(kList) || j.contains(kMembers)) {
      // Either tag may stand alone; the absent part is simply empty.
      const Json* list = j.contains(kList) ? &j[kList] : nullptr;
      const Json* members = j.contains(kMembers) ? &j[kMembers] : nullptr;
      if ((list && !list->is_array()) || (members && !members->is_object())) {
        fault = "bad node tag";
        return false;
      }
      out = Value::node();
      if (list) {
        for (const Json& e : *list) {
          Value v;
          if (!decode(e, depth + 1, v)) return false;
          out.push(std::move(v));
        }
      }
      if (members) return decodeMembers(*members, depth, out);
      return true;
    }
    out = Value::node();
    return decodeMembers(j, depth, out);
  }

  // Takes the depth of the node that owns the members, so members below "$members" count the same
  // as those of a plain object, just as in encodeNode.
  bool decodeMembers(const Json& j, int depth, Value& node) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      Value v;
      if (!decode(*it, depth + 1, v)) return false;
      node.set(unescapeKey(it.key()), std::move(v));
    }
    return true;
  }
};

// The form has neither separators nor colons, so it fits in a file name, and names built from it
// sort by time.
std::string utcStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

// Moves `path` to a free "<path>.corrupt-<time>[-n]" name; returns it, or empty on failure.
std::string moveAside(const std::string& path) {
  std::string base = path + ".corrupt-" + utcStamp();
  // The stamp is only exact to the second, so a second file set aside within it gets "-1", the
  // next "-2", and so on; after 1000 taken names the move fails.
  for (int n = 0; n < 1000; ++n) {
    std::string aside = n == 0 ? base : base + "-" + std::to_string(n);
    // link() fails when the name is taken, so nothing earlier is ever replaced.
    if (::link(path.c_str(), aside.c_str()) == 0) {
      ::unlink(path.c_str());
      return aside;
    }
    if (errno == EEXIST) continue;
    // No hard links here (or not a regular file): rename after checking the name is free.
    if (::access(aside.c_str(), F_OK) != 0 && ::rename(path.c_str(), aside.c_str()) == 0)
      return aside;
    return {};
  }
  return {};
}

}  // namespace

// The name becomes part of a file path. Without "/" and "." among the allowed characters it cannot
// point outside the storage directory, and the explicit ranges do not depend on the locale.
bool SharedObject::isValidName(std::string_view name) {
  if (name.empty() || name.size() > MAX_NAME_LENGTH) return false;
  for (char c : name) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::shared_ptr<SharedObject> SharedObject::getLocal(const std::string& name) {
  if (!isValidName(name)) {
    trace("SharedObject: refused store name (use 1 to " + std::to_string(MAX_NAME_LENGTH) +
          " of A-Z, a-z, 0-9, _ and -)");
    return nullptr;
  }
  auto& stores = openStores();
  auto it = stores.find(name);
  if (it != stores.end()) return it->second;
  // Loading happens before the store is entered in the map. A failed load still gives a usable,
  // empty store; nullptr is returned only for a refused name.
  auto so = std::make_shared<SharedObject>(name);
  so->load();
  stores.emplace(name, so);
  return so;
}

// Starts with an empty node and does not touch the disk, so data_ is a node even when load finds
// nothing.
SharedObject::SharedObject(std::string name) : name_(std::move(name)), data_(Value::node()) {}

void SharedObject::setStorageDirectory(std::string dir) {
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // Stores already open keep their data but not their place: filePath is worked out anew on each
  // call, so their next flush goes to the new directory.
  configuredDirectory() = std::move(dir);
}

std::string SharedObject::storageDirectory() {
  if (!configuredDirectory().empty()) return configuredDirectory();
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Relative values are invalid by the XDG rules and ignored.
  if (xdg && xdg[0] == '/') return std::string(xdg) + "/vantrel";
  std::string home;
  // An unset or relative HOME falls through to the user database, and if that has nothing either,
  // the path starts at the working directory. With HOME as "/h" the result lies under
  // "/h/.local/share".
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
    home = h;
  } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  }
  if (home.empty()) home = ".";
  return home + "/.local/share/vantrel";
}

std::string SharedObject::filePath() const { return storageDirectory() + "/" + name_ + ".json"; }

void SharedObject::flushAll() {
  for (auto& [name, so] : openStores()) {
    // Each store traces why it could not be written; the others are still written.
    if (!so->isEmpty() || ::access(so->filePath().c_str(), F_OK) == 0) (void)so->flush();
  }
}

void SharedObject::resetForTests() { openStores().clear(); }

bool SharedObject::isEmpty() const { return size() == 0; }
std::size_t SharedObject::size() const { return data_.size(); }

std::optional<std::string> SharedObject::encode(const Value& data) {
  try {
    Encoder enc;
    Json body;
    if (!enc.encode(data, 0, body)) {
      trace("SharedObject: cannot store the data (" + enc.fault + ")");
      return std::nullopt;
    }
    Json file =
        Json::object({{"format", kFormat}, {"version", kVersion}, {"data", std::move(body)}});
    // One space of indent gives a file with a line per entry, and text that is not UTF-8 gets
    // replacement characters instead of making dump throw.
    return file.dump(1, ' ', false, Json::error_handler_t::replace) + "\n";
  } catch (const std::exception& e) {
    trace(std::string("SharedObject: cannot store the data (") + e.what() + ")");
    return std::nullopt;
  }
}

std::optional<Value> SharedObject::decode(std::string_view text, std::string* why) {
  try {
    Json file = Json::parse(text.begin(), text.end());
    if (!file.is_object() || file.value("format", "") != kFormat || !file.contains("data")) {
      if (why) *why = "not a store file";
      return std::nullopt;
    }
    // Versions count up from 1; anything else was not written by a store.
    const Json& version = file["version"];
    bool known = version.is_number_unsigned() && version.get<std::uint64_t>() >= 1 &&
                 version.get<std::uint64_t>() <= static_cast<std::uint64_t>(kVersion);
    if (!known) {
      if (why) *why = "unknown store version";
      return std::nullopt;
    }
    Decoder dec;
    Value data;
    if (!dec.decode(file["data"], 0, data)) {
      if (why) *why = dec.fault;
      return std::nullopt;
    }
    // A scalar, or a record that its converter turned into an object, cannot serve as data_, whose
    // members and entries are the store.
    if (!data.isNode()) {
      if (why) *why = "the data is not a record";
      return std::nullopt;
    }
    // The parse error is caught ahead of the general case so that only its position is reported,
    // not the library's message, which can quote the text.
    return data;
  } catch (const nlohmann::json::parse_error& e) {
    if (why) *why = "malformed JSON at byte " + std::to_string(e.byte);
  } catch (const std::exception& e) {
    if (why) *why = e.what();
  }
  return std::nullopt;
}

void SharedObject::load() {
  std::string path = filePath();
  AtomicFile::removeStaleTemporaries(path);
  std::string error;
  bool missing = false;
  std::optional<std::string> text = AtomicFile::read(path, &error, &missing);
  // No file is the normal state of a new store: it stays empty, nothing is traced and flush may
  // create the file.
  if (!text && missing) return;
  if (!text) {
    // The file may be whole and fine: a permission, a failing disk or too many open files say
    // nothing about its content, so it stays where it is and is never written over.
    writeBlocked_ = true;
    trace("SharedObject: store \"" + name_ + "\" cannot be read (" + error +
          "); the file is kept as it is, the store starts empty and will not be written");
    return;
  }
  std::string why;
  std::optional<Value> data = decode(*text, &why);
  if (data) {
    data_ = std::move(*data);
    return;
  }
  // Read whole and still not a store: corrupt. It is kept aside, never thrown away.
  std::string aside = moveAside(path);
  // With the corrupt file still in its place, the next flush would replace it, so writing is
  // blocked. Once it has been moved aside the path is free and the store can be saved again.
  if (aside.empty()) {
    writeBlocked_ = true;
    trace("SharedObject: store \"" + name_ + "\" is corrupt (" + why +
          ") and cannot be moved aside; it starts empty and will not be written");
    return;
  }
  trace("SharedObject: store \"" + name_ + "\" is corrupt (" + why + "); moved to " + aside +
        " and started empty");
}

bool SharedObject::flush() {
  if (writeBlocked_) {
    trace("SharedObject: store \"" + name_ + "\" not written: its unreadable file is kept");
    return false;
  }
  // Encoding comes before any work on the disk, so data that cannot be stored leaves the previous
  // file as it was.
  std::optional<std::string> text = encode(data_);
  if (!text) return false;
  std::string dir = storageDirectory();
  std::string error;
  // The write is tried only once the folder exists, and error holds the reason of whichever step
  // failed.
  if (!AtomicFile::makeDirectories(dir, &error) || !AtomicFile::write(filePath(), *text, &error)) {
    trace("SharedObject: store \"" + name_ + "\" not written (" + error + ")");
    return false;
  }
  return true;
}

void SharedObject::clear() {
  // The node is emptied in place rather than replaced, so code that already holds it sees the
  // cleared store too.
  if (data_.asNode()) data_.asNode()->clear();
  if (writeBlocked_) return;
  // A file that was never written counts as removed, so ENOENT is not traced.
  if (::unlink(filePath().c_str()) != 0 && errno != ENOENT) {
    trace("SharedObject: store \"" + name_ + "\" file could not be removed");
  }
}

}  // namespace runtime
