// Paths and texts below ui/ are 8-bit strings in the file system's encoding; QString here.
#pragma once

#include <QFile>
#include <QString>
#include <string>

namespace ui {

inline QString FromLocal(const std::string& text) { return QFile::decodeName(QByteArray::fromStdString(text)); }
inline std::string ToLocal(const QString& text) { return QFile::encodeName(text).toStdString(); }

}  // namespace ui
