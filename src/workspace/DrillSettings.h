#pragma once
// The drill window's settings as the user keeps them: the strength band whose answers count,
// the share and the games a move needs, which positions are drilled, how deep a line goes,
// swapped colours and the desired retention. Kept in the options record under their own key;
// a drill takes them as its options.
#include <string>
#include <vector>

#include "workspace/DrillAnswers.h"

namespace kessaro {

class TRegistryKey;

enum class TDrillSource {
  Branch,      // the start position and below
  MostPlayed,  // the positions of the whole net most played by the band
  Annotated,   // the positions where the user marked a move or the position
};

struct TDrillSettings {
  TBandChoice Band;
  int SharePercent = 10;
  int MinGames = 3;
  TDrillSource Source = TDrillSource::MostPlayed;
  int Depth = 6;  // questions in a line, and moves below the start that are collected
  bool SwapColours = false;
  int RetentionPercent = 90;

  // Each value within its range.
  TDrillSettings Clamped() const;
  // Missing or unreadable values take their defaults.
  void Load(TRegistryKey& parent, const std::string& name);
  void Save(TRegistryKey& parent, const std::string& name) const;
  friend bool operator==(const TDrillSettings& a, const TDrillSettings& b) {
    return a.Band.Band == b.Band.Band && a.Band.Category == b.Band.Category &&
           a.SharePercent == b.SharePercent && a.MinGames == b.MinGames && a.Source == b.Source &&
           a.Depth == b.Depth && a.SwapColours == b.SwapColours &&
           a.RetentionPercent == b.RetentionPercent;
  }
};

constexpr int kDrillShareRange[2] = {1, 100};
constexpr int kDrillMinGamesRange[2] = {1, 1000};
constexpr int kDrillDepthRange[2] = {1, 30};
constexpr int kDrillRetentionRange[2] = {70, 99};

// The bands a settings list offers, in its order: pro, strong, all, then each statistic
// category.
std::vector<TBandChoice> DrillBands();
int DrillBandIndex(const TBandChoice& band);

}  // namespace kessaro
