/*
 * Holds the parts of a board's look and paints with them: the background, the two stone kinds, the
 * click sound, the text fonts, the shading dither and the marks. Setters only store a value and
 * raise a changed flag, and they ignore equal values and files that do not exist.
 * TBoardProperties::Update then calls each part's Prepare, which loads pictures or sound and drops
 * stale caches, and raises OnChange once. Drawing reuses images cached per cell size, so only the
 * first draw at a new size pays for rescaling. TAppearanceValues carries the same settings to and
 * from a registry key, and back into the properties through the same setters.
 */
#include "display/BoardProperties.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "display/GraphicScaling.h"
#include "platform/UserHome.h"
#include "storage/ByteOrder.h"

namespace kessaro {

namespace {

// Empty names and anything that is not a regular file count as missing; the error_code overload
// reports a bad path instead of throwing.
bool FileExists(const std::string& name) {
  std::error_code ec;
  return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

// A click sound is small; anything larger is not a sound worth holding.
constexpr std::uintmax_t kMaxSoundBytes = 16u << 20;

// The steady clock keeps the click throttle unaffected when the wall clock is set.
std::int64_t SteadyMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Rounds to nearest, ties to even.
int RoundEven(double v) {
  // nearbyint follows the current floating-point rounding mode; under the default mode 22.5 gives
  // 22 and 23.5 gives 24.
  return static_cast<int>(std::nearbyint(v));
}

// The font record's fields are signed 32-bit integers.
void PutInt32(std::uint8_t* p, std::int32_t v) {
  // The casts keep the bit pattern, so negative fields such as a negative Height survive the round
  // trip through the byte record.
  StoreLE32(p, static_cast<std::uint32_t>(v));
}

std::int32_t GetInt32(const std::uint8_t* p) {
  return static_cast<std::int32_t>(LoadLE32(p));
}

std::string ProgramFile(const char* name) {
  // Builds the default picture and sound paths that Load falls back to when a value is not stored.
  return ProgramDir() + "/" + name;
}

}  // namespace

TColor IndexColor(int index, bool onBlackStone) {
  static constexpr TColor kColors[16] = {
      MakeColor(0, 0, 0),       MakeColor(255, 255, 0), MakeColor(0, 255, 255),
      MakeColor(128, 128, 128), MakeColor(128, 0, 128), MakeColor(192, 192, 192),
      MakeColor(128, 0, 0),     MakeColor(0, 0, 128),   MakeColor(128, 128, 0),
      MakeColor(0, 128, 128),   MakeColor(255, 0, 0),   MakeColor(0, 255, 0),
      MakeColor(128, 128, 128), MakeColor(0, 128, 0),   MakeColor(255, 0, 255),
      MakeColor(0, 0, 255)};
  // Only the low four bits select the colour, so 16 wraps to 0 and 19 to 3. On a black stone,
  // black (0) is swapped for white and grey (3) for silver.
  index &= 15;
  if (onBlackStone && index == 0) return MakeColor(255, 255, 255);
  if (onBlackStone && index == 3) return MakeColor(192, 192, 192);
  return kColors[index];
}

// ---- Background ----

TBoardBackground::TBoardBackground(TGraphics& graphics) : graphics_(graphics) {}
TBoardBackground::~TBoardBackground() = default;

void TBoardBackground::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  changed_ = true;
}

// A name equal to the current one, or naming no existing file, is ignored and the previous picture
// stays. A new name also invalidates the tile cache so that Prepare reloads the picture.
void TBoardBackground::SetFileName(const std::string& name) {
  if (name == fileName_ || !FileExists(name)) return;
  fileName_ = name;
  changed_ = true;
  cacheInvalid_ = true;
}

void TBoardBackground::SetUseBitmap(bool on) {
  if (on == useBitmap_) return;
  useBitmap_ = on;
  changed_ = true;
}

// Reloads only when the bitmap is wanted and the cache is invalid. Only Draw clears cacheInvalid_,
// so every Prepare before the next Draw loads the picture again. A picture that fails to load or
// has no area switches the background to its plain colour.
bool TBoardBackground::Prepare() {
  if (useBitmap_ && cacheInvalid_) {
    picture_.reset();
    cache_.reset();
    if (FileExists(fileName_)) picture_ = graphics_.LoadPicture(fileName_);
    if (!picture_ || picture_->Width() <= 0 || picture_->Height() <= 0) {
      picture_.reset();
      useBitmap_ = false;
    }
  }
  return std::exchange(changed_, false);
}

void TBoardBackground::Draw(TPoint origin, const TRect& rect, TCanvas& canvas) {
  if (rect.IsEmpty()) return;
  if (!useBitmap_ || !picture_) {
    canvas.SetBrush(color_, bsSolid);
    canvas.SetPen(color_, 1, pmCopy);
    canvas.Rectangle(rect);
    return;
  }
  // The cache repeats the picture with the period of one tile, so any part of the texture
  // anchored at `origin` is found at an offset inside the first tile.
  const int tileW = picture_->Width(), tileH = picture_->Height();
  // The double modulo keeps sx in 0..tileW-1 even left of the origin. With tileW 100, origin.x 10
  // and rect.Left 5, (5-10)%100 is -5; adding 100 gives 95, so copying starts 95 pixels into the
  // tile.
  const int sx = ((rect.Left - origin.x) % tileW + tileW) % tileW;
  const int sy = ((rect.Top - origin.y) % tileH + tileH) % tileH;
  const int needW = sx + rect.Width(), needH = sy + rect.Height();
  // While valid, the cache only grows, to the larger of its old and the needed size, rounded up to
  // whole tiles. A need of 250 with 100-pixel tiles gives 300.
  if (cacheInvalid_ || !cache_ || cache_->Width() < needW || cache_->Height() < needH) {
    const int w = std::max(cache_ && !cacheInvalid_ ? cache_->Width() : 0, needW);
    const int h = std::max(cache_ && !cacheInvalid_ ? cache_->Height() : 0, needH);
    const int cw = (w + tileW - 1) / tileW * tileW, ch = (h + tileH - 1) / tileH * tileH;
    cache_ = graphics_.CreateImage(cw, ch);
    // Tiles are laid from 0,0, so every tile boundary falls on a multiple of the tile size, which
    // the sx/sy offsets rely on.
    for (int y = 0; y < ch; y += tileH)
      for (int x = 0; x < cw; x += tileW)
        cache_->CopyRect({x, y}, *picture_, {0, 0, tileW, tileH}, cmSrcCopy);
    cacheInvalid_ = false;
  }
  canvas.CopyRect({rect.Left, rect.Top}, *cache_, {sx, sy, needW, needH}, cmSrcCopy);
}

// ---- Stones ----

TStone::TStone(TGraphics& graphics, TColor color) : graphics_(graphics), color_(color) {}
TStone::~TStone() = default;

void TStone::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  changed_ = true;
}

