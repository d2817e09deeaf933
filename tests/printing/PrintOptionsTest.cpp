// The print options: the defaults of each diagram type, the stored record's layout against
// known offsets, round trips, and damaged records, fields and orders reading as defaults.
#include "printing/PrintOptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/Registry.h"
#include "storage/ByteOrder.h"

namespace kessaro {
namespace {

// Turns centimetres into inches, the unit that margins, sizes and spaces are stored in: 2.54 cm
// make one inch, so Cm(2) is about 0.787.
constexpr double Cm(double cm) {
  return cm / 2.54;
}

// Offsets of the stored record, written out from the format so that the encoder and the
// decoder cannot share one mistake.
constexpr std::size_t kType0 = 1, kType1 = 594, kType2 = 1187;

// Sets only the height, weight and face. Every other field keeps its value from a default
// TLogFont, so comparing ToBytes checks those fields as well.
TLogFont Font(std::int32_t height, std::int32_t weight, const std::string& face) {
  TLogFont f;
  f.Height = height;
  f.Weight = weight;
  SetFaceName(f, face);
  return f;
}

// A value that cannot be read comes back as -1. Every value expected from this helper is positive,
// so a failed read cannot pass.
double Extended(const std::uint8_t* p) {
  return LoadExtended(p).value_or(-1);
}

// The defaults are checked for each diagram type. Each row of cases holds the ten flags as a
// string of '0' and '1' in the order given by the Case comment, then that type's margins, move
// range, counts and sizes.
TEST(PrintOptions, DefaultsPerDiagramType) {
  const TPrintOptions o = DefaultPrintOptions();
  EXPECT_EQ(o.DiagramType, dtGame);
  EXPECT_EQ(o.Zoom, 100);
  EXPECT_EQ(o.GameInfoOrder.size(), 14u);
  EXPECT_EQ(o.GameInfoOrder.front(), GI_Black);
  EXPECT_EQ(o.GameInfoOrder.back(), GI_NumberOfMoves);
  struct Case {
    // Thick borders, letters, game info, captured, header, new page, compact, additional,
    // numbers on the first diagram, diagram numbers.
    const char* booleans;
    double left, right, top, bottom;
    std::int32_t to, maxDiagrams;
    std::vector<std::int32_t> moves;
    double size, space;
  } const cases[] = {
      {"1011100000", 1.0, Cm(2), Cm(2), Cm(2), 0, 4, {50, 50, 100}, Cm(6.8), Cm(1)},
      {"1101100111", Cm(1.5), Cm(1), Cm(0.8), Cm(0.8), 20, 100, {10, 50}, Cm(3.9), Cm(0.4)},
      {"1100000000", 1.0, Cm(2), Cm(2), Cm(2), 0, 1, {}, 5.0, 0.5},
  };
  // Rows are picked by the diagram type's number, so cases needs one row for each of the
  // kDiagramTypeCount types.
  for (int t = 0; t < kDiagramTypeCount; ++t) {
    const TDiagramSettings& s = o.Settings[t];
    const Case& c = cases[t];
    const bool flags[] = {s.ThickBorders,      s.ShowLetters,    s.ShowGameInfo,
                          s.ShowCaptured,      s.ShowHeader,     s.NewPagePerGame,
                          s.CompactGameInfo,   s.AdditionalInfo, s.NumbersOnFirstDiagram,
                          s.ShowDiagramNumbers};
    std::string shown;
    // Joining the flags into one string shows all ten in a single failure message, for example
    // "1011100000" for type 0.
    for (bool f : flags) shown += f ? '1' : '0';
    EXPECT_EQ(shown, c.booleans) << "type " << t;
    EXPECT_EQ(s.MarginLeft, c.left) << t;
    EXPECT_EQ(s.MarginRight, c.right) << t;
    EXPECT_EQ(s.MarginTop, c.top) << t;
    EXPECT_EQ(s.MarginBottom, c.bottom) << t;
    // FromMove, the numbering and both fonts are the same for every type, so they are not in the
    // table.
    EXPECT_EQ(s.FromMove, 1);
    EXPECT_EQ(s.ToMove, c.to) << t;
    EXPECT_EQ(s.Numbering, dnMinus100);
    EXPECT_EQ(s.MaxDiagrams, c.maxDiagrams) << t;
    EXPECT_EQ(s.MovesPerDiagram, c.moves) << t;
    EXPECT_EQ(s.DiagramSize, c.size) << t;
    EXPECT_EQ(s.SpaceX, c.space) << t;
    EXPECT_EQ(s.SpaceY, c.space) << t;
    EXPECT_EQ(s.NumbersFont, "Arial Black");
    EXPECT_EQ(s.GameInfoFont.ToBytes(), Font(12, 500, "Courier New").ToBytes());
  }
}

// Type 0's block starts at byte 1, and each block is 593 bytes long (594 - 1). Inside a block, the
// flags come first, then the 32-byte numbers face at +10, the 60-byte game info font at +42, the
// header height at +102 and four 10-byte margins from +106.
TEST(PrintOptions, StoredRecordLayout) {
  TPrintOptions o = DefaultPrintOptions();
  o.DiagramType = dtPosition;
  o.Layout.DpiX = 600;
  o.Layout.Columns = 2;
  o.Layout.InfoRect = {1, 2, 3, 4};
  o.Layout.Slots[19] = {5, 6, 7, 8};
  o.Settings[1].HeaderHeight = 33;
  const TPrintOptionsImage b = EncodePrintOptions(o);
  ASSERT_EQ(b.size(), 2210u);
  // Byte 0 holds the diagram type, and dtPosition is written as 2.
  EXPECT_EQ(b[0], 2);
  // Type 1: "Show letters on board" on, "Show Game Info" off.
  EXPECT_EQ(b[kType1 + 1], 1);
  EXPECT_EQ(b[kType1 + 2], 0);
  // The face is kept zero-terminated within its 32 bytes, so EXPECT_STREQ stops at the face's end.
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[kType0 + 10]), "Arial Black");
  // In the 60-byte font the height is at +0, the weight at +16 and the face at +28.
  EXPECT_EQ(LoadLE32(&b[kType0 + 42]), 12u);        // font height
  EXPECT_EQ(LoadLE32(&b[kType0 + 42 + 16]), 500u);  // weight
  EXPECT_EQ(b[kType0 + 42 + 24], 4);                // output precision
  EXPECT_EQ(b[kType0 + 42 + 26], 2);                // quality
  EXPECT_STREQ(reinterpret_cast<const char*>(&b[kType0 + 42 + 28]), "Courier New");
  // The header height is written into type 1's block even though decoding drops it.
  EXPECT_EQ(LoadLE32(&b[kType1 + 102]), 33u);
  // The left margin is the first of the four 10-byte margins from +106, so the bottom margin is
  // the fourth, at +136.
  EXPECT_EQ(Extended(&b[kType0 + 106]), 1.0);
  EXPECT_EQ(Extended(&b[kType1 + 136]), Cm(0.8));  // bottom margin
  // FromMove is at +146 and ToMove at +150. The numbering is one byte at +154, where dnMinus100 is
  // stored as 1, and MaxDiagrams is at +155.
  EXPECT_EQ(LoadLE32(&b[kType1 + 146]), 1u);
  EXPECT_EQ(LoadLE32(&b[kType1 + 150]), 20u);
  EXPECT_EQ(b[kType1 + 154], 1);
  EXPECT_EQ(LoadLE32(&b[kType1 + 155]), 100u);
  // Move counts are int32 values from +159. Type 0's {50, 50, 100} fills +159, +163 and +167, and
  // a zero ends the list at +171.
  EXPECT_EQ(LoadLE32(&b[kType0 + 159]), 50u);
  EXPECT_EQ(LoadLE32(&b[kType0 + 159 + 8]), 100u);
  EXPECT_EQ(LoadLE32(&b[kType0 + 159 + 12]), 0u);
  // Type 2's diagram size is at +563, and its SpaceY at +583 comes after the 10-byte SpaceX.
  EXPECT_EQ(Extended(&b[kType2 + 563]), 5.0);
  EXPECT_EQ(Extended(&b[kType2 + 583]), 0.5);
  // The zoom follows the three blocks, at 1 + 3 × 593 = 1780.
  EXPECT_EQ(Extended(&b[1780]), 100.0);
  // The layout follows the zoom. Columns is at 1850, InfoRect's four int32 values start at 1854,
  // so its fourth is at +12. The 16-byte slots start at 1870, so slot 19 begins at 1870 + 19 × 16
  // = 2174, and the slots end at 2190.
  EXPECT_EQ(LoadLE32(&b[1794]), 600u);
  EXPECT_EQ(LoadLE32(&b[1850]), 2u);
  EXPECT_EQ(LoadLE32(&b[1854 + 12]), 4u);
  EXPECT_EQ(LoadLE32(&b[1870 + 19 * 16]), 5u);
  // The reserved bytes and the order's reference carry nothing.
  EXPECT_EQ(std::vector<std::uint8_t>(b.begin() + 2190, b.end()), std::vector<std::uint8_t>(20));
}

