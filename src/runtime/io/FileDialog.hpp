#pragma once
// The platform's file dialogs: save a text under a file the user picks, open one file of a type and
// read its bytes. The installed dialog can be replaced; by default it is a FolderFileDialog.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/io/FileFilter.hpp"

namespace runtime {

struct OpenedFile {
  std::string name;   // the file name, without folders
  std::string bytes;  // its contents
};

class FileDialog {
 public:
  virtual ~FileDialog() = default;
  // Offers `defaultName` and saves the text where the user chose. False when cancelled or failed.
  [[nodiscard]] virtual bool saveText(const std::string& text, const std::string& defaultName) = 0;
  // One file matching one of the filters (any file when there are none), read whole; nullopt
  // when cancelled or unreadable.
  [[nodiscard]] virtual std::optional<OpenedFile> openFile(
      const std::vector<FileFilter>& filters) = 0;

  // The dialog in use; nullptr restores the default (a FolderFileDialog on the "files" folder of
  // the storage directory). Returns the previous one.
  static std::shared_ptr<FileDialog> setCurrent(std::shared_ptr<FileDialog> dialog);
  static FileDialog& current();
};

// The headless form: saves into and opens from one folder, with no one to ask. File names are
// confined to that folder: empty names, "." and "..", separators and control characters are
// refused. Saving over a file of the same name replaces it atomically.
class FolderFileDialog : public FileDialog {
 public:
  explicit FolderFileDialog(std::string folder);
  bool saveText(const std::string& text, const std::string& defaultName) override;
  // Opens the selected file when one is set (it must match the filters), else the first file of
  // the folder, by name, that matches.
  std::optional<OpenedFile> openFile(const std::vector<FileFilter>& filters) override;

  void setSelection(std::string fileName) { selection_ = std::move(fileName); }
  const std::string& folder() const { return folder_; }
  static bool isSafeFileName(const std::string& name);

 private:
  std::string folder_;
  std::string selection_;
};

// Records saves and answers opens from a script (for tests).
class RecordingFileDialog : public FileDialog {
 public:
  bool saveText(const std::string& text, const std::string& defaultName) override {
    saves.push_back({defaultName, text});
    return !cancelSaves;
  }
  std::optional<OpenedFile> openFile(const std::vector<FileFilter>& filters) override {
    openedWith.push_back(filters);
    std::optional<OpenedFile> r = std::move(nextOpen);
    nextOpen.reset();
    return r;
  }
  std::vector<OpenedFile> saves;  // name offered, text
  bool cancelSaves = false;
  std::optional<OpenedFile> nextOpen;  // answered once, then cancel
  std::vector<std::vector<FileFilter>> openedWith;
};

}  // namespace runtime
