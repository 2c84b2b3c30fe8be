#include "engine/JpegCodec.h"

#include "engine/CodecSource.h"
#include "engine/Errors.h"
#include "engine/PictureLimits.h"
#include "engine/SafeFile.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

namespace glimt {

namespace {

// Everything below down to the wrappers is C-style code: no object with a destructor lives
// in a function that calls setjmp, so the jump out of libjpeg skips nothing.

// The decoder's own working memory besides the picture: progressive and multi-scan files keep
// every coefficient of the picture (2 bytes a sample), which past this is refused. With the
// picture itself (at most 1 GiB) a decode stays below 1.5 GiB.
constexpr long MaxCodecMemory = 1L << 29;
// Progressive files can repeat scans without end; real files have a few dozen.
constexpr int MaxScans = 1000;

struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void OnError(j_common_ptr cinfo)
{
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (cinfo->err->msg_code == JERR_NO_BACKING_STORE)
        std::snprintf(err->message, sizeof err->message, "the picture needs more than %ld MB to decode",
                      MaxCodecMemory >> 20);
    else
        (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr, int) {}

// Routes libjpeg's errors to OnError and silences its warnings.
jpeg_error_mgr* InstallErrors(ErrorManager& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = OnError;
    err.pub.emit_message = OnMessage;
    err.message[0] = 0;
    return &err.pub;
}

void OnProgress(j_common_ptr cinfo)
{
    j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > MaxScans) {
        ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::snprintf(err->message, sizeof err->message, "too many scans");
        std::longjmp(err->jump, 1);
    }
}

// A source manager that hands libjpeg a byte source a window at a time, so that a picture
// costs a window of its file and not the file. It hands over no byte at or past `end`, and no
// more than `readLeft` bytes: at the header, bounds for the header's segments (which are mostly
// skipped, not read); once the header is read, what the picture's scans can need. Past them (or
// at the file's end) it gives the end-of-image marker, as libjpeg's own readers do at a file's
// end: a file far larger than its picture is read no further.
struct SourceReader {
    jpeg_source_mgr pub;
    glimt::ByteSource* source;
    std::uint64_t pos; // the source offset after the bytes handed over
    std::uint64_t end;
    std::uint64_t readLeft;
    char failure[JMSG_LENGTH_MAX];
    bool readFailed; // the source failed to read: the failure is no fault of the file's

    static constexpr std::uint64_t Window = 64 * 1024;

