/*
 * Tests for the TfrmColors colour panel, driven through a Panel fixture that installs a FakeHost
 * as editor host, fake dialogs and a TfrmDesk document. Each test acts through clicks, keystrokes,
 * slider positions or queued dialog results, then checks the fore and back colours, edit texts,
 * slider positions, palette entries, image pixels, the desk's undo count and its Saved flag. Open
 * has to run before anything that needs a document, since it makes the desk active on the host and
 * hands the image's palette and depth to the panel. The last group pairs the panel with a
 * TfrmTools window via SetToolEngine and clears that engine before the test returns.
 */
#include "editor/formColors.h"

#include "editor/ColorPanel.h"
#include "editor/MyScroll.h"
#include "editor/ToolCursors.h"
#include "editor/Translate.h"
#include "editor/formDesk.h"
#include "editor/formTools.h"
#include "tests/editor/DeskFakes.h"
#include "tests/support/FakeDialogs.h"
#include "tests/support/PixelFixtures.h"
#include "tests/support/TempFiles.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

using glimt::test::FakeDialogs;
using glimt::test::FakeHost;
using glimt::test::Px;

namespace {

// The panel with a host whose active document is `desk` (empty until Open).
struct Panel {
    // Members are built in declaration order, so the options, host, dialogs and dialog
    // installation all exist before desk and colors are constructed. They are destroyed in reverse
    // order, so the panel and desk go first.
    glimt::test::ScopedOptions options;
    FakeHost host;
    FakeDialogs dialogs;
    // Declared after dialogs so the pointer refers to an already constructed object, and released
    // before that object is destroyed.
    glimt::ScopedUserDialogs installDialogs{&dialogs};
    TfrmDesk desk;
    TfrmColors colors{QString()};

    Panel()
    {
        // The host is set in the body, so it is installed only after every member, the panel
        // included, has been constructed.
        glimt::SetEditorHost(&host);
        colors.show();
        // Visibility checks and mouse events in the tests need a mapped window. EXPECT rather than
        // ASSERT, because a fatal assertion cannot abort a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&colors));
    }
    ~Panel() { glimt::SetEditorHost(nullptr); }

    // A document of one image, made current and shown as the document window does it.
    TmyImagePal& Open(int width, int height, int depth, TmyPixel fill = Px(255, 0, 0, 255))
    {
        // AddImage takes the height first, so Open(3, 2, ...) gives an image 3 wide and 2 high,
        // and Pixel(2, 1) is its bottom-right pixel.
        TmyImagePal& image = desk.Icon->AddImage(height, width, depth);
        image.Fill(fill);
        desk.Icon->Current = 0;
        desk.Tag = 1;
        // Palette edits made by the panel land on this desk, which is why tests read desk.Undo and
        // desk.Saved.
        host.Active = &desk;
        host.Slot = 1;
        desk.ShowImage(image);
        // The palette is shown before the depth is set. An image without a palette passes nullptr.
        colors.ShowPalette(image.Palette ? &*image.Palette : nullptr);
        colors.SetColorDepth(std::uint8_t(depth));
        return image;
    }

    // Rows are numbered from 1: 1–3 are red, green and blue, 4 is opacity, and 5–7 are hue,
    // saturation and brightness.
    TmyScroll* Slider(int n) { return colors.ScrollBars[std::size_t(n - 1)]; }
    QLineEdit* Edit(int n) { return colors.Edits[std::size_t(n - 1)]; }
    QString Text(int n) { return Edit(n)->text(); }

    // Retypes an edit's whole text with the keyboard.
    void Type(int n, const char* keys)
    {
        // Select-all followed by Backspace empties the edit. Each character then goes through the
        // edit's key filter separately, so typing "a1b7" leaves "17".
        Edit(n)->setFocus();
        Edit(n)->selectAll();
        QTest::keyClick(Edit(n), Qt::Key_Backspace);
        QTest::keyClicks(Edit(n), QString::fromLatin1(keys));
    }

    // One drag of a slider: button down on its thumb, the new position, button up.
    void Drag(int n, int position)
    {
        TmyScroll* s = Slider(n);
        // The press starts a drag on the thumb. Stopping the drag timer leaves SetPosition as the
        // only move before the release, so a drag counts as one edit.
        QTest::mousePress(s->Thumb(), Qt::LeftButton, {}, QPoint(2, 2));
        s->DragTimer()->stop();
        s->SetPosition(position);
        QTest::mouseRelease(s->Thumb(), Qt::LeftButton, {}, QPoint(2, 2));
    }

    // A press and release at the same point, with the chosen button.
    void Click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(w, button, {}, at);
        QTest::mouseRelease(w, button, {}, at);
    }

    // Centre of palette grid cell `index`.
    static QPoint Cell(int index) { return QPoint((index % 16) * 10 + 5, (index / 16) * 10 + 5); }
};

