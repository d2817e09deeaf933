#include "workspace/WorkspaceOptions.h"

#include "platform/Registry.h"
#include "platform/UserHome.h"

namespace kessaro {

namespace {

std::string ProgramFile(const char* name) {
  return ProgramDir() + "/" + name;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Appearances

TAppearanceValues TAppearanceValues::Of(const TBoardProperties& p) {
  TAppearanceValues v;
  v.Loaded = true;
  v.BoardColor = p.Background.Color();
  v.BoardBitmap = p.Background.FileName();
  v.UseBoardBitmap = p.Background.UseBitmap();
  v.BlackColor = p.BlackStone.Color();
  v.BlackBitmap = p.BlackStone.FileName();
  v.UseBlackBitmap = p.BlackStone.UseBitmap();
  v.WhiteColor = p.WhiteStone.Color();
  v.WhiteBitmap = p.WhiteStone.FileName();
  v.UseWhiteBitmap = p.WhiteStone.UseBitmap();
  v.ClickSound = p.Click.FileName();
  v.SoundOn = p.Click.SoundOn();
  v.Letters = p.Letters.Font();
  return v;
}

void TAppearanceValues::ApplyTo(TBoardProperties& p) const {
  if (!Loaded) return;
  p.Background.SetColor(BoardColor);
  p.Background.SetFileName(BoardBitmap);
  p.Background.SetUseBitmap(UseBoardBitmap);
  p.BlackStone.SetColor(BlackColor);
  p.BlackStone.SetFileName(BlackBitmap);
  p.BlackStone.SetUseBitmap(UseBlackBitmap);
  p.WhiteStone.SetColor(WhiteColor);
  p.WhiteStone.SetFileName(WhiteBitmap);
  p.WhiteStone.SetUseBitmap(UseWhiteBitmap);
  p.Click.SetFileName(ClickSound);
  p.Click.SetSoundOn(SoundOn);
  if (Letters) p.Letters.SetFont(*Letters);
}

void TAppearanceValues::Load(TRegistryKey& root, const std::string& path) {
  *this = {};
  auto key = OpenKeyForRead(root, path);
  if (!key) return;
  Loaded = true;
  BoardColor = ReadInteger(*key, "Board Color", MakeColor(255, 255, 0));
  BoardBitmap = ReadString(*key, "Board Bitmap", ProgramFile("goboard.bmp"));
  UseBoardBitmap = ReadBool(*key, "Use Board Bitmap", true);
  BlackColor = ReadInteger(*key, "Black Stone Color", MakeColor(0, 0, 0));
  BlackBitmap = ReadString(*key, "Black Stone Bitmap", ProgramFile("black.bmp"));
  UseBlackBitmap = ReadBool(*key, "Use Black Stone Bitmap", true);
  WhiteColor = ReadInteger(*key, "White Stone Color", MakeColor(255, 255, 255));
  WhiteBitmap = ReadString(*key, "White Stone Bitmap", ProgramFile("white.bmp"));
  UseWhiteBitmap = ReadBool(*key, "Use White Stone Bitmap", true);
  ClickSound = ReadString(*key, "Stone Click Sound", ProgramFile("click.wav"));
  SoundOn = ReadBool(*key, "Sound Click Sound On", true);
  if (BinarySize(*key, "Letters") == TLogFont::kSize) {
    std::uint8_t bytes[TLogFont::kSize];
    ReadBinary(*key, "Letters", bytes, 0, sizeof bytes);
    Letters = TLogFont::FromBytes(bytes);
  }
}

void TAppearanceValues::Save(TRegistryKey& root, const std::string& path) const {
  auto key = OpenKeyForWrite(root, path);
  if (!key) return;
  WriteInteger(*key, "Board Color", BoardColor);
  WriteString(*key, "Board Bitmap", BoardBitmap);
  WriteBool(*key, "Use Board Bitmap", UseBoardBitmap);
  WriteInteger(*key, "Black Stone Color", BlackColor);
  WriteString(*key, "Black Stone Bitmap", BlackBitmap);
  WriteBool(*key, "Use Black Stone Bitmap", UseBlackBitmap);
  WriteInteger(*key, "White Stone Color", WhiteColor);
  WriteString(*key, "White Stone Bitmap", WhiteBitmap);
  WriteBool(*key, "Use White Stone Bitmap", UseWhiteBitmap);
  WriteString(*key, "Stone Click Sound", ClickSound);
  WriteBool(*key, "Sound Click Sound On", SoundOn);
  const auto font = Letters.value_or(TLogFont{}).ToBytes();
  WriteBinary(*key, "Letters", font.data(), font.size());
}

bool TAppearanceValues::SameLook(const TAppearanceValues& o) const {
  return Loaded == o.Loaded && BoardColor == o.BoardColor && BoardBitmap == o.BoardBitmap &&
         UseBoardBitmap == o.UseBoardBitmap && BlackColor == o.BlackColor &&
         BlackBitmap == o.BlackBitmap && UseBlackBitmap == o.UseBlackBitmap &&
         WhiteColor == o.WhiteColor && WhiteBitmap == o.WhiteBitmap &&
         UseWhiteBitmap == o.UseWhiteBitmap && Letters == o.Letters;
}

bool TAppearanceValues::SameSound(const TAppearanceValues& o) const {
  return ClickSound == o.ClickSound && SoundOn == o.SoundOn;
}

// ---------------------------------------------------------------------------------------------
// The record

void TWorkspaceOptions::Load(TRegistryKey& key) {
  PanelPlace.Load(key);
  History = ReadHistory(key);
  WindowAppearance.Load(key, "Window Board Properties");
  ClipboardAppearance.Load(key, "Clipboard Board Properties");
  Dirs = ReadHolderDirs(key);
  LoadPrintOptions(key, "Print Options", PrintOptions);
  LoadListOptions(key, "List Options", ListOptions);
  BoardPointSize = ReadRegionSizes(key, "Board Point Size", kDefaultBoardPointSize);
  BoardSizeLeft = ReadRegionSizes(key, "Board Size Left", kDefaultBoardSizeLeft);
  AutoSaveBoardSize = ReadBool(key, "Auto Save Board Size", true);
  MouseHolder = ReadBool(key, "Mouse Holder", true);
  Panel.RestHeight = static_cast<int>(ReadInteger(key, "Client Height Rest", 400));
  Panel.RestUsed = true;
  Panel.AlwaysOnTop = ReadBool(key, "Always On Top", false);
}

void TWorkspaceOptions::Save(TRegistryKey& key) const {
  // The panel's values first, then the workspace's, each in the order they were always written.
  WriteBool(key, "Always On Top", Panel.AlwaysOnTop);
  WriteBool(key, "Is Rest Client Used", Panel.RestUsed);
  WriteInteger(key, "Client Height Rest", static_cast<std::uint32_t>(Panel.RestHeight));
  SavePrintOptions(key, "Print Options", PrintOptions);
  SaveListOptions(key, "List Options", ListOptions);
  WriteInteger(key, "Count", kSettingsCount);
  WriteRegionSizes(key, "Board Point Size", BoardPointSize);
  WriteRegionSizes(key, "Board Size Left", BoardSizeLeft);
  WriteBool(key, "Auto Save Board Size", AutoSaveBoardSize);
  WriteBool(key, "Mouse Holder", MouseHolder);
  WriteHistory(key, History);
  WriteHolderDirs(key, Dirs);
  WriteInteger(key, "Left", PanelPlace.Left.value_or(0));
  WriteInteger(key, "Top", PanelPlace.Top.value_or(0));
  WriteInteger(key, "Height", PanelPlace.Height.value_or(0));
  WriteInteger(key, "Width", PanelPlace.Width.value_or(0));
  WindowAppearance.Save(key, "Window Board Properties");
  ClipboardAppearance.Save(key, "Clipboard Board Properties");
}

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
  flag(a.AutoSaveBoardSize != b.AutoSaveBoardSize || a.BoardPointSize != b.BoardPointSize ||
           a.BoardSizeLeft != b.BoardSizeLeft,
       ocBoardSizes);
  flag(a.History != b.History, ocHistory);
  flag(a.ListOptions != b.ListOptions, ocListOptions);
  flag(!(a.PrintOptions == b.PrintOptions), ocPrintOptions);
  flag(!(a.Panel == b.Panel), ocPanel);
  flag(!(a.PanelPlace == b.PanelPlace), ocPanelPlace);
  return changes;
}

}  // namespace kessaro
