/*
 * Runs two separate loads: an XML document through an owned URLLoader, and a packaged asset file
 * through plox::Load. For XML, mLoadComplete is the gate: LoadXMLFile clears it and onComplete
 * sets it again before parsing the reply. For packages only the address is kept here, and each
 * query passes it to plox::Load.
 */
#include "game/com/ContentLoader.hpp"

#include "plox/system/Load.hpp"
#include "plox/system/util/Utils.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/net/URLLoader.hpp"
#include "runtime/net/URLLoaderDataFormat.hpp"

namespace com {

namespace {

bool isWebAddress(const std::string& url) {
  const std::string scheme = runtime::Network::schemeOf(url);
  return scheme == "http" || scheme == "https";
}

}  // namespace

ContentLoader::ContentLoader() : mXMLLoader(std::make_unique<runtime::URLLoader>()) {
  mXMLLoader->dataFormat = runtime::URLLoaderDataFormat::TEXT;
  mXMLLoader->addEventListener(runtime::Event::COMPLETE, [this](runtime::Event&) { onComplete(); });
  for (const char* type : {runtime::ErrorEvent::IO_ERROR, runtime::ErrorEvent::SECURITY_ERROR})
    mXMLLoader->addEventListener(
        type, [this](runtime::Event& e) { onError(static_cast<runtime::ErrorEvent&>(e).text); });
}

// Defined here because the header only forward-declares URLLoader, and unique_ptr needs the
// complete type to delete it.
ContentLoader::~ContentLoader() = default;

void ContentLoader::LoadXMLFile(const std::string& url) {
  if (!mLoadComplete) {
    runtime::trace(BUSY_TRACE);
    return;
  }
  mURL = url;
  // Cleared before the address check, so a refused address also leaves the loader busy and later
  // calls only trace. The previous document stays in mXMLData meanwhile, but HasDocument() is
  // false.
  mLoadComplete = false;
  if (!isWebAddress(url)) {
    onError("not a web address");
    return;
  }
  mXMLLoader->load(runtime::URLRequest(url));
}

void ContentLoader::onComplete() {
  // Set even when parsing then fails: the loader is idle again with a null document, and a new
  // load may start.
  mLoadComplete = true;
  mXMLData = runtime::XMLDocument::parse(mXMLLoader->text());
  if (!mXMLData)
    runtime::trace("[ContentLoader]: LoadXMLFile error.  No XML document at " +
                   runtime::Network::addressForLog(mURL));
}

void ContentLoader::onError(const std::string& why) {
  // The load never completes: the loader stays busy and the waiting screen gives up in time.
  runtime::trace("[ContentLoader]: LoadXMLFile error.  " + runtime::Network::addressForLog(mURL) +
                 ": " + why);
}

void ContentLoader::LoadSWFFiles(const std::string& url) {
  mSWFURL = url;
  plox::Load::assets(url, nullptr);
}

bool ContentLoader::SWFLoaded() const {
  return !mSWFURL.empty() && plox::Load::library(mSWFURL) != nullptr;
}

std::shared_ptr<runtime::Object> ContentLoader::CreateObjectFromSWF(
    const std::string& className) const {
  if (mSWFURL.empty()) return nullptr;
  plox::Utils::Class cls = plox::Load::getDefinition(className, mSWFURL);
  if (!cls) return nullptr;
  return plox::Utils::attach(cls);
}

// Forgetting the address makes SWFLoaded() false and CreateObjectFromSWF() null until the next
// LoadSWFFiles().
void ContentLoader::UnloadSWFFiles() { mSWFURL.clear(); }

}  // namespace com
