#pragma once
// Where the program finds its asset pack when the command line names none: an installed program
// carries its pack at a fixed place beside it (bin/vantrel reads share/vantrel/assets of the same
// prefix); a program run from the build tree reads ./assets of the folder it runs in.
#include <filesystem>
#include <optional>

namespace app {

// The folder holding the running program (from /proc/self/exe, links resolved); empty when the
// system does not say.
std::filesystem::path programFolder();

// The pack installed with a program in `programFolder`, when that folder holds one (a
// library.xml).
std::optional<std::filesystem::path> installedPack(const std::filesystem::path& programFolder);

// The pack to show without --assets: the installed one, else ./assets when it holds a
// library.xml, else none.
std::optional<std::filesystem::path> defaultPack(const std::filesystem::path& programFolder);

}  // namespace app
