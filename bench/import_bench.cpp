// Importing pictures into icon images, side by side with Qt's own image loader doing the same
// decode and scale. Pictures are synthesised once into a temporary folder.
#include "bench/BenchSupport.h"
#include "engine/BmpCodec.h"
#include "engine/JpegCodec.h"
#include "engine/SafeFile.h"
#include "engine/Settings.h"
#include "engine/PictureThumbnail.h"
#include "engine/PngCodec.h"
#include "engine/myimport.h"
#include "engine/myimport_Stream.h"
#include "tests/support/HostilePictures.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include <zlib.h>

namespace {

std::unique_ptr<QTemporaryDir> g_dir;

// A photograph-like picture: smooth gradients with some noise, opaque.
TmyImage Synthetic(int width, int height)
{
    TmyImage img(height, width);
    std::uint32_t seed = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int((seed >> 16) & 15);
            img.Pixel(x, y) = TmyPixel::CreateRGBA(std::uint8_t((x * 255 / width + noise) & 255),
                                                   std::uint8_t((y * 255 / height + noise) & 255),
                                                   std::uint8_t(((x + y) * 127 / (width + height) + noise) & 255), 255);
        }
    return img;
}

QString File(const char* name)
{
    return g_dir->filePath(QString::fromLatin1(name));
}

void MakeFiles()
{
    const TmyImage mid = Synthetic(1024, 768);
    glimt::WriteFileAtomically(File("mid.jpg"), glimt::EncodeJpeg(mid));
    // The PNG as another program writes it (libpng's default compression and filters), so that
    // the row does not depend on Glimt's own encoder.
    mid.ToQImage().convertToFormat(QImage::Format_RGB888).save(File("mid.png"), "PNG");
    mid.ToQImage().save(File("mid-rgba.png"), "PNG");
    glimt::WriteFileAtomically(File("mid.bmp"), glimt::EncodeBmp(mid, 24));
    glimt::WriteFileAtomically(File("big.jpg"), glimt::EncodeJpeg(Synthetic(4000, 3000)));

    glimt::WriteFileAtomically(File("claims-16384.jpg"), glimt::test::JpegClaiming(16384, 16384));
    glimt::WriteFileAtomically(File("screen-16384.gif"), glimt::test::GifScreenClaiming(16384, 16384));
    glimt::WriteFileAtomically(File("rle4-claims-10623x16384.bmp"), glimt::test::TruncatedRle4Bitmap());
    glimt::WriteFileAtomically(File("zeros-16384.png"), glimt::test::PngOfZeros(16384, 16384));
    glimt::WriteFileAtomically(File("zeros-8192.png"), glimt::test::PngOfZeros(8192, 8192));
}

void GlimtImport(const QString& path, int side)
{
    const bool jpeg = path.endsWith(".jpg"), png = path.endsWith(".png");
    TmyImagePal image(side, side, 32);
    const bool ok = jpeg ? TmyImport::ImportJpeg(path, image, side, side, false)
                    : png ? TmyImport::ImportPng(path, image, side, side, false)
                          : TmyImport::ImportBmp(path, image, side, side, false);
    if (!ok)
        std::abort();
    benchmark::DoNotOptimize(image.Data());
}

// Qt's loader: decode (with the reader's own scaled decoding where the format has one) and
// smooth scaling to the same box.
void QtImport(const QString& path, int side)
{
    QImageReader reader(path);
    const QSize size = reader.size().scaled(side, side, Qt::KeepAspectRatio);
    reader.setScaledSize(size);
    QImage img = reader.read();
    if (img.isNull())
        std::abort();
    if (img.size() != size)
        img = img.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    benchmark::DoNotOptimize(img.constBits());
}

// Glimt's import of a picture file into a side x side image (resized, keeping the aspect
// ratio) beside QImageReader and a smooth scale; the goal is to be no slower than Qt.
void Import_vsQImageReader(benchmark::State& state, const char* name, int side)
{
    Options().ClipboardAction = 0;
    Options().KeepAspectRatio = true;
    const QString path = File(name);
    glimt::bench::SideBySide(
        state, 1.0, [&] { GlimtImport(path, side); }, [&] { QtImport(path, side); });
}

