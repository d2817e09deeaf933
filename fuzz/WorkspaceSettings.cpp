// The workspace's own settings values as a damaged or hand-edited settings file may hold them:
// any names, types and sizes must read without harm, clamp the panel onto the work area, and
// what is read saves and reads back the same.
// Input: records of (name index, type, length, bytes), the names those of the settings.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzTarget.h"
#include "platform/Registry.h"
#include "workspace/WorkspaceSettings.h"

using namespace kessaro;

namespace {

const char* const kNames[] = {"Left",
                              "Top",
                              "Width",
                              "Height",
                              "Board Point Size",
                              "Board Size Left",
                              "History",
                              "List Options\\Data",
                              "List Options\\Count",
                              "List Options\\Sub Base List Order",
                              "List Options\\History List Order",
                              "List Options\\Fuseki List Order"};
constexpr std::size_t kNameCount = sizeof kNames / sizeof kNames[0];

void Put(TMemoryRegistry& root, const std::string& path, const TRegValue& value) {
  const auto slash = path.find('\\');
  if (slash == std::string::npos) {
    root.SetValue(path, value);
    return;
  }
  if (auto key = root.OpenSubKey(path.substr(0, slash), true))
    key->SetValue(path.substr(slash + 1), value);
}

struct TRead {
  TPanelPlace Place;
  TRegionSizes Sizes, Margins;
  THistory History;
  TListOptionsSet Lists;
  bool operator==(const TRead&) const = default;
};

TRead ReadAll(TMemoryRegistry& key, const TScreenRect& area) {
  TRead r;
  r.Place = ReadPanelPlace(key, area, 300, 500);
  r.Sizes = ReadRegionSizes(key, "Board Point Size", kDefaultBoardPointSize);
  r.Margins = ReadRegionSizes(key, "Board Size Left", kDefaultBoardSizeLeft);
  r.History = ReadHistory(key);
  LoadListOptions(key, "List Options", r.Lists);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TMemoryRegistry key;
  std::size_t at = 0;
  while (at + 3 <= size) {
    const std::size_t name = data[at] % kNameCount;
    const auto type = static_cast<TRegType>(data[at + 1] % 4);
    std::size_t length = data[at + 2];
    if (length == 255 && at + 5 <= size) length = 255 + (data[at + 3] | data[at + 4] << 8), at += 2;
    at += 3;
    if (length > size - at) length = size - at;
    Put(key, kNames[name], TRegValue{type, {data + at, data + at + length}});
    at += length;
  }
  const TScreenRect area{0, 40, 1280, 800};
  const TRead first = ReadAll(key, area);
  if (first.Place.Left < area.Left || first.Place.Top < area.Top) std::abort();
  if (first.Place.Width <= 0 || first.Place.Height <= 0) std::abort();

  TMemoryRegistry saved;
  WritePanelPlace(saved, first.Place);
  WriteRegionSizes(saved, "Board Point Size", first.Sizes);
  WriteRegionSizes(saved, "Board Size Left", first.Margins);
  WriteHistory(saved, first.History);
  SaveListOptions(saved, "List Options", first.Lists);
  const TRead second = ReadAll(saved, area);
  // The place is clamped again on the way back; everything else is kept as read.
  TRead expected = first;
  expected.Place = second.Place;
  if (!(second == expected)) std::abort();
  return 0;
}
