// The board and stone pictures lie beside the program and may be replaced by the user. Their
// bytes are decoded by the front end's image reader (Qt's); what the core does with the
// decoded picture is fuzzed here: any size and any pixels are checked (a stone picture must be
// square), rescaled to every drawn size with every filter, and drawn without harm.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "FuzzTarget.h"
#include "display/BoardProperties.h"
#include "display/GraphicScaling.h"
#include "display/NullGraphics.h"

using namespace kessaro;

namespace {

// An image that keeps the pixels it is given.
class TPixelImage : public TNullImage {
 public:
  explicit TPixelImage(const TPixels& pixels) : TNullImage(pixels.Width, pixels.Height) {
    pixels_ = pixels;
  }
  TPixels GetPixels() const override { return pixels_; }
  void SetPixels(const TPixels& pixels) override {
    TNullImage::SetPixels(pixels);
    pixels_ = pixels;
  }

 private:
  TPixels pixels_;
};

// Graphics whose every picture file is the decoded picture of the input.
class TPictureGraphics : public TNullGraphics {
 public:
  explicit TPictureGraphics(const TPixels& picture) : picture_(picture) {}
  std::unique_ptr<TImage> LoadPicture(const std::string&) override {
    if (picture_.Width <= 0) return nullptr;
    return std::make_unique<TPixelImage>(picture_);
  }

 private:
  TPixels picture_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 6) return 0;
  // A picture of up to 96 x 96 pixels (0 wide: the reader refused the file).
  const int width = data[0] % 97, height = data[1] % 97;
  TPixels picture(width, height);
  for (std::size_t i = 0; i < picture.Data.size() && 6 + i < size; ++i)
    picture.Data[i] = data[6 + i];

  const TPixels scaled = Rescale(picture, data[2] % 150, data[3] % 150, data[4] % 9 - 1);
  if (scaled.Data.size() != static_cast<std::size_t>(scaled.Width) * scaled.Height * 3)
    std::abort();

  TPictureGraphics graphics(picture);
  TBoardProperties board(graphics);
  for (TStone* stone :
       {static_cast<TStone*>(&board.WhiteStone), static_cast<TStone*>(&board.BlackStone)}) {
    stone->SetFileName("stone.bmp");
    stone->SetUseBitmap(true);
  }
  board.Background.SetFileName("board.bmp");
  board.Background.SetUseBitmap(true);
  board.Update();
  if (board.WhiteStone.UseBitmap() && width != height) std::abort();  // only square stones
  TNullImage canvas(200, 200);
  for (int side : {1, 3, 4, 17, data[5] % 120 + 1}) {
    const TRect cell{10, 10, 10 + side, 10 + side};
    board.WhiteStone.Draw(cell, canvas);
    board.BlackStone.Draw(cell, canvas);
    board.Background.Draw({3, 5}, cell, canvas);
  }
  return 0;
}