void TStone::SetFileName(const std::string& name) {
  if (name == fileName_ || !FileExists(name)) return;
  fileName_ = name;
  changed_ = true;
  reload_ = true;
}

void TStone::SetUseBitmap(bool on) {
  if (on == useBitmap_) return;
  useBitmap_ = on;
  changed_ = true;
}

// Any setter change, colour included, drops every cached size. The picture is loaded again only
// when the bitmap is wanted and the file still exists; otherwise the stone falls back to a plain
// disc. Returns true exactly when something changed.
bool TStone::Prepare() {
  if (!changed_) return false;
  images_.clear();
  masks_.clear();
  loadedSize_ = 0;
  if (useBitmap_) {
    if (FileExists(fileName_))
      LoadBitmap();
    else
      useBitmap_ = false;
  }
  reload_ = false;
  changed_ = false;
  return true;
}

void TStone::LoadPicture() {
  auto picture = graphics_.LoadPicture(fileName_);
  // Only a square picture of positive size is accepted. Its side becomes loadedSize_, the key of
  // the original image from which every other size is rescaled.
  if (!picture || picture->Width() <= 0 || picture->Width() != picture->Height()) {
    useBitmap_ = false;
    return;
  }
  loadedSize_ = picture->Width();
  masks_[loadedSize_] = MakeMask(loadedSize_);
  images_[loadedSize_] = std::move(picture);
}

