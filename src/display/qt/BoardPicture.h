#pragma once
// A board drawn as a picture for the clipboard: with a given appearance and the moves shown as
// numbers, at the board control's size, as SVG and as a raster image from one drawing pass.
// Raster operations (stone masks, inverting pens) have no vector form: the SVG receives the
// raster result of the affected cells as embedded images and everything else as vectors.
#include <QByteArray>
#include <QImage>

namespace kessaro {

class TBoard;
class TBoardProperties;

struct TBoardPictures {
  QByteArray Svg;
  QImage Image;
};

// Empty pictures for a board without a size. The board's own display state is unchanged.
TBoardPictures DrawBoardPictures(TBoard& board, TBoardProperties& appearance);

// Draws the pictures and puts both on the clipboard.
void CopyBoardToClipboard(TBoard& board, TBoardProperties& appearance);

}  // namespace kessaro