// Checks the component names the language files rely on, the designed size, and that Panel4 shows
// only in HSB mode.
TEST(TfrmColors, ControlsCarryTheirComponentNamesAndStartInRgbMode)
{
    Panel p;
    for (const char* name : {"Image1", "Image2", "Image3", "Image4", "Image5", "Image6", "Panel4", "Panel8", "Panel9",
                             "btnResetColor", "btnTwistColor", "btnRGB", "btnHSB", "btnLoadPal", "btnSavePal",
                             "Scrollbar1", "ScrollBar2", "Scrollbar3", "Scrollbar4", "Scrollbar5", "Scrollbar6",
                             "Scrollbar7", "Edit1", "Edit7"})
        EXPECT_NE(p.colors.findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    EXPECT_EQ(p.colors.objectName(), QStringLiteral("frmColors"));
    // The size hint is widened to the minimum size before it is compared.
    EXPECT_EQ(p.colors.sizeHint().expandedTo(p.colors.minimumSize()), QSize(165, 365)) << "its designed size in the desktop's font";
    EXPECT_FALSE(p.colors.Panel4->isVisible());
    p.colors.btnHSB->click();
    EXPECT_TRUE(p.colors.Panel4->isVisible());
    EXPECT_TRUE(p.Slider(4)->isVisible()) << "the opacity row shows in both modes";
    p.colors.btnRGB->click();
    EXPECT_FALSE(p.colors.Panel4->isVisible());
}

TEST(TfrmColors, HintsOfPicturesAndSlidersAreTranslated)
{
    Panel p;
    glimt::test::TempFiles files;
    // Keys take the form component.property under the form's section. Image4 has no key, so its
    // English hint must stay.
    const QString path = files.Write(QStringLiteral("Deutsch.lng"),
        "[frmColors]\nfrmColors.Caption=Farben\nImage3.Hint=Vordergrundfarbe\nScrollbar5.Hint=Farbton\n"
        "btnLoadPal.Hint=Palette laden\n");
    TLanguage lang;
    lang.SetFileName(path);
    glimt::TranslateForm(&p.colors, lang);
    EXPECT_EQ(p.colors.windowTitle(), QStringLiteral("Farben"));
    EXPECT_EQ(p.colors.Image3->toolTip(), QStringLiteral("Vordergrundfarbe"));
    EXPECT_EQ(p.Slider(5)->toolTip(), QStringLiteral("Farbton"));
    EXPECT_EQ(p.colors.btnLoadPal->toolTip(), QStringLiteral("Palette laden"));
    EXPECT_EQ(p.colors.Image4->toolTip(), QStringLiteral("Background Color")) << "kept where the file has none";
}

// Fore starts with green and blue at 0. Red 200 therefore gives hue 0, saturation 100, and
// brightness 200/255 ≈ 78.4, shown as 78.
TEST(TfrmColors, RgbAndHsbSlidersFollowEachOther)
{
    Panel p;
    p.Open(3, 2, 32);
    p.Slider(1)->SetPosition(200);
    EXPECT_EQ(p.colors.ForeColor().R, 200);
    EXPECT_EQ(p.Text(1), QStringLiteral("200"));
    EXPECT_EQ(p.Slider(5)->Position(), 0);
    EXPECT_EQ(p.Slider(6)->Position(), 100);
    EXPECT_EQ(p.Slider(7)->Position(), 78);
    EXPECT_EQ(p.Text(7), QStringLiteral("78"));

    // Hue 120 at saturation 100 and brightness 78 gives green 0.78 × 255 ≈ 199, with red and blue
    // at 0.
    p.Slider(5)->SetPosition(120);
    EXPECT_EQ(p.Text(5), QStringLiteral("120"));
    EXPECT_EQ(p.colors.ForeColor(), Px(0, 199, 0, p.colors.ForeColor().A));
    EXPECT_EQ(p.Text(1), QStringLiteral("0"));
    EXPECT_EQ(p.Text(2), QStringLiteral("199"));
    EXPECT_EQ(p.Slider(5)->Position(), 120) << "setting RGB from HSB does not feed back";

    // Setting blue and red to 199 makes an even grey, whose hue and saturation both read 0.
    p.Slider(3)->SetPosition(199);
    p.Slider(1)->SetPosition(199);
    EXPECT_EQ(p.Text(5), QStringLiteral("0")) << "a grey's hue reads 0";
    EXPECT_EQ(p.Text(6), QStringLiteral("0"));
}

// Each row is typed into an edit; the result is clamped to its slider's range. Hue stops at 359,
// saturation at 100 and opacity at 255; an empty edit shows 0 and letters are dropped.
TEST(TfrmColors, EditsKeepDigitsWithinTheSliderRange)
{
    Panel p;
    p.Open(3, 2, 32);
    struct Row {
        int edit;
        const char* typed;
        const char* shown;
        int position;
    } rows[] = {
        {5, "400", "359", 359}, {6, "150", "100", 100}, {1, "", "0", 0},
        {2, "a1b7", "17", 17},  {7, "55", "55", 55},    {4, "999", "255", 255},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed);
        p.Type(r.edit, r.typed);
        EXPECT_EQ(p.Text(r.edit), QString::fromLatin1(r.shown));
        EXPECT_EQ(p.Slider(r.edit)->Position(), r.position);
    }
    // setText skips the key filter, yet the letter is still stripped, so the text is also cleaned
    // when it changes.
    p.Edit(3)->setText(QStringLiteral("x9")); // pasted, past the key filter
    EXPECT_EQ(p.Text(3), QStringLiteral("9"));
    EXPECT_EQ(p.colors.ForeColor().B, 9);
}

