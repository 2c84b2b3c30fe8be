/*
 * Tests how the clipboard manager copies an image out and takes a picture back in, with a fake
 * clipboard that only stores the bitmap it is given and a PNG round trip standing for what a paste
 * reads. A copy keeps the image as OwnCopy and puts an alpha-flattened bitmap on the clipboard. A
 * pasted picture whose colours match OwnCopy brings the copy back with its alpha. A foreign one
 * comes in at 32 bits, opaque unless it carries nonzero alpha. Pictures over the size bounds are
 * cropped, resized or asked about according to Options().ClipboardAction, which ActionOption sets
 * for a scope.
 */
#include "engine/Myclipmngr.h"

#include "engine/Prompts.h"
#include "engine/Settings.h"

#include "tests/support/IcoBuilder.h"

#include <gtest/gtest.h>

namespace {

TmyPixel Px(int r, int g, int b, int a)
{
    // Each argument is narrowed to std::uint8_t, so a value outside 0 to 255 wraps instead of
    // clamping.
    return TmyPixel::CreateRGBA(std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), std::uint8_t(a));
}

// A clipboard that only keeps what is put there; reading is the paste's own business.
class FakeClipboard : public glimt::IClipboard {
public:
    QImage picture;
    // Both requests return the handle 1 and never call their answer back, so no test here receives
    // data through them.
    glimt::ClipboardQuestion AskFormats(FormatsAnswer) override { return 1; }
    glimt::ClipboardQuestion ReadFormat(const QString&, DataAnswer) override { return 1; }
    void GiveUp(glimt::ClipboardQuestion) override {}
    // Keeps what a system clipboard keeps of a plain bitmap: colours, no alpha.
    void SetBitmap(const QImage& bitmap) override { picture = bitmap.convertToFormat(QImage::Format_RGB32); }
};

// The picture as a paste reads it from the clipboard: as PNG, the way other programs offer it.
glimt::PictureBitmap Read(const QImage& picture)
{
    return glimt::DecodeClipboardPicture(QStringLiteral("image/png"), glimt::test::QtPngBytes(picture));
}

struct FakePrompts : glimt::SilentPrompts {
    // What AskImageTooBig hands the engine; the ask case sets 1 and expects the top-left crop.
    int answer = 0;
    // Counts the calls, so a test can check that the prompt came exactly once.
    int asked = 0;
    int AskImageTooBig() override
    {
        ++asked;
        return answer;
    }
};

struct ActionOption {
    // Member initializers run before the constructor body, so this captures the option's previous
    // value before it is overwritten. The destructor then restores it even when an ASSERT leaves
    // the test early.
    std::uint8_t saved = Options().ClipboardAction;
    explicit ActionOption(int action) { Options().ClipboardAction = std::uint8_t(action); }
    ~ActionOption() { Options().ClipboardAction = saved; }
};

// 3 x 2, 32 bits: half-transparent, transparent and opaque pixels.
TmyImagePal HalfTransparent()
{
    // The arguments run height, width, bits: two rows of three pixels, as the Pixel(x, y) calls
    // below show.
    TmyImagePal image(2, 3, 32);
    image.Pixel(0, 0) = Px(200, 100, 0, 128);
    image.Pixel(1, 0) = Px(50, 60, 70, 0);
    image.Pixel(2, 0) = Px(255, 255, 255, 255);
    image.Pixel(0, 1) = Px(0, 0, 255, 64);
    image.Pixel(1, 1) = Px(10, 20, 30, 255);
    image.Pixel(2, 1) = Px(0, 0, 0, 200);
    return image;
}

} // namespace

TEST(TmyClipMngr, CopyPutsAPlainBitmapOverWhite)
{
    FakeClipboard clipboard;
    // Before any copy, OwnCopy is a single default pixel.
    tmyClipMngr clip(clipboard);
    EXPECT_EQ(clip.OwnCopy.Width(), 1);
    EXPECT_EQ(clip.OwnCopy.Pixel(0, 0), TmyPixel{});

    const TmyImagePal image = HalfTransparent();
    clip.CopyImage(image);
    EXPECT_TRUE(clip.OwnCopy.SamePixels(image));
    ASSERT_EQ(clipboard.picture.size(), QSize(3, 2));
    EXPECT_EQ(clipboard.picture.pixel(1, 0), qRgb(255, 255, 255)) << "transparent pixels become white";
    // (127 x 255 + 128 x C) >> 8 per channel.
    EXPECT_EQ(clipboard.picture.pixel(0, 0), qRgb(226, 176, 126));
    // The same shift by 8 leaves opaque white at 254: 255 x 255 = 65025, and 65025 >> 8 = 254.
    EXPECT_EQ(clipboard.picture.pixel(2, 0), qRgb(254, 254, 254));
}

