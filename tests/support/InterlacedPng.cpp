/*
 * Writes an image as an Adam7-interlaced PNG into memory through libpng. InterlacedPng copies the
 * image and collects one pointer per row. WriteInCScope does all libpng work inside one frame
 * whose setjmp receives libpng's error jumps. Its write callback appends each block libpng emits
 * to a byte vector.
 */
#include "tests/support/InterlacedPng.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace glimt::test {

namespace {

void Append(png_structp png, png_bytep data, png_size_t length)
{
    // The io pointer is the vector given to png_set_write_fn.
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Output stays in memory, so a flush has nothing to do.
void Flush(png_structp) {}

// libpng's errors longjmp here: no object with a destructor lives in this frame.
bool WriteInCScope(const TmyImage* image, int colorType, png_bytep* rows, std::vector<unsigned char>* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, Append, Flush);
    png_set_IHDR(png, info, png_uint_32(image->Width()), png_uint_32(image->Height()), 8, colorType, PNG_INTERLACE_ADAM7,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // For colour type 2, libpng strips the byte after each pixel's three colours, which drops the
    // rows' fourth channel.
    if (colorType == PNG_COLOR_TYPE_RGB)
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    // libpng runs the seven interlace passes itself over the full rows.
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

QByteArray InterlacedPng(const TmyImage& image, int colorType)
{
    // Row pointers must be non-const png_bytep, so they are taken from a mutable copy.
    TmyImage copy = image;
    std::vector<png_bytep> rows;
    for (int y = 0; y < copy.Height(); ++y)
        rows.push_back(reinterpret_cast<png_bytep>(copy.Row(y)));
    std::vector<unsigned char> out;
    // Any libpng failure yields empty bytes.
    if (!WriteInCScope(&copy, colorType, rows.data(), &out))
        return {};
    return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size()));
}

} // namespace glimt::test
