#pragma once
// Everything that shapes a printout: one set of settings per diagram type (a game cut into
// diagrams, a tree of variations, one position), the preview's zoom, the order of the game
// information shown, and the page layout computed from the printer before each printout. The
// workspace keeps one record for the whole run and stores it under "Print Options" in the
// settings key, as a packed record whose byte layout is a stored format: lengths in inches as
// 10-byte extended numbers, integers little-endian. A damaged field reads as its default.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/BoardProperties.h"
#include "display/Canvas.h"
#include "records/GameTypes.h"
#include "storage/Extended.h"

namespace kessaro {

class TRegistryKey;

enum TDiagramType : std::uint8_t {
  dtGame,            // a game or the current line, cut into diagrams of some moves each
  dtVariationsTree,  // the variations below the current position, one diagram per stretch
  dtPosition,        // the current position as one diagram
};
constexpr int kDiagramTypeCount = 3;

enum TDiagramNumbering : std::uint8_t { dnEachFromOne, dnMinus100, dnGlobal };

constexpr std::size_t kFaceNameBytes = 32;  // zero-terminated
constexpr std::size_t kLogFontBytes = TLogFont::kSize;
static_assert(kLogFontBytes == 60);
// Sets the font's face name: at most kFaceNameBytes - 1 bytes, zeros after it.
void SetFaceName(TLogFont& font, const std::string& face);

// Upper bounds of the record's numbers; the lower ones are 1 (0 for ToMove).
constexpr std::int32_t kMaxMoveNumber = 100000;
constexpr std::int32_t kMaxDiagrams = 10000;
constexpr std::size_t kMovesPerDiagramEntries = 101;
// The longest length taken as one, in inches: more than any paper.
constexpr double kMaxPrintLength = 100.0;
constexpr double kMinZoom = 20.0;
constexpr double kMaxZoom = 3000.0;

// The settings of one diagram type.
struct TDiagramSettings {
  bool ThickBorders = false;
  bool ShowLetters = false;
  bool ShowGameInfo = false;
  bool ShowCaptured = false;
  bool ShowHeader = false;
  bool NewPagePerGame = false;
  bool CompactGameInfo = false;
  bool AdditionalInfo = false;
  bool NumbersOnFirstDiagram = false;
  bool ShowDiagramNumbers = false;
  std::string NumbersFont;        // face of the numbers and letters on the board
  TLogFont GameInfoFont;          // the platform's logical font record
  std::int32_t HeaderHeight = 0;  // computed with the page layout
  // Lengths in inches.
  double MarginLeft = 0, MarginRight = 0, MarginTop = 0, MarginBottom = 0;
  std::int32_t FromMove = 1;
  std::int32_t ToMove = 0;  // 0: to the end
  TDiagramNumbering Numbering = dnMinus100;
  std::int32_t MaxDiagrams = 1;
  // The moves of each diagram in turn, all positive; at most kMovesPerDiagramEntries.
  std::vector<std::int32_t> MovesPerDiagram;
  double DiagramSize = 0;  // the width of a 19-line diagram
  double SpaceX = 0, SpaceY = 0;
  friend bool operator==(const TDiagramSettings&, const TDiagramSettings&) = default;
};

// The settings' ten switches in their stored order (the page setup's check boxes follow it).
inline constexpr bool TDiagramSettings::*kDiagramSwitches[] = {
    &TDiagramSettings::ThickBorders,
    &TDiagramSettings::ShowLetters,
    &TDiagramSettings::ShowGameInfo,
    &TDiagramSettings::ShowCaptured,
    &TDiagramSettings::ShowHeader,
    &TDiagramSettings::NewPagePerGame,
    &TDiagramSettings::CompactGameInfo,
    &TDiagramSettings::AdditionalInfo,
    &TDiagramSettings::NumbersOnFirstDiagram,
    &TDiagramSettings::ShowDiagramNumbers};

constexpr int kLayoutSlots = 20;

// The page layout for the printer in use, in printer pixels; computed before every printout
// and preview and stored with the rest, but never read back.
struct TPageLayout {
  std::int32_t InfoSlots = 0;  // first-row places taken by the compact game information
  std::int32_t DpiX = 0, DpiY = 0;
  std::int32_t PageWidth = 0, PageHeight = 0;
  std::int32_t LeftPx = 0, RightPx = 0, TopPx = 0, BottomPx = 0;
  std::int32_t SpaceXPx = 0, SpaceYPx = 0;
  std::int32_t CellX = 0, CellY = 0;
  std::int32_t DiagramWidth = 0, DiagramHeight = 0;
  std::int32_t Columns = 0;  // diagrams per row, 1 to kLayoutSlots
  TRect InfoRect;
  std::array<TRect, kLayoutSlots> Slots{};  // the diagram places of the first row
  friend bool operator==(const TPageLayout&, const TPageLayout&) = default;
};

struct TPrintOptions {
  TDiagramType DiagramType = dtGame;
  std::array<TDiagramSettings, kDiagramTypeCount> Settings{};
  double Zoom = 100;  // of the preview, in percent
  TPageLayout Layout;
  // The game information elements shown, in order; empty when there is none to store.
  TGameInfoElementOrder GameInfoOrder;

  TDiagramSettings& Current() { return Settings[DiagramType]; }
  const TDiagramSettings& Current() const { return Settings[DiagramType]; }
  friend bool operator==(const TPrintOptions&, const TPrintOptions&) = default;
};

TDiagramSettings DefaultDiagramSettings(TDiagramType type);
const TGameInfoElementOrder& DefaultGameInfoOrder();
TPrintOptions DefaultPrintOptions();

// ---------------------------------------------------------------------------------------------
// The stored record.

constexpr std::size_t kDiagramSettingsBytes = 10 * 1 + kFaceNameBytes + kLogFontBytes + 4 +
                                              4 * kExtendedBytes + 4 + 4 + 1 + 4 +
                                              kMovesPerDiagramEntries * 4 + 3 * kExtendedBytes;
static_assert(kDiagramSettingsBytes == 593);
constexpr std::size_t kRectBytes = 4 * 4;
constexpr std::size_t kPageLayoutBytes = 16 * 4 + kRectBytes + kLayoutSlots * kRectBytes;
constexpr std::size_t kPrintOptionsBytes =
    1 + kDiagramTypeCount * kDiagramSettingsBytes + kExtendedBytes + kPageLayoutBytes + 16 + 4;
static_assert(kPrintOptionsBytes == 2210);

using TPrintOptionsImage = std::array<std::uint8_t, kPrintOptionsBytes>;

// The order reference and the reserved bytes are written as zeros.
TPrintOptionsImage EncodePrintOptions(const TPrintOptions& options);
// The options of a stored record: the defaults unless it holds exactly kPrintOptionsBytes;
// every field that is damaged or out of its range takes its default, the layout is left
// empty and the order is the default order.
TPrintOptions DecodePrintOptions(const std::uint8_t* data, std::size_t size);
// A stored order: 16-bit little-endian elements, a positive even size, each element known and
// none twice; nullopt otherwise.
std::optional<TGameInfoElementOrder> DecodeGameInfoOrder(const std::uint8_t* data,
                                                         std::size_t size);

// Subkey `name`: "Data" (else the defaults), and "Game Info Order" when "Count" is the
// settings version (else the default order).
void LoadPrintOptions(TRegistryKey& key, const std::string& name, TPrintOptions& options);
// Writes "Data", "Count" and, when there is an order, "Game Info Order".
void SavePrintOptions(TRegistryKey& key, const std::string& name, const TPrintOptions& options);

}  // namespace kessaro
