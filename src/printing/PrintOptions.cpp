/*
 * Converts print options to and from the packed stored record and the settings key, and supplies
 * the default settings of each diagram type. Encoding writes every field at a fixed offset into a
 * zero-filled image. Decoding starts from the defaults and replaces a field only when its stored
 * value is in range, so a damaged field keeps its default instead of failing the whole record. The
 * game information order is stored separately as a list of 16-bit elements and is read only when
 * the stored "Count" equals kOrderCount. LoadPrintOptions and SavePrintOptions wrap this over the
 * platform's registry calls.
 */
#include "printing/PrintOptions.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "platform/Registry.h"
#include "storage/ByteOrder.h"

namespace kessaro {

namespace {

// A length given in centimetres, in inches.
constexpr double Cm(double cm) {
  // One inch is 2.54 cm, so Cm(2) is about 0.787 inches.
  return cm / 2.54;
}

// "Count" beside a stored order: the highest game information element when it was written.
constexpr std::uint32_t kOrderCount = kGameInfoElementCount - 1;
// With kGameInfoElementCount at 55 the stored count is 54; a key holding any other count has its
// order ignored on load.
static_assert(kOrderCount == 54);

// SetFaceName, LoadFace and StoreFace all assume the font's face array and the stored face field
// have the same kFaceNameBytes.
static_assert(std::tuple_size_v<decltype(TLogFont::FaceName)> == kFaceNameBytes);

// Offsets inside the settings of one diagram type; each follows from the field before it.
constexpr std::size_t kBooleansAt = 0;
constexpr std::size_t kBooleanCount = 10;
// Ten one-byte switches come first, so the 32-byte numbers face starts at 10, the 60-byte game
// information font at 42 and HeaderHeight at 102.
constexpr std::size_t kNumbersFontAt = kBooleansAt + kBooleanCount;
constexpr std::size_t kGameInfoFontAt = kNumbersFontAt + kFaceNameBytes;
constexpr std::size_t kHeaderHeightAt = kGameInfoFontAt + kLogFontBytes;
constexpr std::size_t kMarginsAt = kHeaderHeightAt + 4;
constexpr std::size_t kFromMoveAt = kMarginsAt + 4 * kExtendedBytes;
constexpr std::size_t kToMoveAt = kFromMoveAt + 4;
constexpr std::size_t kNumberingAt = kToMoveAt + 4;
constexpr std::size_t kMaxDiagramsAt = kNumberingAt + 1;
constexpr std::size_t kMovesAt = kMaxDiagramsAt + 4;
constexpr std::size_t kDiagramSizeAt = kMovesAt + kMovesPerDiagramEntries * 4;
constexpr std::size_t kSpaceXAt = kDiagramSizeAt + kExtendedBytes;
constexpr std::size_t kSpaceYAt = kSpaceXAt + kExtendedBytes;
// These checks pin the stored format: changing any size above moves every later offset and stops
// the build here.
static_assert(kHeaderHeightAt == 102 && kFromMoveAt == 146 && kMaxDiagramsAt == 155 &&
              kDiagramSizeAt == 563 && kSpaceYAt + kExtendedBytes == kDiagramSettingsBytes);

// Offsets inside the record.
constexpr std::size_t kDiagramTypeAt = 0;
constexpr std::size_t kSettingsAt = kDiagramTypeAt + 1;
// Three 593-byte settings blocks follow the type byte, so the zoom starts at 1 + 3 * 593 = 1780.
constexpr std::size_t kZoomAt = kSettingsAt + kDiagramTypeCount * kDiagramSettingsBytes;
constexpr std::size_t kLayoutAt = kZoomAt + kExtendedBytes;
// The layout is 16 integers, InfoRect and 20 slot rects, 64 + 16 + 320 = 400 bytes, so it ends at
// 1790 + 400 = 2190.
constexpr std::size_t kReservedAt = kLayoutAt + kPageLayoutBytes;
constexpr std::size_t kOrderReferenceAt = kReservedAt + 16;
static_assert(kZoomAt == 1780 && kLayoutAt == 1790 && kReservedAt == 2190 &&
              kOrderReferenceAt + 4 == kPrintOptionsBytes);

static_assert(std::size(kDiagramSwitches) == kBooleanCount);
// The four margins in their stored order, each an extended number right after HeaderHeight.
constexpr double TDiagramSettings::*kMargins[4] = {
    &TDiagramSettings::MarginLeft, &TDiagramSettings::MarginRight, &TDiagramSettings::MarginTop,
    &TDiagramSettings::MarginBottom};
// The layout's integers from InfoSlots to Columns, in their stored order.
constexpr std::int32_t TPageLayout::*kLayoutIntegers[16] = {
    &TPageLayout::InfoSlots, &TPageLayout::DpiX,         &TPageLayout::DpiY,
    &TPageLayout::PageWidth, &TPageLayout::PageHeight,   &TPageLayout::LeftPx,
    &TPageLayout::RightPx,   &TPageLayout::TopPx,        &TPageLayout::BottomPx,
    &TPageLayout::SpaceXPx,  &TPageLayout::SpaceYPx,     &TPageLayout::CellX,
    &TPageLayout::CellY,     &TPageLayout::DiagramWidth, &TPageLayout::DiagramHeight,
    &TPageLayout::Columns};

// The cast maps the stored unsigned value back to a signed one, so negative values survive a store
// and load.
std::int32_t LoadInt(const std::uint8_t* p) {
  return static_cast<std::int32_t>(LoadLE32(p));
}
void StoreInt(std::uint8_t* p, std::int32_t v) {
  StoreLE32(p, static_cast<std::uint32_t>(v));
}

// A zero-terminated face name: nullopt when it has no terminator or is empty.
std::optional<std::string> LoadFace(const std::uint8_t* p) {
  // memchr searches only inside the field, so a face with no zero byte in its 32 bytes is rejected
  // instead of being read past the field.
  const auto* end = static_cast<const std::uint8_t*>(std::memchr(p, 0, kFaceNameBytes));
  if (end == nullptr || end == p) return std::nullopt;
  return std::string(p, end);
}
void StoreFace(std::uint8_t* p, const std::string& face) {
  // Nothing is zeroed here; the terminator and the bytes after it come from the zero-filled image
  // that EncodePrintOptions passes down.
  std::memcpy(p, face.data(), std::min(face.size(), kFaceNameBytes - 1));
}

// A length within (0, kMaxPrintLength] inches, else the default.
double LoadLength(const std::uint8_t* p, double def) {
  const std::optional<double> v = LoadExtended(p);
  // A missing, zero, negative or too-long value, such as 150 inches, gives `def`; NaN fails both
  // comparisons and also gives `def`.
  return v && *v > 0 && *v <= kMaxPrintLength ? *v : def;
}

std::int32_t LoadRange(const std::uint8_t* p, std::int32_t low, std::int32_t high,
                       std::int32_t def) {
  // Both bounds are inclusive: with low 1 and high 100000, 0 gives `def` and 100000 is kept.
  const std::int32_t v = LoadInt(p);
  return v >= low && v <= high ? v : def;
}

void StoreRect(std::uint8_t* p, const TRect& r) {
  StoreInt(p, r.Left);
  StoreInt(p + 4, r.Top);
  StoreInt(p + 8, r.Right);
  StoreInt(p + 12, r.Bottom);
}

// Used by the defaults and kept whenever a stored game information font is rejected.
TLogFont DefaultGameInfoFont() {
  TLogFont font;
  font.Height = 12;
  font.Width = font.Escapement = font.Orientation = 0;
  font.Weight = 500;
  font.Italic = font.Underline = font.StrikeOut = font.CharSet = font.PitchAndFamily = 0;
  font.OutPrecision = 4;
  font.ClipPrecision = 1;
  font.Quality = 2;
  SetFaceName(font, "Courier New");
  return font;
}

// The font record, or nullopt when a field is beyond what a font can be; the face name's bytes
// after its end are dropped.
std::optional<TLogFont> LoadLogFont(const std::uint8_t* p) {
  constexpr std::int32_t kMaxFontSize = 1000;  // logical units; weights run to 1000 too
  constexpr std::int32_t kFullTurn = 3600;     // tenths of a degree
  // All fields come from the bytes first; the checks below then reject the whole font when any one
  // field is out of range, so no single field is kept on its own.
  TLogFont f = TLogFont::FromBytes(p);
  const std::optional<std::string> face = LoadFace(p + 28);
  auto within = [](std::int32_t v, std::int32_t limit) { return v >= -limit && v <= limit; };
  if (!face || !within(f.Height, kMaxFontSize) || !within(f.Width, kMaxFontSize) ||
      !within(f.Escapement, kFullTurn) || !within(f.Orientation, kFullTurn) || f.Weight < 0 ||
      f.Weight > kMaxFontSize || f.Italic > 1 || f.Underline > 1 || f.StrikeOut > 1)
    return std::nullopt;
  // Writing the face again through SetFaceName zeroes the bytes after its terminator, so stray
  // stored bytes never reach the font or a later save.
  SetFaceName(f, *face);
  return f;
}
void StoreLogFont(std::uint8_t* p, const TLogFont& f) {
  const auto bytes = f.ToBytes();
  std::memcpy(p, bytes.data(), bytes.size());
}

// The positive entries in order, then zeros; nullopt for any other list.
std::optional<std::vector<std::int32_t>> LoadMoves(const std::uint8_t* p) {
  std::vector<std::int32_t> moves;
  bool ended = false;
  for (std::size_t i = 0; i < kMovesPerDiagramEntries; ++i) {
    const std::int32_t v = LoadInt(p + 4 * i);
    // A zero ends the list, and every later entry must be zero too. For example, 50, 50, 100, 0,
    // ... reads as {50, 50, 100}, while 50, 0, 30 is rejected and the default list stays. All
    // zeros read as an empty list.
    if (v == 0) {
      ended = true;
    } else if (ended || v < 0 || v > kMaxMoveNumber) {
      return std::nullopt;
    } else {
      moves.push_back(v);
    }
  }
  return moves;
}

TDiagramSettings LoadDiagramSettings(const std::uint8_t* p, TDiagramType type) {
  // Starting from the type's defaults lets each rejected field below simply keep its default
  // value.
  TDiagramSettings s = DefaultDiagramSettings(type);
  for (std::size_t i = 0; i < kBooleanCount; ++i)
    if (p[kBooleansAt + i] <= 1) s.*kDiagramSwitches[i] = p[kBooleansAt + i] != 0;
  if (auto face = LoadFace(p + kNumbersFontAt)) s.NumbersFont = *face;
  if (auto font = LoadLogFont(p + kGameInfoFontAt)) s.GameInfoFont = *font;
  for (std::size_t i = 0; i < 4; ++i)
    s.*kMargins[i] = LoadLength(p + kMarginsAt + i * kExtendedBytes, s.*kMargins[i]);
  s.FromMove = LoadRange(p + kFromMoveAt, 1, kMaxMoveNumber, s.FromMove);
  s.ToMove = LoadRange(p + kToMoveAt, 0, kMaxMoveNumber, s.ToMove);
  // A numbering byte above dnGlobal counts as damaged.
  if (p[kNumberingAt] <= dnGlobal) s.Numbering = static_cast<TDiagramNumbering>(p[kNumberingAt]);
  s.MaxDiagrams = LoadRange(p + kMaxDiagramsAt, 1, kMaxDiagrams, s.MaxDiagrams);
  if (auto moves = LoadMoves(p + kMovesAt)) s.MovesPerDiagram = std::move(*moves);
  s.DiagramSize = LoadLength(p + kDiagramSizeAt, s.DiagramSize);
  s.SpaceX = LoadLength(p + kSpaceXAt, s.SpaceX);
  s.SpaceY = LoadLength(p + kSpaceYAt, s.SpaceY);
  return s;
}

void StoreDiagramSettings(std::uint8_t* p, const TDiagramSettings& s) {
  for (std::size_t i = 0; i < kBooleanCount; ++i)
    p[kBooleansAt + i] = s.*kDiagramSwitches[i] ? 1 : 0;
  StoreFace(p + kNumbersFontAt, s.NumbersFont);
  StoreLogFont(p + kGameInfoFontAt, s.GameInfoFont);
  StoreInt(p + kHeaderHeightAt, s.HeaderHeight);
  for (std::size_t i = 0; i < 4; ++i)
    StoreExtended(p + kMarginsAt + i * kExtendedBytes, s.*kMargins[i]);
  StoreInt(p + kFromMoveAt, s.FromMove);
  StoreInt(p + kToMoveAt, s.ToMove);
  p[kNumberingAt] = s.Numbering;
  StoreInt(p + kMaxDiagramsAt, s.MaxDiagrams);
  // A longer list is cut to kMovesPerDiagramEntries. The entries after a shorter list stay zero in
  // the zero-filled image, and LoadMoves reads those zeros as the end of the list.
  const std::size_t count = std::min(s.MovesPerDiagram.size(), kMovesPerDiagramEntries);
  for (std::size_t i = 0; i < count; ++i) StoreInt(p + kMovesAt + 4 * i, s.MovesPerDiagram[i]);
  StoreExtended(p + kDiagramSizeAt, s.DiagramSize);
  StoreExtended(p + kSpaceXAt, s.SpaceX);
  StoreExtended(p + kSpaceYAt, s.SpaceY);
}

}  // namespace

void SetFaceName(TLogFont& font, const std::string& face) {
  // Zeroing the whole array first leaves a terminator after a name of up to kFaceNameBytes - 1
  // bytes and clears any longer earlier name.
  font.FaceName.fill('\0');
  std::memcpy(font.FaceName.data(), face.data(), std::min(face.size(), kFaceNameBytes - 1));
}

TDiagramSettings DefaultDiagramSettings(TDiagramType type) {
  TDiagramSettings s;
  s.ThickBorders = true;
  s.NumbersFont = "Arial Black";
  s.GameInfoFont = DefaultGameInfoFont();
  s.FromMove = 1;
  s.Numbering = dnMinus100;
  // Switches that no case sets stay false, as in TDiagramSettings.
  switch (type) {
    case dtGame:
      s.ShowGameInfo = s.ShowCaptured = s.ShowHeader = true;
      s.MarginLeft = 1.0;
      s.MarginRight = s.MarginTop = s.MarginBottom = Cm(2);
      s.ToMove = 0;
      s.MaxDiagrams = 4;
      // The first two game diagrams show 50 moves each and the third shows 100.
      s.MovesPerDiagram = {50, 50, 100};
      s.DiagramSize = Cm(6.8);
      s.SpaceX = s.SpaceY = Cm(1);
      break;
    case dtVariationsTree:
      s.ShowLetters = s.ShowCaptured = s.ShowHeader = true;
      s.AdditionalInfo = s.NumbersOnFirstDiagram = s.ShowDiagramNumbers = true;
      s.MarginLeft = Cm(1.5);
      s.MarginRight = Cm(1);
      s.MarginTop = s.MarginBottom = Cm(0.8);
      s.ToMove = 20;
      s.MaxDiagrams = 100;
      s.MovesPerDiagram = {10, 50};
      s.DiagramSize = Cm(3.9);
      s.SpaceX = s.SpaceY = Cm(0.4);
      break;
    case dtPosition:
      s.ShowLetters = true;
      s.MarginLeft = 1.0;
      s.MarginRight = s.MarginTop = s.MarginBottom = Cm(2);
      s.ToMove = 0;
      s.MaxDiagrams = 1;
      // This size and these spaces are given directly in inches, not through Cm.
      s.DiagramSize = 5.0;
      s.SpaceX = s.SpaceY = 0.5;
      break;
  }
  return s;
}

const TGameInfoElementOrder& DefaultGameInfoOrder() {
  static const TGameInfoElementOrder order = {
      GI_Black, GI_White, GI_Result,   GI_Date,     GI_Komi,      GI_Event,   GI_Place,
      GI_Round, GI_Rules, GI_GameTime, GI_OverTime, GI_SpentTime, GI_Sources, GI_NumberOfMoves};
  return order;
}

TPrintOptions DefaultPrintOptions() {
  TPrintOptions o;
  for (int t = 0; t < kDiagramTypeCount; ++t)
    o.Settings[t] = DefaultDiagramSettings(static_cast<TDiagramType>(t));
  o.GameInfoOrder = DefaultGameInfoOrder();
  return o;
}

TPrintOptionsImage EncodePrintOptions(const TPrintOptions& o) {
  // The zero fill writes zeros to the reserved bytes, the order reference, unused move entries and
  // face bytes after each terminator.
  TPrintOptionsImage b{};
  b[kDiagramTypeAt] = o.DiagramType;
  for (std::size_t t = 0; t < kDiagramTypeCount; ++t)
    StoreDiagramSettings(&b[kSettingsAt + t * kDiagramSettingsBytes], o.Settings[t]);
  StoreExtended(&b[kZoomAt], o.Zoom);
  for (std::size_t i = 0; i < std::size(kLayoutIntegers); ++i)
    StoreInt(&b[kLayoutAt + 4 * i], o.Layout.*kLayoutIntegers[i]);
  // The rects follow the 16 integers: InfoRect at 1790 + 64 = 1854, and slot i at 1854 + 16 * (1 +
  // i).
  const std::size_t rectsAt = kLayoutAt + 4 * std::size(kLayoutIntegers);
  StoreRect(&b[rectsAt], o.Layout.InfoRect);
  for (std::size_t i = 0; i < kLayoutSlots; ++i)
    StoreRect(&b[rectsAt + kRectBytes * (1 + i)], o.Layout.Slots[i]);
  // The reserved bytes and the order's reference in memory stay zero.
  return b;
}

TPrintOptions DecodePrintOptions(const std::uint8_t* data, std::size_t size) {
  TPrintOptions o = DefaultPrintOptions();
  // A record of any other size is not read at all, and every field keeps its default.
  if (data == nullptr || size != kPrintOptionsBytes) return o;
  // A type byte of kDiagramTypeCount or more counts as damaged and leaves dtGame.
  if (data[kDiagramTypeAt] < kDiagramTypeCount)
    o.DiagramType = static_cast<TDiagramType>(data[kDiagramTypeAt]);
  for (std::size_t t = 0; t < kDiagramTypeCount; ++t)
    o.Settings[t] = LoadDiagramSettings(data + kSettingsAt + t * kDiagramSettingsBytes,
                                        static_cast<TDiagramType>(t));
  const std::optional<double> zoom = LoadExtended(data + kZoomAt);
  // A zoom outside kMinZoom..kMaxZoom keeps the default of 100.
  if (zoom && *zoom >= kMinZoom && *zoom <= kMaxZoom) o.Zoom = *zoom;
  // The layout and the header heights are computed again before they are used.
  return o;
}

std::optional<TGameInfoElementOrder> DecodeGameInfoOrder(const std::uint8_t* data,
                                                         std::size_t size) {
  // Each element at most once: a longer value is damaged, whatever it holds.
  if (data == nullptr || size == 0 || size % 2 != 0 ||
      size > 2 * static_cast<std::size_t>(kGameInfoElementCount))
    return std::nullopt;
  // The largest accepted size, 110 bytes, holds all 55 elements once each. For example, elements 3
  // then 1 give the order {3, 1}, while 3 then 3 is rejected.
  TGameInfoElementOrder order;
  std::array<bool, kGameInfoElementCount> seen{};
  for (std::size_t i = 0; i < size; i += 2) {
    const std::uint16_t e = LoadLE16(data + i);
    if (e >= kGameInfoElementCount || seen[e]) return std::nullopt;
    seen[e] = true;
    order.push_back(static_cast<TGameInfoElement>(e));
  }
  return order;
}

void LoadPrintOptions(TRegistryKey& parent, const std::string& name, TPrintOptions& options) {
  // Resetting first means a missing key, a wrong-sized "Data" or a short read all leave the
  // defaults instead of earlier values.
  options = DefaultPrintOptions();
  auto key = OpenKeyForRead(parent, name);
  if (!key) return;
  // The size is checked before reading, so a stored value of another size is skipped.
  if (BinarySize(*key, "Data") == kPrintOptionsBytes) {
    TPrintOptionsImage data{};
    if (ReadBinary(*key, "Data", data.data(), 0, data.size()) == data.size())
      options = DecodePrintOptions(data.data(), data.size());
  }
  // Decoding "Data" already gave the default order, so a count that does not match keeps it.
  if (ReadInteger(*key, "Count", 0) != kOrderCount) return;
  const std::size_t size = BinarySize(*key, "Game Info Order");
  // This is the same bound DecodeGameInfoOrder applies, checked here before the buffer is
  // allocated.
  if (size == 0 || size > 2 * static_cast<std::size_t>(kGameInfoElementCount)) return;
  std::vector<std::uint8_t> bytes(size);
  if (ReadBinary(*key, "Game Info Order", bytes.data(), 0, size) != size) return;
  if (auto order = DecodeGameInfoOrder(bytes.data(), size)) options.GameInfoOrder = *order;
}

void SavePrintOptions(TRegistryKey& parent, const std::string& name, const TPrintOptions& options) {
  auto key = OpenKeyForWrite(parent, name);
  if (!key) return;
  const TPrintOptionsImage data = EncodePrintOptions(options);
  WriteBinary(*key, "Data", data.data(), data.size());
  // "Count" records the order format, which a later load compares with kOrderCount.
  WriteInteger(*key, "Count", kOrderCount);
  if (options.GameInfoOrder.empty()) return;
  std::vector<std::uint8_t> bytes;
  for (TGameInfoElement e : options.GameInfoOrder) AppendLE16(bytes, static_cast<std::uint16_t>(e));
  WriteBinary(*key, "Game Info Order", bytes.data(), bytes.size());
}

}  // namespace kessaro
