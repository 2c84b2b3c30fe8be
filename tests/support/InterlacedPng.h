#pragma once
#include "engine/MyImage.h"

#include <QByteArray>

namespace glimt::test {

// The image as an interlaced (Adam7) PNG written by libpng: 8-bit RGBA (colour type 6), or RGB
// (colour type 2) with alpha dropped.
QByteArray InterlacedPng(const TmyImage& image, int colorType = 6);

} // namespace glimt::test