TEST(TmyClipMngr, OurCopyComesBackWithItsAlpha)
{
    FakeClipboard clipboard;
    tmyClipMngr clip(clipboard);
    const TmyImagePal image = HalfTransparent();
    clip.CopyImage(image);

    // The target starts at 1 x 1 and 8 bits; the paste must replace both its size and its depth.
    TmyImagePal target(1, 1, 8); // what the selection once held
    TmyImagePal original;
    // The last two arguments bound the size, height then width, as the crop cases show. At 16 x 16
    // the 3 x 2 picture fits untouched.
    clip.PasteImage(Read(clipboard.picture), target, original, 16, 16);
    EXPECT_TRUE(target.SamePixels(image));
    EXPECT_EQ(target.BitDepth, 32);
    EXPECT_FALSE(target.Palette);
    // The paste also fills original with the same pixels it puts in the target.
    EXPECT_TRUE(original.SamePixels(target));
}

// Cropping keeps the target's depth: at 8 bits the half-transparent pixels would lose their
// alpha on the way into the selection.
TEST(TmyClipMngr, OurCopyCroppedStillKeepsItsAlpha)
{
    ActionOption crop(1);
    FakeClipboard clipboard;
    tmyClipMngr clip(clipboard);
    clip.CopyImage(HalfTransparent());
    TmyImagePal target(1, 1, 8);
    TmyImagePal original;
    // A bound of 1 row by 2 columns keeps the first two pixels of the top row, the
    // half-transparent one and the transparent one.
    clip.PasteImage(Read(clipboard.picture), target, original, 1, 2);
    ASSERT_EQ(target.Width(), 2);
    ASSERT_EQ(target.Height(), 1);
    EXPECT_EQ(target.BitDepth, 32);
    EXPECT_EQ(target.Pixel(0, 0), Px(200, 100, 0, 128));
    EXPECT_EQ(target.Pixel(1, 0), Px(50, 60, 70, 0));
}

TEST(TmyClipMngr, AForeignPictureComesInOpaque)
{
    FakeClipboard clipboard;
    tmyClipMngr clip(clipboard);
    // The copy sets OwnCopy first, so the foreign picture of equal size but other colours must not
    // be taken for it.
    clip.CopyImage(HalfTransparent());
    // Another program put a picture of the same size there.
    QImage foreign(3, 2, QImage::Format_RGB32);
    foreign.fill(qRgb(1, 2, 3));
    foreign.setPixel(2, 1, qRgb(90, 80, 70));
    clipboard.picture = foreign;

    TmyImagePal original;
    TmyImagePal placeholder(5, 5, 8);
    // Alpha 7 would show in the checks below if any placeholder pixel survived the paste.
    placeholder.Fill(Px(7, 7, 7, 7));
    clip.PasteImage(Read(clipboard.picture), placeholder, original, 16, 16);
    ASSERT_EQ(placeholder.Width(), 3) << "the image takes the picture's size";
    ASSERT_EQ(placeholder.Height(), 2);
    EXPECT_EQ(placeholder.Pixel(0, 0), Px(1, 2, 3, 255));
    EXPECT_EQ(placeholder.Pixel(2, 1), Px(90, 80, 70, 255));
    EXPECT_FALSE(placeholder.Palette);
    EXPECT_TRUE(original.SamePixels(placeholder));
}