void TStone::DrawStone(const TRect& cell, TCanvas& canvas, TCopyMode maskMode,
                       TCopyMode imageMode) {
  TRect r = cell;
  int h = r.Height();
  if (h < 4) return;
  // An even cell loses its first row and column so that the stone has an odd side; a 32-pixel cell
  // becomes 31.
  if (h % 2 == 0) {
    ++r.Left;
    ++r.Top;
    --h;
  }
  // The margin a grows by one pixel per 64. A height of 31 gives a = 1 and d = 29; a height of 99
  // gives a = 2 and d = 95.
  const int a = h / 64 + 1;
  const int d = h - 2 * a;
  r.Left += a;
  r.Top += a;
  r.Right = r.Left + d;
  r.Bottom = r.Top + d;
  // Plain disc when pictures are off or none loaded; the pen width d/32 is 0 for stones under 32
  // pixels.
  if (!useBitmap_ || loadedSize_ == 0) {
    canvas.SetPen(kColorBlack, d / 32, pmCopy);
    canvas.SetBrush(color_, bsSolid);
    canvas.Ellipse(r);
    return;
  }
  // Images are keyed by logical side d. operator[] inserts an empty slot, which the block below
  // fills at once.
  auto& image = images_[d];
  if (!image) {
    // Rescaled from the loaded picture's device pixels straight to the screen's.
    const int side = d * graphics_.PixelRatio;
    const TPixels scaled = Rescale(images_[loadedSize_]->GetPixels(), side, side, fiMitchell);
    image = graphics_.CreateImage(d, d);
    image->SetPixels(scaled);
  }
  auto& mask = masks_[d];
  if (!mask) mask = MakeMask(d);
  canvas.CopyRect({r.Left, r.Top}, *mask, {0, 0, d, d}, maskMode);
  canvas.CopyRect({r.Left, r.Top}, *image, {0, 0, d, d}, imageMode);
}

TWhiteStone::TWhiteStone(TGraphics& graphics) : TStone(graphics, MakeColor(255, 255, 255)) {}

void TWhiteStone::LoadBitmap() {
  LoadPicture();
}

// A black square with a white disc of the full side. ORed onto the canvas it turns the disc white
// and leaves the board outside unchanged. The image ANDed after it then shows the picture inside
// the disc, and shows the board wherever the picture is white.
std::unique_ptr<TImage> TWhiteStone::MakeMask(int side) {
  auto mask = graphics_.CreateImage(side, side);
  mask->SetBrush(kColorBlack, bsSolid);
  mask->SetPen(kColorBlack, 1, pmCopy);
  mask->Rectangle({0, 0, side, side});
  mask->SetBrush(kColorWhite, bsSolid);
  mask->SetPen(kColorWhite, 1, pmCopy);
  mask->Ellipse({0, 0, side, side});
  return mask;
}

void TWhiteStone::Draw(const TRect& rect, TCanvas& canvas) {
  DrawStone(rect, canvas, cmSrcPaint, cmSrcAnd);
}

TBlackStone::TBlackStone(TGraphics& graphics) : TStone(graphics, MakeColor(0, 0, 0)) {}

void TBlackStone::LoadBitmap() {
  LoadPicture();
}

std::unique_ptr<TImage> TBlackStone::MakeMask(int side) {
  // CommonMask lives on the shared graphics object, so it is built once at 300 pixels and reused
  // by every black stone; a width of 0 means it is not built yet.
  if (graphics_.CommonMask.Width == 0) {
    // A black disc on white, made once and rescaled to every size with the Bell filter.
    constexpr int kSide = 300;
    auto disc = graphics_.CreateImage(kSide, kSide);
    disc->SetBrush(kColorBlack, bsSolid);
    disc->SetPen(kColorBlack, 1, pmCopy);
    disc->Rectangle({0, 0, kSide, kSide});
    disc->SetBrush(kColorWhite, bsSolid);
    disc->SetPen(kColorWhite, 1, pmCopy);
    disc->Ellipse({0, 0, kSide, kSide});
    auto inverted = graphics_.CreateImage(kSide, kSide);
    // cmNotSrcCopy inverts the drawn disc into a white background with a black disc, the opposite
    // of the white mask, because the black stone ANDs its mask first.
    inverted->CopyRect({0, 0}, *disc, {0, 0, kSide, kSide}, cmNotSrcCopy);
    graphics_.CommonMask = inverted->GetPixels();
  }
  auto mask = graphics_.CreateImage(side, side);
  const int pixels = side * graphics_.PixelRatio;
  // The 300-pixel disc is rescaled straight to device pixels, so the smoothing filter blends the
  // edge pixels of every size.
  mask->SetPixels(Rescale(graphics_.CommonMask, pixels, pixels, fiBell));
  return mask;
}

