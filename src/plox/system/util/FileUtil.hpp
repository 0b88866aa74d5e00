#pragma once
// The platform's file dialogs: save a text where the user chooses, and open one file of a type,
// reporting its bytes (or, by filter, the decoded bitmap or a sound) to a completion function.
// Class-wide; what it keeps is the last file opened.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/core/Object.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/io/FileFilter.hpp"

namespace plox {

class FileUtil {
 public:
  // A file's bytes as an object a record can hold.
  class Bytes : public runtime::Object {
   public:
    Bytes() = default;
    explicit Bytes(std::vector<std::uint8_t> b) : bytes(std::move(b)) {}
    std::vector<std::uint8_t> bytes;
  };
  using Complete = std::function<void(const runtime::Value& file)>;

  static inline const runtime::FileFilter FILTER_IMAGE{"Image Files (*.jpg,*.png)", "*.jpg;*.png"};
  static inline const runtime::FileFilter FILTER_AUDIO{"Audio Files (*.mp3)", "*.mp3"};
  static inline const runtime::FileFilter FILTER_VIDEO{"Video Files (*.flv,*.mp4)", "*.flv;*.mp4"};
  static inline const runtime::FileFilter FILTER_FLV{"FLV Video Files (*.flv)", "*.flv"};
  // Images and asset library documents.
  static inline const runtime::FileFilter FILTER_ALL{"All Formats (*.jpg,*.png,*.xml)",
                                                     "*.jpg;*.png;*.xml"};

  // The last file read: its name, size in bytes, bytes, a copy of them, and what was reported
  // as its content (the copy, a bitmap or a sound). A sound file also becomes the Sounds object
  // of its file name, so `Sounds::start(name)` plays it.
  static inline std::string name;
  static inline double size = 0;
  static inline std::shared_ptr<Bytes> data;
  static inline std::shared_ptr<Bytes> byteArray;
  static inline runtime::Value content;
  // Receives {name, data, byteArray, content}; by default does nothing.
  static inline Complete onComplete = [](const runtime::Value&) {};

  // Offers the save dialog for the text under the default name; nothing is reported back.
  static void saveTextFile(const std::string& text, const std::string& defaultName = ".xml");
  // Opens the file dialog with one filter; the chosen file is read and reported. A completion
  // function, when given, replaces the stored one. Cancelling or a read error reports nothing.
  static void browse(const runtime::FileFilter& filter = FILTER_ALL, Complete complete = nullptr);
  static const runtime::FileFilter& currentFilter();

  // Forgets the last file, the filter and the completion function (tests).
  static void reset();
};

}  // namespace plox
