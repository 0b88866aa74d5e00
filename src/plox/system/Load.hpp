#pragma once
// The loader of every URI the framework fetches: pictures, asset packages, XML documents, JSON
// replies and URL-variable texts, each turned into a ready value for its callbacks.
//
// One job per URI for the whole run, kept in `pool`: a second request for a URI joins its job, or,
// once the job is done, is answered at once (inside the call) with the kept result, so every
// caller of one picture shares one bitmap. At most `max` jobs transfer at a time; the others wait
// in arrival order. Transfers run on runtime::URLLoader, so their replies arrive from the
// program's network step between ticks, on the one thread; nothing is locked. An address without
// a scheme is a file of the asset folder and cannot leave it; web addresses are http or https.
//
// A job that fails (transfer or security error, a reply that cannot be read as its type, or ten
// empty replies in a row) writes "<address> ERROR <why>" to the debug trace (the address without
// its query or credentials) and never calls its callbacks; it is never tried again. Callbacks
// stay registered after being called and are keyed by the function: adding one twice is once.
//
// Results by type: image, the picture's bitmap; assets, the package's root clip (the library
// stays with the job for getDefinition); xml, the data tree of XMLCodec::dec; json, the JSON
// value; vars, a record of name -> text; swf, a fresh decoding of the package per callback.
// Sound and video jobs transfer their bytes and give no result.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "plox/system/util/Utils.hpp"
#include "runtime/core/Fn.hpp"
#include "runtime/core/Value.hpp"
#include "runtime/display/DisplayObject.hpp"
#include "runtime/display/MovieClip.hpp"

namespace runtime {
class AssetLibrary;
class BitmapData;
class Event;
class URLLoader;
}  // namespace runtime

namespace plox {

class Load : public std::enable_shared_from_this<Load> {
 public:
  using Ptr = std::shared_ptr<Load>;
  using Callback = runtime::Fn<void(const runtime::Value& result)>;

  // Type -> the extensions that give it (getFileType).
  static inline const std::map<std::string, std::string> EXTENSIONS = {
      {"image", "png,jpg"},      {"swf", "swf"}, {"assets", "assets"}, {"sound", "mp3"},
      {"video", "flv,fl4,mpeg"}, {"xml", "xml"}, {"vars", "txt"},      {"json", "json"}};
  // Requests made for one job at most (replies of no data are asked for again).
  static constexpr std::int32_t MAX_ATTEMPTS = 10;

  enum class State { PENDING, LOADING, DONE, FAILED };

  // ---- class-wide ----

  // Optional progress bar: sent to the frame at the percent of its frames; its child
  // "textField" reads "LOADING ", "ASSETS " or "CONFIG " for those jobs, the percent and "%".
  static inline std::shared_ptr<runtime::MovieClip> loadBar;
  // Every job ever made, by URI.
  static inline std::map<std::string, Ptr> pool;
  // Most jobs transferring at a time.
  static inline std::uint32_t max = 4;

  // `load` as that type. image of an empty URI does nothing.
  static void image(const std::string& uri, const Callback& callback);
  static void sound(const std::string& uri, const Callback& callback);
  static void video(const std::string& uri, const Callback& callback);
  static void swf(const std::string& uri, const Callback& callback);
  static void assets(const std::string& uri, const Callback& callback);
  static void vars(const std::string& uri, const Callback& callback);
  static void xml(const std::string& uri, const Callback& callback);
  static void json(const std::string& uri, const Callback& callback);
  // The job of the URI (made, with the type given or else the extension's, when there is none;
  // a job that exists keeps its type); the callback joins it or, when its result is kept, is
  // called before this returns. Then the queue moves on.
  static Ptr load(const std::string& uri, const std::optional<std::string>& type = std::nullopt,
                  const Callback& callback = nullptr);
  // `load` of each URI of a comma list, types by extension, without callbacks.
  static void bulk(std::string_view uris);
  // Decodes bytes as display content (an asset package, else a picture) and calls the callback
  // with its root (the package's root clip, or a bitmap display of the picture); bytes that are
  // neither call nothing and are traced.
  static void byte(std::span<const std::uint8_t> bytes, const Callback& callback);
  // Takes that function out of every job.
  static void removeCallback(const Callback& callback);
  // A symbol (or sound) of the asset package loaded under the URI; empty when there is no such
  // job, its package is not decoded (yet), or it has no such symbol.
  static Utils::Class getDefinition(std::string_view className, const std::string& uri);
  // The library of the URI's decoded asset package, or nullptr.
  static std::shared_ptr<const runtime::AssetLibrary> library(const std::string& uri);
  // The type by the URI's extension (the text after its last ".", whole when it has none),
  // matched within the lists of EXTENSIONS ignoring case; "" and an "ERROR NOT FOUND" trace line
  // when no list holds it (the line shows an extension's query only as its "?").
  static std::string getFileType(std::string_view uri);
  // URLLoaderDataFormat BINARY for image, swf, assets, sound and video, VARIABLES for vars,
  // TEXT for the others.
  static std::string getDataFormat(std::string_view type);

  // Jobs waiting and jobs transferring.
  static std::size_t pendingCount();
  static std::size_t loadingCount();

  // Closes every transfer and forgets every job, the bar and the limit (tests).
  static void reset();

  // ---- a job ----

  ~Load();

  const std::string& uri() const { return uri_; }
  const std::string& type() const { return type_; }
  const std::string& dataFormat() const { return dataFormat_; }
  State state() const { return state_; }
  // Requests made so far.
  std::int32_t attempts() const { return attempts_; }
  // The received data, kept after parsing.
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  // The parsed result; undefined until there is one.
  const runtime::Value& data() const { return data_; }
  std::int32_t bytesLoaded() const { return bytesLoaded_; }
  std::int32_t bytesTotal() const { return bytesTotal_; }
  double percent() const { return percent_; }
  std::size_t callbackCount() const { return callbacks_.size(); }

 private:
  Load(std::string uri, std::string type);

  static void pump();
  void start();
  void addCallback(const Callback& callback);
  void onProgress(runtime::Event& event);
  void onComplete();
  void fail(const std::optional<std::string>& why);
  // Out of the loading list, then the queue moves on.
  void leaveLoading();
  void finish(runtime::Value result);
  void decodeBytes();

  std::string uri_;
  std::string type_;
  std::string dataFormat_;
  State state_ = State::PENDING;
  std::int32_t attempts_ = 0;
  runtime::FnRegistry<void(const runtime::Value&)> callbacks_;
  std::vector<std::uint8_t> bytes_;
  runtime::Value data_;
  // swf: its bytes have arrived, so every callback gets a decoding of its own.
  bool bytesArrived_ = false;
  std::shared_ptr<runtime::AssetLibrary> library_;
  std::int32_t bytesLoaded_ = 0;
  std::int32_t bytesTotal_ = 0;
  double percent_ = 0;
  std::unique_ptr<runtime::URLLoader> loader_;
};

}  // namespace plox