void TBlackStone::Draw(const TRect& rect, TCanvas& canvas) {
  DrawStone(rect, canvas, cmSrcAnd, cmSrcPaint);
}

// ---- Click ----

TStoneClick::TStoneClick(TSoundPlayer* player) : player_(player), clock_(SteadyMilliseconds) {}

void TStoneClick::SetFileName(const std::string& name) {
  if (name == fileName_ || !FileExists(name)) return;
  fileName_ = name;
  changed_ = true;
  loaded_ = false;
}

// Reads the file at most once per name change. loaded_ is set before reading, so a failed read is
// not retried. Files that are empty, over 16 MiB or unreadable leave no data. With no name yet,
// file_size fails and no data is kept.
bool TStoneClick::Prepare() {
  if (!loaded_) {
    loaded_ = true;
    data_.clear();
    std::error_code ec;
    const auto size = std::filesystem::file_size(fileName_, ec);
    if (!ec && size > 0 && size <= kMaxSoundBytes) {
      std::ifstream in(fileName_, std::ios::binary);
      data_.resize(static_cast<std::size_t>(size));
      // A short read empties the buffer, so a partial wave is never played.
      if (!in.read(reinterpret_cast<char*>(data_.data()), static_cast<std::streamsize>(size)))
        data_.clear();
    }
  }
  return !data_.empty();
}

bool TStoneClick::TakeChanged() {
  return std::exchange(changed_, false);
}

// Clicks 100 ms or less after the last one that sounded are dropped, and a dropped click does not
// move lastTick_: clicks at 0, 60 and 120 ms sound at 0 and 120. played_ lets the first click
// through whatever the clock reads.
void TStoneClick::Play() {
  if (!soundOn_ || data_.empty()) return;
  const std::int64_t now = clock_();
  if (played_ && std::llabs(now - lastTick_) <= 100) return;
  played_ = true;
  lastTick_ = now;
  // With no player the throttle still advances, so a player set later starts from the last tick.
  if (player_) player_->PlayAsync(data_);
}

// ---- Letters ----

std::array<std::uint8_t, TLogFont::kSize> TLogFont::ToBytes() const {
  // Five 32-bit fields at offsets 0..19, eight single bytes at 20..27 and 32 face bytes at 28..59
  // fill exactly kSize, 60 bytes.
  std::array<std::uint8_t, kSize> b{};
  PutInt32(&b[0], Height);
  PutInt32(&b[4], Width);
  PutInt32(&b[8], Escapement);
  PutInt32(&b[12], Orientation);
  PutInt32(&b[16], Weight);
  b[20] = Italic;
  b[21] = Underline;
  b[22] = StrikeOut;
  b[23] = CharSet;
  b[24] = OutPrecision;
  b[25] = ClipPrecision;
  b[26] = Quality;
  b[27] = PitchAndFamily;
  // All 32 face bytes are copied with their padding, so a 32-character name has no terminator;
  // Face copes with that.
  std::memcpy(&b[28], FaceName.data(), FaceName.size());
  return b;
}

// The caller must supply at least kSize bytes; nothing here checks the length.
TLogFont TLogFont::FromBytes(const std::uint8_t* b) {
  TLogFont f;
  f.Height = GetInt32(b);
  f.Width = GetInt32(b + 4);
  f.Escapement = GetInt32(b + 8);
  f.Orientation = GetInt32(b + 12);
  f.Weight = GetInt32(b + 16);
  f.Italic = b[20];
  f.Underline = b[21];
  f.StrikeOut = b[22];
  f.CharSet = b[23];
  f.OutPrecision = b[24];
  f.ClipPrecision = b[25];
  f.Quality = b[26];
  f.PitchAndFamily = b[27];
  std::memcpy(f.FaceName.data(), b + 28, f.FaceName.size());
  return f;
}

std::string TLogFont::Face() const {
  // Stops at the first nul, or after all 32 characters when there is none.
  const auto end = std::find(FaceName.begin(), FaceName.end(), '\0');
  return std::string(FaceName.begin(), end);
}

void TLetters::SetFont(const TLogFont& font) {
  // The size cache is emptied on every call, even for an equal font, but only a different font
  // raises changed_.
  fontCache_.clear();
  if (font == font_) return;
  font_ = font;
  changed_ = true;
}

