#pragma once
// JSON rules shared by the JSON codec and the store files, so both read and write numbers alike.
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "runtime/core/Value.hpp"

namespace runtime::jsonrules {

using Json = nlohmann::ordered_json;

// A finite number as JSON: whole numbers a double holds exactly are written without a fraction
// ("500", not "500.0"); -0 keeps its sign as a real.
inline Json finiteNumber(double d) {
  if (d == std::trunc(d) && std::fabs(d) <= 9007199254740992.0 && !(d == 0 && std::signbit(d))) {
    return static_cast<std::int64_t>(d);
  }
  return d;
}

// A JSON null, boolean, number or string as a Value; false for anything else.
inline bool scalarToValue(const Json& j, Value& out) {
  switch (j.type()) {
    case Json::value_t::null:
      out = Value::null();
      return true;
    case Json::value_t::boolean:
      out = Value(j.get<bool>());
      return true;
    case Json::value_t::number_integer:
      out = Value(static_cast<double>(j.get<std::int64_t>()));
      return true;
    case Json::value_t::number_unsigned:
      out = Value(static_cast<double>(j.get<std::uint64_t>()));
      return true;
    case Json::value_t::number_float:
      out = Value(j.get<double>());
      return true;
    case Json::value_t::string:
      out = Value(j.get_ref<const std::string&>());
      return true;
    default:
      return false;
  }
}

}  // namespace runtime::jsonrules
