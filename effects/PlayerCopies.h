// Copies of the player beside a stand-alone show: the program a "_paths" entry names and, for the movable
// player, every file and folder its list (ornaos/data/playerfiles.txt beside the program) names, so the
// show's folder plays wherever it is moved. Nothing already there is replaced.
#pragma once

#include <cstdint>
#include <string>

struct CFileSp;

namespace PlayerCopies {

// Where the movable player keeps the list of what a copy of it needs, relative to the program's folder.
constexpr const char *kListPath = "ornaos/data/playerfiles.txt";

// The program named by the application-relative text goes beside the show under its own leaf name; with
// companions, the entries of its list follow, each at its own relative path (an entry ending in '/' is
// a whole folder). Files keep their permissions. 0; the first failing copy's code (a missing source is
// told to the user by CopyFile, -43); 2 for a text that names nothing.
long CopyBeside(const std::string &programText, const CFileSp &show, bool withCompanions);

// An entry of the list that stays inside the folder it is copied into: relative, no "..", not empty.
bool InsideEntry(const std::string &entry);

} // namespace PlayerCopies