bool TLetters::TakeChanged() {
  return std::exchange(changed_, false);
}

const TFontSpec& TLetters::CachedFont(int usable, std::size_t length, bool number) {
  static constexpr double kLabelFactor[4] = {0.95, 0.9, 0.85, 0.8};
  static constexpr double kNumberFactor[4] = {0.85, 0.8, 0.75, 0.7};
  static constexpr double kWidthFactor[4] = {0, 0.45, 0.31, 0.2};
  static constexpr int kWeight[4] = {650, 500, 400, 300};
  // length must be 1..4 because it indexes the tables; DrawText ensures this. Longer texts get a
  // smaller, narrower and lighter font.
  const std::size_t i = length - 1;
  // For a two-character label with usable height 25, 25 * 0.9 = 22.5 rounds to 22; the width is 22
  // * 0.45 = 9.9, rounded to 10, and the weight is 500.
  const int height = RoundEven(usable * (number ? kNumberFactor[i] : kLabelFactor[i]));
  auto& slot = fontCache_[height][i];
  if (!slot) {
    slot = std::make_unique<TFontSpec>();
    slot->Height = height;
    slot->Width = RoundEven(height * kWidthFactor[i]);
    slot->Weight = kWeight[i];
    // The face is read when the slot is created, which is why SetFont must empty the cache.
    slot->Face = font_.Face();
  }
  return *slot;
}

void TLetters::DrawText(const std::string& text, TColor color, TCanvas& canvas, const TRect& rect,
                        bool number) {
  // Empty texts and texts longer than four characters are not drawn.
  if (text.empty() || text.size() > 4) return;
  TRect r = rect;
  int h = r.Height();
  if (h % 2 == 0) {
    ++r.Left;
    ++r.Top;
    --h;
  }
  // Numbers keep a wider margin: a height of 31 leaves 27 for numbers and 29 for labels.
  const int usable = number ? h - (2 * (h / 16) + 2) : h - (2 * (h / 32) + 2);
  const TFontSpec& font = CachedFont(usable, text.size(), number);
  // Very small cells give a height of 0 or less, and nothing is drawn.
  if (font.Height <= 0) return;
  canvas.DrawText(r, text, font, color);
}

void TLetters::DrawLabel(const std::string& text, TColor color, TCanvas& canvas,
                         const TRect& rect) {
  DrawText(text, color, canvas, rect, false);
}

void TLetters::DrawNumber(const std::string& text, TColor color, TCanvas& canvas,
                          const TRect& rect) {
  DrawText(text, color, canvas, rect, true);
}

// ---- Shadow ----

void TGridShadow::Draw(const TRect& rect, TCanvas& canvas) {
  // The cell's height is taken as the square's side. Each side keeps two patterns, built from
  // DitherPattern at device-pixel size with the flag off and on.
  const int s = rect.Bottom - rect.Top;
  if (s < 1) return;
  auto& pair = patterns_[s];
  if (!pair[0]) {
    for (int k = 0; k < 2; ++k) {
      pair[static_cast<std::size_t>(k)] = graphics_.CreateImage(s, s);
      pair[static_cast<std::size_t>(k)]->SetPixels(DitherPattern(s * graphics_.PixelRatio, k == 1));
    }
  }
  // Stepping by an odd side flips the parity of Left+Top, so neighbouring odd cells alternate
  // patterns. Even sides always use the first pattern.
  const bool useB = s % 2 == 1 && (rect.Left + rect.Top) % 2 == 0;
  // cmSrcAnd can only darken what is already on the canvas.
  canvas.CopyRect({rect.Left, rect.Top}, *pair[useB ? 1 : 0], {0, 0, s, s}, cmSrcAnd);
}

// ---- Marks ----

