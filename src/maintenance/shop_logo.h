#pragma once

#include <QByteArray>
#include <QString>

namespace kestrano {

// The longest side of a stored logo, in pixels: a bill prints it a few
// centimetres wide.
constexpr int kLogoSide = 480;

// The shop's logo read from a picture file the operator chose (any format Qt
// reads), turned upright and scaled down to kLogoSide, as PNG bytes ready for
// the shop's details. Empty, with the reason in *error, when the file is no
// picture that can be read.
QByteArray logoFromFile(const QString& path, QString* error);

}  // namespace kestrano
