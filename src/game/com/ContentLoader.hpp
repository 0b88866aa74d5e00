#pragma once
// Fetches one XML document at a time (the featured-games list) and keeps the last one parsed.
// A new loader is made for every visit of a screen that fetches the list.
//
// Only web addresses (http, https) are fetched: an address from elsewhere never reaches a file of
// the asset folder. A transfer that fails (server down, an HTTP error, a refused address) is
// traced and leaves the loader busy for good, so its document never arrives; a reply that is no
// XML document is traced and leaves no document. Either way the waiting screen times out.
#include <memory>
#include <string>

#include "runtime/display/MovieClip.hpp"
#include "runtime/io/XMLDocument.hpp"

namespace runtime {
class URLLoader;
class Object;
}  // namespace runtime

namespace com {

class ContentLoader {
 public:
  static constexpr const char* BUSY_TRACE =
      "[ContentLoader]: LoadFXMLFile error.  XML loader is busy.";

  ContentLoader();
  ~ContentLoader();
  ContentLoader(const ContentLoader&) = delete;
  ContentLoader& operator=(const ContentLoader&) = delete;

  // Starts loading the document at the URL, unless a load runs (then traced and ignored).
  void LoadXMLFile(const std::string& url);
  void UnloadXMLFile() {}
  // True when idle (also before any load), false while a load runs.
  bool GetStatus() const { return mLoadComplete; }
  // The document of the last completed load; nullptr before one, or when it was no XML.
  const std::shared_ptr<runtime::XMLDocument>& GetData() const { return mXMLData; }
  runtime::URLLoader& GetLoader() { return *mXMLLoader; }
  // Idle with a document: what a waiting screen waits for.
  bool HasDocument() const { return mLoadComplete && mXMLData != nullptr; }

  // One packaged asset file, and objects of its classes by name (through the framework's
  // loader; nothing until the package has arrived).
  void LoadSWFFiles(const std::string& url);
  bool SWFLoaded() const;
  std::shared_ptr<runtime::Object> CreateObjectFromSWF(const std::string& className) const;
  void UnloadSWFFiles();

 private:
  void onComplete();
  void onError(const std::string& why);

  std::unique_ptr<runtime::URLLoader> mXMLLoader;
  std::shared_ptr<runtime::XMLDocument> mXMLData;
  bool mLoadComplete = true;
  std::string mURL;
  std::string mSWFURL;
};

}  // namespace com