void DrawMark(int kind, std::uint32_t value, TCanvas& canvas, const TRect& rect, TColor color) {
  int h = rect.Height();
  const int penWidth = (kind % 2 == 1) ? h / 10 : h / 13;
  // Bit 31 swaps neighbouring kinds: 1 with 2, 3 with 4, and so on. Kinds above 16 are not drawn
  // while this bit is set.
  if (value & (1u << 31)) {
    if (kind > 16) return;
    kind = ((kind + 1) ^ 1) - 1;
  }
  canvas.SetBrush(color, bsClear);
  // With bit 29 set, the pen inverts what lies beneath instead of painting the colour.
  if (value & (1u << 29))
    canvas.SetPen(color, penWidth, pmNot);
  else
    canvas.SetPen(color, penWidth, pmCopy);
  int L = rect.Left, T = rect.Top;
  const int R = rect.Right, B = rect.Bottom;
  // Only L and T move, so an even cell's shape lies one pixel inside its top-left corner.
  if (h % 2 == 0) {
    ++L;
    ++T;
    --h;
  }
  const bool odd = kind % 2 == 1;
  // Odd kinds sit closer to the edge. For a height of 31, odd kinds give e = int(6.2 + 1.03 + 1) =
  // 8 and even kinds int(7.75 + 2.07 + 1) = 10.
  const int e =
      odd ? static_cast<int>(h / 5.0 + h / 30.0 + 1) : static_cast<int>(h / 4.0 + h / 15.0 + 1);
  // With a one-pixel pen the crossing lines end one pixel further out than e; with a wider pen the
  // square's far side does.
  const int e1 = penWidth == 1 ? e - 1 : e;
  const int e2 = penWidth == 1 ? e : e - 1;
  const int s = h / 16;
  // Pairs of kinds share a shape: 1-2 cross, 3-4 square, 5-6 circle, 7-8 triangle up, 9-10
  // triangle left, 11-12 triangle right, 13-14 triangle down, 15-16 arrow. Kind 17 wraps back to
  // the cross. Each triangle and the arrow are shifted by s = h/16 towards their point.
  switch ((kind - 1) & 14) {
    case 0:
      canvas.Line({L + e, T + e}, {R - e1, B - e1});
      canvas.Line({R - e, T + e}, {L + e1, B - e1});
      break;
    case 2:
      canvas.Rectangle({L + e, T + e, R - e2, B - e2});
      break;
    case 4:
      canvas.Ellipse({L + e, T + e, R - e, B - e});
      break;
    case 6:
      canvas.Polyline(
          {{L + e, B - e - s}, {R - e, B - e - s}, {(L + R) / 2, T + e - s}, {L + e, B - e - s}});
      break;
    case 8:
      canvas.Polyline(
          {{R - e - s, B - e}, {L + e - s, (T + B) / 2}, {R - e - s, T + e}, {R - e - s, B - e}});
      break;
    case 10:
      canvas.Polyline(
          {{L + e + s, B - e}, {R + s - e, (T + B) / 2}, {L + e + s, T + e}, {L + e + s, B - e}});
      break;
    case 12:
      canvas.Polyline(
          {{L + e, T + e + s}, {R - e, T + e + s}, {(L + R) / 2, B + s - e}, {L + e, T + e + s}});
      break;
    default:
      canvas.Polyline({{L + e - s, T + h / 2},
                       {R + s - e, T + h / 2},
                       {(L + R) / 2 + s, T + e},
                       {R + s - e, T + h / 2},
                       {(L + R) / 2 + s, T + h - e - 1},
                       {R + s - e, T + h / 2}});
      break;
  }
}

// ---- Properties ----

TBoardProperties::TBoardProperties(TGraphics& graphics, TSoundPlayer* player)
    : Background(graphics),
      WhiteStone(graphics),
      BlackStone(graphics),
      Click(player),
      Shadow(graphics) {}

TBoardProperties::~TBoardProperties() = default;

void TBoardProperties::Assign(const TBoardProperties& other) {
  // Goes through the setters, so only differing values raise flags, and files missing on this
  // machine are skipped in favour of this object's own. Update is left to the caller.
  Background.SetColor(other.Background.Color());
  Background.SetFileName(other.Background.FileName());
  Background.SetUseBitmap(other.Background.UseBitmap());
  BlackStone.SetColor(other.BlackStone.Color());
  BlackStone.SetFileName(other.BlackStone.FileName());
  BlackStone.SetUseBitmap(other.BlackStone.UseBitmap());
  WhiteStone.SetColor(other.WhiteStone.Color());
  WhiteStone.SetFileName(other.WhiteStone.FileName());
  WhiteStone.SetUseBitmap(other.WhiteStone.UseBitmap());
  Click.SetFileName(other.Click.FileName());
  Click.SetSoundOn(other.Click.SoundOn());
  Letters.SetFont(other.Letters.Font());
  SetShowCoordinates(other.ShowCoordinates());
}

