#include "engine/myimport.h"

#include "engine/BmpCodec.h"
#include "engine/Errors.h"
#include "engine/GifCodec.h"
#include "engine/GifFrames.h"
#include "engine/JpegCodec.h"
#include "engine/MyIcoIO.h"
#include "engine/MyIcon.h"
#include "engine/PngCodec.h"
#include "engine/Prompts.h"
#include "engine/SafeFile.h"
#include "engine/Settings.h"
#include "tests/support/HeapPeak.h"
#include "tests/support/HostilePictures.h"
#include "tests/support/IcoBuilder.h"
#include "tests/support/InterlacedPng.h"
#include "tests/support/RecordingBusyCursor.h"
#include "tests/support/TestPaths.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <utility>

namespace {

const TmyPixel Marker = TmyPixel::CreateRGBA(1, 2, 3, 4);

class PictureImport : public testing::Test {
protected:
    void SetUp() override
    {
        m_saved = Options();
        Options().ClipboardAction = 0;
        Options().KeepAspectRatio = true;
        Options().ExportAlpha = true;
        Options().PrevColor = 0xFFFFFF;
        ASSERT_TRUE(m_dir.isValid());
    }
    void TearDown() override { Options() = m_saved; }

    QString Path(const char* name) const { return m_dir.filePath(QString::fromLatin1(name)); }
    QString Write(const char* name, const QByteArray& bytes) const
    {
        glimt::WriteFileAtomically(Path(name), bytes);
        return Path(name);
    }
    static TmyImagePal Filled(int height, int width, TmyPixel p = Marker)
    {
        TmyImagePal image(height, width, 32);
        image.Fill(p);
        return image;
    }
    static TmyImage Picture(int height, int width, TmyPixel p)
    {
        TmyImage img(height, width);
        img.Fill(p);
        return img;
    }
    static QByteArray Load(const QString& path) { return glimt::ReadWholeFile(path); }
    static const std::uint8_t* Bytes(const QByteArray& b) { return reinterpret_cast<const std::uint8_t*>(b.constData()); }

    TOptions m_saved;
    QTemporaryDir m_dir;
};

// Where the picture landed: the bounding box of the pixels that no longer hold `before`.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};
Box Changed(const TmyImage& img, const TmyPixel& before = Marker)
{
    Box b;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            if (!(img.Pixel(x, y) == before)) {
                b.left = std::min(b.left, x), b.top = std::min(b.top, y);
                b.right = std::max(b.right, x), b.bottom = std::max(b.bottom, y);
            }
    return b;
}

class AnswerTooBig : public glimt::SilentPrompts {
public:
    int answer = 1;
    int asked = 0;
    int AskImageTooBig() override
    {
        ++asked;
        return answer;
    }
};

} // namespace

TEST_F(PictureImport, SmallBitmapIsCentredAndOpaque)
{
    const TmyPixel grey = TmyPixel::CreateRGBA(90, 80, 70, 0);
    const QString file = Write("small.bmp", glimt::EncodeBmp(Picture(10, 20, grey), 24));
    TmyImagePal image = Filled(32, 32);
    ASSERT_TRUE(TmyImport::ImportBmp(file, image, 0, 0, false));
    const Box b = Changed(image);
    EXPECT_EQ(b.left, 6);
    EXPECT_EQ(b.top, 11);
    EXPECT_EQ(b.right, 25);
    EXPECT_EQ(b.bottom, 20);
    EXPECT_EQ(image.Pixel(6, 11), TmyPixel::CreateRGBA(90, 80, 70, 255));
}

