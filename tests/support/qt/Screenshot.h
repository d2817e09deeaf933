#pragma once
// Screenshots of the Qt tests go into screenshots/ of the build folder (beside tests/), where
// whoever changes a view looks at them.

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QWidget>
#include <string>

namespace kessaro::test {

inline std::string ScreenshotPath(const char* name) {
  QDir folder(QCoreApplication::applicationDirPath() + "/../screenshots");
  folder.mkpath(".");
  return folder.absoluteFilePath(QString::fromLatin1(name)).toStdString();
}

// Grabs the widget as it is drawn now; returns the file's path.
inline std::string SaveScreenshot(QWidget& widget, const char* name) {
  const std::string path = ScreenshotPath(name);
  widget.grab().save(QString::fromStdString(path));
  return path;
}

}  // namespace kessaro::test