void TBoardProperties::SetShowCoordinates(bool on) {
  if (on == showCoordinates_) return;
  showCoordinates_ = on;
  coordinatesChanged_ = true;
}

void TBoardProperties::LoadFromRegistry(TRegistryKey& root, const std::string& path) {
  TAppearanceValues values;
  // Without a stored switch the appearance keeps its own.
  values.Load(root, path, showCoordinates_);
  values.ApplyTo(*this);
}

void TBoardProperties::SaveToRegistry(TRegistryKey& root, const std::string& path) const {
  TAppearanceValues::Of(*this).Save(root, path);
}

TAppearanceValues TAppearanceValues::Of(const TBoardProperties& p) {
  TAppearanceValues v;
  // Loaded is set so that ApplyTo on a snapshot always applies it.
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
  v.Coordinates = p.ShowCoordinates();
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
  // Letters is empty unless a stored record had exactly the right size, and then the current font
  // is kept.
  if (Letters) p.Letters.SetFont(*Letters);
  p.SetShowCoordinates(Coordinates);
}

void TAppearanceValues::Load(TRegistryKey& root, const std::string& path,
                             bool coordinatesByDefault) {
  *this = {};
  Coordinates = coordinatesByDefault;
  auto key = OpenKeyForRead(root, path);
  if (!key) return;
  Loaded = true;
  BoardColor = ReadInteger(*key, "Board Color", MakeColor(255, 255, 0));
  // Missing values fall back to files in the program directory and the plain colours.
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
  // A record of any other size is ignored rather than read partly.
  if (BinarySize(*key, "Letters") == TLogFont::kSize) {
    std::uint8_t bytes[TLogFont::kSize];
    ReadBinary(*key, "Letters", bytes, 0, sizeof bytes);
    Letters = TLogFont::FromBytes(bytes);
  }
  Coordinates = ReadBool(*key, "Show Coordinates", coordinatesByDefault);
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
  // With no font read, the default record is written, so the stored value always has the full 60
  // bytes.
  const auto font = Letters.value_or(TLogFont{}).ToBytes();
  WriteBinary(*key, "Letters", font.data(), font.size());
  WriteBool(*key, "Show Coordinates", Coordinates);
}

bool TAppearanceValues::SameLook(const TAppearanceValues& o) const {
  // SameLook leaves out the click fields and compares Loaded too; SameSound covers only the click.
  return Loaded == o.Loaded && BoardColor == o.BoardColor && BoardBitmap == o.BoardBitmap &&
         UseBoardBitmap == o.UseBoardBitmap && BlackColor == o.BlackColor &&
         BlackBitmap == o.BlackBitmap && UseBlackBitmap == o.UseBlackBitmap &&
         WhiteColor == o.WhiteColor && WhiteBitmap == o.WhiteBitmap &&
         UseWhiteBitmap == o.UseWhiteBitmap && Letters == o.Letters && Coordinates == o.Coordinates;
}

bool TAppearanceValues::SameSound(const TAppearanceValues& o) const {
  return ClickSound == o.ClickSound && SoundOn == o.SoundOn;
}

bool TBoardProperties::Update() {
  // Each Prepare or TakeChanged call stands left of ||, so it runs even after an earlier part
  // reported a change; writing changed || X() would skip it. Click.Prepare's own result is not
  // counted; its change comes through TakeChanged.
  bool changed = Background.Prepare();
  changed = BlackStone.Prepare() || changed;
  changed = WhiteStone.Prepare() || changed;
  Click.Prepare();
  changed = Click.TakeChanged() || changed;
  changed = Letters.TakeChanged() || changed;
  changed = std::exchange(coordinatesChanged_, false) || changed;
  // OnChange is raised at most once per Update, after every part is ready.
  if (changed && OnChange) OnChange(*this);
  return changed;
}

void SetPrintAppearance(TBoardProperties& print) {
  // File names, sound and font are left as they are; only the colours and the bitmap switches
  // change.
  print.Background.SetColor(MakeColor(255, 255, 255));
  print.Background.SetUseBitmap(false);
  print.BlackStone.SetColor(0);
  print.BlackStone.SetUseBitmap(false);
  print.WhiteStone.SetColor(MakeColor(255, 255, 255));
  print.WhiteStone.SetUseBitmap(false);
  // Applied at once, so the stone caches are dropped before printing and OnChange fires when
  // anything differed.
  print.Update();
}

}  // namespace kessaro