TEST_F(PictureImport, AlphaRuleDependsOnWhereTheAlphaComesFrom)
{
    TmyImage clear = Picture(2, 3, TmyPixel::CreateRGBA(10, 20, 30, 0));
    TmyImage oneAlpha = clear;
    oneAlpha.Pixel(2, 1).A = 77;
    struct Row {
        const char* name;
        glimt::PictureBitmap bitmap;
        std::uint8_t alphaAt00;
        std::uint8_t alphaAt21;
    } rows[] = {
        {"fourth byte all zero is padding", {clear, glimt::BitmapAlpha::FourthByte}, 255, 255},
        {"one non-zero fourth byte keeps all", {oneAlpha, glimt::BitmapAlpha::FourthByte}, 0, 77},
        {"below 32 bits is opaque", {oneAlpha, glimt::BitmapAlpha::Opaque}, 255, 255},
        {"decoder alpha all zero stays transparent", {clear, glimt::BitmapAlpha::Straight}, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TmyImagePal image = Filled(2, 3);
        TmyImport::BitmapToImage(r.bitmap, image, 2, 3);
        EXPECT_EQ(image.Pixel(0, 0).A, r.alphaAt00);
        EXPECT_EQ(image.Pixel(2, 1).A, r.alphaAt21);
        EXPECT_TRUE(image.Pixel(1, 0).SameRGB(TmyPixel::CreateRGBA(10, 20, 30, 0)));
    }
}

TEST_F(PictureImport, FullyTransparentPngAndGifStayTransparent)
{
    const QString png = Write("clear.png", glimt::EncodePng(Picture(3, 5, TmyPixel::CreateRGBA(9, 9, 9, 0))));
    TmyImagePal a = Filled(3, 5);
    ASSERT_TRUE(TmyImport::ImportPng(png, a, 3, 5, false));
    for (std::size_t i = 0; i < a.PixelCount(); ++i)
        EXPECT_EQ(a.Data()[i], TmyPixel{}) << "transparent PNG pixels are 0, 0, 0, 0";

    const QString gif = Write("clear.gif", glimt::EncodeGif(5, 3, std::vector<std::uint8_t>(15, 1),
                                                             {TmyPixel::CreateRGBA(0, 0, 0, 255), TmyPixel::CreateRGBA(255, 0, 0, 255)}, 1));
    TmyImagePal b = Filled(3, 5);
    ASSERT_TRUE(TmyImport::ImportGif(b, gif, false));
    for (std::size_t i = 0; i < b.PixelCount(); ++i)
        EXPECT_EQ(b.Data()[i].A, 0);
}

// A palette PNG with tRNS keeps its alpha in a 32-bit image; an image below 32 bits takes
// only alpha 0 or 255 (128 and below transparent), whatever the picture's alpha.
TEST_F(PictureImport, TrnsPngBelow32BitsIsOpaqueOrTransparent)
{
    QImage indexed(4, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgba(255, 0, 0, 255), qRgba(0, 0, 255, 100), qRgba(0, 255, 0, 128), qRgba(9, 9, 9, 129)});
    for (int x = 0; x < 4; ++x)
        indexed.setPixel(x, 0, uint(x));
    const QString file = Write("trns.png", glimt::test::QtPngBytes(indexed));
    struct Row {
        int depth;
        std::vector<TmyPixel> want;
    } rows[] = {
        {32, {TmyPixel::CreateRGBA(255, 0, 0, 255), TmyPixel::CreateRGBA(0, 0, 255, 100), TmyPixel::CreateRGBA(0, 255, 0, 128),
              TmyPixel::CreateRGBA(9, 9, 9, 129)}},
        {24, {TmyPixel::CreateRGBA(255, 0, 0, 255), TmyPixel{}, TmyPixel{}, TmyPixel::CreateRGBA(9, 9, 9, 255)}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.depth);
        TmyImagePal image(1, 4, r.depth);
        ASSERT_TRUE(TmyImport::ImportPng(file, image, 1, 4, false));
        EXPECT_EQ(image.BitDepth, r.depth);
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(image.Pixel(x, 0), r.want[std::size_t(x)]) << "x = " << x;
    }
}

TEST_F(PictureImport, LargePictureIsResampledIntoTheAspectArea)
{
    const glimt::PictureBitmap wide{Picture(32, 64, TmyPixel::CreateRGBA(200, 0, 0, 255)), glimt::BitmapAlpha::Opaque};
    TmyImagePal image = Filled(32, 32);
    TmyImport::BitmapToImage(wide, image, 32, 32);
    Box b = Changed(image, TmyPixel{});
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.top, 8);
    EXPECT_EQ(b.right, 31);
    EXPECT_EQ(b.bottom, 23);
    EXPECT_EQ(image.Pixel(0, 0), TmyPixel{}) << "the resized image starts transparent";

    Options().KeepAspectRatio = false;
    TmyImport::BitmapToImage(wide, image, 32, 32);
    EXPECT_EQ(image.Pixel(0, 0), TmyPixel::CreateRGBA(200, 0, 0, 255));

    // So wide that the proportional height rounds to 0: the area is still one row.
    Options().KeepAspectRatio = true;
    TmyImagePal strip = Filled(32, 32);
    strip.Fill(Marker);
    TmyImport::ResampleBitmapToImage(Picture(1, 1000, TmyPixel::CreateRGBA(0, 0, 200, 255)), strip);
    b = Changed(strip);
    EXPECT_EQ(b.top, 15);
    EXPECT_EQ(b.bottom, 15);
    EXPECT_EQ(b.right, 31);
}