BENCHMARK_CAPTURE(Import_vsQImageReader, bmp_1024x768_to_48, "mid.bmp", 48)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Import_vsQImageReader, png_1024x768_to_48, "mid.png", 48)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Import_vsQImageReader, png_rgba_1024x768_to_48, "mid-rgba.png", 48)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Import_vsQImageReader, jpeg_1024x768_to_48, "mid.jpg", 48)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Import_vsQImageReader, jpeg_4000x3000_to_256, "big.jpg", 256)->UseManualTime()->Unit(benchmark::kMillisecond);

// A hostile picture imported into a 256 x 256 image (or `side` x `side`) under the crop or the resize policy: the
// time, and the most memory the import added at once (peak_MiB). Each costs what the import
// keeps, not what the file claims.
void HostileImport(benchmark::State& state, const char* name, int action, bool accepted, int side = 256)
{
    Options().ClipboardAction = std::uint8_t(action);
    Options().KeepAspectRatio = true;
    const QString path = File(name);
    double peak = 0;
    for (auto _ : state) {
        TmyImagePal image(side, side, 32);
        bool ok = false;
        peak = std::max(peak, glimt::bench::ResidentPeakMiB([&] {
            ok = path.endsWith(".jpg")   ? TmyImport::ImportJpeg(path, image, side, side, false)
                 : path.endsWith(".gif") ? TmyImport::ImportGif(image, path, false)
                 : path.endsWith(".png") ? TmyImport::ImportPng(path, image, side, side, false)
                                         : TmyImport::ImportBmp(path, image, side, side, false);
        }));
        if (ok != accepted)
            std::abort();
        benchmark::DoNotOptimize(image.Data());
    }
    state.counters["peak_MiB"] = peak;
}