    // The next bytes, none at the end; false when the source fails (`failure` says why). The
    // only C++ code the reader runs: nothing thrown crosses libjpeg.
    bool Next(const std::uint8_t*& bytes, std::size_t& n) noexcept
    {
        return glimt::ReadForCodec(failure, readFailed, [&] {
            n = std::size_t(std::min({Window, end - std::min(pos, end), readLeft}));
            bytes = n ? source->View(pos, n) : nullptr;
            if (!bytes)
                n = 0; // the end, or a file that has become shorter
            pos += n;
            readLeft -= n;
            return true;
        });
    }
};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    static const JOCTET endOfImage[2] = {0xFF, JPEG_EOI};
    SourceReader* r = reinterpret_cast<SourceReader*>(cinfo->src);
    const std::uint8_t* bytes = nullptr;
    std::size_t n = 0;
    if (!r->Next(bytes, n)) {
        ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        std::memcpy(err->message, r->failure, sizeof err->message);
        std::longjmp(err->jump, 1);
    }
    if (n == 0) {
        WARNMS(cinfo, JWRN_JPEG_EOF);
        bytes = endOfImage;
        n = 2;
    }
    r->pub.next_input_byte = bytes;
    r->pub.bytes_in_buffer = n;
    return TRUE;
}

// Segments skipped (metadata, profiles) are passed over without being read.
void SkipInputData(j_decompress_ptr cinfo, long count)
{
    SourceReader* r = reinterpret_cast<SourceReader*>(cinfo->src);
    if (count <= 0)
        return;
    if (std::size_t(count) <= r->pub.bytes_in_buffer) {
        r->pub.next_input_byte += count;
        r->pub.bytes_in_buffer -= std::size_t(count);
        return;
    }
    r->pos += std::uint64_t(count) - r->pub.bytes_in_buffer;
    r->pub.bytes_in_buffer = 0;
}

void InstallSourceReader(j_decompress_ptr cinfo, SourceReader* r)
{
    r->pub.init_source = InitSource;
    r->pub.fill_input_buffer = FillInputBuffer;
    r->pub.skip_input_data = SkipInputData;
    r->pub.resync_to_restart = jpeg_resync_to_restart;
    r->pub.term_source = TermSource;
    r->pub.next_input_byte = nullptr;
    r->pub.bytes_in_buffer = 0;
    cinfo->src = &r->pub;
}

// How far into a file its header may reach: its segments before the frame (metadata, profiles,
// previews) are skipped unread. What is read of it (markers, tables, and whatever a damaged
// file holds between them) is far less.
constexpr std::uint64_t MaxHeaderBytes = std::uint64_t(64) << 20;
constexpr std::uint64_t MaxHeaderBytesRead = std::uint64_t(1) << 20;

// The most bytes the scans of a picture can need after its header: 16 a sample, and 1 MB.
// Real files, progressive ones at the highest quality among them, take a few a sample.
std::uint64_t MostScanBytes(std::uint64_t width, std::uint64_t height, std::uint64_t components)
{
    return 16 * width * height * components + (std::uint64_t(1) << 20);
}

bool SizeAllowed(std::int64_t w, std::int64_t h)
{
    return w >= 1 && h >= 1 && w <= MaxPictureSide && h <= MaxPictureSide && w * h <= TmyImage::MaxPixels;
}

void ConvertCmykRow(unsigned char* row, const unsigned char* cmyk, JDIMENSION width, bool inverted)
{
    for (JDIMENSION x = 0; x < width; ++x) {
        int c = cmyk[4 * x], m = cmyk[4 * x + 1], y = cmyk[4 * x + 2], k = cmyk[4 * x + 3];
        if (!inverted) {
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        }
        row[4 * x] = static_cast<unsigned char>(c * k / 255);
        row[4 * x + 1] = static_cast<unsigned char>(m * k / 255);
        row[4 * x + 2] = static_cast<unsigned char>(y * k / 255);
        row[4 * x + 3] = 255;
    }
}

// A decode in steps, so that the picture is allocated once, by the caller, before the last:
// ReadHeaderC reads the header, StartDecodeC sizes the output, FinishDecodeC writes the rows
// straight into the caller's pixels. Each step returns false on failure, with the decoder destroyed and
// `message` set; a caller that stops in between calls AbandonDecodeC.
struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    jpeg_progress_mgr progress;
    SourceReader* reader; // null: the bytes are in memory
    bool live; // cinfo is created and not yet destroyed
    bool cmyk;
    bool tooLarge;
    // The picture as the file states it.
    int imageWidth;
    int imageHeight;
    // The pixels delivered: the first `height` rows, `width` columns of each.
    int width;
    int height;
    // The width of the rows the decoder writes: `width`, or more when a crop is widened to
    // whole blocks.
    int rowWidth;
    char message[JMSG_LENGTH_MAX];
};

void AbandonDecodeC(Decoder* d)
{
    if (d->live)
        jpeg_destroy_decompress(&d->cinfo);
    d->live = false;
}

bool FailDecodeC(Decoder* d)
{
    std::memcpy(d->message, d->err.message, sizeof d->message);
    AbandonDecodeC(d);
    return false;
}

// Reads the header only: the picture's size is in imageWidth x imageHeight. The bytes are
// `data` (in memory), or, when `reader` is set, what it reads.
bool ReadHeaderC(Decoder* d, const unsigned char* data, unsigned long size, SourceReader* reader)
{
    d->reader = reader;
    d->live = false;
    d->cmyk = false;
    d->tooLarge = false;
    d->imageWidth = d->imageHeight = d->width = d->height = d->rowWidth = 0;
    d->message[0] = 0;
    // Zeroed and marked live before creation: a failure inside jpeg_create_decompress still
    // frees what it had allocated, and destroying a never-created decoder does nothing.
    std::memset(&d->cinfo, 0, sizeof d->cinfo);
    d->cinfo.err = InstallErrors(d->err);
    d->live = true;
    if (setjmp(d->err.jump))
        return FailDecodeC(d);
    jpeg_create_decompress(&d->cinfo);
    j_decompress_ptr cinfo = &d->cinfo;
    cinfo->mem->max_memory_to_use = MaxCodecMemory;
    d->progress.progress_monitor = OnProgress;
    cinfo->progress = &d->progress;
    if (reader) {
        reader->end = std::min(reader->source->Size(), MaxHeaderBytes);
        reader->readLeft = MaxHeaderBytesRead;
        InstallSourceReader(cinfo, reader);
    } else {
        jpeg_mem_src(cinfo, data, size);
    }
    jpeg_read_header(cinfo, TRUE);
    if (reader) {
        const std::uint64_t headerEnd = reader->pos - reader->pub.bytes_in_buffer;
        reader->end = std::min(reader->source->Size(),
                               headerEnd + MostScanBytes(cinfo->image_width, cinfo->image_height,
                                                         std::uint64_t(std::max(cinfo->num_components, 1))));
        reader->readLeft = ~std::uint64_t(0);
    }
    d->imageWidth = int(std::min<JDIMENSION>(cinfo->image_width, 0x7FFFFFFF));
    d->imageHeight = int(std::min<JDIMENSION>(cinfo->image_height, 0x7FFFFFFF));
    return true;
}