TEST_F(PictureImport, CropKeepsTheTopLeftPartAndAskingTakesTheAnswer)
{
    TmyImage quarters(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            quarters.Pixel(x, y) = TmyPixel::CreateRGBA(std::uint8_t(x), std::uint8_t(y), 0, 255);
    Options().ClipboardAction = 1;
    TmyImagePal image = Filled(32, 32);
    TmyImport::BitmapToImage({quarters, glimt::BitmapAlpha::Opaque}, image, 32, 32);
    EXPECT_EQ(image.Pixel(31, 31), TmyPixel::CreateRGBA(31, 31, 0, 255));

    AnswerTooBig prompts;
    glimt::ScopedPrompts scoped(&prompts);
    Options().ClipboardAction = 2;
    TmyImagePal asked = Filled(32, 32);
    TmyImport::BitmapToImage({quarters, glimt::BitmapAlpha::Opaque}, asked, 32, 32);
    EXPECT_EQ(prompts.asked, 1);
    EXPECT_EQ(asked.Pixel(0, 0), TmyPixel::CreateRGBA(0, 0, 0, 255));
    EXPECT_EQ(asked.Pixel(31, 0), TmyPixel::CreateRGBA(31, 0, 0, 255));
}

TEST_F(PictureImport, PlaceholderTakesThePictureSizeAndFittingStaysInside)
{
    const glimt::PictureBitmap pic{Picture(5, 7, TmyPixel::CreateRGBA(0, 90, 0, 255)), glimt::BitmapAlpha::Opaque};
    TmyImagePal placeholder = Filled(1, 1);
    TmyImport::BitmapToImage(pic, placeholder, 5, 7);
    EXPECT_EQ(placeholder.Width(), 7);
    EXPECT_EQ(placeholder.Height(), 5);
    EXPECT_EQ(Changed(placeholder).left, 0);

    // A target larger than the image: the picture passes the size test but is wider than the
    // image itself, and only the part over the image is copied.
    TmyImagePal small = Filled(3, 4);
    TmyImport::BitmapToImage(pic, small, 10, 10);
    EXPECT_EQ(small.Width(), 4);
    EXPECT_EQ(small.Height(), 3);
    EXPECT_EQ(small.Pixel(0, 0), TmyPixel::CreateRGBA(0, 90, 0, 255));
    EXPECT_EQ(small.Pixel(3, 2), TmyPixel::CreateRGBA(0, 90, 0, 255));
}

TEST_F(PictureImport, SquareImportMakesASquareCanvas)
{
    int side = 0;
    TmyImport::SquareCanvasSize(100, 40, side, 48);
    EXPECT_EQ(side, 48);
    const QString file = Write("wide.bmp", glimt::EncodeBmp(Picture(40, 100, TmyPixel::CreateRGBA(5, 5, 250, 255)), 24));
    TmyImagePal image = Filled(16, 48);
    ASSERT_TRUE(TmyImport::ImportBmp(file, image, 0, 0, true));
    EXPECT_EQ(image.Width(), 48);
    EXPECT_EQ(image.Height(), 48);
    EXPECT_NEAR(image.Pixel(24, 24).B, 250, 1);
    EXPECT_GT(image.Pixel(24, 24).A, 250);
    const Box b = Changed(image, TmyPixel{});
    EXPECT_EQ(b.top, 14) << "a 48 x 19 area";
    EXPECT_EQ(b.bottom, 32);
}

TEST_F(PictureImport, UnreadableFilesGiveFalse)
{
    const QString junk = Write("junk.bin", QByteArray("not a picture at all"));
    TmyImagePal image = Filled(4, 4);
    EXPECT_FALSE(TmyImport::ImportBmp(junk, image, 4, 4, false));
    EXPECT_FALSE(TmyImport::ImportJpeg(junk, image, 4, 4, false));
    EXPECT_FALSE(TmyImport::ImportPng(junk, image, 4, 4, false));
    EXPECT_FALSE(TmyImport::ImportGif(image, junk, false));
    EXPECT_FALSE(TmyImport::ImportIcon(junk, image, false));
    EXPECT_FALSE(TmyImport::ImportBmp(Path("missing.bmp"), image, 4, 4, false));
    EXPECT_EQ(TmyImport::ImportGifFrames(junk, image, 8), 2) << "no frame picker installed";
}

// A picture file of any size is read under the busy cursor, one that turns out to be damaged
// too, and the default cursor is back when the import returns.
TEST_F(PictureImport, PicturesAreReadUnderTheBusyCursor)
{
    glimt::test::RecordingBusyCursor cursor;
    const struct {
        const char* name;
        QByteArray bytes;
        bool (*import)(const QString&, TmyImagePal&);
    } rows[] = {
        {"bmp", QByteArray("BM damaged"), [](const QString& f, TmyImagePal& i) { return TmyImport::ImportBmp(f, i, 4, 4, false); }},
        {"jpg", QByteArray("\xFF\xD8\xFF damaged"), [](const QString& f, TmyImagePal& i) { return TmyImport::ImportJpeg(f, i, 4, 4, false); }},
        {"png", QByteArray("\x89PNG damaged"), [](const QString& f, TmyImagePal& i) { return TmyImport::ImportPng(f, i, 4, 4, false); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        cursor.Shown = 0;
        TmyImagePal image = Filled(4, 4);
        EXPECT_FALSE(row.import(Write(row.name, row.bytes), image));
        EXPECT_GT(cursor.Shown, 0);
        EXPECT_FALSE(cursor.Busy);
    }
}

TEST_F(PictureImport, GreyPngImportsGreyAndOpaque)
{
    GLIMT_REQUIRE_TESTDATA();
    const QString file = glimt::test::TestDataDir() + "/pngsuite/png/basn0g08.png";
    TmyImagePal image = Filled(1, 1);
    ASSERT_TRUE(TmyImport::ImportPng(file, image, 32, 32, false));
    ASSERT_EQ(image.Width(), 32);
    for (std::size_t i = 0; i < image.PixelCount(); ++i) {
        const TmyPixel p = image.Data()[i];
        EXPECT_TRUE(p.R == p.G && p.G == p.B && p.A == 255);
    }
}

TEST_F(PictureImport, JpegIntoASmallIconUsesTheWholePicture)
{
    TmyImage big(300, 400);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            big.Pixel(x, y) = x < 200 ? TmyPixel::CreateRGBA(250, 10, 10, 255) : TmyPixel::CreateRGBA(10, 10, 250, 255);
    const QString file = Write("big.jpg", glimt::EncodeJpeg(big));
    Options().KeepAspectRatio = false;
    TmyImagePal image = Filled(16, 16);
    ASSERT_TRUE(TmyImport::ImportJpeg(file, image, 16, 16, false));
    EXPECT_GT(image.Pixel(2, 8).R, 200);
    EXPECT_GT(image.Pixel(13, 8).B, 200);
}

TEST_F(PictureImport, IconImportTakesTheDeepestImageWithItsAlpha)
{
    TmyIcon icon;
    icon.AddImage(16, 16, 8).Fill(TmyPixel::CreateRGBA(0, 0, 0, 255));
    TmyImagePal& deep = icon.AddImage(32, 32, 32);
    deep.Fill(TmyPixel::CreateRGBA(200, 100, 50, 255));
    deep.Pixel(0, 0) = TmyPixel{};
    TmyIcoIO writer(false);
    const QString file = Write("two.ico", writer.SaveToBytes(icon, false));

    TmyImagePal image = Filled(48, 48);
    ASSERT_TRUE(TmyImport::ImportIcon(file, image, false));
    EXPECT_EQ(image.Pixel(8, 8), TmyPixel{}) << "the transparent corner stays transparent";
    EXPECT_EQ(image.Pixel(9, 8), TmyPixel::CreateRGBA(200, 100, 50, 255));
    EXPECT_EQ(image.Pixel(7, 8), Marker);
    EXPECT_EQ(Changed(image).right, 39);
}

// A screen that gives no picture is an error that leaves the image as it was; a picture
// smaller than the rectangle (partly off the screen) is completed in black.
TEST_F(PictureImport, ScreenGrabThatGivesNoPictureIsAnError)
{
    struct Screen {
        glimt::ScreenGrabber previous;
        explicit Screen(glimt::ScreenGrabber g) : previous(glimt::SetScreenGrabber(g)) {}
        ~Screen() { glimt::SetScreenGrabber(previous); }
    };
    {
        Screen refusing([](int, int, int, int) { return QImage(); });
        TmyImagePal image = Filled(4, 4);
        EXPECT_THROW(TmyImport::CaptureScreen(image, 0, 0, 4, 4), glimt::Error);
        EXPECT_TRUE(image.SamePixels(Filled(4, 4)));
    }
    Screen small([](int, int, int, int) {
        QImage grab(2, 1, QImage::Format_RGB32);
        grab.fill(qRgb(10, 20, 30));
        return grab;
    });
    const TmyImage grab = TmyImport::GrabScreenRect(0, 0, 2, 3);
    EXPECT_EQ(grab.Pixel(1, 0), TmyPixel::CreateRGBA(10, 20, 30, 255));
    EXPECT_EQ(grab.Pixel(2, 1), TmyPixel::CreateRGBA(0, 0, 0, 255));
}

// The importers decode only what the placement keeps (a crop's corner, a picture the decoder
// reduces before a resize), yet place what placing the whole decoded picture places.
TEST_F(PictureImport, ImportingWhatIsKeptPlacesWhatTheWholePictureWould)
{
    TmyImage gradient(24, 40);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 40; ++x)
            gradient.Pixel(x, y) = TmyPixel::CreateRGBA(std::uint8_t(6 * x), std::uint8_t(10 * y), std::uint8_t(x ^ y), 255);
    // Alpha 0 but in one pixel outside every crop: the whole picture's alpha is kept.
    TmyImage withAlpha = gradient;
    for (std::size_t i = 0; i < withAlpha.PixelCount(); ++i)
        withAlpha.Data()[i].A = 0;
    withAlpha.Pixel(39, 23).A = 90;
    std::vector<std::uint8_t> indices(40 * 24);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = std::uint8_t((i % 40) / 10 + 2 * ((i / 40) / 12));
    const std::vector<TmyPixel> colours = {TmyPixel::CreateRGBA(255, 0, 0, 255), TmyPixel::CreateRGBA(0, 255, 0, 255),
                                           TmyPixel::CreateRGBA(0, 0, 255, 255), TmyPixel::CreateRGBA(200, 200, 0, 255),
                                           TmyPixel::CreateRGBA(0, 90, 90, 255), TmyPixel::CreateRGBA(9, 9, 9, 255)};
    enum Kind { Bmp, Jpeg, Gif };
    struct Row {
        const char* name;
        Kind kind;
        QByteArray bytes;
        bool resizeExact; // the JPEG's DCT scaling changes pixels a little
    } rows[] = {
        {"24-bit bitmap", Bmp, glimt::EncodeBmp(gradient, 24), true},
        {"32-bit bitmap with alpha", Bmp, glimt::EncodeBmp(withAlpha, 32), true},
        {"JPEG", Jpeg, glimt::EncodeJpeg(gradient), false},
        {"GIF with a transparent colour", Gif, glimt::EncodeGif(40, 24, indices, colours, 5), true},
    };
    for (const Row& r : rows) {
        const QString file = Write("picture.bin", r.bytes);
        const auto* data = Bytes(r.bytes);
        const std::size_t size = std::size_t(r.bytes.size());
        glimt::PictureBitmap whole;
        if (r.kind == Bmp) {
            glimt::BmpPicture bmp = glimt::DecodeBmp(data, size);
            whole = {std::move(bmp.Pixels), bmp.BitCount == 32 ? glimt::BitmapAlpha::FourthByte : glimt::BitmapAlpha::Opaque};
        } else if (r.kind == Jpeg) {
            whole = {glimt::DecodeJpeg(data, size), glimt::BitmapAlpha::Opaque};
        } else {
            whole = {glimt::ComposeGifFrames(glimt::DecodeGif(data, size), 0, false), glimt::BitmapAlpha::Straight};
            for (std::size_t i = 0; i < whole.Pixels.PixelCount(); ++i)
                if (whole.Pixels.Data()[i].A == 0)
                    whole.Pixels.Data()[i] = TmyPixel::CreateRGBA(255, 255, 255, 0);
        }
        const std::pair<int, int> placements[] = {{1, 16}, {1, 30}, {0, 16}, {0, 30}, {1, 64}};
        for (const auto& [action, side] : placements) {
            if (action == 0 && !r.resizeExact)
                continue;
            SCOPED_TRACE(testing::Message() << r.name << (action ? ", crop into " : ", resize into ") << side);
            Options().ClipboardAction = std::uint8_t(action);
            TmyImagePal want = Filled(side, side), got = Filled(side, side);
            TmyImport::BitmapToImage(whole, want, side, side);
            const bool ok = r.kind == Bmp    ? TmyImport::ImportBmp(file, got, side, side, false)
                            : r.kind == Jpeg ? TmyImport::ImportJpeg(file, got, side, side, false)
                                             : TmyImport::ImportGif(got, file, false);
            ASSERT_TRUE(ok);
            EXPECT_TRUE(got.SamePixels(want));
        }
    }
}

// A PNG is read into the import row by row: resampled as its rows come, or only its top-left
// part kept. Either gives, byte for byte, what placing the whole decoded picture gives, for
// every colour type, through both readers (the fast one inflating whole and a line at a time,
// libpng for interlaced files).
TEST_F(PictureImport, PngReadByRowsPlacesWhatTheWholePictureWould)
{
    TmyImage rgba(37, 53);
    for (int y = 0; y < rgba.Height(); ++y)
        for (int x = 0; x < rgba.Width(); ++x)
            rgba.Pixel(x, y) = TmyPixel::CreateRGBA(std::uint8_t(5 * x), std::uint8_t(7 * y), std::uint8_t(x * y),
                                                    (x + y) % 9 == 0 ? 0 : std::uint8_t(40 + (x ^ y) * 3));
    const auto qtPng = [&](QImage::Format format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        rgba.ToQImage().convertToFormat(format).save(&buffer, "PNG");
        return bytes;
    };
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"RGBA", glimt::EncodePng(rgba)},
        {"RGB", qtPng(QImage::Format_RGB888)},
        {"grey", qtPng(QImage::Format_Grayscale8)},
        {"palette", qtPng(QImage::Format_Indexed8)},
        {"interlaced RGBA", glimt::test::InterlacedPng(rgba, 6)},
        {"interlaced RGB", glimt::test::InterlacedPng(rgba, 2)},
    };
    for (const auto& r : rows) {
        const QString file = Write("picture.png", r.bytes);
        glimt::PictureBitmap whole{glimt::DecodePng(Bytes(r.bytes), std::size_t(r.bytes.size())), glimt::BitmapAlpha::Straight};
        for (std::size_t i = 0; i < whole.Pixels.PixelCount(); ++i)
            if (whole.Pixels.Data()[i].A == 0)
                whole.Pixels.Data()[i] = TmyPixel{};
        for (const std::size_t limit : {std::size_t(1) << 30, std::size_t(0)}) {
            const std::size_t previous = glimt::detail::SetPngWholeInflateLimit(limit);
            const struct {
                int action, width, height;
                bool keepAspect;
            } placements[] = {{0, 16, 16, true}, {0, 30, 12, false}, {0, 48, 48, true}, {1, 16, 24, true}, {1, 64, 20, true}};
            for (const auto& p : placements) {
                SCOPED_TRACE(testing::Message() << r.name << (limit ? "" : ", inflated by lines") << (p.action ? ", crop into " : ", resize into ")
                                                << p.width << "x" << p.height << (p.keepAspect ? ", aspect kept" : ""));
                Options().ClipboardAction = std::uint8_t(p.action);
                Options().KeepAspectRatio = p.keepAspect;
                TmyImagePal want = Filled(p.height, p.width), got = Filled(p.height, p.width);
                TmyImport::BitmapToImage(whole, want, p.height, p.width);
                ASSERT_TRUE(TmyImport::ImportPng(file, got, p.height, p.width, false));
                EXPECT_TRUE(got.SamePixels(want));
            }
            glimt::detail::SetPngWholeInflateLimit(previous);
        }
    }
}

