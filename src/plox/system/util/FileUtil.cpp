/*
 * Passes text to the platform's save dialog and brings one chosen file into the class-wide fields.
 * browse stores the filter and completion function, opens the dialog, fills the fields, decodes
 * the content if the filter asks for it, and reports a record last, so the completion function
 * already sees the new fields. reset returns this shared state to its starting values.
 */
#include "plox/system/util/FileUtil.hpp"

#include <optional>

#include "plox/system/Sounds.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/bitmap/ImageDecoder.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/io/FileDialog.hpp"
#include "runtime/sound/Sound.hpp"

namespace plox {

namespace {

runtime::FileFilter& filter() {
  static runtime::FileFilter current = FileUtil::FILTER_ALL;
  return current;
}

// Filters are compared by their texts, so a separately built filter with the same two strings also
// selects decoding.
bool sameFilter(const runtime::FileFilter& a, const runtime::FileFilter& b) {
  return a.description == b.description && a.extension == b.extension;
}

}  // namespace

void FileUtil::saveTextFile(const std::string& text, const std::string& defaultName) {
  runtime::FileDialog::current().saveText(text, defaultName);
}

const runtime::FileFilter& FileUtil::currentFilter() { return filter(); }

void FileUtil::browse(const runtime::FileFilter& with, Complete complete) {
  // Filter and completion function are stored before the dialog opens, so they stay changed even
  // when the user cancels. The fields of the last file are then kept.
  filter() = with;
  if (complete) onComplete = std::move(complete);
  std::optional<runtime::OpenedFile> file = runtime::FileDialog::current().openFile({with});
  if (!file) return;  // cancelled, or the file could not be read

  std::vector<std::uint8_t> bytes(file->bytes.begin(), file->bytes.end());
  name = file->name;
  size = static_cast<double>(bytes.size());
  data = std::make_shared<Bytes>(bytes);
  // The copy for data must come before this move, which empties bytes. The two objects share no
  // storage, so editing one leaves the other intact.
  byteArray = std::make_shared<Bytes>(std::move(bytes));
  content = runtime::Value(byteArray);

  if (sameFilter(with, FILTER_IMAGE)) {
    // A user's file is outside input.
    auto bitmap = runtime::ImageDecoder::decode(byteArray->bytes);
    if (!bitmap) runtime::trace("FileUtil: " + name + " is no image that can be read");
    // A failed decode still reaches the completion function, with null content and the raw bytes
    // present.
    content = bitmap ? runtime::Value(bitmap) : runtime::Value::null();
  } else if (sameFilter(with, FILTER_AUDIO)) {
    // A sound of the sound service under the file's name, so it plays by that name too.
    const std::shared_ptr<runtime::Sound> sound =
        Sounds::fromBytes(name, byteArray->bytes)->sound();
    if (!sound) runtime::trace("FileUtil: " + name + " is no sound that can be played");
    content = sound ? runtime::Value(sound) : runtime::Value::null();
  }

  runtime::Value record = runtime::Value::record({{"name", runtime::Value(name)},
                                                  {"data", runtime::Value(data)},
                                                  {"byteArray", runtime::Value(byteArray)},
                                                  {"content", content}});
  // A copy: the function may browse again and replace itself.
  Complete report = onComplete;
  if (report) report(record);
}

void FileUtil::reset() {
  name.clear();
  size = 0;
  data.reset();
  byteArray.reset();
  content = runtime::Value();
  onComplete = [](const runtime::Value&) {};
  filter() = FILTER_ALL;
}

}  // namespace plox