// Every field that a damage case breaks must differ from its default here, or that case could not
// tell the fallback from a correct read. FromMove 100000 and MaxDiagrams 10000 sit exactly at the
// highest values that still read back. The 101 move counts fill every slot, so no zero ends the
// list.
TPrintOptions Edited() {
  TPrintOptions o = DefaultPrintOptions();
  o.DiagramType = dtVariationsTree;
  o.Zoom = 37.5;
  TDiagramSettings& s = o.Settings[0];
  s.ThickBorders = false;
  s.CompactGameInfo = true;
  s.NumbersFont = "DejaVu Sans";
  s.GameInfoFont = Font(-16, 700, "Liberation Mono");
  s.GameInfoFont.Width = 7;
  s.GameInfoFont.Escapement = 900;
  s.GameInfoFont.Orientation = -900;
  s.GameInfoFont.Italic = s.GameInfoFont.Underline = 1;
  s.GameInfoFont.CharSet = 204;
  s.GameInfoFont.OutPrecision = 3;
  s.GameInfoFont.Quality = 5;
  s.GameInfoFont.PitchAndFamily = 49;
  s.MarginLeft = 0.25;
  s.MarginBottom = 99.5;
  s.FromMove = 100000;
  s.ToMove = 300;
  s.Numbering = dnGlobal;
  s.MaxDiagrams = 10000;
  s.MovesPerDiagram.assign(101, 7);
  s.DiagramSize = 2.677;
  s.SpaceY = 1e-3;
  o.Settings[2].MovesPerDiagram = {1};
  o.GameInfoOrder = {GI_Date, GI_Empty};
  return o;
}