// A large PNG imported into an icon costs a few of its rows, never the whole picture: 2048 x
// 2048 RGBA is 16 MB of pixels and as much again of inflated scan lines.
TEST_F(PictureImport, LargePngIsReadAFewRowsAtATime)
{
    if (!glimt::test::HeapPeak::Available())
        GTEST_SKIP() << "heap peaks are measured in sanitizer builds";
    const TmyImage zeros(2048, 2048);
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {{"fast reader", glimt::EncodePng(zeros)}, {"libpng, interlaced", glimt::test::InterlacedPng(zeros, 6)}};
    // The fast reader inflates a picture of this size a line at a time only below its bound.
    const std::size_t previous = glimt::detail::SetPngWholeInflateLimit(0);
    glimt::test::HeapPeak heap;
    for (const auto& r : rows) {
        const QString file = Write("zeros.png", r.bytes);
        for (int action : {0, 1}) {
            SCOPED_TRACE(testing::Message() << r.name << (action ? ", crop" : ", resize"));
            Options().ClipboardAction = std::uint8_t(action);
            TmyImagePal image = Filled(48, 48);
            heap.Start();
            ASSERT_TRUE(TmyImport::ImportPng(file, image, 48, 48, false));
            EXPECT_LT(heap.Peak(), std::size_t(2) << 20);
            EXPECT_EQ(image.Pixel(0, 0), TmyPixel{});
            EXPECT_EQ(image.Pixel(47, 47), TmyPixel{});
        }
    }
    glimt::detail::SetPngWholeInflateLimit(previous);
}

