/*
 * Puts a picture on the system clipboard as SVG bytes and an image side by side, or puts UTF-8
 * text there as a QString.
 */
#include "platform/qt/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/qt/QtText.h"

namespace kessaro {

void PutPictureOnClipboard(const QByteArray& svg, const QImage& image) {
  auto* data = new QMimeData;
  data->setData(kSvgMimeType, svg);
  data->setImageData(image);
  QGuiApplication::clipboard()->setMimeData(data);  // takes ownership
}

void PutTextOnClipboard(const std::string& text) {
  QGuiApplication::clipboard()->setText(Utf8Text(text));
}

}  // namespace kessaro
