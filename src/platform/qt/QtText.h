#pragma once
// Texts crossing between the core's byte strings and Qt. Paths, names and the texts the core
// already holds in UTF-8 cross as UTF-8; data texts are bytes in the code page of their
// language and cross by that language's rule (platform/CodePage.h).

#include <QString>
#include <cstdint>
#include <string>

namespace kessaro {

QString Utf8Text(const std::string& utf8);

// A data text (bytes in its language's code page) for Qt, and back.
QString DataText(std::uint16_t language, const std::string& bytes);
std::string DataBytes(std::uint16_t language, const QString& text);

}  // namespace kessaro