// At 24 bits the opacity row is hidden. A transparent colour stays transparent under the RGB
// sliders, while a spectrum click makes it opaque.
TEST(TfrmColors, BelowThirtyTwoBitsTheOpacitySliderHidesAndTransparencyStays)
{
    Panel p;
    p.Open(3, 2, 24);
    EXPECT_TRUE(p.Slider(4)->isHidden());
    EXPECT_TRUE(p.Edit(4)->isHidden());
    p.Click(p.colors.Image2, QPoint(5, 5)); // transparent fore colour
    ASSERT_EQ(p.colors.ForeColor().A, 0);
    p.Slider(1)->SetPosition(90);
    EXPECT_EQ(p.colors.ForeColor(), Px(90, 0, 0, 0)) << "the red slider keeps a transparent colour transparent";
    p.Click(p.colors.Image1, QPoint(80, 0));
    EXPECT_EQ(p.colors.ForeColor(), Px(255, 0, 0, 255)) << "the spectrum makes it opaque";

    // Returning to 32 bits shows the opacity row again, and its slider sets alpha directly.
    p.colors.SetColorDepth(32);
    EXPECT_FALSE(p.Slider(4)->isHidden());
    p.Slider(4)->SetPosition(77);
    EXPECT_EQ(p.colors.ForeColor().A, 77);
}

// On the spectrum, the left button sets fore and the right or middle button sets back. Back takes
// the opacity slider's alpha, except that 0 is turned into opaque.
TEST(TfrmColors, SpectrumLeftChoosesTheForeColourAndOtherButtonsTheBackColour)
{
    Panel p;
    p.Open(3, 2, 32);
    p.Slider(4)->SetPosition(0);
    p.Click(p.colors.Image1, QPoint(0, 30), Qt::RightButton);
    EXPECT_EQ(p.colors.BackColor(), Px(0, 0, 0, 255)) << "opacity 0 gives an opaque background";
    p.Slider(4)->SetPosition(100);
    p.Click(p.colors.Image1, QPoint(159, 30), Qt::MiddleButton);
    EXPECT_EQ(p.colors.BackColor(), Px(255, 255, 255, 100));
    p.Click(p.colors.Image1, QPoint(80, 0));
    EXPECT_EQ(p.colors.ForeColor().R, 255);
    EXPECT_EQ(p.Text(1), QStringLiteral("255"));
    EXPECT_EQ(p.Text(6), QStringLiteral("100"));
}

// Clicking the transparent strip zeroes the HSB edits, hides the Panel8 frame and clears the
// palette selection, leaving -1.
TEST(TfrmColors, TransparentStripClearsTheHsbValuesAndThePaletteSelection)
{
    Panel p;
    p.Open(3, 2, 4);
    p.Click(p.colors.Image6, Panel::Cell(9));
    ASSERT_EQ(p.colors.SelectedPaletteIndex(), 9);
    ASSERT_TRUE(p.colors.Panel8->isVisible());
    p.Click(p.colors.Image2, QPoint(10, 3));
    EXPECT_EQ(p.colors.ForeColor(), Px(0, 0, 0, 0));
    EXPECT_EQ(p.Text(5), QStringLiteral("0"));
    EXPECT_EQ(p.Text(6), QStringLiteral("0"));
    EXPECT_EQ(p.Text(7), QStringLiteral("0"));
    EXPECT_FALSE(p.colors.Panel8->isVisible());
    EXPECT_EQ(p.colors.SelectedPaletteIndex(), -1);
    p.Click(p.colors.Image2, QPoint(10, 3), Qt::RightButton);
    EXPECT_EQ(p.colors.BackColor(), Px(0, 0, 0, 0));
}

// Colours set before Open are replaced on a 4-bit image: fore becomes entry 0 and back becomes
// entry 15. The grid is one row of 16 cells, each 10 px wide (160 × 10).
TEST(TfrmColors, SixteenColoursReplaceTheSpectrumAndTakeBothColours)
{
    Panel p;
    p.colors.SetForeColor(Px(1, 2, 3, 255));
    p.colors.SetBackColor(Px(4, 5, 6, 128));
    p.Open(3, 2, 4);
    EXPECT_TRUE(p.colors.Image6->isVisible());
    EXPECT_FALSE(p.colors.Image1->isVisible());
    EXPECT_FALSE(p.colors.Image5->isVisible());
    EXPECT_TRUE(p.colors.btnLoadPal->isVisible());
    EXPECT_EQ(p.colors.Image6->size(), QSize(160, 10));
    EXPECT_EQ(p.colors.ForeColor(), Px(0, 0, 0, 255)) << "entry 0";
    EXPECT_EQ(p.colors.BackColor(), Px(255, 255, 255, 255)) << "entry 15";
    EXPECT_EQ(p.colors.SelectedPaletteIndex(), 0);
    // The selection frame sits 2 px up and to the left of its cell, here cell 0.
    EXPECT_EQ(p.colors.Panel8->pos(), p.colors.Image6->pos() - QPoint(2, 2));

    // Without a palette the spectrum returns, and both palette buttons and the frame hide.
    p.colors.ShowPalette(nullptr);
    EXPECT_FALSE(p.colors.Image6->isVisible());
    EXPECT_FALSE(p.colors.Panel8->isVisible());
    EXPECT_TRUE(p.colors.Image1->isVisible());
    EXPECT_FALSE(p.colors.btnSavePal->isVisible());
}

