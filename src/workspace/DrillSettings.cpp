/*
 * Keeps the drill settings within their ranges, reads and writes them as values under a named
 * subkey of the options record, and lists the band choices a settings list offers. Load resets to
 * the defaults, reads each value over its default and ends with Clamped, so a loaded record always
 * lies within the ranges; Save writes the same value names that Load reads.
 */
#include "workspace/DrillSettings.h"

#include <algorithm>

#include "bases/Statistic.h"
#include "platform/Registry.h"

namespace kessaro {

TDrillSettings TDrillSettings::Clamped() const {
  TDrillSettings s = *this;
  // Each number is forced into its range: a Depth of 45 becomes 30, a RetentionPercent of 50
  // becomes 70.
  s.SharePercent = std::clamp(s.SharePercent, kDrillShareRange[0], kDrillShareRange[1]);
  s.MinGames = std::clamp(s.MinGames, kDrillMinGamesRange[0], kDrillMinGamesRange[1]);
  s.Depth = std::clamp(s.Depth, kDrillDepthRange[0], kDrillDepthRange[1]);
  s.RetentionPercent =
      std::clamp(s.RetentionPercent, kDrillRetentionRange[0], kDrillRetentionRange[1]);
  // A Source that is none of the three enumerators, as a stored integer can give, falls back to
  // MostPlayed.
  if (s.Source != TDrillSource::Branch && s.Source != TDrillSource::MostPlayed &&
      s.Source != TDrillSource::Annotated)
    s.Source = TDrillSource::MostPlayed;
  // A band whose mask is empty is replaced by the default choice.
  if (s.Band.Mask() == 0) s.Band = {};
  return s;
}

void TDrillSettings::Load(TRegistryKey& parent, const std::string& name) {
  *this = {};
  auto key = OpenKeyForRead(parent, name);
  if (!key) return;
  // The band is stored by name; a name ParseBand cannot read keeps the default band.
  if (const auto band = ParseBand(ReadString(*key, "Band", "pro"))) Band = *band;
  // Stored unsigned: a value beyond the int range is out of range like any other.
  auto number = [&key](const char* value, int def) {
    // The read is capped at 100000 before the cast, so 0xFFFFFFFF gives 100000 rather than a
    // negative int, and Clamped then brings it into range (a Share of 100).
    return static_cast<int>(
        std::min<std::uint32_t>(ReadInteger(*key, value, static_cast<std::uint32_t>(def)), 100000));
  };
  SharePercent = number("Share", SharePercent);
  MinGames = number("Minimum Games", MinGames);
  Source = static_cast<TDrillSource>(number("Source", static_cast<int>(Source)));
  Depth = number("Depth", Depth);
  SwapColours = ReadBool(*key, "Swap Colours", SwapColours);
  RetentionPercent = number("Retention", RetentionPercent);
  *this = Clamped();
}

void TDrillSettings::Save(TRegistryKey& parent, const std::string& name) const {
  auto key = OpenKeyForWrite(parent, name);
  if (!key) return;
  WriteString(*key, "Band", BandName(Band));
  WriteInteger(*key, "Share", static_cast<std::uint32_t>(SharePercent));
  WriteInteger(*key, "Minimum Games", static_cast<std::uint32_t>(MinGames));
  WriteInteger(*key, "Source", static_cast<std::uint32_t>(Source));
  WriteInteger(*key, "Depth", static_cast<std::uint32_t>(Depth));
  WriteBool(*key, "Swap Colours", SwapColours);
  WriteInteger(*key, "Retention", static_cast<std::uint32_t>(RetentionPercent));
}

std::vector<TBandChoice> DrillBands() {
  std::vector<TBandChoice> bands = {
      {TDrillBand::Pro, 0}, {TDrillBand::Strong, 0}, {TDrillBand::All, 0}};
  // Categories follow the three fixed bands, so category c sits at index 3 + c.
  for (std::uint32_t c = 0; c < kStatCategories; ++c)
    bands.push_back({TDrillBand::Category, static_cast<int>(c)});
  return bands;
}

int DrillBandIndex(const TBandChoice& band) {
  const std::vector<TBandChoice> bands = DrillBands();
  // The category takes part in the match only for a category band; a band not in the list gives
  // index 0, the pro entry.
  for (std::size_t i = 0; i < bands.size(); ++i)
    if (bands[i].Band == band.Band &&
        (band.Band != TDrillBand::Category || bands[i].Category == band.Category))
      return static_cast<int>(i);
  return 0;
}

}  // namespace kessaro