// The record does not hold the game info order, so only that field is copied across before the
// comparison.
TEST(PrintOptions, RecordRoundTripsWithoutTheLayout) {
  const TPrintOptions edited = Edited();
  const TPrintOptionsImage image = EncodePrintOptions(edited);
  TPrintOptions back = DecodePrintOptions(image.data(), image.size());
  back.GameInfoOrder = edited.GameInfoOrder;  // stored beside the record
  EXPECT_EQ(back, edited);
  // Encoding the decoded options again must give the same bytes, so decoding keeps everything that
  // encoding writes apart from the layout.
  EXPECT_EQ(EncodePrintOptions(back), image);

  // The layout is computed before it is used: a stored one is not taken.
  TPrintOptions laidOut = edited;
  laidOut.Layout.Columns = 3;
  laidOut.Layout.Slots[0] = {1, 2, 3, 4};
  // HeaderHeight is stored in a type's block, but it is treated as layout: it reads back as 0.
  laidOut.Settings[2].HeaderHeight = 40;
  const TPrintOptionsImage withLayout = EncodePrintOptions(laidOut);
  back = DecodePrintOptions(withLayout.data(), withLayout.size());
  EXPECT_EQ(back.Layout, TPageLayout{});
  EXPECT_EQ(back.Settings[2].HeaderHeight, 0);
}