// An 8-bit image has a grid with rows of 16 cells. A right click sets back but leaves the
// selection on the left-clicked entry.
TEST(TfrmColors, PaletteGridLeftChoosesTheForeColourAndOtherButtonsTheBackColour)
{
    Panel p;
    const TmyImagePal& image = p.Open(4, 3, 8);
    p.Click(p.colors.Image6, Panel::Cell(19));
    EXPECT_EQ(p.colors.ForeColor(), image.Palette->Colors[19]);
    // Cell 19 is column 3, row 1, so its cell origin is (30, 10) and the frame sits 2 px before
    // it.
    EXPECT_EQ(p.colors.Panel8->pos(), p.colors.Image6->pos() + QPoint(30 - 2, 10 - 2));
    EXPECT_EQ(p.colors.Panel8->Color(), image.Palette->Colors[19].GetColor());
    p.Click(p.colors.Image6, Panel::Cell(200), Qt::RightButton);
    EXPECT_EQ(p.colors.BackColor(), image.Palette->Colors[200]);
    EXPECT_EQ(p.colors.SelectedPaletteIndex(), 19);
}

// Favourite cells are 12 px. The point (27, 15) lies in the third column of the second row, which
// the panel reports as index 7.
TEST(TfrmColors, FavouritesChooseTheCellThatThenFollowsTheForeColour)
{
    Panel p;
    p.Open(3, 2, 32);
    p.Click(p.colors.Image5, QPoint(2 * 12 + 3, 12 + 3)); // cell 7
    EXPECT_EQ(p.colors.GetFavoriteIndex(), 7);
    EXPECT_EQ(p.colors.ForeColor(), Px(255, 121, 75, 255));
    EXPECT_EQ(p.colors.Panel9->pos(), p.colors.Image5->pos() + QPoint(24 - 2, 12 - 2));
    p.Slider(2)->SetPosition(10);
    // Moving green to 10 recolours the selected favourite cell itself: (255, 121, 75) becomes
    // (255, 10, 75).
    EXPECT_EQ(p.colors.FavoritesPicture().pixel(2 * 12 + 6, 12 + 6), qRgb(255, 10, 75))
        << "the selected favourite shows the fore colour";
    p.colors.SetFavoriteIndex(29);
    EXPECT_EQ(p.colors.GetFavoriteIndex(), 29);
    p.colors.SetFavoriteIndex(400);
    // An index beyond the grid falls back to 0 rather than being kept.
    EXPECT_EQ(p.colors.GetFavoriteIndex(), 0) << "a position outside the grid selects the first cell";
}

// The favourite frame reacts to the right button only. It copies its own colour to back, with
// alpha taken from the opacity slider, 0 here.
TEST(TfrmColors, FavouriteFrameTakesOnlyTheRightButtonWithTheOpacityAsItIs)
{
    Panel p;
    p.Open(3, 2, 32);
    p.Slider(4)->SetPosition(0);
    p.colors.SetBackColor(Px(9, 9, 9, 9));
    const TmyPixel fore = p.colors.ForeColor();
    p.Click(p.colors.Panel9, QPoint(8, 8));
    EXPECT_EQ(p.colors.BackColor(), Px(9, 9, 9, 9)) << "the left button does nothing";
    EXPECT_EQ(p.colors.ForeColor(), fore);
    p.Click(p.colors.Panel9, QPoint(8, 8), Qt::RightButton);
    EXPECT_EQ(p.colors.BackColor(), TmyPixel::CreateColor(p.colors.Panel9->Color())) << "alpha 0 from the slider";
}

// Swap exchanges the colours, and the opacity edit follows the new fore alpha. Reset gives opaque
// black for fore and fully transparent black for back.
TEST(TfrmColors, ResetAndSwap)
{
    Panel p;
    p.Open(3, 2, 32);
    p.colors.SetForeColor(Px(1, 2, 3, 4));
    p.colors.SetBackColor(Px(5, 6, 7, 8));
    p.colors.btnTwistColor->click();
    EXPECT_EQ(p.colors.ForeColor(), Px(5, 6, 7, 8));
    EXPECT_EQ(p.colors.BackColor(), Px(1, 2, 3, 4));
    EXPECT_EQ(p.Text(4), QStringLiteral("8"));
    p.colors.btnResetColor->click();
    EXPECT_EQ(p.colors.ForeColor(), Px(0, 0, 0, 255));
    EXPECT_EQ(p.colors.BackColor(), Px(0, 0, 0, 0));
    EXPECT_EQ(p.Text(4), QStringLiteral("255"));
}

// A fully transparent back swatch shows only the checkerboard. Its colours come from Options, read
// with red in the low byte, so 0x0000FF shows as red.
TEST(TfrmColors, SwatchesShowTheColoursOverTheCheckerboard)
{
    Panel p;
    p.Open(3, 2, 32);
    p.colors.SetForeColor(Px(10, 20, 30, 255));
    p.colors.SetBackColor(Px(0, 0, 0, 0));
    p.colors.RedrawSwatches();
    EXPECT_EQ(p.colors.Image3->Picture.pixel(20, 20), qRgb(10, 20, 30));
    Options().Color1 = 0x0000FF;
    Options().Color2 = 0x00FF00;
    p.colors.RedrawSwatches();
    // (0, 0) and (4, 0) lie in neighbouring checker squares, one in each option colour.
    EXPECT_EQ(p.colors.Image4->Picture.pixel(0, 0), qRgb(0, 254, 0));
    EXPECT_EQ(p.colors.Image4->Picture.pixel(4, 0), qRgb(254, 0, 0));
    EXPECT_EQ(p.colors.Image2->Picture.pixel(4, 0), qRgb(255, 0, 0)) << "the strip redraws too";
}

