#pragma once
// Where remote media files live: an address ending in "/media/", or empty. The online client owns
// the setting (Connect::remote_mediapath is this string) and the media views put file names under
// it, so a view needs no part of the client to find them.
#include <string>

namespace plox {

struct MediaPath {
  static inline std::string remote;
};

}  // namespace plox
