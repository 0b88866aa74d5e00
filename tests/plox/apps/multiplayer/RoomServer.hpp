/*
 * Speaks a small protocol of JSON objects, each behind a 4-byte length, over plain sockets. One
 * thread polls the listener and the clients, collects bytes until a frame is complete and passes
 * it to handle(), which turns a connection into a joined user and relays what that user sends. The
 * test's thread writes to the same sockets through the scripted calls, so both sides share the
 * client list under one mutex. A test calls start() first, then issues a key for each join it
 * expects, and stop() ends the thread before the sockets are closed.
 */
#pragma once
// A loopback room server for the tests: 127.0.0.1 at a free port, on its own thread. It admits
// a connection whose join key was issued (issue()), answers "getUserList", announces joins and
// leaves and relays messages with the sender it knows. Scripted peers join, speak and leave
// without a socket; raw() pushes any bytes to the connected clients.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "runtime/core/Node.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/io/JSON.hpp"

namespace testing_support {

class RoomServer {
 public:
  // What the server received from a client, in order.
  struct Received {
    // The user is the one the join key was issued for, not a name the client gave.
    std::string user, type;
    runtime::Value value;
  };
  // How the server answers a join.
  enum class Answer { Admit, Refuse, Garbage, Silent };

  ~RoomServer() { stop(); }

