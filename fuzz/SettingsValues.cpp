// Settings values as the settings file gives them: any type and any bytes under the names the
// readers ask for. Every reader falls back to its default without harm, and what it read is
// saved and read back to the same values. The options record reads an appearance as the
// appearance reads itself.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzTarget.h"
#include "bases/BaseHolder.h"
#include "display/BoardProperties.h"
#include "display/NullGraphics.h"
#include "platform/Registry.h"
#include "workspace/GameComment.h"
#include "workspace/WorkspaceOptions.h"

using namespace kessaro;

namespace {

const char* const kBoardKey = "Window Board Properties";
const char* const kCommentKey = "Game Comment";
const char* const kNames[] = {"Game Base Dir",
                              "User Game Base Dir",
                              "Vars Base Dir",
                              "Index Path",
                              "Net Path",
                              "Net Path 0",
                              "Net Path 4",
                              "Sub Path",
                              "Sub Path 2",
                              "Board Color",
                              "Board Bitmap",
                              "Use Board Bitmap",
                              "Black Stone Color",
                              "Black Stone Bitmap",
                              "Use Black Stone Bitmap",
                              "White Stone Color",
                              "White Stone Bitmap",
                              "Use White Stone Bitmap",
                              "Stone Click Sound",
                              "Sound Click Sound On",
                              "Letters",
                              "",
                              "Count",
                              "Count ",
                              "Info Order"};

// Everything the readers read, saved into a fresh key.
void SaveAll(TRegistryKey& to, const THolderDirs& dirs, const TBoardProperties& board,
             const TGameComment& comment) {
  WriteHolderDirs(to, dirs);
  board.SaveToRegistry(to, kBoardKey);
  comment.SaveSettings(to, kCommentKey);
}

bool SameValues(TRegistryKey& a, TRegistryKey& b) {
  for (const char* path : {"", kBoardKey, kCommentKey}) {
    auto ka = *path ? a.OpenSubKey(path, false) : nullptr;
    auto kb = *path ? b.OpenSubKey(path, false) : nullptr;
    TRegistryKey& ra = *path ? *ka : a;
    TRegistryKey& rb = *path ? *kb : b;
    if (*path && (!ka || !kb)) return false;
    for (const char* name : kNames)
      if (ra.QueryValue(name) != rb.QueryValue(name)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMemoryRegistry settings;
  auto board = settings.OpenSubKey(kBoardKey, true);
  auto comment = settings.OpenSubKey(kCommentKey, true);
  // Records: name, key and type, length, bytes.
  std::size_t at = 0;
  while (at + 3 <= size) {
    const char* name = kNames[data[at] % std::size(kNames)];
    const std::uint8_t where = data[at + 1] >> 2;
    TRegValue value;
    value.Type = static_cast<TRegType>(data[at + 1] & 3);
    const std::size_t length = std::min<std::size_t>(data[at + 2], size - at - 3);
    value.Data.assign(data + at + 3, data + at + 3 + length);
    at += 3 + length;
    TRegistryKey& key = where % 3 == 0 ? settings : where % 3 == 1 ? *board : *comment;
    key.SetValue(name, value);
  }

  TNullGraphics graphics;
  const THolderDirs dirs = ReadHolderDirs(settings);
  TBoardProperties properties(graphics);
  properties.LoadFromRegistry(settings, kBoardKey);
  TAppearanceValues values;
  // With the default a fresh appearance has (the windows' record defaults coordinates on).
  values.Load(settings, kBoardKey, TBoardProperties(graphics).ShowCoordinates());
  TBoardProperties applied(graphics);
  values.ApplyTo(applied);
  if (!(TAppearanceValues::Of(applied) == TAppearanceValues::Of(properties))) std::abort();
  TGameComment pane;
  pane.LoadSettings(settings, kCommentKey);
  if (pane.MemoHeight <= 0) std::abort();

  TMemoryRegistry once, twice;
  SaveAll(once, dirs, properties, pane);
  TBoardProperties again(graphics);
  again.LoadFromRegistry(once, kBoardKey);
  TGameComment paneAgain;
  paneAgain.LoadSettings(once, kCommentKey);
  if (paneAgain.InfoOrder() != pane.InfoOrder()) std::abort();
  SaveAll(twice, ReadHolderDirs(once), again, paneAgain);
  if (!SameValues(once, twice)) std::abort();
  return 0;
}
