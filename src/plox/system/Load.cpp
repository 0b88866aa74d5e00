/*
 * Loads files by address and hands the decoded result to callbacks. Load::load finds or makes the
 * one job for an address in the pool, and pump moves jobs from the pending queue to the loading
 * list while fewer than max are there. A job's start sends the request; its listeners lead to
 * onProgress, onComplete or fail. onComplete turns the bytes into a value according to the job's
 * type, and finish stores it and calls the callbacks. A job that leaves the loading list pumps
 * again, which keeps the queue moving.
 */
#include "plox/system/Load.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <deque>
#include <limits>
#include <utility>

#include "plox/system/util/SpriteUtil.hpp"
#include "plox/system/util/encoder/XMLCodec.hpp"
#include "runtime/assets/AssetLibrary.hpp"
#include "runtime/assets/AssetPackage.hpp"
#include "runtime/bitmap/BitmapData.hpp"
#include "runtime/bitmap/ImageDecoder.hpp"
#include "runtime/core/Event.hpp"
#include "runtime/core/Trace.hpp"
#include "runtime/display/Bitmap.hpp"
#include "runtime/display/TextField.hpp"
#include "runtime/io/JSON.hpp"
#include "runtime/net/Network.hpp"
#include "runtime/net/URLLoader.hpp"
#include "runtime/net/URLLoaderDataFormat.hpp"
#include "runtime/net/URLRequest.hpp"
#include "runtime/net/URLVariables.hpp"