  // The port is left at zero, so the system picks a free one and getsockname() reads it back. On
  // failure no thread is started, and stop() closes a socket that was already opened.
  bool start() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return false;
    port_ = ntohs(address.sin_port);
    // Started last, because the loop uses the listener at once.
    thread_ = std::thread([this] { run(); });
    return true;
  }
  // The thread is joined before the lock is taken, since the loop needs that lock to finish its
  // turn. A second call finds nothing left to do. The stop flag stays set, so the object cannot be
  // started again.
  void stop() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& c : clients_) ::close(c.fd);
    clients_.clear();
    if (listener_ >= 0) ::close(listener_);
    listener_ = -1;
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  // A join key that admits the user.
  void issue(const std::string& key, const std::string& user) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A key issued again before it is used now admits the new user.
    keys_[key] = user;
  }
  // Applies to joins that arrive from now on. Clients already joined are not affected.
  void answer(Answer how) { answer_ = how; }

  // ---- scripted peers ----
  void peerJoins(const std::string& user) {
    std::lock_guard<std::mutex> lock(mutex_);
    peers_.push_back(user);
    // The empty name excludes nobody, since a joined client has a non-empty user.
    broadcast("", frame(serverMessage("UserJoined", user)));
  }
  void peerLeaves(const std::string& user) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::erase(peers_, user);
    broadcast("", frame(serverMessage("UserLeft", user)));
  }
  // The values go out as given, whereas a real client's single value is wrapped in a list by
  // handle(). A client joined under the sender's name does not get the message.
  void peerSays(const std::string& sender, const std::string& type, const runtime::Value& values) {
    std::lock_guard<std::mutex> lock(mutex_);
    runtime::Value relay = runtime::Value::record(
        {{"op", "relay"}, {"sender", sender}, {"type", type}, {"values", values}});
    broadcast(sender, frame(relay));
  }
  // Any bytes to every joined client.
  void raw(const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    broadcast("", bytes);
  }
  // Ends every client's connection.
  void closeAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Shut down but not closed: the loop still polls these descriptors, sees the end of the stream
    // and marks the client as gone. Closing here could let the number be reused under it.
    for (auto& c : clients_) ::shutdown(c.fd, SHUT_RDWR);
  }

  std::vector<Received> received() {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
  }
  // Users whose connection is joined.
  std::size_t joined() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (auto& c : clients_) n += !c.user.empty() && !c.gone;
    return n;
  }
  // Joins admitted so far.
  std::size_t admitted() {
    std::lock_guard<std::mutex> lock(mutex_);
    return admitted_;
  }
  // Includes connections that have not joined yet.
  std::size_t connections() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t n = 0;
    for (auto& c : clients_) n += !c.gone;
    return n;
  }

  static std::string frame(const runtime::Value& object) {
    return lengthPrefix(runtime::JSON::stringify(object).value_or(""));
  }
  // The length is written with the highest byte first: the 8 bytes of "not json" get 0, 0, 0, 8.
  // Passing n announces a length that differs from the body, for tests of broken frames.
  static std::string lengthPrefix(const std::string& body, std::optional<std::uint32_t> n = {}) {
    const std::uint32_t size = n.value_or(static_cast<std::uint32_t>(body.size()));
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8)
      out.push_back(static_cast<char>((size >> static_cast<unsigned>(shift)) & 0xffu));
    return out + body;
  }
  static runtime::Value serverMessage(const std::string& type, const std::string& value) {
    return runtime::Value::record(
        {{"op", "message"}, {"type", type}, {"values", runtime::Value::list({value})}});
  }

 private:
  // An empty user means connected but not joined. The buffer holds bytes that do not make a full
  // frame yet. A client that is gone keeps its place, and its descriptor is closed in stop().
  struct Client {
    int fd;
    std::string user, buffer;
    bool gone = false;
  };

  // The caller holds the mutex, as the list must not change during the loop.
  void broadcast(const std::string& except, const std::string& bytes) {
    for (auto& c : clients_) {
      if (!c.user.empty() && !c.gone && c.user != except) write(c, bytes);
    }
  }
  // Without MSG_NOSIGNAL, writing to a connection the client has closed could end the test
  // process. The result is ignored, since the loop notices a lost client when it reads.
  static void write(Client& c, const std::string& bytes) {
    (void)::send(c.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
  }

  void run() {
    // A limit, so a test that hangs does not keep the thread running for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
      std::vector<pollfd> fds{{listener_, POLLIN, 0}};
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // poll() skips a descriptor of -1, so clients that are gone keep their slot and entry i
        // still belongs to client i - 1.
        for (auto& c : clients_) fds.push_back({c.gone ? -1 : c.fd, POLLIN, 0});
      }
      // The mutex is free during the wait, so the test can act. The short timeout lets the loop
      // see the stop flag and new clients soon.
      if (::poll(fds.data(), fds.size(), 5) <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      if (fds[0].revents & POLLIN) {
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) clients_.push_back({fd, "", ""});
      }
      // A client accepted just above has no entry in fds yet, so the first bound leaves it for the
      // next turn.
      for (std::size_t i = 1; i < fds.size() && i - 1 < clients_.size(); ++i) {
        if (fds[i].revents == 0) continue;
        Client& c = clients_[i - 1];
        char bytes[4096];
        const ssize_t got = ::recv(c.fd, bytes, sizeof bytes, 0);
        // Zero is an orderly end and a negative value an error, and both count as leaving. Others
        // are told only if the client had joined.
        if (got <= 0) {
          c.gone = true;
          if (!c.user.empty()) broadcast(c.user, frame(serverMessage("UserLeft", c.user)));
          continue;
        }
        c.buffer.append(bytes, static_cast<std::size_t>(got));
        // One read may bring part of a frame or several. With a length of 8 a frame takes 12
        // bytes: at 10 the loop waits for more, at 30 it handles two and keeps 6.
        while (c.buffer.size() >= 4) {
          std::uint32_t n = 0;
          for (int k = 0; k < 4; ++k)
            n = (n << 8) | static_cast<unsigned char>(c.buffer[static_cast<std::size_t>(k)]);
          if (c.buffer.size() < 4 + n) break;
          const runtime::Value object = runtime::JSON::parse(c.buffer.substr(4, n));
          c.buffer.erase(0, 4 + n);
          handle(c, object);
        }
      }
    }
  }

  // Runs on the loop's thread with the mutex held, so it uses the lists directly.
  void handle(Client& c, const runtime::Value& object) {
    const std::string op = object["op"].asString();
    if (op == "join") {
      // Looked up here but erased only on admission, so a refused or unanswered join leaves the
      // key valid for another try.
      auto key = keys_.find(object["joinKey"].asString());
      switch (answer_.load()) {
        case Answer::Refuse:
          write(c, frame(runtime::Value::record(
                       {{"op", "error"}, {"code", "room_full"}, {"message", "no seat left"}})));
          return;
        case Answer::Garbage:
          write(c, lengthPrefix("not json"));
          return;
        case Answer::Silent:
          return;
        case Answer::Admit:
          break;
      }
      if (key == keys_.end()) {
        write(c, frame(runtime::Value::record(
                     {{"op", "error"}, {"code", "bad_key"}, {"message", "unknown join key"}})));
        return;
      }
      c.user = key->second;
      keys_.erase(key);  // one use
      ++admitted_;
      // The newcomer gets its own confirmation before the others hear of it, and no UserJoined
      // about itself.
      write(c, frame(runtime::Value::record({{"op", "joined"}, {"roomId", "room-1"}})));
      broadcast(c.user, frame(serverMessage("UserJoined", c.user)));
      return;
    }
    // Messages before a join, and unknown operations, are dropped without being recorded.
    if (op != "send" || c.user.empty()) return;
    received_.push_back({c.user, object["type"].asString(), object["value"]});
    if (object["type"].asString() == "getUserList") {
      std::string list;
      for (auto& other : clients_) {
        // Each name is followed by a comma, the last one too, and the asking user is included:
        // "a,b,".
        if (!other.user.empty() && !other.gone) list += other.user + ",";
      }
      for (const auto& peer : peers_) list += peer + ",";
      write(c, frame(serverMessage("userList", list)));
      return;
    }
    // The sender is taken from the connection, so a client cannot speak as someone else, and it
    // gets no echo of its own message.
    broadcast(c.user,
              frame(runtime::Value::record({{"op", "relay"},
                                            {"sender", c.user},
                                            {"type", object["type"]},
                                            {"values", runtime::Value::list({object["value"]})}})));
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
  // Atomic, because the loop reads it without the mutex.
  std::atomic<bool> stopping_{false};
  std::atomic<Answer> answer_{Answer::Admit};
  // Guards the clients, keys, peers, received messages and the admitted count. Private helpers
  // expect it to be held and must not lock it again.
  std::mutex mutex_;
  std::vector<Client> clients_;
  std::map<std::string, std::string> keys_;
  // Scripted users without a connection. They appear in the user list but receive nothing.
  std::vector<std::string> peers_;
  std::vector<Received> received_;
  std::size_t admitted_ = 0;
};

}  // namespace testing_support