// A large bitmap is read where its parts lie: cropped into an icon it costs the part kept (and
// a row at a time of the rest, looked through for alpha), resized it costs its picture and not
// its file as well. 2048 x 2048 at 32 bits is 16 MB of pixels and as many bytes of file.
TEST_F(PictureImport, LargeBitmapCostsWhatTheImportKeeps)
{
    if (!glimt::test::HeapPeak::Available())
        GTEST_SKIP() << "heap peaks are measured in sanitizer builds";
    const TmyPixel red = TmyPixel::CreateRGBA(255, 0, 0, 255), blue = TmyPixel::CreateRGBA(0, 0, 255, 255);
    TmyImage picture(2048, 2048);
    picture.Fill(blue);
    picture.Pixel(0, 0) = red;
    const QString file = Write("large.bmp", glimt::EncodeBmp(picture, 32));
    const struct {
        const char* name;
        int action;
        std::size_t heap;
    } rows[] = {{"crop", 1, std::size_t(1) << 20}, {"resize", 0, std::size_t(20) << 20}};
    glimt::test::HeapPeak heap;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Options().ClipboardAction = std::uint8_t(r.action);
        TmyImagePal image = Filled(48, 48);
        heap.Start();
        ASSERT_TRUE(TmyImport::ImportBmp(file, image, 48, 48, false));
        EXPECT_LT(heap.Peak(), r.heap);
        EXPECT_EQ(image.Pixel(47, 47), blue);
        if (r.action == 1) {
            EXPECT_EQ(image.Pixel(0, 0), red);
        }
    }
}

