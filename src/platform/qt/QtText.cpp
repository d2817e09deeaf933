/*
 * Converts between the core's byte strings and QString: UTF-8 directly, and data texts through
 * their language's code page via ToUtf8 and FromUtf8.
 */
#include "platform/qt/QtText.h"

#include "platform/CodePage.h"

namespace kessaro {

QString Utf8Text(const std::string& utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString DataText(std::uint16_t language, const std::string& bytes) {
  return Utf8Text(ToUtf8(language, bytes));
}

std::string DataBytes(std::uint16_t language, const QString& text) {
  return FromUtf8(language, text.toStdString());
}

}  // namespace kessaro