// Pictures of other programs carry real alpha, which is kept; when every alpha byte is 0 the
// fourth byte is padding and the picture comes in opaque.
TEST(TmyClipMngr, AForeignPictureKeepsItsAlphaUnlessAllOfItIsZero)
{
    QImage half(3, 2, QImage::Format_ARGB32);
    half.fill(qRgba(200, 100, 50, 128));
    // One pixel with alpha 0 among pixels with alpha 128 keeps its 0, because the picture's alpha
    // is not all zero.
    half.setPixel(1, 1, qRgba(9, 8, 7, 0));
    QImage zero(3, 2, QImage::Format_ARGB32);
    zero.fill(qRgba(10, 20, 30, 0));
    // This pixel differs in colour but is still alpha 0, so the whole picture counts as padding.
    zero.setPixel(2, 0, qRgba(40, 50, 60, 0));
    struct Check {
        int x, y;
        TmyPixel want;
    };
    struct Row {
        const char* name;
        QImage picture;
        std::vector<Check> checks;
    } rows[] = {
        {"alpha 128 is kept", half, {{0, 0, Px(200, 100, 50, 128)}, {2, 1, Px(200, 100, 50, 128)}, {1, 1, Px(9, 8, 7, 0)}}},
        {"all alpha 0 comes in opaque", zero, {{0, 0, Px(10, 20, 30, 255)}, {2, 0, Px(40, 50, 60, 255)}}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        FakeClipboard clipboard;
        tmyClipMngr clip(clipboard);
        clipboard.picture = r.picture;
        TmyImagePal target(1, 1, 8);
        TmyImagePal original;
        clip.PasteImage(Read(clipboard.picture), target, original, 16, 16);
        ASSERT_EQ(target.Width(), 3);
        EXPECT_EQ(target.BitDepth, 32);
        for (const Check& c : r.checks)
            EXPECT_EQ(target.Pixel(c.x, c.y), c.want) << c.x << "," << c.y;
        EXPECT_TRUE(original.SamePixels(target));
    }
}

TEST(TmyClipMngr, LargerPictureIsCroppedResizedOrAsked)
{
    QImage big(6, 4, QImage::Format_RGB32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            big.setPixel(x, y, qRgb(10 * x, 10 * y, 0));
    FakeClipboard clipboard;
    tmyClipMngr clip(clipboard);
    clipboard.picture = big;
    TmyImagePal original;

    {
        ActionOption crop(1);
        TmyImagePal target(1, 1, 32);
        clip.PasteImage(Read(clipboard.picture), target, original, 2, 3);
        ASSERT_EQ(target.Width(), 3);
        ASSERT_EQ(target.Height(), 2);
        EXPECT_EQ(target.Pixel(2, 1), Px(20, 10, 0, 255)) << "the top-left part";
    }
    {
        ActionOption resize(0);
        TmyImagePal target(1, 1, 32);
        clip.PasteImage(Read(clipboard.picture), target, original, 2, 3);
        // Resizing also ends at the 3 x 2 bound; its scaled pixels are not checked.
        EXPECT_EQ(target.Width(), 3);
        EXPECT_EQ(target.Height(), 2);
    }
    {
        ActionOption ask(2);
        FakePrompts prompts;
        prompts.answer = 1;
        // Installs the fake prompts for this block only, so the ask action reaches AskImageTooBig.
        glimt::ScopedPrompts installed(&prompts);
        TmyImagePal target(1, 1, 32);
        clip.PasteImage(Read(clipboard.picture), target, original, 2, 3);
        EXPECT_EQ(prompts.asked, 1);
        EXPECT_EQ(target.Pixel(2, 1), Px(20, 10, 0, 255)) << "the answer crop";
    }
}

TEST(TmyClipMngr, SameAsOwnCopyComparesColoursOnly)
{
    QImage a(3, 2, QImage::Format_RGB888);
    a.fill(QColor(10, 20, 30));
    QImage b(3, 2, QImage::Format_ARGB32);
    b.fill(QColor(10, 20, 30));
    // The formats differ (RGB888 and ARGB32), but equal colours compare equal.
    EXPECT_TRUE(tmyClipMngr::SameAsOwnCopy(a, b));
    b.setPixel(2, 1, qRgb(10, 20, 31));
    EXPECT_FALSE(tmyClipMngr::SameAsOwnCopy(a, b));
    // QImage takes width then height, so this 2 x 3 image differs in size and compares unequal.
    EXPECT_FALSE(tmyClipMngr::SameAsOwnCopy(a, QImage(2, 3, QImage::Format_RGB888)));
}