// Small files that claim huge pictures, imported into a 256 x 256 image cropped and resized:
// each costs what the import keeps, where decoding the whole would cost up to 1 GiB; a file
// that is refused is refused before the question is asked.
TEST_F(PictureImport, HostilePicturesCostWhatTheImportKeeps)
{
    const struct {
        const char* name;
        QByteArray bytes;
        bool accepted;
    } rows[] = {
        {"claims-16384.jpg", glimt::test::JpegClaiming(16384, 16384), true},
        {"screen-16384.gif", glimt::test::GifScreenClaiming(16384, 16384), true},
        {"rle4-truncated.bmp", glimt::test::TruncatedRle4Bitmap(), false},
    };
    const bool heapHooks = glimt::test::HeapPeak::Available();
    glimt::test::HeapPeak heap;
    for (const auto& r : rows) {
        const QString file = Write(r.name, r.bytes);
        for (int action : {1, 0, 2}) {
            SCOPED_TRACE(testing::Message() << r.name << ", too-big action " << action);
            AnswerTooBig prompts;
            glimt::ScopedPrompts scoped(&prompts);
            Options().ClipboardAction = std::uint8_t(action);
            TmyImagePal image = Filled(256, 256);
            heap.Start();
            const bool ok = QString::fromLatin1(r.name).endsWith(".gif")   ? TmyImport::ImportGif(image, file, false)
                            : QString::fromLatin1(r.name).endsWith(".jpg") ? TmyImport::ImportJpeg(file, image, 256, 256, false)
                                                                           : TmyImport::ImportBmp(file, image, 256, 256, false);
            const std::size_t peak = heap.Peak();
            EXPECT_EQ(ok, r.accepted);
            EXPECT_EQ(prompts.asked, action == 2 && r.accepted ? 1 : 0);
            if (heapHooks) {
                EXPECT_LT(peak, std::size_t(action == 0 ? 24 : 4) << 20);
            }
            if (!ok)
                continue;
            EXPECT_EQ(image.Width(), 256);
            EXPECT_EQ(image.Height(), 256);
            // The corner of the GIF's screen holds a 16 x 16 frame; resized, the first pixel
            // averages 64 x 64 of the screen, a sixteenth of it opaque.
            const bool gifResized = QString::fromLatin1(r.name).endsWith(".gif") && action == 0;
            EXPECT_EQ(image.Pixel(0, 0).A, gifResized ? 16 : 255);
        }
    }
}

