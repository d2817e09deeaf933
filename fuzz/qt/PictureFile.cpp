// The board and stone pictures beside the program may be replaced by the user with any file.
// Here any bytes are such a file, named as a bitmap or a PNG, and read through the front end's
// image reader (Qt's) at one and two device pixels per pixel, the second time with the same
// bytes as the sharp picture beside it. A picture that is read must have the size it says and
// must be drawn at every cell size without harm; one that is not read falls back quietly.

#include <QGuiApplication>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "FuzzTarget.h"
#include "ScratchFile.h"
#include "display/BoardProperties.h"
#include "display/qt/QtCanvas.h"

using namespace kessaro;

namespace {

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

void DrawWith(TQtGraphics& graphics, const std::string& path) {
  if (auto image = graphics.LoadPicture(path)) {
    const TPixels pixels = image->GetPixels();
    // In device pixels: the sharp picture holds two per pixel, a plain one stands in with one.
    const int ratio = pixels.Width == image->Width() ? 1 : graphics.PixelRatio;
    if (image->Width() <= 0 || image->Height() <= 0 || pixels.Width != image->Width() * ratio ||
        pixels.Height != image->Height() * ratio ||
        pixels.Data.size() != static_cast<std::size_t>(pixels.Width) * pixels.Height * 3)
      std::abort();
  }
  TBoardProperties board(graphics);
  for (TStone* stone :
       {static_cast<TStone*>(&board.WhiteStone), static_cast<TStone*>(&board.BlackStone)}) {
    stone->SetFileName(path);
    stone->SetUseBitmap(true);
  }
  board.Background.SetFileName(path);
  board.Background.SetUseBitmap(true);
  board.Update();
  auto canvas = graphics.CreateImage(120, 120);
  for (int side : {1, 4, 17, 40}) {
    const TRect cell{10, 10, 10 + side, 10 + side};
    board.WhiteStone.Draw(cell, *canvas);
    board.BlackStone.Draw(cell, *canvas);
    board.Background.Draw({3, 5}, cell, *canvas);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static int argc = 1;
  static char name[] = "fuzz_PictureFile";
  static char* argv[] = {name, nullptr};
  static const bool app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(argc, argv);
    return true;
  }();
  (void)app;
  if (size < 1) return 0;
  namespace fs = std::filesystem;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(fuzz::ScratchFolder(), ec))
    fs::remove(entry.path(), ec);
  // The first byte names the file as a bitmap or a PNG; the reader looks at the content too.
  const std::string suffix = (data[0] & 1) != 0 ? ".png" : ".bmp";
  const std::string path = fuzz::ScratchFolder() + "/stone" + suffix;
  const std::string sharp = fuzz::ScratchFolder() + "/stone@2x" + suffix;
  WriteFile(path, data + 1, size - 1);
  TQtGraphics single(1);
  DrawWith(single, path);
  WriteFile(sharp, data + 1, size - 1);
  TQtGraphics dense(2);
  DrawWith(dense, path);
  return 0;
}