// The host's Status is polled until the text expected for the pixel under the pointer appears.
TEST(TfrmColors, MouseMovesShowTheColourInTheStatusBar)
{
    Panel p;
    p.Open(3, 2, 32);
    // The pointer is moved as the system moves it; its move reaches the window when the system
    // sends it (on X11 from the server, later).
    const auto shows = [&](const QString& status) {
        return glimt::test::WaitFor([&] { return p.host.Status == status; });
    };
    QTest::mouseMove(p.colors.Image2, QPoint(5, 5));
    EXPECT_TRUE(shows(QStringLiteral("R:0 G:0 B:0   H:0 S:0 B:0"))) << p.host.Status.toStdString();
    QTest::mouseMove(p.colors.Image1, QPoint(80, 0));
    EXPECT_TRUE(shows(QStringLiteral("R:255 G:0 B:0   H:0 S:100 B:100"))) << p.host.Status.toStdString();
}

// --- palette edits ---------------------------------------------------------------------------

TEST(TfrmColors, EditingAPaletteColourPushesOneSnapshotAndMarksTheDocumentUnsaved)
{
    // On a 4-bit image, each change of the selected entry's colour rewrites that entry and its
    // pixels, pushes one undo snapshot and clears Saved.
    Panel p;
    TmyImagePal& image = p.Open(3, 2, 4); // red pixels, red is entry 8
    p.Click(p.colors.Image6, Panel::Cell(8));
    ASSERT_EQ(p.colors.ForeColor(), Px(255, 0, 0, 255));
    ASSERT_TRUE(p.desk.Saved);
    const int updates = p.host.UndoUpdates;

    // The green drag to 100 turns entry 8 from (255, 0, 0) into (255, 100, 0).
    p.Drag(2, 100); // red becomes orange
    EXPECT_EQ(image.Palette->Colors[8], Px(255, 100, 0, 255));
    EXPECT_EQ(image.Pixel(2, 1), Px(255, 100, 0, 255)) << "the only red entry takes its pixels along";
    EXPECT_EQ(p.desk.Undo->Count(), 1);
    EXPECT_EQ(p.desk.Undo->Snapshot(1)->Pixel(2, 1), Px(255, 0, 0, 255)) << "the snapshot holds the image before";
    EXPECT_FALSE(p.desk.Saved);
    EXPECT_GT(p.host.UndoUpdates, updates);
    EXPECT_EQ(p.colors.Image6->Picture.pixel(Panel::Cell(8)), qRgb(255, 100, 0)) << "the grid shows the new entry";

    p.desk.Saved = true;
    // A drag that ends on the present value pushes no snapshot and leaves Saved as it is.
    p.Drag(2, 100); // no change
    EXPECT_EQ(p.desk.Undo->Count(), 1);
    EXPECT_TRUE(p.desk.Saved);

    // A queued fake dialog result stands in for the user's choice in the colour dialog.
    p.dialogs.ColorResults.push_back(0xC80000); // (0, 0, 200), through the fore swatch
    p.colors.Image3Click();
    EXPECT_EQ(image.Palette->Colors[8], Px(0, 0, 200, 255));
    EXPECT_EQ(image.Pixel(0, 0), Px(0, 0, 200, 255));
    EXPECT_EQ(p.desk.Undo->Count(), 2);
    EXPECT_FALSE(p.desk.Saved);

    p.desk.Saved = true;
    p.Edit(3)->setFocus();
    p.Edit(3)->selectAll();
    // Each accepted keystroke counts as one edit with its own snapshot. Typing 7 over the selected
    // text makes blue 7.
    QTest::keyClick(p.Edit(3), Qt::Key_7); // one key, one edit
    EXPECT_EQ(image.Palette->Colors[8], Px(0, 0, 7, 255));
    EXPECT_EQ(image.Pixel(0, 0), Px(0, 0, 7, 255));
    EXPECT_EQ(p.desk.Undo->Count(), 3);
    EXPECT_FALSE(p.desk.Saved);
    QTest::keyClick(p.Edit(3), Qt::Key_Q); // dropped by the key filter: nothing changes
    EXPECT_EQ(p.desk.Undo->Count(), 3);
}

// ReplacePaletteColor rewrites the highlighted entry, whatever the frame's position. With no entry
// selected it changes nothing, even though the old colour is in the palette.
TEST(TfrmColors, PaletteReplacementActsOnTheSelectedEntryAndNeedsOne)
{
    Panel p;
    TmyImagePal& image = p.Open(3, 2, 4);
    p.colors.HighlightPaletteIndex(3);
    p.colors.Panel8->move(p.colors.Image6->pos() - QPoint(2, 2)); // the frame's place plays no part
    p.colors.ReplacePaletteColor(image.Palette->Colors[3], Px(1, 2, 3, 255));
    EXPECT_EQ(image.Palette->Colors[3], Px(1, 2, 3, 255));
    EXPECT_EQ(image.Palette->Colors[0], Px(0, 0, 0, 255));
    EXPECT_EQ(p.desk.Undo->Count(), 1);

    p.Click(p.colors.Image2, QPoint(3, 3)); // no entry selected
    const TmyPalette before = *image.Palette;
    p.colors.SetForeColor(Px(255, 0, 0, 255));
    p.colors.ReplacePaletteColor(Px(255, 0, 0, 255), Px(0, 255, 255, 255));
    EXPECT_EQ(*image.Palette, before);
    EXPECT_EQ(image.Pixel(0, 0), Px(255, 0, 0, 255));
    EXPECT_EQ(p.desk.Undo->Count(), 1);
}