// Each case breaks one field of an encoded Edited() record. That field must then read as its
// default and not as its edited value, and re-encoding must reproduce every byte outside the
// field, so nothing else was touched.
TEST(PrintOptions, DamagedFieldsTakeTheirDefaults) {
  const TPrintOptions edited = Edited();
  const TPrintOptions defaults = DefaultPrintOptions();
  // Only the low 32 bits are stored, so -1 is written as 0xFFFFFFFF.
  auto putInt = [](std::uint8_t* p, std::int64_t v) {
    StoreLE32(p, static_cast<std::uint32_t>(v));
  };
  // Writes a raw 80-bit extended value: a 64-bit mantissa, then 16 bits of sign and exponent. This
  // gives values that no double can produce: denormals, unnormals, exponents beyond a double's
  // range and signalling NaNs.
  auto putExtended = [](std::uint64_t mantissa, std::uint16_t top) {
    return [=](std::uint8_t* p) {
      StoreLE64(p, mantissa);
      StoreLE16(p + 8, top);
    };
  };
  auto putDouble = [](double v) { return [=](std::uint8_t* p) { StoreExtended(p, v); }; };
  // Only the mantissa's top bit is set here, which is the explicit integer bit. With exponent
  // 16383 + 4000 this gives 2^4000, and with exponent 0x7FFF plus a low bit it gives a signalling
  // NaN.
  const std::uint64_t one = std::uint64_t{1} << 63;
  using TDamage = std::function<void(std::uint8_t*)>;
  using TField = std::function<bool(const TPrintOptions& read, const TPrintOptions& want)>;
  // Turns a pointer to a TDiagramSettings member into a check of that member in Settings[0] only.
  auto type0 = [](auto member) {
    return TField([member](const TPrintOptions& r, const TPrintOptions& w) {
      return r.Settings[0].*member == w.Settings[0].*member;
    });
  };
  // Each case damages bytes at `at` inside the field stored at [from, from + bytes).
  struct Case {
    const char* what;
    // [from, from + bytes) covers the whole field, and `at` is where the damage starts. For
    // example, a font weight is damaged at +16 inside the font's 60 bytes.
    std::size_t from, bytes, at;
    TDamage damage;
    TField field;
  } const cases[] = {
      {"diagram type 3", 0, 1, 0, [](std::uint8_t* p) { *p = 3; },
       [](const TPrintOptions& r, const TPrintOptions& w) {
         // Types run from 0 to 2, so a stored 3 names no type, and the read falls back to dtGame
         // rather than keeping dtVariationsTree.
         return r.DiagramType == w.DiagramType;
       }},
      {"a boolean of 2", kType0 + 6, 1, kType0 + 6, [](std::uint8_t* p) { *p = 2; },
       type0(&TDiagramSettings::CompactGameInfo)},
      {"a font face without its end", kType0 + 10, 32, kType0 + 10,
       [](std::uint8_t* p) { std::memset(p, 'A', 32); }, type0(&TDiagramSettings::NumbersFont)},
      {"an empty font face", kType0 + 10, 32, kType0 + 10, [](std::uint8_t* p) { *p = 0; },
       type0(&TDiagramSettings::NumbersFont)},
      {"a font weight of 5000", kType0 + 42, 60, kType0 + 42 + 16,
       [&](std::uint8_t* p) { putInt(p, 5000); }, type0(&TDiagramSettings::GameInfoFont)},
      {"italic 7", kType0 + 42, 60, kType0 + 42 + 20, [](std::uint8_t* p) { *p = 7; },
       type0(&TDiagramSettings::GameInfoFont)},
      {"a margin of NaN", kType0 + 106, 10, kType0 + 106,
       putDouble(std::numeric_limits<double>::quiet_NaN()), type0(&TDiagramSettings::MarginLeft)},
      {"a margin of infinity", kType0 + 106, 10, kType0 + 106,
       putDouble(std::numeric_limits<double>::infinity()), type0(&TDiagramSettings::MarginLeft)},
      {"a negative margin", kType0 + 136, 10, kType0 + 136, putDouble(-1),
       type0(&TDiagramSettings::MarginBottom)},
      {"a margin of 0", kType0 + 136, 10, kType0 + 136, putDouble(0),
       type0(&TDiagramSettings::MarginBottom)},
      {"a denormal margin", kType0 + 136, 10, kType0 + 136, putExtended(1, 0),
       type0(&TDiagramSettings::MarginBottom)},
      {"an unnormal margin", kType0 + 136, 10, kType0 + 136, putExtended(one >> 1, 0x3FFF),
       type0(&TDiagramSettings::MarginBottom)},
      {"a margin of 2^4000", kType0 + 136, 10, kType0 + 136, putExtended(one, 16383 + 4000),
       type0(&TDiagramSettings::MarginBottom)},
      {"a margin of 101 inches", kType0 + 136, 10, kType0 + 136, putDouble(101),
       type0(&TDiagramSettings::MarginBottom)},
      {"from move 0", kType0 + 146, 4, kType0 + 146, [&](std::uint8_t* p) { putInt(p, 0); },
       type0(&TDiagramSettings::FromMove)},
      {"from move 100001", kType0 + 146, 4, kType0 + 146,
       [&](std::uint8_t* p) { putInt(p, 100001); }, type0(&TDiagramSettings::FromMove)},
      {"to move -1", kType0 + 150, 4, kType0 + 150, [&](std::uint8_t* p) { putInt(p, -1); },
       type0(&TDiagramSettings::ToMove)},
      {"numbering 3", kType0 + 154, 1, kType0 + 154, [](std::uint8_t* p) { *p = 3; },
       type0(&TDiagramSettings::Numbering)},
      {"0 diagrams", kType0 + 155, 4, kType0 + 155, [&](std::uint8_t* p) { putInt(p, 0); },
       type0(&TDiagramSettings::MaxDiagrams)},
      {"10001 diagrams", kType0 + 155, 4, kType0 + 155, [&](std::uint8_t* p) { putInt(p, 10001); },
       type0(&TDiagramSettings::MaxDiagrams)},
      {"a move count after a zero", kType0 + 159, 404, kType0 + 159,
       [&](std::uint8_t* p) {
         // Keeps the first count of 7, writes a zero second and a 5 third. A count after the
         // ending zero makes the whole list read as its default.
         putInt(p + 4, 0);
         putInt(p + 8, 5);
       },
       type0(&TDiagramSettings::MovesPerDiagram)},
      {"a negative move count", kType0 + 159, 404, kType0 + 159 + 400,
       [&](std::uint8_t* p) { putInt(p, -7); }, type0(&TDiagramSettings::MovesPerDiagram)},
      {"a diagram size of 0", kType0 + 563, 10, kType0 + 563, putDouble(0),
       type0(&TDiagramSettings::DiagramSize)},
      {"a space of -0", kType0 + 583, 10, kType0 + 583, putDouble(-0.0),
       type0(&TDiagramSettings::SpaceY)},
      {"a zoom of 19.9", 1780, 10, 1780, putDouble(19.9),
       [](const TPrintOptions& r, const TPrintOptions& w) { return r.Zoom == w.Zoom; }},
      {"a zoom of 3001", 1780, 10, 1780, putDouble(3001),
       [](const TPrintOptions& r, const TPrintOptions& w) { return r.Zoom == w.Zoom; }},
      {"a signalling NaN zoom", 1780, 10, 1780, putExtended(one | 1, 0x7FFF),
       [](const TPrintOptions& r, const TPrintOptions& w) { return r.Zoom == w.Zoom; }},
  };
  // Each case starts from its own copy of this undamaged image.
  const TPrintOptionsImage sound = EncodePrintOptions(edited);
  for (const Case& c : cases) {
    TPrintOptionsImage image = sound;
    c.damage(&image[c.at]);
    const TPrintOptions read = DecodePrintOptions(image.data(), image.size());
    EXPECT_TRUE(c.field(read, defaults)) << c.what << ": not the default";
    EXPECT_FALSE(c.field(read, edited)) << c.what << ": the test damages nothing";
    // Every other field reads as it was stored.
    const TPrintOptionsImage again = EncodePrintOptions(read);
    for (std::size_t i = 0; i < again.size(); ++i) {
      if (i < c.from || i >= c.from + c.bytes) {
        ASSERT_EQ(again[i], sound[i]) << c.what << " at " << i;
      }
    }
  }
  // Any other size is no record: all defaults.
  for (std::size_t size : {std::size_t{0}, kPrintOptionsBytes - 1}) {
    // Sizes of 0 and one byte short are rejected outright, so nothing is read from part of a
    // record.
    EXPECT_EQ(DecodePrintOptions(sound.data(), size), defaults) << size;
  }
  // Null data gives the defaults even when the size is right.
  EXPECT_EQ(DecodePrintOptions(nullptr, kPrintOptionsBytes), defaults);
}

