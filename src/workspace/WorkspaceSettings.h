#pragma once
// The workspace's own settings values: the control panel's place on the work area, the board
// sizes per region kind, the recently viewed games and the options of the three kinds of game
// list windows. Every reader falls back to its default on a missing value, a value of another
// type or a binary value of another size.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/GameTypes.h"

namespace kessaro {

class TRegistryKey;

// Settings name of the main key and the version written as "Count".
constexpr const char* kSettingsKeyName = "Software\\Orvane\\Kessaro Full Edition";
constexpr std::uint32_t kSettingsCount = 54;

// ---------------------------------------------------------------------------------------------
// Control panel geometry.

// A rectangle of the desktop: left and top inside, right and bottom just outside.
struct TScreenRect {
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  friend bool operator==(const TScreenRect&, const TScreenRect&) = default;
};

struct TPanelPlace {
  int Left = 0, Top = 0, Width = 0, Height = 0;
  friend bool operator==(const TPanelPlace&, const TPanelPlace&) = default;
};
// The panel's designed top, added to the work area's top when nothing is stored.
constexpr int kPanelDesignedTop = 56;
// Where a panel too low for the work area goes, below the work area's top.
constexpr int kPanelFallbackTop = 100;
// The largest stored width or height taken as a size.
constexpr int kMaxPanelSide = 32767;

// The stored left clamped to the work area: never past the right edge minus the width, never
// before its left edge.
int ClampPanelLeft(int left, int width, const TScreenRect& workArea);
// The stored top: a panel reaching below the work area's bottom goes to its top + 100; one
// above its top goes to the top.
int ClampPanelTop(int top, int height, const TScreenRect& workArea);
// The panel's frame as stored ("Left", "Top", "Width", "Height"): each value only when it is
// a DWORD. Placing it needs the screen, so it is done apart (PlacePanel).
struct TStoredPanelPlace {
  std::optional<std::uint32_t> Left, Top, Width, Height;
  void Load(const TRegistryKey& key);
  static TStoredPanelPlace Of(const TPanelPlace& place);
  friend bool operator==(const TStoredPanelPlace&, const TStoredPanelPlace&) = default;
};
// The stored frame on `workArea`: the current size stands for a missing or impossible size,
// the right edge and top + 56 for a missing place, and the place is clamped onto the area.
TPanelPlace PlacePanel(const TStoredPanelPlace& stored, const TScreenRect& workArea,
                       int currentWidth, int currentHeight);

// Reads "Height", "Width", "Left" and "Top" (the current size as the default size; the right
// edge and top + 56 as the default place) and clamps the place.
TPanelPlace ReadPanelPlace(const TRegistryKey& key, const TScreenRect& workArea, int currentWidth,
                           int currentHeight);
void WritePanelPlace(TRegistryKey& key, const TPanelPlace& place);

// ---------------------------------------------------------------------------------------------
// Board sizes per region kind 0..6.

using TRegionSizes = std::array<std::uint32_t, 7>;
constexpr std::size_t kRegionSizesBytes = 7 * 4;
constexpr TRegionSizes kDefaultBoardPointSize = {0, 22, 22, 24, 24, 24, 24};
constexpr TRegionSizes kDefaultBoardSizeLeft = {0, 10, 10, 10, 10, 10, 10};
// A binary value of exactly 28 bytes, else the defaults.
TRegionSizes ReadRegionSizes(const TRegistryKey& key, const std::string& name,
                             const TRegionSizes& def);
void WriteRegionSizes(TRegistryKey& key, const std::string& name, const TRegionSizes& sizes);

// ---------------------------------------------------------------------------------------------
// Recently viewed games: element 0 is the sub base identity, then pairs {game number combined
// with kHistoryMask, move number | symmetry << 16}.

using THistory = std::vector<std::uint32_t>;
constexpr std::uint32_t kHistoryMask = 0x5A3C96E1;
// "History" when its size is a positive multiple of 4, else empty.
THistory ReadHistory(const TRegistryKey& key);
// Written only when not empty.
void WriteHistory(TRegistryKey& key, const THistory& history);

// ---------------------------------------------------------------------------------------------
// Game list options.

constexpr int kListColumnCount = 55;  // game information elements 0..54
// The stored record: max count, order reference, 55 column widths, width, height, remember.
constexpr std::size_t kListOptionsBytes = 4 + 4 + kListColumnCount * 4 + 4 + 4 + 1;
static_assert(kListOptionsBytes == 237);
constexpr int kListKinds = 3;  // sub base lists, the history list, fuseki and search lists
constexpr std::size_t kListOptionsDataBytes = kListKinds * kListOptionsBytes;
static_assert(kListOptionsDataBytes == 711);
constexpr const char* kListOrderNames[kListKinds] = {"Sub Base List Order", "History List Order",
                                                     "Fuseki List Order"};

struct TListOptions {
  std::uint32_t MaxCount = 100;
  // The column order; the stored record keeps only a meaningless reference in its place.
  TGameInfoElementOrder Order;
  std::array<std::uint32_t, kListColumnCount> ColumnWidths{};
  std::uint32_t Width = 630;
  std::uint32_t Height = 400;
  bool Remember = true;

  static TListOptions Defaults();
  std::array<std::uint8_t, kListOptionsBytes> ToBytes() const;
  // The order is left empty.
  static TListOptions FromBytes(const std::uint8_t* bytes);
  friend bool operator==(const TListOptions&, const TListOptions&) = default;
};
using TListOptionsSet = std::array<TListOptions, kListKinds>;

TListOptionsSet DefaultListOptions();
// Subkey `name`: "Data" of exactly 711 bytes (else every record the defaults), and each
// record's order when "Count" is 54 and the order value is binary of a positive even size
// whose elements are all below 55 and distinct; otherwise the default order.
void LoadListOptions(TRegistryKey& key, const std::string& name, TListOptionsSet& options);
void SaveListOptions(TRegistryKey& key, const std::string& name, const TListOptionsSet& options);

}  // namespace kessaro