// The dialog's (250, 10, 10) becomes the nearest entry, (255, 0, 0). The dialog opens at the
// current back colour, white, as 0xFFFFFF.
TEST(TfrmColors, BackColourFromTheDialogGoesToTheNearestPaletteEntry)
{
    Panel p;
    p.Open(3, 2, 4);
    p.dialogs.ColorResults.push_back(0x0A0AFA); // (250, 10, 10)
    p.colors.Image4Click();
    EXPECT_EQ(p.colors.BackColor(), Px(255, 0, 0, 255));
    ASSERT_EQ(p.dialogs.ColorStarts.size(), 1u);
    EXPECT_EQ(p.dialogs.ColorStarts[0], 0xFFFFFFu) << "the dialog starts from the present colour";

    // With no palette and a 32-bit active desk, the colour is kept as chosen and is opaque even
    // with opacity 0. A nullopt result acts as Cancel.
    p.colors.ShowPalette(nullptr);
    TfrmDesk other;
    other.Icon->AddImage(2, 2, 32);
    p.host.Active = &other;
    p.colors.SetColorDepth(32);
    p.Slider(4)->SetPosition(0);
    p.dialogs.ColorResults.push_back(0x0A0AFA);
    p.colors.Image4Click();
    EXPECT_EQ(p.colors.BackColor(), Px(250, 10, 10, 255)) << "no palette: the colour as chosen";
    p.dialogs.ColorResults.push_back(std::nullopt);
    p.colors.Image4Click();
    EXPECT_EQ(p.colors.BackColor(), Px(250, 10, 10, 255)) << "Cancel changes nothing";
}

// The file holds 768 bytes, 256 RGB triples: the first is (200, 0, 0) and every other byte is 255.
// Loading it into a 4-bit image pushes one snapshot only when the image changes.
TEST(TfrmColors, LoadPalettePushesOneSnapshotOnlyWhenTheImageChanges)
{
    Panel p;
    glimt::test::TempFiles files;
    TmyImagePal& image = p.Open(3, 2, 4);
    QByteArray act(768, char(255));
    act[0] = char(200);
    act[1] = act[2] = 0;
    const QString path = files.Write(QStringLiteral("dark.act"), act);

    p.dialogs.OpenResults.push_back(QStringList{path});
    // The load is expected to open the dialog at filter index 2.
    p.colors.btnLoadPalClick();
    ASSERT_EQ(p.dialogs.Count(FakeDialogs::Kind::Open), 1);
    EXPECT_EQ(p.dialogs.Log.back().request.filterIndex, 2) << "all supported palette files";
    EXPECT_EQ(image.Palette->Colors[0], Px(200, 0, 0, 255));
    EXPECT_EQ(image.Pixel(0, 0), Px(200, 0, 0, 255));
    EXPECT_EQ(p.desk.Undo->Count(), 1);
    EXPECT_FALSE(p.desk.Saved);
    EXPECT_EQ(p.colors.Image6->Picture.pixel(Panel::Cell(0)), qRgb(200, 0, 0));

    p.desk.Saved = true;
    p.dialogs.OpenResults.push_back(QStringList{path});
    p.colors.btnLoadPalClick();
    // Loading the same file again leaves the undo stack and Saved untouched.
    EXPECT_EQ(p.desk.Undo->Count(), 1) << "the same palette again changes nothing";
    EXPECT_TRUE(p.desk.Saved);

    // A cancelled dialog and a missing file both leave the document alone; only the missing file
    // raises an error dialog.
    p.dialogs.OpenResults.push_back(std::nullopt);
    p.colors.btnLoadPalClick();
    p.dialogs.OpenResults.push_back(QStringList{files.Path(QStringLiteral("gone.pal"))});
    p.colors.btnLoadPalClick();
    EXPECT_EQ(p.desk.Undo->Count(), 1);
    EXPECT_TRUE(p.desk.Saved);
    EXPECT_EQ(p.dialogs.Count(FakeDialogs::Kind::Error), 1) << "the file error is reported";
}

// Saving adds the .pal extension, and 16 entries take 88 bytes.
TEST(TfrmColors, SavePaletteWritesTheCurrentImagesPalette)
{
    Panel p;
    glimt::test::TempFiles files;
    p.Open(3, 2, 4);
    p.dialogs.SaveResults.push_back(files.Path(QStringLiteral("mine")));
    p.colors.btnSavePalClick();
    QFile pal(files.Path(QStringLiteral("mine.pal")));
    ASSERT_TRUE(pal.open(QIODevice::ReadOnly)) << "the default extension is added";
    EXPECT_EQ(pal.size(), 88);
    pal.close();
    // Every entry is preset to (9, 9, 9) before loading, so the equality shows that the file
    // overwrote all 16.
    TmyPalette back(16);
    back.Colors.assign(16, Px(9, 9, 9, 255));
    back.LoadFromFile(files.Path(QStringLiteral("mine.pal")));
    EXPECT_EQ(back, TmyPalette(16));
}