namespace plox {

namespace {

// Jobs waiting for a transfer slot, first come, first started.
std::deque<Load::Ptr>& pending() {
  static std::deque<Load::Ptr> jobs;
  return jobs;
}

// Jobs that hold a transfer slot. A job sits here from just before its start until leaveLoading,
// also while an empty reply is asked for again.
std::vector<Load::Ptr>& loading() {
  static std::vector<Load::Ptr> jobs;
  return jobs;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is required: tolower is undefined for the negative values a plain
  // char can have.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Brings a byte count into the int32 range, as casting a double outside it is undefined. NaN and
// negatives fail the n > 0 test and give 0; 3e9 gives 2147483647.
std::int32_t toInt32(double n) {
  if (!(n > 0)) return 0;
  return n >= static_cast<double>(std::numeric_limits<std::int32_t>::max())
             ? std::numeric_limits<std::int32_t>::max()
             : static_cast<std::int32_t>(n);
}

// Decodes received bytes as display content. A package is tried first: its archive formats have
// definite signatures, while some picture formats have none.
class ByteLoader {
 public:
  enum class Want { PICTURE, PACKAGE, EITHER };

  // On success root is set, together with library for a package or bitmap for a picture; on
  // failure error says why. With EITHER, a failed package attempt goes on to the picture decoder,
  // and the final error carries both reasons.
  bool decode(std::span<const std::uint8_t> bytes, Want want, const std::string& name) {
    if (want != Want::PICTURE) {
      library = runtime::AssetPackage::open(bytes, &runtime::ClassRegistry::global(), &error, name);
      if (library) {
        runtime::MovieClipPtr clip = library->hasRoot() ? library->createRoot() : nullptr;
        // A package of symbols alone has an empty root.
        if (!clip) {
          clip = std::make_shared<runtime::MovieClip>();
          clip->setName("root");
        }
        root = clip;
        return true;
      }
      if (want == Want::PACKAGE) return false;
    }
    std::string pictureError;
    bitmap = runtime::ImageDecoder::decode(bytes, &pictureError);
    if (!bitmap) {
      error = want == Want::PICTURE ? pictureError : error + "; nor a picture: " + pictureError;
      return false;
    }
    root = std::make_shared<runtime::Bitmap>(bitmap);
    return true;
  }

  std::shared_ptr<runtime::AssetLibrary> library;
  std::shared_ptr<runtime::BitmapData> bitmap;
  runtime::DisplayObjectPtr root;
  std::string error;
};

void traceFailure(const std::string& uri, const std::string& why) {
  runtime::trace(runtime::Network::addressForLog(uri) + " ERROR " + why);
}

}  // namespace

// ---- class-wide ----

void Load::image(const std::string& uri, const Callback& callback) {
  // An empty address is dropped for pictures alone; the other kinds pass theirs on to load.
  if (uri.empty()) return;
  load(uri, "image", callback);
}
void Load::sound(const std::string& uri, const Callback& callback) { load(uri, "sound", callback); }
void Load::video(const std::string& uri, const Callback& callback) { load(uri, "video", callback); }
void Load::swf(const std::string& uri, const Callback& callback) { load(uri, "swf", callback); }
void Load::assets(const std::string& uri, const Callback& callback) {
  load(uri, "assets", callback);
}
void Load::vars(const std::string& uri, const Callback& callback) { load(uri, "vars", callback); }
void Load::xml(const std::string& uri, const Callback& callback) { load(uri, "xml", callback); }
void Load::json(const std::string& uri, const Callback& callback) { load(uri, "json", callback); }

Load::Ptr Load::load(const std::string& uri, const std::optional<std::string>& type,
                     const Callback& callback) {
  Ptr job;
  // The address alone identifies a job. A second load of it joins the first job, whose type stands
  // even if another is given now, and a job stays in the pool after it has ended.
  if (auto it = pool.find(uri); it != pool.end()) {
    job = it->second;
  } else {
    job = Ptr(new Load(uri, type ? *type : getFileType(uri)));
    pool.emplace(uri, job);
    if (EXTENSIONS.count(job->type_)) {
      pending().push_back(job);
    } else {
      // Nothing could read its reply: it fails now instead of holding a transfer slot.
      job->state_ = State::FAILED;
      // getFileType has already traced its own miss, so only a type named by the caller is
      // reported here.
      if (type) traceFailure(uri, "unknown type " + *type);
    }
  }
  // Added before pump, because pump may start the job and the job may end within that call.
  job->addCallback(callback);
  pump();
  return job;
}

// The names are not trimmed, empty ones are skipped, and each job's type comes from its extension.
void Load::bulk(std::string_view uris) {
  std::size_t start = 0;
  while (start <= uris.size()) {
    std::size_t end = uris.find(',', start);
    if (end == std::string_view::npos) end = uris.size();
    const std::string uri(uris.substr(start, end - start));
    if (!uri.empty()) load(uri);
    start = end + 1;
  }
}

// Decodes at once, without a job or the pool. Each call builds new display objects; after a
// failure the callback is not called.
void Load::byte(std::span<const std::uint8_t> bytes, const Callback& callback) {
  ByteLoader decoder;
  if (!decoder.decode(bytes, ByteLoader::Want::EITHER, "package")) {
    runtime::trace("[Load::byte] ERROR " + decoder.error);
    return;
  }
  if (callback) callback(runtime::Value(decoder.root));
}

// Searches every job, since a callback may be waiting on several addresses.
void Load::removeCallback(const Callback& callback) {
  for (auto& [uri, job] : pool) job->callbacks_.remove(callback);
}

Utils::Class Load::getDefinition(std::string_view className, const std::string& uri) {
  return Utils::definitionIn(library(uri), className);
}

// Null for an unknown address, and also until an "assets" job has decoded its package; no other
// type sets a library.
std::shared_ptr<const runtime::AssetLibrary> Load::library(const std::string& uri) {
  auto it = pool.find(uri);
  return it == pool.end() ? nullptr : it->second->library_;
}

// Takes what follows the last dot, or the whole address when there is none, in lower case. The
// first type whose list contains that text wins; an empty result makes load fail the job.
std::string Load::getFileType(std::string_view uri) {
  const std::size_t dot = uri.rfind('.');
  const std::string extension = lower(dot == std::string_view::npos ? uri : uri.substr(dot + 1));
  if (!extension.empty()) {
    for (const auto& [type, list] : EXTENSIONS)
      if (lower(list).find(extension) != std::string::npos) return type;
  }
  // A query can carry a secret: the line shows only that there was one.
  const std::size_t query = extension.find_first_of("?#");
  // An unmatched "png?v=2" is traced as "png?": the mark stays and what follows it is cut off.
  runtime::trace((query == std::string::npos ? extension : extension.substr(0, query + 1)) +
                 " ERROR NOT FOUND");
  return {};
}

std::string Load::getDataFormat(std::string_view type) {
  if (type == "image" || type == "swf" || type == "assets" || type == "sound" || type == "video")
    return runtime::URLLoaderDataFormat::BINARY;
  if (type == "vars") return runtime::URLLoaderDataFormat::VARIABLES;
  return runtime::URLLoaderDataFormat::TEXT;
}

std::size_t Load::pendingCount() { return pending().size(); }
std::size_t Load::loadingCount() { return loading().size(); }

void Load::pump() {
  // A job that fails at its start leaves the list at once and pumps again; the loop then sees
  // the list as that call left it.
  while (loading().size() < max && !pending().empty()) {
    Ptr job = pending().front();
    pending().pop_front();
    // Listed before start, because a start that fails at once calls leaveLoading, which must find
    // the job here to free its slot.
    loading().push_back(job);
    job->start();
  }
}

void Load::reset() {
  // Moved out first: closing a transfer must not reach a job half forgotten.
  std::map<std::string, Ptr> jobs = std::move(pool);
  // A moved-from map has no guaranteed content, so it is emptied explicitly.
  pool.clear();
  pending().clear();
  loading().clear();
  for (auto& [uri, job] : jobs) {
    if (job->loader_) job->loader_->close();
  }
  jobs.clear();
  loadBar.reset();
  max = 4;
}

// ---- a job ----

Load::Load(std::string uri, std::string type)
    : uri_(std::move(uri)), type_(std::move(type)), dataFormat_(getDataFormat(type_)) {}

Load::~Load() = default;

void Load::addCallback(const Callback& callback) {
  if (!callback) return;
  // An swf job keeps bytes instead of a shared result: every callback gets its own freshly decoded
  // objects, also one that comes after the transfer.
  if (type_ == "swf" && bytesArrived_) {
    byte(bytes_, callback);
    return;
  }
  // Sound and video jobs end without a result: their callbacks wait for good.
  if (state_ == State::DONE && !data_.isUndefined()) {
    callback(data_);
    return;
  }
  callbacks_.add(callback);
}

void Load::start() {
  ++attempts_;
  // Counts requests, not errors: only an empty reply leads back here from onComplete, while a
  // transfer error fails the job at once. After MAX_ATTEMPTS empty replies the next call gives up,
  // traced as "null".
  if (attempts_ > MAX_ATTEMPTS) {
    fail(std::nullopt);
    return;
  }
  state_ = State::LOADING;
  // A repeated attempt reuses the loader, so the listeners are attached only once.
  if (!loader_) {
    loader_ = std::make_unique<runtime::URLLoader>();
    // The job owns the loader and the loader owns these listeners; a strong pointer in them would
    // form a cycle and keep the job alive for good.
    std::weak_ptr<Load> weak = weak_from_this();
    loader_->addEventListener(runtime::ProgressEvent::PROGRESS, [weak](runtime::Event& e) {
      if (Ptr job = weak.lock()) job->onProgress(e);
    });
    loader_->addEventListener(runtime::Event::COMPLETE, [weak](runtime::Event&) {
      if (Ptr job = weak.lock()) job->onComplete();
    });
    for (const char* type : {runtime::ErrorEvent::IO_ERROR, runtime::ErrorEvent::SECURITY_ERROR}) {
      loader_->addEventListener(type, [weak](runtime::Event& e) {
        if (Ptr job = weak.lock()) job->fail(static_cast<runtime::ErrorEvent&>(e).text);
      });
    }
  }
  loader_->dataFormat = dataFormat_;
  loader_->load(runtime::URLRequest(uri_));
}

void Load::onProgress(runtime::Event& event) {
  const auto& progress = static_cast<runtime::ProgressEvent&>(event);
  bytesLoaded_ = toInt32(progress.bytesLoaded);
  bytesTotal_ = toInt32(progress.bytesTotal);
  // Computed in double because loaded * 100 would overflow int32 from about 21.5 million bytes. An
  // unknown total of 0 gives 0 percent.
  percent_ = bytesTotal_ > 0 ? static_cast<double>(bytesLoaded_) * 100 / bytesTotal_ : 0;
  // One bar serves all jobs, so with several transfers it shows whichever reported last.
  if (!loadBar) return;
  SpriteUtil::goPercent(loadBar, percent_, false);
  if (auto field =
          std::dynamic_pointer_cast<runtime::TextField>(loadBar->getChildByName("textField"))) {
    std::string text = "LOADING ";
    if (type_ == "assets") text += "ASSETS ";
    if (type_ == "xml") text += "CONFIG ";
    // The cast cuts off the fraction: 1 of 3 bytes reads "33%".
    field->setText(text + std::to_string(static_cast<std::int64_t>(percent_)) + "%");
  }
}

void Load::onComplete() {
  // A completion that arrives after the job has failed is ignored.
  if (state_ != State::LOADING) return;
  // Keeps the job alive to the end of this method, as a callback may call reset and drop the
  // pool's reference.
  Ptr self = shared_from_this();
  if (loader_->text().empty()) {
    // No data: asked for again, up to the attempt limit.
    start();
    return;
  }
  bytes_.assign(loader_->text().begin(), loader_->text().end());
  // Copied now, because the loader is released before the type is looked at.
  runtime::URLVariables variables = loader_->variables();
  // The transfer is over: its copy of the reply goes (a listener may end its loader).
  loader_.reset();
  const std::string_view text(reinterpret_cast<const char*>(bytes_.data()), bytes_.size());

  if (type_ == "image" || type_ == "assets") {
    // The slot is free again while the bytes are decoded.
    leaveLoading();
    decodeBytes();
    return;
  }
  if (type_ == "swf") {
    // Set before the callbacks run, so one that loads the same address again is served from the
    // bytes instead of being added to the registry during the walk.
    bytesArrived_ = true;
    state_ = State::DONE;
    callbacks_.forEach([this](const Callback& cb) { byte(bytes_, cb); });
    leaveLoading();
    return;
  }
  if (type_ == "xml") {
    // fail leaves the loading list itself, hence the return past the leaveLoading at the end. The
    // same holds for JSON.
    runtime::Value tree = XMLCodec::dec(text);
    // An unreadable document is a failure, not an empty result.
    if (tree.isUndefined()) return fail("no XML document that can be read");
    finish(std::move(tree));
  } else if (type_ == "json") {
    runtime::Value value = runtime::JSON::parse(text);
    if (value.isUndefined()) return fail("no JSON text that can be read");
    finish(std::move(value));
  } else if (type_ == "vars") {
    runtime::Value record = runtime::Value::node();
    for (const auto& [name, value] : variables.pairs()) record.set(name, value);
    finish(std::move(record));
  } else {
    // sound and video: the bytes are kept; nothing reads them into a result.
    state_ = State::DONE;
  }
  leaveLoading();
}

void Load::decodeBytes() {
  ByteLoader decoder;
  const bool picture = type_ == "image";
  if (!decoder.decode(bytes_, picture ? ByteLoader::Want::PICTURE : ByteLoader::Want::PACKAGE,
                      runtime::Network::addressForLog(uri_))) {
    // The slot was given back before decoding, so only the state and the trace are left to do.
    state_ = State::FAILED;
    traceFailure(uri_, decoder.error);
    return;
  }
  if (picture) {
    finish(runtime::Value(decoder.bitmap));
    return;
  }
  // Library and file path are set before finish, so a callback can already use getDefinition with
  // this address.
  library_ = decoder.library;
  auto root = std::dynamic_pointer_cast<runtime::DisplayObjectContainer>(decoder.root);
  Utils::setFilePath(root, uri_);
  finish(runtime::Value(decoder.root));
}

void Load::finish(runtime::Value result) {
  // Result and state come before the calls: a callback that loads this address again then gets the
  // result at once.
  data_ = std::move(result);
  state_ = State::DONE;
  callbacks_.call(data_);
}

// Ends the job once; a later error on a finished or failed job does nothing. The failure is only
// traced: no callback is called.
void Load::fail(const std::optional<std::string>& why) {
  if (state_ == State::DONE || state_ == State::FAILED) return;
  Ptr self = shared_from_this();
  state_ = State::FAILED;
  loader_.reset();
  traceFailure(uri_, why ? *why : "null");
  leaveLoading();
}

void Load::leaveLoading() {
  std::vector<Ptr>& list = loading();
  auto it = std::find(list.begin(), list.end(), shared_from_this());
  // A job not in the list has no slot to free, so nothing is pumped.
  if (it == list.end()) return;
  list.erase(it);
  // Pumped after the erase, since pump counts the list to see whether a slot is free.
  pump();
}

}  // namespace plox