// After ReadHeaderC: sizes the output and starts the decoder. With a minimum size the DCT
// scales the picture down; with a part to keep (keepWidth, keepHeight > 0) only the top-left
// part of that size is delivered, and the decoder skips the columns right of it as far as its
// blocks allow.
bool StartDecodeC(Decoder* d, int minWidth, int minHeight, int keepWidth, int keepHeight)
{
    if (setjmp(d->err.jump))
        return FailDecodeC(d);
    j_decompress_ptr cinfo = &d->cinfo;
    if (!SizeAllowed(cinfo->image_width, cinfo->image_height)) {
        d->tooLarge = true;
        d->width = d->imageWidth;
        d->height = d->imageHeight;
        AbandonDecodeC(d);
        return false;
    }
    d->cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = d->cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    cinfo->scale_num = 1;
    cinfo->scale_denom = 1;
    if (minWidth > 0 || minHeight > 0) {
        for (unsigned denom = 8; denom > 1; denom /= 2) {
            if ((cinfo->image_width + denom - 1) / denom >= unsigned(minWidth)
                && (cinfo->image_height + denom - 1) / denom >= unsigned(minHeight)) {
                cinfo->scale_denom = denom;
                break;
            }
        }
    }
    if (cinfo->scale_denom > 1) {
        // A reduced picture only feeds a further downscale: the faster transforms suffice.
        cinfo->dct_method = JDCT_IFAST;
        cinfo->do_fancy_upsampling = FALSE;
    }
    jpeg_start_decompress(cinfo);
    d->width = int(cinfo->output_width);
    d->height = int(cinfo->output_height);
    if (keepWidth > 0 && keepWidth < d->width) {
        // The upsampling of subsampled colour treats the crop's right edge as the picture's:
        // one block column more keeps the kept columns as the whole picture shows them.
        const long block = long(cinfo->max_h_samp_factor) * cinfo->min_DCT_scaled_size;
        if (keepWidth + block < d->width) {
            JDIMENSION left = 0, width = JDIMENSION(keepWidth + block);
            jpeg_crop_scanline(cinfo, &left, &width);
        }
        d->width = keepWidth;
    }
    if (keepHeight > 0 && keepHeight < d->height)
        d->height = keepHeight;
    d->rowWidth = int(cinfo->output_width);
    return true;
}

// `rgba`: width * height * 4 bytes; `scratch`: rowWidth * 4 bytes for CMYK pictures and for
// rows wider than the picture. Decodes the first `height` rows and stops there.
bool FinishDecodeC(Decoder* d, unsigned char* rgba, unsigned char* scratch)
{
    if (setjmp(d->err.jump))
        return FailDecodeC(d);
    j_decompress_ptr cinfo = &d->cinfo;
    const size_t stride = size_t(d->width) * 4;
    const bool direct = !d->cmyk && d->rowWidth == d->width;
    while (cinfo->output_scanline < JDIMENSION(d->height)) {
        unsigned char* row = rgba + stride * cinfo->output_scanline;
        JSAMPROW target = direct ? row : scratch;
        if (jpeg_read_scanlines(cinfo, &target, 1) != 1) {
            std::snprintf(d->err.message, sizeof d->err.message, "the data ends early");
            std::longjmp(d->err.jump, 1);
        }
        if (d->cmyk)
            ConvertCmykRow(row, scratch, JDIMENSION(d->width), cinfo->saw_Adobe_marker);
        else if (!direct)
            std::memcpy(row, scratch, stride);
    }
    // Rows below the kept part are never decoded: the decoder is dropped, not finished.
    if (cinfo->output_scanline == cinfo->output_height)
        jpeg_finish_decompress(cinfo);
    AbandonDecodeC(d);
    return true;
}

struct EncodeResult {
    unsigned char* bytes; // allocated by libjpeg's memory destination; free() it
    unsigned long size;
    char message[JMSG_LENGTH_MAX];
};