// On a logical screen far larger than the image, the resize samples the screen before
// averaging: the halves of a two-colour screen stay where they are.
TEST_F(PictureImport, LargeGifScreenIsReducedWhereItLies)
{
    const int width = 4096, height = 64;
    std::vector<std::uint8_t> indices(std::size_t(width) * height);
    for (std::size_t i = 0; i < indices.size(); ++i)
        indices[i] = (i % width) < std::size_t(width / 2) ? 0 : 1;
    const QString file = Write("halves.gif", glimt::EncodeGif(width, height, indices,
                                                              {TmyPixel::CreateRGBA(255, 0, 0, 255), TmyPixel::CreateRGBA(0, 0, 255, 255)}, -1));
    Options().KeepAspectRatio = false;
    TmyImagePal image = Filled(16, 16);
    ASSERT_TRUE(TmyImport::ImportGif(image, file, false));
    for (int y : {0, 15})
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(image.Pixel(x, y), x < 8 ? TmyPixel::CreateRGBA(255, 0, 0, 255) : TmyPixel::CreateRGBA(0, 0, 255, 255))
                << x << ", " << y;
}

// A picture in a file far larger than it (a 2 x 2 picture followed by a gap to 900 MB, as
// `truncate` makes one) imports at what the picture costs, placed whole, resized or cropped (a
// bitmap's run-length stream whose end mark never comes is read as far as its rows); one whose
// image data claims the gap (a PNG's image data) costs as little and is refused saying what is
// wrong with it, and the message of its refusal names the file.
TEST_F(PictureImport, AFileFarLargerThanItsPictureCostsWhatThePictureCosts)
{
    constexpr qint64 fileBytes = qint64(900) << 20;
    const struct {
        const char* name;
        QByteArray head;
        const char* failure; // what the refusal says, or null
    } rows[] = {
        {"gap.png", glimt::test::SmallPng(), nullptr},
        {"gap.jpg", glimt::test::SmallJpeg(), nullptr},
        {"gap.gif", glimt::test::SmallGif(), nullptr},
        {"gap.bmp", glimt::test::SmallBmp(), nullptr},
        {"claims.png", glimt::test::PngHeadClaimingTheFile(fileBytes), "IDAT: unknown compression method"},
        {"endless.bmp", glimt::test::Rle8BitmapWithoutEnd(), nullptr},
    };
    const struct {
        const char* name;
        int side;   // of the image, which is the target
        int action; // too big: 0 resize, 1 crop
        int x, y;   // a pixel of the picture
    } placements[] = {{"whole", 8, 0, 3, 3}, {"resized", 1, 0, 0, 0}, {"cropped", 1, 1, 0, 0}};
    glimt::test::HeapPeak heap;
    for (const auto& r : rows) {
        const QString file = Path(r.name);
        ASSERT_TRUE(glimt::test::WriteExtended(file, r.head, fileBytes));
        for (const auto& p : placements) {
            SCOPED_TRACE(testing::Message() << r.name << ", " << p.name);
            Options().ClipboardAction = std::uint8_t(p.action);
            TmyImagePal image = Filled(p.side, p.side);
            QString why = QStringLiteral("not set");
            heap.Start();
            const bool ok = file.endsWith(".png")   ? TmyImport::ImportPng(file, image, p.side, p.side, false, &why)
                            : file.endsWith(".jpg") ? TmyImport::ImportJpeg(file, image, p.side, p.side, false, &why)
                            : file.endsWith(".bmp") ? TmyImport::ImportBmp(file, image, p.side, p.side, false, &why)
                                                    : TmyImport::ImportGif(image, file, false, &why);
            if (glimt::test::HeapPeak::Available()) {
                EXPECT_LT(heap.Peak(), std::size_t(1) << 20);
            }
            EXPECT_EQ(ok, r.failure == nullptr);
            if (r.failure) {
                EXPECT_TRUE(why.contains(QLatin1String(r.failure))) << why.toStdString();
                EXPECT_EQ(glimt::PictureFailureText(QStringLiteral("Invalid png file!"), file, why),
                          "Invalid png file!\nThe file " + file + " cannot be read.\n" + why);
                continue;
            }
            EXPECT_EQ(why, QStringLiteral("not set")) << "a failure is said only when there is one";
            EXPECT_GT(image.Pixel(p.x, p.y).R, 200);
            EXPECT_EQ(image.Pixel(p.x, p.y).A, 255);
        }
    }
}
