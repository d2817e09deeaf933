/*
 * Maps each of the four build sort indexes to its game-info key elements and to its index file
 * under the home's index folder; an index past the last is treated as the last one.
 */
#include "bases/BuildTypes.h"

#include <algorithm>

#include "bases/HomeFolders.h"

namespace kessaro {

const std::vector<TGameInfoElement>& BuildSortIndexElements(std::size_t i) {
  static const std::vector<TGameInfoElement> elements[kBuildSortIndexes] = {
      {GI_BlackPlayer, GI_Date},
      {GI_WhitePlayer, GI_Date},
      {GI_Date, GI_Event},
      {GI_Event, GI_Date}};
  return elements[std::min(i, kBuildSortIndexes - 1)];
}

std::string BuildSortIndexFile(const std::string& name, std::size_t i) {
  static const char* const by[kBuildSortIndexes] = {"Black", "White", "Date", "Event"};
  return HomeFile(kIndexDir, name) + " by " + by[std::min(i, kBuildSortIndexes - 1)] + ".sbx";
}

}  // namespace kessaro
