#pragma once
// A small asset package for the loader's tests: a library with an inline star and a screen
// "Screen_Bonus" that places it as "star", and a root that holds the screen.
#include <string>

#include "support/ArchiveWriter.hpp"

namespace testing_support {

// A star drawn inline, and a screen that places it.
inline const char* const LIBRARY_XML = R"(<library>
  <symbol name="Star">
    <frame>
      <art x="-30" y="-30">
        <svg width="60" height="60" viewBox="0 0 60 60">
          <polygon points="30,2 37,22 58,22 41,35 48,56 30,43 12,56 19,35 2,22 23,22"
                   fill="#ffd34d" stroke="#b07d00" stroke-width="2"/>
        </svg>
      </art>
    </frame>
  </symbol>
  <symbol name="Screen_Bonus">
    <frame>
      <place name="star" symbol="Star" x="40" y="40"/>
    </frame>
  </symbol>
</library>)";

inline const char* const ROOT_XML =
    R"(<root width="480" height="800" frameRate="60" background="#1b2238">
  <frame>
    <place name="Screen_Bonus" symbol="Screen_Bonus"/>
  </frame>
</root>)";

inline std::string packageBytes() {
  const auto bytes =
      testing_support::makeArchive({{"library.xml", LIBRARY_XML, ""}, {"root.xml", ROOT_XML, ""}});
  return std::string(bytes.begin(), bytes.end());
}

}  // namespace testing_support
