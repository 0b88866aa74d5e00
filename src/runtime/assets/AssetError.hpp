#pragma once
// A fault in the asset pack: always names the file and, when known, the line.
#include <stdexcept>
#include <string>

namespace runtime {

class AssetError : public std::runtime_error {
 public:
  AssetError(std::string file, int line, std::string message);
  const std::string& file() const { return file_; }
  int line() const { return line_; }  // 0 when the fault is not tied to a line
  const std::string& message() const { return message_; }

 private:
  std::string file_;
  int line_;
  std::string message_;
};

}  // namespace runtime