// `rgbx`: 4 bytes a pixel, the fourth ignored.
bool EncodeC(const unsigned char* rgbx, int width, int height, EncodeResult* out)
{
    jpeg_compress_struct cinfo;
    ErrorManager err;
    out->bytes = nullptr;
    out->size = 0;
    cinfo.err = InstallErrors(err);
    if (setjmp(err.jump)) {
        std::memcpy(out->message, err.message, sizeof out->message);
        jpeg_destroy_compress(&cinfo);
        std::free(out->bytes);
        out->bytes = nullptr;
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &out->bytes, &out->size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_EXT_RGBX;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = size_t(width) * 4;
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<unsigned char*>(rgbx + stride * cinfo.next_scanline);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

} // namespace

namespace {

// Only the image holds the pixels: a picture at the size limit costs its size once.
struct DecoderGuard {
    Decoder d;
    ~DecoderGuard() { AbandonDecodeC(&d); }
};

Error DecodeError(const Decoder& d)
{
    if (d.reader && d.reader->readFailed)
        return Error(QString::fromLocal8Bit(d.message));
    return Error(QStringLiteral("Not a valid JPEG file: %1").arg(QString::fromLocal8Bit(d.message)));
}

// Where a decode reads: bytes in memory, or a source through a reader.
struct Input {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    SourceReader* reader = nullptr;
};

void ReadHeader(Decoder& d, const Input& in)
{
    if (!in.reader && (in.size == 0 || in.size > 0xFFFFFFFFu))
        throw Error(QStringLiteral("Not a valid JPEG file"));
    if (!ReadHeaderC(&d, in.data, static_cast<unsigned long>(in.size), in.reader))
        throw DecodeError(d);
}

TmyImage Decode(const Input& in, int minWidth, int minHeight, int keepWidth, int keepHeight)
{
    DecoderGuard guard{};
    Decoder& d = guard.d;
    ReadHeader(d, in);
    if (!StartDecodeC(&d, minWidth, minHeight, keepWidth, keepHeight)) {
        if (d.tooLarge)
            CheckPictureSize(d.width, d.height, "JPEG");
        throw DecodeError(d);
    }
    TmyImage image;
    std::vector<unsigned char> scratch;
    try {
        image = TmyImage(d.height, d.width);
        scratch.resize(d.cmyk || d.rowWidth != d.width ? std::size_t(d.rowWidth) * 4 : 0);
    } catch (const std::bad_alloc&) {
        throw Error(QStringLiteral("Not enough memory for the JPEG picture (%1 x %2)").arg(d.width).arg(d.height));
    }
    static_assert(sizeof(TmyPixel) == 4, "JPEG rows are written as R, G, B, A bytes");
    if (!FinishDecodeC(&d, reinterpret_cast<unsigned char*>(image.Data()), scratch.data()))
        throw DecodeError(d);
    return image;
}

QSize Dimensions(const Input& in)
{
    DecoderGuard guard{};
    ReadHeader(guard.d, in);
    return QSize(guard.d.imageWidth, guard.d.imageHeight);
}

// A reader of `source` from its start.
SourceReader ReaderOf(ByteSource& source)
{
    SourceReader reader{};
    reader.source = &source;
    return reader;
}

} // namespace

bool JpegDimensions(const std::uint8_t* data, std::size_t size, int& width, int& height)
{
    try {
        const QSize found = Dimensions({data, size, nullptr});
        width = found.width();
        height = found.height();
        return true;
    } catch (const Error&) {
        return false;
    }
}

QSize ReadJpegSize(ByteSource& source)
{
    SourceReader reader = ReaderOf(source);
    return Dimensions({nullptr, 0, &reader});
}

TmyImage DecodeJpeg(const std::uint8_t* data, std::size_t size, int minWidth, int minHeight)
{
    return Decode({data, size, nullptr}, minWidth, minHeight, 0, 0);
}

TmyImage DecodeJpeg(ByteSource& source, int minWidth, int minHeight)
{
    SourceReader reader = ReaderOf(source);
    return Decode({nullptr, 0, &reader}, minWidth, minHeight, 0, 0);
}

TmyImage DecodeJpegTopLeft(const std::uint8_t* data, std::size_t size, int keepWidth, int keepHeight)
{
    return Decode({data, size, nullptr}, 0, 0, std::max(keepWidth, 1), std::max(keepHeight, 1));
}

TmyImage DecodeJpegTopLeft(ByteSource& source, int keepWidth, int keepHeight)
{
    SourceReader reader = ReaderOf(source);
    return Decode({nullptr, 0, &reader}, 0, 0, std::max(keepWidth, 1), std::max(keepHeight, 1));
}

QByteArray EncodeJpeg(const TmyImage& image)
{
    EncodeResult r;
    if (!EncodeC(reinterpret_cast<const unsigned char*>(image.Data()), image.Width(), image.Height(), &r))
        throw Error(QStringLiteral("Cannot encode the JPEG picture: %1").arg(QString::fromLocal8Bit(r.message)));
    QByteArray bytes(reinterpret_cast<const char*>(r.bytes), qsizetype(r.size));
    std::free(r.bytes);
    return bytes;
}

} // namespace glimt
