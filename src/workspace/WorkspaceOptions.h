#pragma once
// Everything the user can set, in one record: the database folders, the stored board
// appearances (colours, pictures, letters and the stone click), the mouse holder, the board
// sizes per region kind and whether closing a window remembers them, the recently viewed
// games, the game list options, the print options and the control panel's own values. Load
// and Save keep the settings key's names, defaults and formats; Compare says which parts two
// records differ in, so that each owner reacts only to its own part (folders: the holder
// reloads; colours: the boards repaint).
#include <cstdint>
#include <optional>
#include <string>

#include "bases/BaseHolder.h"
#include "display/BoardProperties.h"
#include "printing/PrintOptions.h"
#include "workspace/DrillSettings.h"
#include "workspace/WorkspaceSettings.h"

namespace kessaro {

class TRegistryKey;

// The control panel's stored values ("Client Height Rest", "Is Rest Client Used", "Always On
// Top"). The rest is always used: the stored flag is written but not read.
struct TPanelOptions {
  int RestHeight = 400;
  bool RestUsed = true;
  bool AlwaysOnTop = false;
  friend bool operator==(const TPanelOptions&, const TPanelOptions&) = default;
};

struct TWorkspaceOptions {
  THolderDirs Dirs;
  TAppearanceValues WindowAppearance, ClipboardAppearance;
  bool MouseHolder = true;
  bool AutoSaveBoardSize = true;
  TRegionSizes BoardPointSize = kDefaultBoardPointSize;
  TRegionSizes BoardSizeLeft = kDefaultBoardSizeLeft;
  THistory History;
  TListOptionsSet ListOptions = DefaultListOptions();
  // Edited by the page setup dialog; the layout is computed again before each printout.
  TPrintOptions PrintOptions = DefaultPrintOptions();
  TPanelOptions Panel;
  TStoredPanelPlace PanelPlace;
  // The drill window's settings; a new drill starts with them.
  TDrillSettings Drill;

  // Reads every value with its default. Older numbered folder values are merged into the
  // lists and deleted from the key.
  void Load(TRegistryKey& key);
  // Writes every value and "Count"; the caller flushes the key.
  void Save(TRegistryKey& key) const;
  friend bool operator==(const TWorkspaceOptions&, const TWorkspaceOptions&) = default;
};

// What changed between two records, one bit per part with its own reaction.
enum TOptionsChange : std::uint32_t {
  ocNone = 0,
  ocDirs = 1u << 0,                 // the holder reloads the bases
  ocWindowAppearance = 1u << 1,     // the board windows repaint
  ocSound = 1u << 2,                // the stone click of the board windows
  ocClipboardAppearance = 1u << 3,  // used by the next copy
  ocMouse = 1u << 4,                // the open boards' mouse holder
  ocBoardSizes = 1u << 5,           // sizes per region kind and whether they are remembered
  ocHistory = 1u << 6,
  ocListOptions = 1u << 7,
  ocPrintOptions = 1u << 8,
  ocPanel = 1u << 9,  // the control panel's rest height and always-on-top
  ocPanelPlace = 1u << 10,
  ocDrill = 1u << 11,  // used by the next drill
};
using TOptionsChanges = std::uint32_t;

TOptionsChanges CompareOptions(const TWorkspaceOptions& before, const TWorkspaceOptions& after);

}  // namespace kessaro
