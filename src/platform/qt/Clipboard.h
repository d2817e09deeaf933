#pragma once
// The clipboard: a picture as SVG and PNG together (programs take the format they prefer), and
// plain text.
#include <QByteArray>
#include <QImage>
#include <string>

namespace kessaro {

constexpr const char* kSvgMimeType = "image/svg+xml";

void PutPictureOnClipboard(const QByteArray& svg, const QImage& image);
// UTF-8 text.
void PutTextOnClipboard(const std::string& text);

}  // namespace kessaro
