/*
 * Tests the behaviour the effect dialogs share, using one document window that EffectDialogEnv
 * builds. Showing a dialog picks its Source: a floating selection belonging to the active
 * document, or else that document's image. Typing into a track bar redraws the preview from Source
 * while Source stays unchanged. Cancel changes nothing, and OK applies the effect with one undo
 * step on the document. Expected previews are drawn with Rendered and compared pixel for pixel.
 */
#include "editor/EffectDialog.h"

#include "editor/advancedtrackbar.h"
#include "editor/formBrightness.h"
#include "editor/formColorBalance.h"
#include "editor/formFadeout.h"
#include "editor/formFilter.h"
#include "editor/formHue.h"
#include "editor/formOpacity.h"
#include "editor/formshadow.h"
#include "engine/Mypreview.h"
#include "engine/Settings.h"
#include "engine/myadjustments.h"
#include "tests/editor/EffectDialogFakes.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/PixelFixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using glimt::test::EffectDialogEnv;
using glimt::test::PalettedPicture;
using glimt::test::SmallPicture;

namespace {

// Renders an image through TmyPreview::RenderToImage on the current options' PrevColor, giving the
// picture a preview is compared with.
QImage Rendered(const TmyImagePal& image)
{
    QImage picture;
    TmyPreview::RenderToImage(image, picture, Options().PrevColor);
    return picture;
}

// Types `text` into the number box of a track bar, as the user would.
void Type(TAdvancedTrackBar* bar, const QString& text)
{
    // Going through key events rather than setText takes the path a user's typing takes; the tests
    // then read Position() to see that the bar took the number.
    bar->Edit()->selectAll();
    QTest::keyClick(bar->Edit(), Qt::Key_Backspace);
    QTest::keyClicks(bar->Edit(), text);
}

// Takes the image by value and adjusts that copy, so the caller's original stays as the reference.
TmyImagePal Brightened(TmyImagePal image, int brightness, int contrast)
{
    TmyAdjustments::AdjustBrightnessContrast(image, brightness, contrast, true);
    return image;
}

} // namespace

TEST(TEffectDialog, ShowingStartsAtZeroAndThePreviewStartsAgainFromTheSourceOnEveryChange)
{
    EffectDialogEnv env(SmallPicture());
    const TmyImagePal original = env.Image();
    TfrmBrightness dialog;
    dialog.show();
    // With no floating selection, Source is the document's own image and the preview starts as
    // that image unchanged, 3 × 2.
    EXPECT_EQ(dialog.Source, &env.Image());
    EXPECT_EQ(dialog.PreviewPicture(), Rendered(original));
    EXPECT_EQ(dialog.PreviewPicture().size(), QSize(3, 2));

    Type(dialog.TrackBar1, QStringLiteral("40"));
    Type(dialog.TrackBar2, QStringLiteral("-30"));
    EXPECT_EQ(dialog.TrackBar1->Position(), 40);
    EXPECT_EQ(dialog.TrackBar2->Position(), -30);
    // The preview equals brightness 40 and contrast -30 applied to the original, while the
    // document stays untouched until OK.
    EXPECT_EQ(dialog.PreviewPicture(), Rendered(Brightened(original, 40, -30)));
    EXPECT_TRUE(env.Image().SamePixels(original));

    // Cancel leaves the image, the history and the saved state as they were.
    dialog.btnCancel->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(env.Image().SamePixels(original));
    EXPECT_EQ(env.desk.Undo->Count(), 0);
    EXPECT_TRUE(env.desk.Saved);

    // Shown again, the bars are back at 0 and the preview shows the unchanged image.
    dialog.show();
    // Showing again resets both bars and their edits to 0, so a cancelled setting does not carry
    // over.
    EXPECT_EQ(dialog.TrackBar1->Position(), 0);
    EXPECT_EQ(dialog.TrackBar2->Position(), 0);
    EXPECT_EQ(dialog.TrackBar1->Edit()->text(), QStringLiteral("0"));
    EXPECT_EQ(dialog.PreviewPicture(), Rendered(original));
}

TEST(TEffectDialog, OkChangesTheImageWithAnUndoStepEvenWithTheBarsAtZero)
{
    EffectDialogEnv env(SmallPicture());
    const TmyImagePal original = env.Image();
    TfrmBrightness dialog;
    dialog.show();
    // OK with both bars at 0 still records an undo step, clears Saved and makes the host update
    // its undo state.
    dialog.btnOK->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(env.desk.Undo->Count(), 1);
    EXPECT_FALSE(env.desk.Saved);
    EXPECT_GE(env.host.UndoUpdates, 1);

    env.desk.Saved = true;
    dialog.show();
    Type(dialog.TrackBar1, QStringLiteral("10"));
    // Enter is OK.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(env.desk.Undo->Count(), 2);
    // Brightness 10 raises red at (0, 0) by 25, from 20 to 45.
    EXPECT_EQ(env.Image().Pixel(0, 0).R, original.Pixel(0, 0).R + 25);
    EXPECT_EQ(env.Image().Pixel(2, 1), original.Pixel(2, 1)); // transparent pixels stay
}