BENCHMARK_CAPTURE(HostileImport, jpeg_claims_16384_crop, "claims-16384.jpg", 1, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(HostileImport, jpeg_claims_16384_resize, "claims-16384.jpg", 0, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(HostileImport, gif_screen_16384_crop, "screen-16384.gif", 1, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(HostileImport, gif_screen_16384_resize, "screen-16384.gif", 0, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
// A PNG of zeros far larger than the icon it is imported into (the file is about 1 MB and
// 256 KB): what the import keeps is 48 x 48.
BENCHMARK_CAPTURE(HostileImport, png_zeros_16384_resize_48, "zeros-16384.png", 0, true, 48)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(HostileImport, png_zeros_16384_crop_48, "zeros-16384.png", 1, true, 48)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(HostileImport, png_zeros_8192_resize_48, "zeros-8192.png", 0, true, 48)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(HostileImport, png_zeros_8192_crop_48, "zeros-8192.png", 1, true, 48)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(HostileImport, bmp_rle4_truncated_10623x16384, "rle4-claims-10623x16384.bmp", 1, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A very large picture, as a camera or a scanner writes one: 16384 x 16384, smooth colour with a
// little grain, opaque RGB or RGBA with a soft-edged disc of content on a transparent ground (so
// that most rows mix transparent and visible pixels). Written a row at a time with zlib's
// fastest level, never held whole.
constexpr int LargeSide = 16384;

void LargeRow(int y, bool alpha, std::vector<std::uint8_t>& raw)
{
    const int bpp = alpha ? 4 : 3;
    raw.resize(std::size_t(LargeSide) * std::size_t(bpp));
    std::uint32_t seed = std::uint32_t(y) * 2654435761u + 1;
    const double c = (LargeSide - 1) / 2.0, radius = LargeSide * 0.45;
    for (int x = 0; x < LargeSide; ++x) {
        seed = seed * 1103515245u + 12345u;
        const int grain = int((seed >> 16) & 7);
        std::uint8_t* p = raw.data() + std::size_t(x) * std::size_t(bpp);
        p[0] = std::uint8_t((x >> 6) + grain);
        p[1] = std::uint8_t((y >> 6) + grain);
        p[2] = std::uint8_t(((x + y) >> 7) + grain);
        if (alpha) {
            const double d = std::hypot(x - c, y - c) - radius;
            p[3] = d > 0 ? 0 : d > -64 ? std::uint8_t(-d * 4) : 255;
        }
    }
}

QString LargePng(bool alpha)
{
    const QString path = File(alpha ? "large-16384-rgba.png" : "large-16384-rgb.png");
    if (QFileInfo::exists(path))
        return path;
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    QByteArray header(13, '\0');
    for (int i = 0; i < 4; ++i)
        header[i] = header[4 + i] = char(std::uint32_t(LargeSide) >> (24 - 8 * i));
    header[8] = 8;
    header[9] = alpha ? 6 : 2;
    glimt::test::AppendPngChunk(out, "IHDR", header);
    z_stream z{};
    if (deflateInit(&z, 1) != Z_OK)
        std::abort();
    const int bpp = alpha ? 4 : 3;
    std::vector<std::uint8_t> raw, line(std::size_t(LargeSide) * std::size_t(bpp) + 1), chunk(1 << 20);
    QByteArray idat;
    for (int y = 0; y <= LargeSide; ++y) {
        const bool last = y == LargeSide;
        if (!last) {
            LargeRow(y, alpha, raw);
            line[0] = 1; // Sub
            for (std::size_t i = 0; i < raw.size(); ++i)
                line[i + 1] = std::uint8_t(raw[i] - (i >= std::size_t(bpp) ? raw[i - std::size_t(bpp)] : 0));
            z.next_in = line.data();
            z.avail_in = uInt(line.size());
        }
        do {
            z.next_out = chunk.data();
            z.avail_out = uInt(chunk.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            idat.append(reinterpret_cast<const char*>(chunk.data()), qsizetype(chunk.size() - z.avail_out));
        } while (z.avail_out == 0 || (last && z.avail_in > 0));
        if (idat.size() >= (1 << 20) || last) {
            glimt::test::AppendPngChunk(out, "IDAT", idat);
            idat.clear();
        }
    }
    deflateEnd(&z);
    glimt::test::AppendPngChunk(out, "IEND", QByteArray());
    glimt::WriteFileAtomically(path, out);
    return path;
}

// Resizing a 16384 x 16384 PNG into a 48 x 48 image (Preferences: resize when too big), opaque
// and with alpha: the whole import, and the most resident memory it adds (resident_MiB) beside
// the file's size.
void LargePngResize(benchmark::State& state, bool alpha)
{
    Options().ClipboardAction = 0;
    Options().KeepAspectRatio = true;
    const QString path = LargePng(alpha);
    const auto import = [&] {
        TmyImagePal image(48, 48, 32);
        if (!TmyImport::ImportPng(path, image, 48, 48, false))
            std::abort();
        benchmark::DoNotOptimize(image.Data());
    };
    for (auto _ : state)
        import();
    state.counters["resident_MiB"] = glimt::bench::ResidentPeakMiB(import);
    state.counters["file_MiB"] = double(QFileInfo(path).size()) / (1 << 20);
}
BENCHMARK_CAPTURE(LargePngResize, opaque_16384_to_48, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(LargePngResize, alpha_16384_to_48, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The decoding part of the import above: the file read as the import reads it and its rows
// decoded, and dropped.
class DroppedRows final : public glimt::PngRowSink {
public:
    void Begin(int, int, bool) override {}
    void Pixels(int, int, int, const TmyPixel* pixels, int) override { benchmark::DoNotOptimize(pixels); }
};

void LargePngDecodeOnly(benchmark::State& state, bool alpha)
{
    const QString path = LargePng(alpha);
    for (auto _ : state) {
        glimt::FileSource source(path);
        DroppedRows rows;
        glimt::DecodePngRows(source, rows);
    }
}
BENCHMARK_CAPTURE(LargePngDecodeOnly, opaque_16384, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(LargePngDecodeOnly, alpha_16384, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The resampling part: the rows of the same pictures summed into 48 x 48, with no file and no
// decoding (64 rows made once and given in turn).
void LargeResampleOnly(benchmark::State& state, bool alpha)
{
    std::vector<std::vector<TmyPixel>> rows(64, std::vector<TmyPixel>(std::size_t(LargeSide)));
    std::vector<std::uint8_t> raw;
    for (int k = 0; k < 64; ++k) {
        // Rows from the disc's middle band: transparent ground at both ends, its rim, content.
        LargeRow(LargeSide / 2 + k * 97, alpha, raw);
        for (int x = 0; x < LargeSide; ++x) {
            const std::uint8_t* p = raw.data() + std::size_t(x) * (alpha ? 4 : 3);
            rows[std::size_t(k)][std::size_t(x)] = TmyPixel::CreateRGBA(p[0], p[1], p[2], alpha ? p[3] : 255);
        }
    }
    for (auto _ : state) {
        glimt::StreamResampler resampler(LargeSide, LargeSide, 48, 48);
        for (int y = 0; y < LargeSide; ++y)
            resampler.AddPixels(y, 0, 1, rows[std::size_t(y) % 64].data(), LargeSide);
        benchmark::DoNotOptimize(resampler.Result());
    }
}
BENCHMARK_CAPTURE(LargeResampleOnly, opaque_16384_to_48, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(LargeResampleOnly, alpha_16384_to_48, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Pictures in files far larger than they need (900 MB, sparse: the gap costs no disk): a 2 x 2
// PNG, JPEG, GIF and bitmap followed by the gap, a 2 x 2 PNG whose image data claims the gap,
// and a 2 x 2 run-length bitmap whose stream has no end (the gap's zeros read as ends of line).
// The explorer's tile reads each, and the import places each into a 48 x 48 image (the last
// two fail). Each should cost what its picture costs: the time, and the most resident memory the
// read added (resident_MiB).
constexpr qint64 SparseBytes = qint64(900) << 20;

QString SparsePicture(const char* name)
{
    const QString path = File(name);
    if (QFileInfo::exists(path))
        return path;
    const QByteArray bytes = path.endsWith("claims.png")    ? glimt::test::PngHeadClaimingTheFile(SparseBytes)
                             : path.endsWith("endless.bmp") ? glimt::test::Rle8BitmapWithoutEnd()
                             : path.endsWith(".png")        ? glimt::test::SmallPng()
                             : path.endsWith(".jpg")        ? glimt::test::SmallJpeg()
                             : path.endsWith(".bmp")        ? glimt::test::SmallBmp()
                                                            : glimt::test::SmallGif();
    if (!glimt::test::WriteExtended(path, bytes, SparseBytes))
        std::abort();
    return path;
}

void SparseTile(benchmark::State& state, const char* name, bool readable)
{
    const QString path = SparsePicture(name);
    const auto read = [&] {
        int width = 0, height = 0;
        if (glimt::ReadPictureThumbnail(path, 100, width, height).isNull() == readable)
            std::abort();
    };
    for (auto _ : state)
        read();
    state.counters["resident_MiB"] = glimt::bench::ResidentPeakMiB(read);
}
BENCHMARK_CAPTURE(SparseTile, png, "sparse.png", true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(SparseTile, jpeg, "sparse.jpg", true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(SparseTile, gif, "sparse.gif", true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(SparseTile, bmp, "sparse.bmp", true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(SparseTile, png_data_claims_the_gap, "sparse-claims.png", false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(SparseTile, bmp_stream_without_end, "sparse-endless.bmp", true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void SparseImport(benchmark::State& state, const char* name, bool readable)
{
    Options().ClipboardAction = 0;
    const QString path = SparsePicture(name);
    const auto import = [&] {
        TmyImagePal image(48, 48, 32);
        const bool ok = path.endsWith(".png")   ? TmyImport::ImportPng(path, image, 48, 48, false)
                        : path.endsWith(".jpg") ? TmyImport::ImportJpeg(path, image, 48, 48, false)
                        : path.endsWith(".bmp") ? TmyImport::ImportBmp(path, image, 48, 48, false)
                                                : TmyImport::ImportGif(image, path, false);
        if (ok != readable)
            std::abort();
    };
    for (auto _ : state)
        import();
    state.counters["resident_MiB"] = glimt::bench::ResidentPeakMiB(import);
}
BENCHMARK_CAPTURE(SparseImport, png, "sparse.png", true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(SparseImport, jpeg, "sparse.jpg", true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(SparseImport, gif, "sparse.gif", true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(SparseImport, bmp, "sparse.bmp", true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(SparseImport, png_data_claims_the_gap, "sparse-claims.png", false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(SparseImport, bmp_stream_without_end, "sparse-endless.bmp", true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    g_dir = std::make_unique<QTemporaryDir>();
    MakeFiles();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_dir.reset();
    return 0;
}
