#pragma once
// Template clips by instance name, and fresh copies of them. Every clip registered here is taken
// off the display and kept as the template of its name; `get` hands out a copy: one given back
// earlier when one waits, else a new instance of the template's symbol (its authored children
// and frames, nothing of what was done to the template at run time), named like the template.
//
// One shared instance holds the state; the operations are class-wide.
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "runtime/display/DisplayObjectContainer.hpp"
#include "runtime/display/MovieClip.hpp"

namespace plox {

class MCPool {
 public:
  using ClipPtr = std::shared_ptr<runtime::MovieClip>;

  static MCPool& instance();

  // Every direct child clip of the clip, in stacking order, becomes a template (set). Children
  // that are not clips stay where they are.
  static void scan(const runtime::DisplayObjectContainerPtr& clip);
  // Takes the clip off the display as the template of the name (its instance name by default);
  // a later set of the same name replaces the template and forgets the copies waiting for it.
  // Nothing without a clip.
  static void set(const ClipPtr& clip = nullptr,
                  const std::optional<std::string>& name = std::nullopt);
  // A copy for the name, named like it; nullptr (and the trace lines "NAME DOESNT EXIST" and
  // "NO MC FOR NAME") when the name has no template.
  static ClipPtr get(const std::string& name);
  // The copy leaves the display and waits to be handed out again for its name.
  static void remove(const ClipPtr& copy);
  // remove of every copy handed out.
  static void clear();
  // Whether the name has a template.
  static bool has(const std::string& name);
  // Forgets every template and copy (tests).
  static void reset();

  // The templates, taken off the display.
  std::map<std::string, ClipPtr> MC;
  // Every copy handed out, with the template name it was made for.
  std::unordered_map<ClipPtr, std::string> instance_name;
  // Copies given back, oldest first.
  std::map<std::string, std::deque<ClipPtr>> _unused;

 private:
  ClipPtr take(const std::string& name);
};

}  // namespace plox