TEST(TEffectDialog, TheSelectionOfTheActiveDocumentChangesAloneWithoutUndo)
{
    EffectDialogEnv env(SmallPicture());
    const TmyImagePal original = env.Image();
    TmyImagePal picture(3, 2, 32); // 2 wide, 3 high
    picture.Fill(TmyPixel::CreateRGBA(100, 100, 100, 255));
    // The selection belongs to slot 1, the active document's slot, so the dialog works on it.
    tmyselection& s = env.Float(picture, 1);

    TfrmColorBalance dialog;
    dialog.show();
    EXPECT_EQ(dialog.Source, &s.Image);
    Type(dialog.TrackBar1, QStringLiteral("20"));
    dialog.btnOK->click();
    // Colour balance 20 adds 51 to red, so 100 becomes 151. OK changes the selection's Image and
    // OriginalImage together and leaves the document, its history and its saved flag alone.
    EXPECT_EQ(s.Image.Pixel(1, 2).R, 151);
    EXPECT_TRUE(s.OriginalImage.SamePixels(s.Image));
    EXPECT_TRUE(env.Image().SamePixels(original));
    EXPECT_EQ(env.desk.Undo->Count(), 0);
    EXPECT_TRUE(env.desk.Saved);

    // A selection of another document leaves the dialog to the active image.
    env.Float(picture, 2);
    dialog.show();
    EXPECT_EQ(dialog.Source, &env.Image());
    Type(dialog.TrackBar1, QStringLiteral("20"));
    dialog.btnOK->click();
    EXPECT_EQ(env.desk.Undo->Count(), 1);
    // The same setting on the document gives red +51 and one undo step, and leaves the slot-2
    // selection as it was.
    EXPECT_EQ(env.Image().Pixel(0, 0).R, original.Pixel(0, 0).R + 51);
    EXPECT_TRUE(env.tools.Floating.Image.SamePixels(picture));
}

TEST(TEffectDialog, OpacityLeavesOtherDepthsAloneYetTakesTheUndoStep)
{
    // At 24 bits OK leaves the pixels unchanged but still adds the undo step.
    for (int depth : {32, 24}) {
        SCOPED_TRACE(depth);
        EffectDialogEnv env(SmallPicture(depth));
        const TmyImagePal original = env.Image();
        TfrmOpacity dialog;
        dialog.show();
        Type(dialog.TrackBar1, QStringLiteral("-50"));
        dialog.btnOK->click();
        EXPECT_EQ(env.desk.Undo->Count(), 1);
        if (depth == 24) {
            EXPECT_TRUE(env.Image().SamePixels(original));
        } else {
            // -50 subtracts 127 from each alpha: 255 gives 128, the half-transparent 128 gives 1,
            // and 0 stays 0.
            EXPECT_EQ(env.Image().Pixel(0, 0).A, 255 - 127);
            EXPECT_EQ(env.Image().Pixel(1, 1).A, 1);
            EXPECT_EQ(env.Image().Pixel(2, 1).A, 0);
        }
    }
}

TEST(TEffectDialog, TheLowerHueStripFollowsTheHue)
{
    // StripLeft moves 152 pixels per 180 degrees from -152 at hue 0, so 90 gives -152 - 76 = -228
    // and -180 gives 0. The strip is red at 0 and at 304, so its colours repeat every 304 pixels.
    EXPECT_EQ(TfrmHue::StripLeft(0), -152);
    EXPECT_EQ(TfrmHue::StripLeft(180), -304);
    EXPECT_EQ(TfrmHue::StripLeft(-180), 0);
    EXPECT_EQ(TfrmHue::StripLeft(90), -228);
    const QImage strip = TfrmHue::HueStrip();
    EXPECT_EQ(strip.size(), QSize(610, 9));
    EXPECT_EQ(strip.pixel(0, 4), qRgb(255, 0, 0));
    EXPECT_EQ(strip.pixel(304, 4), qRgb(255, 0, 0));

    EffectDialogEnv env(SmallPicture());
    TfrmHue dialog;
    dialog.show();
    // Both strips start at -152, and only Image3 follows the hue bar.
    EXPECT_EQ(dialog.Image3->x(), -152);
    EXPECT_EQ(dialog.Image2->x(), -152);
    Type(dialog.TrackBar1, QStringLiteral("90"));
    EXPECT_EQ(dialog.Image3->x(), -228);
    EXPECT_EQ(dialog.Image2->x(), -152);
    TmyImagePal want = env.Image();
    TmyAdjustments::AdjustHueSatLight(want, 90, 0, 0, true);
    EXPECT_EQ(dialog.PreviewPicture(), Rendered(want));
    dialog.btnCancel->click();
}

