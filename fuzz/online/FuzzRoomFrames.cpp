// Reads arbitrary bytes as the stream a room server sends: frames split off one by one, each
// body parsed as JSON and turned into a message. A message that comes out is bounded, and a
// relayed one carries its sender first and is never of a type only the server sends.
#include <cstddef>
#include <cstdint>
#include <string>

#include "runtime/io/JSON.hpp"
#include "runtime/online/RoomConnection.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using runtime::RoomConnection;
  std::string buffer(reinterpret_cast<const char*>(data), size);
  bool bad = false;
  while (auto body = RoomConnection::takeFrame(buffer, bad)) {
    if (body->empty() || body->size() > RoomConnection::MAX_FRAME_BYTES) __builtin_trap();
    const runtime::Value frame = runtime::JSON::parse(*body);
    std::string why;
    const auto message = RoomConnection::messageOf(frame, why);
    if (!message) {
      if (why.empty()) __builtin_trap();
      continue;
    }
    if (message->type.empty() || message->length() > RoomConnection::MAX_VALUES + 1)
      __builtin_trap();
    if (frame["op"].asString() == "relay") {
      if (RoomConnection::isServerType(message->type)) __builtin_trap();
      if (message->getString(0) != frame["sender"].asString()) __builtin_trap();
    }
  }
  if (bad && !buffer.empty()) __builtin_trap();
  return 0;
}