// Saving writes three values under the subkey. "Data" holds the 2210-byte record, "Count" is
// checked as 54, and "Game Info Order" holds two little-endian bytes per element.
TEST(PrintOptions, SettingsKeyValues) {
  TMemoryRegistry key;
  const TPrintOptions edited = Edited();
  SavePrintOptions(key, "Print Options", edited);
  auto sub = key.OpenSubKey("Print Options", false);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(BinarySize(*sub, "Data"), 2210u);
  EXPECT_EQ(ReadInteger(*sub, "Count", 0), 54u);
  // GI_Date is stored as 37 and GI_Empty as 0, each in two bytes.
  const std::vector<std::uint8_t> order = {37, 0, 0, 0};  // GI_Date, GI_Empty
  EXPECT_EQ(sub->QueryValue("Game Info Order"), (TRegValue{rtBinary, order}));
  TPrintOptions read;
  LoadPrintOptions(key, "Print Options", read);
  EXPECT_EQ(read, edited);

  // The order: a foreign "Count", an odd size, an unknown element or one twice give the
  // default order and leave the record as read.
  struct Case {
    const char* what;
    std::uint32_t count;
    std::vector<std::uint8_t> bytes;
  } const cases[] = {
      {"count 53", 53, order},
      {"odd size", 54, {37, 0, 0}},
      {"element 55", 54, {37, 0, 55, 0}},
      {"element 0xFFFF", 54, {0xFF, 0xFF}},
      {"element twice", 54, {37, 0, 37, 0}},
      {"56 elements", 54, std::vector<std::uint8_t>(112, 0)},
      {"empty", 54, {}},
  };
  // Each case rewrites only Count and the order, leaving the good "Data" in place, then loads
  // again.
  for (const Case& c : cases) {
    WriteInteger(*sub, "Count", c.count);
    WriteBinary(*sub, "Game Info Order", c.bytes.data(), c.bytes.size());
    LoadPrintOptions(key, "Print Options", read);
    EXPECT_EQ(read.GameInfoOrder, DefaultGameInfoOrder()) << c.what;
    // A rejected order must not disturb the settings read from "Data".
    EXPECT_EQ(read.Settings, edited.Settings) << c.what;
  }
  // A string where the record belongs, and no order saved: every default.
  WriteString(*sub, "Data", "garbage");
  // "Data" is now a string rather than binary, so it is not taken as the record. Loading therefore
  // gives every default, including the settings kept so far.
  sub->DeleteValue("Game Info Order");
  LoadPrintOptions(key, "Print Options", read);
  EXPECT_EQ(read, DefaultPrintOptions());
  // An empty order is not saved at all, so loading it back gives the default order, not an empty
  // one.
  TPrintOptions none = edited;
  none.GameInfoOrder.clear();
  TMemoryRegistry other;
  SavePrintOptions(other, "Print Options", none);
  EXPECT_FALSE(other.OpenSubKey("Print Options", false)->QueryValue("Game Info Order"));
  LoadPrintOptions(other, "Print Options", read);
  EXPECT_EQ(read.GameInfoOrder, DefaultGameInfoOrder());
}

}  // namespace
}  // namespace kessaro
