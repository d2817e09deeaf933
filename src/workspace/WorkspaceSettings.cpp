/*
 * Reads and writes the settings values that the options record is built from. The panel's place is
 * stored as DWORDs, and PlacePanel checks the stored size and clamps the position into the
 * screen's work area. Region sizes and history are arrays of little-endian 32-bit numbers in
 * binary values. List options are one fixed-size byte record per list kind in "Data", plus a
 * separate value per kind for its element order. Each reader falls back to its default when a
 * value is missing, has the wrong type or size, or reads short.
 */
#include "workspace/WorkspaceSettings.h"

#include "platform/Registry.h"
#include "records/GameFunc.h"
#include "storage/ByteOrder.h"

namespace kessaro {

namespace {

// Empty when the value is missing or is not a DWORD; otherwise DwordNumber converts its bytes.
std::optional<std::uint32_t> ReadDword(const TRegistryKey& key, const std::string& name) {
  const auto value = key.QueryValue(name);
  if (!value || value->Type != rtDword) return std::nullopt;
  return DwordNumber(value->Data);
}

// One default width per list column, copied into each list's options by TListOptions::Defaults.
constexpr std::array<std::uint32_t, kListColumnCount> kDefaultColumnWidths = {
    30,  110, 110, 110, 110, 110, 110, 110, 40, 40,  40,  80, 80,  80,  40,  40,  40, 40, 40,
    40,  150, 100, 100, 80,  80,  80,  60,  60, 110, 110, 70, 110, 110, 110, 110, 40, 40, 70,
    110, 70,  70,  70,  70,  110, 0,   0,   40, 40,  40,  40, 40,  150, 70,  70,  70};

}  // namespace

// The right edge is checked first, so a panel wider than the work area ends at its left edge: with
// a work area at 0 that is 1000 wide, a width of 300 moves left 900 to 700, and a width of 1200
// gives -200, which becomes 0.
int ClampPanelLeft(int left, int width, const TScreenRect& workArea) {
  const int right = workArea.Left + workArea.Width() - width;
  if (left > right) left = right;
  if (left < workArea.Left) left = workArea.Left;
  return left;
}

// A panel that would pass the bottom goes to the fallback offset instead of being pushed up: with
// Top 0, Bottom 768 and height 500, top 400 fails the test (268 < 400) and becomes
// kPanelFallbackTop.
int ClampPanelTop(int top, int height, const TScreenRect& workArea) {
  // Compared with the work area's bottom, so that a monitor whose top is not 0 keeps a panel
  // that fits on it.
  if (workArea.Bottom - height < top) top = workArea.Top + kPanelFallbackTop;
  if (top < workArea.Top) top = workArea.Top;
  return top;
}

void TStoredPanelPlace::Load(const TRegistryKey& key) {
  Left = ReadDword(key, "Left");
  Top = ReadDword(key, "Top");
  Width = ReadDword(key, "Width");
  Height = ReadDword(key, "Height");
}

// Negative coordinates keep their bits as DWORDs, and PlacePanel reads them back as the same
// negative numbers.
TStoredPanelPlace TStoredPanelPlace::Of(const TPanelPlace& place) {
  auto dword = [](int v) { return std::optional<std::uint32_t>(static_cast<std::uint32_t>(v)); };
  return {dword(place.Left), dword(place.Top), dword(place.Width), dword(place.Height)};
}

// A missing left puts the panel flush with the work area's right edge; a missing top puts it at
// the designed offset below the work area's top.
TPanelPlace PlacePanel(const TStoredPanelPlace& stored, const TScreenRect& workArea,
                       int currentWidth, int currentHeight) {
  // A DWORD read as the signed number a screen coordinate is.
  auto coordinate = [](const std::optional<std::uint32_t>& v, int def) {
    return v ? static_cast<int>(*v) : def;
  };
  TPanelPlace place;
  // A size no screen has is damage: the current size stands.
  place.Height = coordinate(stored.Height, currentHeight);
  if (place.Height <= 0 || place.Height > kMaxPanelSide) place.Height = currentHeight;
  place.Width = coordinate(stored.Width, currentWidth);
  if (place.Width <= 0 || place.Width > kMaxPanelSide) place.Width = currentWidth;
  // The rightmost place is computed from the width that has already been checked.
  const int rightmost = workArea.Left + workArea.Width() - place.Width;
  place.Left = ClampPanelLeft(coordinate(stored.Left, rightmost), place.Width, workArea);
  place.Top = ClampPanelTop(coordinate(stored.Top, workArea.Top + kPanelDesignedTop), place.Height,
                            workArea);
  return place;
}

TPanelPlace ReadPanelPlace(const TRegistryKey& key, const TScreenRect& workArea, int currentWidth,
                           int currentHeight) {
  TStoredPanelPlace stored;
  stored.Load(key);
  return PlacePanel(stored, workArea, currentWidth, currentHeight);
}

// Negative coordinates are stored as their 32-bit two's complement; Height is written before
// Width.
void WritePanelPlace(TRegistryKey& key, const TPanelPlace& place) {
  WriteInteger(key, "Left", static_cast<std::uint32_t>(place.Left));
  WriteInteger(key, "Top", static_cast<std::uint32_t>(place.Top));
  WriteInteger(key, "Height", static_cast<std::uint32_t>(place.Height));
  WriteInteger(key, "Width", static_cast<std::uint32_t>(place.Width));
}

TRegionSizes ReadRegionSizes(const TRegistryKey& key, const std::string& name,
                             const TRegionSizes& def) {
  // The value must be exactly kRegionSizesBytes long, and any other size gives the defaults.
  if (BinarySize(key, name) != kRegionSizesBytes) return def;
  std::array<std::uint8_t, kRegionSizesBytes> bytes{};
  if (ReadBinary(key, name, bytes.data(), 0, bytes.size()) != bytes.size()) return def;
  TRegionSizes sizes{};
  for (std::size_t i = 0; i < sizes.size(); ++i) sizes[i] = LoadLE32(&bytes[4 * i]);
  return sizes;
}

void WriteRegionSizes(TRegistryKey& key, const std::string& name, const TRegionSizes& sizes) {
  std::array<std::uint8_t, kRegionSizesBytes> bytes{};
  for (std::size_t i = 0; i < sizes.size(); ++i) StoreLE32(&bytes[4 * i], sizes[i]);
  WriteBinary(key, name, bytes.data(), bytes.size());
}

THistory ReadHistory(const TRegistryKey& key) {
  const std::size_t size = BinarySize(key, "History");
  // An empty value, or one whose length is not a multiple of four, gives an empty history.
  if (size == 0 || size % 4 != 0) return {};
  std::vector<std::uint8_t> bytes(size);
  if (ReadBinary(key, "History", bytes.data(), 0, size) != size) return {};
  THistory history(size / 4);
  for (std::size_t i = 0; i < history.size(); ++i) history[i] = LoadLE32(&bytes[4 * i]);
  return history;
}

void WriteHistory(TRegistryKey& key, const THistory& history) {
  // An empty history writes nothing, so any value already in the key is left as it is.
  if (history.empty()) return;
  std::vector<std::uint8_t> bytes;
  bytes.reserve(history.size() * 4);
  for (std::uint32_t v : history) AppendLE32(bytes, v);
  WriteBinary(key, "History", bytes.data(), bytes.size());
}

TListOptions TListOptions::Defaults() {
  TListOptions o;
  o.Order = ShortElementOrder();
  o.ColumnWidths = kDefaultColumnWidths;
  return o;
}

// Layout: MaxCount at 0, four zero bytes at 4, the column widths four bytes apart from 8, then
// Width at 228, Height at 232 and the Remember byte at 236. The order is stored elsewhere.
std::array<std::uint8_t, kListOptionsBytes> TListOptions::ToBytes() const {
  std::array<std::uint8_t, kListOptionsBytes> b{};
  StoreLE32(&b[0], MaxCount);
  // Offset 4 held a reference to the order in memory; it means nothing on disk.
  for (int i = 0; i < kListColumnCount; ++i) StoreLE32(&b[8 + 4 * i], ColumnWidths[i]);
  StoreLE32(&b[228], Width);
  StoreLE32(&b[232], Height);
  b[236] = Remember ? 1 : 0;
  return b;
}

// Offset 4 and the order are not read; LoadListOptions sets Order afterwards.
TListOptions TListOptions::FromBytes(const std::uint8_t* b) {
  TListOptions o;
  o.MaxCount = LoadLE32(&b[0]);
  for (int i = 0; i < kListColumnCount; ++i) o.ColumnWidths[i] = LoadLE32(&b[8 + 4 * i]);
  o.Width = LoadLE32(&b[228]);
  o.Height = LoadLE32(&b[232]);
  o.Remember = b[236] != 0;
  return o;
}

TListOptionsSet DefaultListOptions() {
  return {TListOptions::Defaults(), TListOptions::Defaults(), TListOptions::Defaults()};
}

// Every kind starts from its defaults, and a "Data" value of any other size keeps all of them.
// Orders are read only when the subkey's "Count" matches kSettingsCount; otherwise each kind gets
// the short order.
void LoadListOptions(TRegistryKey& parent, const std::string& name, TListOptionsSet& options) {
  options = DefaultListOptions();
  auto key = OpenKeyForRead(parent, name);
  if (!key) return;
  std::array<std::uint8_t, kListOptionsDataBytes> data{};
  if (BinarySize(*key, "Data") == data.size() &&
      ReadBinary(*key, "Data", data.data(), 0, data.size()) == data.size()) {
    for (int i = 0; i < kListKinds; ++i)
      options[i] = TListOptions::FromBytes(&data[static_cast<std::size_t>(i) * kListOptionsBytes]);
  }
  const bool current = ReadInteger(*key, "Count", 0) == kSettingsCount;
  for (int i = 0; i < kListKinds; ++i) {
    // The short order is set first, so any order that is skipped or rejected leaves it in place.
    options[i].Order = ShortElementOrder();
    const std::size_t size = BinarySize(*key, kListOrderNames[i]);
    if (!current || size == 0 || size % 2 != 0) continue;
    std::vector<std::uint8_t> bytes(size);
    if (ReadBinary(*key, kListOrderNames[i], bytes.data(), 0, size) != size) continue;
    // An element outside the table or shown twice would name a column the list cannot
    // show: such an order is taken as damaged.
    TGameInfoElementOrder order(size / 2);
    std::array<bool, kGameInfoElementCount> seen{};
    bool valid = true;
    // The check stops at the first bad element: for example, elements 3, 5, 3 repeat 3, so the
    // whole stored order is dropped.
    for (std::size_t j = 0; j < order.size() && valid; ++j) {
      const std::uint16_t e = LoadLE16(&bytes[2 * j]);
      valid = e < kGameInfoElementCount && !seen[e];
      if (valid) seen[e] = true;
      order[j] = static_cast<TGameInfoElement>(e);
    }
    if (valid) options[i].Order = std::move(order);
  }
}

void SaveListOptions(TRegistryKey& parent, const std::string& name,
                     const TListOptionsSet& options) {
  // If the subkey cannot be opened, nothing is written. A kind with an empty order writes no order
  // value.
  auto key = OpenKeyForWrite(parent, name);
  if (!key) return;
  std::array<std::uint8_t, kListOptionsDataBytes> data{};
  for (int i = 0; i < kListKinds; ++i) {
    const auto record = options[i].ToBytes();
    std::copy(record.begin(), record.end(),
              data.begin() + static_cast<std::ptrdiff_t>(i) * kListOptionsBytes);
  }
  WriteBinary(*key, "Data", data.data(), data.size());
  WriteInteger(*key, "Count", kSettingsCount);
  for (int i = 0; i < kListKinds; ++i) {
    if (options[i].Order.empty()) continue;
    std::vector<std::uint8_t> bytes;
    for (TGameInfoElement e : options[i].Order) AppendLE16(bytes, static_cast<std::uint16_t>(e));
    WriteBinary(*key, kListOrderNames[i], bytes.data(), bytes.size());
  }
}

}  // namespace kessaro