// --- with the tool window ----------------------------------------------------------------

TEST(TfrmColors, OpacityToolGivesWayToTheGradientBelowThirtyTwoBits)
{
    Panel p;
    TfrmTools tools;
    glimt::SetToolEngine(&tools);
    p.Open(3, 2, 32);
    tools.PressToolButton(glimt::toolOpacity);
    p.colors.SetColorDepth(8);
    EXPECT_EQ(tools.CurrentTool(), glimt::toolGradient);
    EXPECT_TRUE(tools.ToolButtons[glimt::toolGradient - 1]->isChecked());
    EXPECT_FALSE(tools.ToolButtons[glimt::toolOpacity - 1]->isEnabled());
    p.colors.SetColorDepth(32);
    EXPECT_TRUE(tools.ToolButtons[glimt::toolOpacity - 1]->isEnabled());
    EXPECT_EQ(tools.CurrentTool(), glimt::toolGradient);
    glimt::SetToolEngine(nullptr);
}

// At zoom 4 each image pixel covers 4 screen pixels, so (2, 2) hits pixel (0, 0) and (6, 6) hits
// pixel (1, 1). A left click paints fore (entry 7) and a right click paints back (entry 40).
TEST(TfrmColors, ToolsPaintWithThePanelsColoursAndThePickerSetsThem)
{
    Panel p;
    TfrmTools tools;
    glimt::SetToolEngine(&tools);
    tools.SetPaintColors(&p.colors);
    TmyImagePal& image = p.Open(3, 2, 8, Px(255, 255, 255, 255));
    p.desk.Zoom = 4;
    p.desk.ShowImage(image);
    p.desk.resize(300, 200);
    p.desk.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&p.desk));
    p.desk.CenterImage();
    p.Click(p.colors.Image6, Panel::Cell(7)); // fore := entry 7
    p.Click(p.colors.Image6, Panel::Cell(40), Qt::RightButton);
    QTest::mousePress(p.desk.Image1, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mouseRelease(p.desk.Image1, Qt::LeftButton, {}, QPoint(2, 2));
    QTest::mousePress(p.desk.Image1, Qt::RightButton, {}, QPoint(6, 6));
    QTest::mouseRelease(p.desk.Image1, Qt::RightButton, {}, QPoint(6, 6));
    EXPECT_EQ(image.Pixel(0, 0), image.Palette->Colors[7]);
    EXPECT_EQ(image.Pixel(1, 1), image.Palette->Colors[40]);

    // The picker loads the clicked pixel into fore and selects its palette entry in the grid.
    tools.PressToolButton(glimt::toolPicker);
    QTest::mousePress(p.desk.Image1, Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseRelease(p.desk.Image1, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(p.colors.ForeColor(), image.Palette->Colors[40]);
    EXPECT_EQ(p.colors.SelectedPaletteIndex(), 40) << "the grid selects the picked entry";
    EXPECT_EQ(p.Text(1), QString::number(image.Palette->Colors[40].R));
    tools.SetPaintColors(nullptr);
    glimt::SetToolEngine(nullptr);
}

// --- the fore colour stays on the palette ------------------------------------------------

// Every way of moving a slider on a paletted image is one edit of the selected entry: the
// entry and its pixels take the new colour, so what the fore colour paints is what is saved.
TEST(TfrmColors, EveryWayOfMovingASliderRewritesTheSelectedEntry)
{
    // The image is filled with entry 1, so every pixel follows that entry once it is rewritten.
    // Each row builds a fresh Panel so undo counts start at 0.
    const TmyPixel entry1 = TmyPalette(16).Colors[1];
    struct Row {
        const char* name;
        int slider;
        std::function<void(Panel&, TmyScroll&)> act;
    } rows[] = {
        {"click on the red bar", 1, [](Panel& p, TmyScroll& s) { p.Click(&s, QPoint(s.width() / 2, 5)); }},
        {"click on the hue bar", 5, [](Panel& p, TmyScroll& s) { p.Click(&s, QPoint(s.width() / 2, 5)); }},
        {"wheel on the green slider", 2, [](Panel&, TmyScroll& s) {
             // An angle delta of 120 is one wheel notch.
             QWheelEvent notch(QPointF(5, 5), s.mapToGlobal(QPointF(5, 5)), {}, QPoint(0, 120), Qt::NoButton, {},
                               Qt::NoScrollPhase, false);
             QApplication::sendEvent(&s, &notch);
         }},
        {"key on the blue slider", 3, [](Panel&, TmyScroll& s) { QTest::keyClick(&s, Qt::Key_End); }},
        {"key on the brightness slider", 7, [](Panel&, TmyScroll& s) { QTest::keyClick(&s, Qt::Key_PageDown); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Panel p;
        TmyImagePal& image = p.Open(3, 2, 4, entry1);
        p.Click(p.colors.Image6, Panel::Cell(1));
        ASSERT_EQ(p.colors.ForeColor(), entry1);
        // The HSB sliders are in Panel4, which is hidden in RGB mode, so HSB rows switch modes
        // first to let the slider receive input.
        if (row.slider >= 5)
            p.colors.btnHSB->click();
        TmyScroll& slider = *p.Slider(row.slider);
        // Key rows need keyboard focus on the slider.
        slider.setFocus();
        row.act(p, slider);
        const TmyPixel fore = p.colors.ForeColor();
        EXPECT_NE(fore, entry1) << "the slider moved";
        EXPECT_EQ(image.Palette->Colors[1], fore);
        EXPECT_EQ(image.Pixel(2, 1), fore) << "the entry's pixels follow";
        EXPECT_EQ(p.colors.SelectedPaletteIndex(), 1);
        EXPECT_EQ(p.desk.Undo->Count(), 1);
    }
}

// Typing 400 clamps the hue to 359. The saturation edit then rewrites the grey entry without the
// hue being recomputed from the new colour.
TEST(TfrmColors, TypingHueThenSaturationOnAPalettedImageKeepsTheTypedHue)
{
    Panel p;
    TmyImagePal& image = p.Open(3, 2, 4);
    p.Click(p.colors.Image6, Panel::Cell(7)); // a grey
    p.colors.btnHSB->click();
    p.Type(5, "400");
    ASSERT_EQ(p.Text(5), QStringLiteral("359"));
    p.Type(6, "1");
    EXPECT_EQ(p.Text(5), QStringLiteral("359")) << "the palette rewrite does not recompute the hue";
    EXPECT_EQ(p.Slider(5)->Position(), 359);
    EXPECT_EQ(p.Text(6), QStringLiteral("1"));
    EXPECT_EQ(image.Palette->Colors[7], p.colors.ForeColor()) << "the entry took the typed colour";
}

// With no entry selected, a dialog colour snaps to the nearest entry and selects it, without
// rewriting it or pushing a snapshot.
TEST(TfrmColors, WithoutASelectedEntryTheForeColourGoesToTheNearestEntry)
{
    Panel p;
    TmyImagePal& image = p.Open(3, 2, 4);
    const TmyPalette palette = *image.Palette;
    const TmyPixel red = Px(255, 0, 0, 255);
    ASSERT_GE(palette.IndexOf(red), 0);

    p.Click(p.colors.Image2, QPoint(3, 3)); // transparent: no entry selected
    p.dialogs.ColorResults.push_back(0x0A0AFA); // (250, 10, 10), through the fore swatch
    p.colors.Image3Click();
    EXPECT_EQ(p.colors.ForeColor(), red);
    EXPECT_EQ(p.colors.SelectedPaletteIndex(), palette.IndexOf(red));
    EXPECT_EQ(*image.Palette, palette) << "no entry was rewritten";
    EXPECT_EQ(p.desk.Undo->Count(), 0);

    // Reset to black, an entry of the palette: that entry is selected, and the next edit of
    // the colour rewrites it.
    p.Click(p.colors.Image2, QPoint(3, 3));
    p.colors.btnResetColorClick();
    EXPECT_EQ(p.colors.ForeColor(), Px(0, 0, 0, 255));
    EXPECT_EQ(p.colors.SelectedPaletteIndex(), 0);
    p.Drag(3, 90);
    EXPECT_EQ(image.Palette->Colors[0], Px(0, 0, 90, 255));
    EXPECT_EQ(p.desk.Undo->Count(), 1);

    // Assigning the entry directly pushes no snapshot. The reset then snaps to (20, 20, 20) at
    // index 0.
    image.Palette->Colors[0] = Px(20, 20, 20, 255); // no black entry left
    p.Click(p.colors.Image2, QPoint(3, 3));
    p.colors.btnResetColorClick();
    EXPECT_EQ(p.colors.ForeColor(), Px(20, 20, 20, 255));
    EXPECT_EQ(p.colors.SelectedPaletteIndex(), 0);
    EXPECT_EQ(p.Text(1), QStringLiteral("20"));
    EXPECT_EQ(p.desk.Undo->Count(), 1) << "no entry was rewritten by the reset";
}

// After a swap the selection follows the colour to entry 12, so the next drag rewrites 12 and
// leaves 3 alone.
TEST(TfrmColors, SwappingMovesThePaletteSelectionWithTheColour)
{
    Panel p;
    TmyImagePal& image = p.Open(3, 2, 4);
    const TmyPalette palette = *image.Palette;
    p.Click(p.colors.Image6, Panel::Cell(3));
    p.Click(p.colors.Image6, Panel::Cell(12), Qt::RightButton);
    p.colors.btnTwistColorClick();
    EXPECT_EQ(p.colors.ForeColor(), palette.Colors[12]);
    EXPECT_EQ(p.colors.SelectedPaletteIndex(), 12);
    p.Drag(1, 77);
    EXPECT_EQ(image.Palette->Colors[3], palette.Colors[3]) << "the entry the colour left is kept";
    EXPECT_EQ(image.Palette->Colors[12], p.colors.ForeColor());
}

// The spectrum, the palette grid and the transparent strip each take the picker tool's cursor,
// checked by shape and hotspot.
TEST(TfrmColors, PicturesThatChooseColoursShowThePickersCursor)
{
    Panel p;
    const QCursor picker = glimt::ScreenCursor(glimt::ToolCursorIndex(glimt::toolPicker));
    p.colors.ApplyPickerCursor();
    for (const QWidget* w : {static_cast<QWidget*>(p.colors.Image1), static_cast<QWidget*>(p.colors.Image6),
                             static_cast<QWidget*>(p.colors.Image2)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_EQ(w->cursor().shape(), picker.shape());
        EXPECT_EQ(w->cursor().hotSpot(), picker.hotSpot());
    }
}

} // namespace
