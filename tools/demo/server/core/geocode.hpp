// Finding a town of the gazetteer by what a member types: letter case, umlauts written as "ae",
// "oe", "ue" or without dots, and accents do not matter.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "world.hpp"

namespace demo {

// The text in the form names are compared in: lower case, "ß" as "ss", accents dropped, runs of
// white space, hyphens and punctuation as one space, no space at either end. With `umlaut_e`,
// "ä", "ö" and "ü" become "ae", "oe" and "ue", otherwise "a", "o" and "u".
std::string fold_name(std::string_view text, bool umlaut_e);

// The best town for the query, or none. A name beginning with the query (or equal to it) comes
// before a name with a word beginning with it, before a name containing it, before a display name
// containing it; within each rank the larger town wins (`towns` is sorted by population, largest
// first), so "Freiburg" finds Freiburg im Breisgau rather than the village called Freiburg.
const Town* geocode(const std::vector<Town>& towns, std::string_view query);

}  // namespace demo
