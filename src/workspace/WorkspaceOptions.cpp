/*
 * Reads and writes the whole options record on one settings key, and compares two records. Load
 * gets each part from its own reader, each with the defaults that reader applies. Save writes the
 * panel values, the print and list options, "Count", then the workspace values and the
 * appearances, in a fixed order. CompareOptions sets one change bit for each part that differs, so
 * each owner can react only to its own part.
 */
#include "workspace/WorkspaceOptions.h"

#include "platform/Registry.h"

namespace kessaro {

// ---------------------------------------------------------------------------------------------
// The record

void TWorkspaceOptions::Load(TRegistryKey& key) {
  PanelPlace.Load(key);
  History = ReadHistory(key);
  WindowAppearance.Load(key, "Window Board Properties");
  // The clipboard appearance is loaded from its own subkey name with an extra false argument that
  // the window appearance does not get.
  ClipboardAppearance.Load(key, "Clipboard Board Properties", false);
  Dirs = ReadHolderDirs(key);
  LoadPrintOptions(key, "Print Options", PrintOptions);
  LoadListOptions(key, "List Options", ListOptions);
  BoardPointSize = ReadRegionSizes(key, "Board Point Size", kDefaultBoardPointSize);
  BoardSizeLeft = ReadRegionSizes(key, "Board Size Left", kDefaultBoardSizeLeft);
  AutoSaveBoardSize = ReadBool(key, "Auto Save Board Size", true);
  MouseHolder = ReadBool(key, "Mouse Holder", true);
  Panel.RestHeight = static_cast<int>(ReadInteger(key, "Client Height Rest", 400));
  // RestUsed is forced on here, whatever value is stored for it.
  Panel.RestUsed = true;
  Panel.AlwaysOnTop = ReadBool(key, "Always On Top", false);
  Drill.Load(key, "Drill Options");
}

void TWorkspaceOptions::Save(TRegistryKey& key) const {
  // The panel's values first, then the workspace's, each in the order they were always written.
  WriteBool(key, "Always On Top", Panel.AlwaysOnTop);
  WriteBool(key, "Is Rest Client Used", Panel.RestUsed);
  WriteInteger(key, "Client Height Rest", static_cast<std::uint32_t>(Panel.RestHeight));
  SavePrintOptions(key, "Print Options", PrintOptions);
  SaveListOptions(key, "List Options", ListOptions);
  // This "Count" is on the main key; SaveListOptions writes its own "Count" in the list subkey.
  WriteInteger(key, "Count", kSettingsCount);
  WriteRegionSizes(key, "Board Point Size", BoardPointSize);
  WriteRegionSizes(key, "Board Size Left", BoardSizeLeft);
  WriteBool(key, "Auto Save Board Size", AutoSaveBoardSize);
  WriteBool(key, "Mouse Holder", MouseHolder);
  WriteHistory(key, History);
  WriteHolderDirs(key, Dirs);
  // An absent place value is written as 0, so the next load finds 0 rather than nothing;
  // PlacePanel then replaces a zero height or width with the current size.
  WriteInteger(key, "Left", PanelPlace.Left.value_or(0));
  WriteInteger(key, "Top", PanelPlace.Top.value_or(0));
  WriteInteger(key, "Height", PanelPlace.Height.value_or(0));
  WriteInteger(key, "Width", PanelPlace.Width.value_or(0));
  WindowAppearance.Save(key, "Window Board Properties");
  ClipboardAppearance.Save(key, "Clipboard Board Properties");
  Drill.Save(key, "Drill Options");
}

// Two equal records give ocNone. The window appearance is checked twice, so a change of look and a
// change of sound each set their own bit.
TOptionsChanges CompareOptions(const TWorkspaceOptions& a, const TWorkspaceOptions& b) {
  TOptionsChanges changes = ocNone;
  auto flag = [&changes](bool differs, TOptionsChange bit) {
    if (differs) changes |= bit;
  };
  flag(!(a.Dirs == b.Dirs), ocDirs);
  flag(!a.WindowAppearance.SameLook(b.WindowAppearance), ocWindowAppearance);
  flag(!a.WindowAppearance.SameSound(b.WindowAppearance), ocSound);
  flag(!(a.ClipboardAppearance == b.ClipboardAppearance), ocClipboardAppearance);
  flag(a.MouseHolder != b.MouseHolder, ocMouse);
  // A change in any of the three board-size values sets the same single bit.
  flag(a.AutoSaveBoardSize != b.AutoSaveBoardSize || a.BoardPointSize != b.BoardPointSize ||
           a.BoardSizeLeft != b.BoardSizeLeft,
       ocBoardSizes);
  flag(a.History != b.History, ocHistory);
  flag(a.ListOptions != b.ListOptions, ocListOptions);
  flag(!(a.PrintOptions == b.PrintOptions), ocPrintOptions);
  flag(!(a.Panel == b.Panel), ocPanel);
  flag(!(a.PanelPlace == b.PanelPlace), ocPanelPlace);
  flag(!(a.Drill == b.Drill), ocDrill);
  return changes;
}

}  // namespace kessaro