// On a paletted image the preview shows the pixels OK gives under every palette setting: the
// colour dialogs (whose operation settles the palette) and the dialogs fitted back to a
// palette after OK alike. When OK is to ask, the preview keeps the palette, asks nothing and
// says so; the answer "keep" then gives what was previewed.
TEST(TEffectDialog, ThePreviewOfAPalettedImageShowsWhatOkGivesUnderEverySetting)
{
    using Dialog = std::unique_ptr<glimt::TEffectDialog>;
    // Each row makes one dialog and moves its controls; the filter row picks a sample and presses
    // Test to try it in the preview.
    const struct {
        const char* name;
        std::function<Dialog()> make;
        std::function<void(glimt::TEffectDialog&)> set;
    } dialogs[] = {
        {"brightness/contrast", [] { return Dialog(new TfrmBrightness); },
         [](glimt::TEffectDialog& d) {
             Type(static_cast<TfrmBrightness&>(d).TrackBar1, QStringLiteral("40"));
             Type(static_cast<TfrmBrightness&>(d).TrackBar2, QStringLiteral("20"));
         }},
        {"colour balance", [] { return Dialog(new TfrmColorBalance); },
         [](glimt::TEffectDialog& d) {
             Type(static_cast<TfrmColorBalance&>(d).TrackBar1, QStringLiteral("30"));
             Type(static_cast<TfrmColorBalance&>(d).TrackBar3, QStringLiteral("-45"));
         }},
        {"hue/saturation", [] { return Dialog(new TfrmHue); },
         [](glimt::TEffectDialog& d) {
             Type(static_cast<TfrmHue&>(d).TrackBar1, QStringLiteral("120"));
             Type(static_cast<TfrmHue&>(d).TrackBar2, QStringLiteral("40"));
         }},
        {"opacity", [] { return Dialog(new TfrmOpacity); },
         [](glimt::TEffectDialog& d) { Type(static_cast<TfrmOpacity&>(d).TrackBar1, QStringLiteral("-50")); }},
        {"custom filter, tried by Test", [] { return Dialog(new TfrmFilter); },
         [](glimt::TEffectDialog& d) {
             auto& f = static_cast<TfrmFilter&>(d);
             f.cmbSample->setCurrentIndex(7); // "Blur More"
             f.btnTest->click();
         }},
        {"shadow", [] { return Dialog(new TfrmShadow); },
         [](glimt::TEffectDialog& d) { Type(static_cast<TfrmShadow&>(d).TrackBar4, QStringLiteral("3")); }},
        {"fade-out", [] { return Dialog(new TfrmFadeout); },
         [](glimt::TEffectDialog& d) { Type(static_cast<TfrmFadeout&>(d).TrackBar2, QStringLiteral("40")); }},
    };
    for (const auto& dialog : dialogs) {
        for (int depth : {4, 8}) {
            for (int setting : {0, 1, 2}) {
                SCOPED_TRACE(testing::Message() << dialog.name << ", " << depth << " bits, palette setting " << setting);
                // The options are changed after ScopedOptions is made, and the fake prompts are
                // installed before the env and dialog, so OK's question reaches the fake that
                // answers keep.
                glimt::test::ScopedOptions keep;
                Options().PaletteAction = std::uint8_t(setting);
                glimt::test::AnswerPrompts prompts; // "Don't change the palette"
                const glimt::ScopedPrompts install(&prompts);
                EffectDialogEnv env(PalettedPicture(depth));
                const TmyPalette palette = *env.Image().Palette;

                Dialog d = dialog.make();
                d->show();
                dialog.set(*d);
                // The work image and the shown preview are copied before OK so they can be
                // compared with what OK leaves.
                const TmyImagePal previewed = d->WorkImage;
                const QImage shown = d->PreviewPicture();
                EXPECT_EQ(prompts.asked, 0) << "the preview never asks";
                // The palette note shows only under setting 2, where OK is to ask.
                EXPECT_EQ(d->lblPaletteNote->isVisibleTo(d.get()), setting == 2);
                // Under settings 1 and 2 the preview keeps the palette unchanged, and every pixel
                // must be found in it; an IndexOfColor below 0 counts as a miss.
                if (setting != 0) {
                    // Kept: the palette as it was, and every pixel one of its colours.
                    EXPECT_EQ(*previewed.Palette, palette);
                    int offPalette = 0;
                    for (int y = 0; y < previewed.Height(); ++y)
                        for (int x = 0; x < previewed.Width(); ++x)
                            offPalette += palette.IndexOfColor(previewed.Pixel(x, y).GetColor()) < 0;
                    EXPECT_EQ(offPalette, 0);
                }

                d->btnOK->click();
                // Only setting 2 asks, and once, at OK; afterwards the image matches the preview
                // pixel for pixel and the shown preview matches a render of the result.
                EXPECT_EQ(prompts.asked, setting == 2 ? 1 : 0);
                EXPECT_EQ(env.desk.Undo->Count(), 1);
                EXPECT_TRUE(env.Image().SamePixels(previewed));
                EXPECT_EQ(shown, Rendered(env.Image()));
            }
        }
    }
}
