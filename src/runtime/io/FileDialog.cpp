/*
 * Saves and opens files in one folder without asking a user, and holds the process-wide dialog
 * that callers reach through current(). Saving checks the name, makes the folder and hands the
 * text to AtomicFile. Opening takes the preset selection or else scans the folder, and both routes
 * meet at the same plain-file check and whole-file read.
 */
#include "runtime/io/FileDialog.hpp"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>

#include "runtime/core/Trace.hpp"
#include "runtime/io/AtomicFile.hpp"
#include "runtime/io/SharedObject.hpp"

namespace runtime {
namespace {

// Empty until a dialog is installed or current() is first called.
std::shared_ptr<FileDialog>& installed() {
  static std::shared_ptr<FileDialog> dialog;
  return dialog;
}

bool matchesAny(const std::vector<FileFilter>& filters, const std::string& name) {
  if (filters.empty()) return true;
  return std::any_of(filters.begin(), filters.end(),
                     [&](const FileFilter& f) { return f.matches(name); });
}

// A plain file (not a link, folder or device) in the folder.
bool isPlainFile(const std::string& path) {
  struct stat st {};
  // lstat examines a symbolic link itself, where stat would follow it and report the target's
  // type.
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::shared_ptr<FileDialog> FileDialog::setCurrent(std::shared_ptr<FileDialog> dialog) {
  std::shared_ptr<FileDialog> previous = std::move(installed());
  // A null dialog just empties the slot; the default is built at the next call of current(). The
  // returned previous dialog is likewise null if none was in place.
  installed() = std::move(dialog);
  return previous;
}

FileDialog& FileDialog::current() {
  if (!installed()) {
    // The storage directory is asked for only when the default is built, and that dialog keeps the
    // resulting folder.
    installed() = std::make_shared<FolderFileDialog>(SharedObject::storageDirectory() + "/files");
  }
  return *installed();
}

FolderFileDialog::FolderFileDialog(std::string folder) : folder_(std::move(folder)) {}

bool FolderFileDialog::isSafeFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  // Refusing separators keeps the name to one path component: "../x" fails on its slash, while
  // "..x" is an ordinary name and passes. Bytes from 0x80 up pass too, so UTF-8 names work.
  for (char c : name) {
    auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
  }
  return true;
}

bool FolderFileDialog::saveText(const std::string& text, const std::string& defaultName) {
  if (!isSafeFileName(defaultName)) {
    trace("FileDialog: refused file name (a plain name inside the folder is needed)");
    return false;
  }
  std::string error;
  // A failed makeDirectories skips the write, so `error` tells of the step that failed.
  if (!AtomicFile::makeDirectories(folder_, &error) ||
      !AtomicFile::write(folder_ + "/" + defaultName, text, &error)) {
    trace("FileDialog: cannot save " + defaultName + " (" + error + ")");
    return false;
  }
  trace("FileDialog: saved " + folder_ + "/" + defaultName);
  return true;
}

std::optional<OpenedFile> FolderFileDialog::openFile(const std::vector<FileFilter>& filters) {
  std::string chosen;
  // The selection is not cleared after use, so later calls open the same name until setSelection
  // changes it. An empty selection means scanning.
  if (!selection_.empty()) {
    if (!isSafeFileName(selection_)) {
      trace("FileDialog: refused file name (a plain name inside the folder is needed)");
      return std::nullopt;
    }
    if (!matchesAny(filters, selection_)) {
      trace("FileDialog: " + selection_ + " does not match the file type");
      return std::nullopt;
    }
    chosen = selection_;
  } else {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder_.c_str())) {
      while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (isSafeFileName(name) && matchesAny(filters, name)) names.push_back(name);
      }
      ::closedir(d);
    }
    // readdir promises no order, so sorting makes the choice repeatable. The comparison is by
    // bytes, which puts "B.txt" before "a.txt".
    std::sort(names.begin(), names.end());
    for (const auto& n : names) {
      if (isPlainFile(folder_ + "/" + n)) {
        chosen = n;
        break;
      }
    }
    if (chosen.empty()) return std::nullopt;  // nothing to choose: as if cancelled
  }
  std::string path = folder_ + "/" + chosen;
  // A preset selection has had only its name checked so far, so this is where a folder, link or
  // absent file is turned down.
  if (!isPlainFile(path)) {
    trace("FileDialog: cannot open " + chosen + " (not a plain file)");
    return std::nullopt;
  }
  std::string error;
  std::optional<std::string> bytes = AtomicFile::read(path, &error);
  if (!bytes) {
    trace("FileDialog: cannot open " + chosen + " (" + error + ")");
    return std::nullopt;
  }
  return OpenedFile{chosen, std::move(*bytes)};
}

}  // namespace runtime
