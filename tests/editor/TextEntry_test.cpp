/*
 * Exercises the TfrmText dialog, which collects a text, font family, size, styles and colour and
 * draws a preview image of it. The tests check the initial state, how Return, Escape, OK and
 * Cancel set Accepted, and that Choice keeps the last choice across reuses. They also check that
 * the preview is centred and clipped, ignores a size that is not a number, and uses the chosen
 * colour. FontFamilyName removes a trailing bracketed foundry tag from listed font names.
 */
#include "editor/TextEntry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Counts the columns holding at least one pixel whose red channel is below 128. The inner loop
// stops at the first such pixel, so each column is counted once.
int DarkColumns(const QImage& image)
{
    int columns = 0;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qRed(image.pixel(x, y)) < 128) {
                ++columns;
                break;
            }
    return columns;
}

} // namespace

TEST(TfrmText, StartsOnTheFirstFontAtTwelveWithoutStylesAndAWhitePreview)
{
    TfrmText dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("frmText"));
    dialog.show();
    // The sizes are lower bounds, because the window may grow to fit its layout.
    EXPECT_GE(dialog.width(), 362);
    EXPECT_GE(dialog.height(), 264);
    QStringList sorted;
    for (int i = 0; i < dialog.cmbfont->count(); ++i)
        sorted << dialog.cmbfont->itemText(i);
    QStringList expected = sorted;
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(sorted, expected);
    // QComboBox reports -1 when it has no items, for example on a system without fonts.
    EXPECT_EQ(dialog.cmbfont->currentIndex(), dialog.cmbfont->count() > 0 ? 0 : -1);
    // The size list runs from 5 to 30, one item per point, which gives 26 items.
    ASSERT_EQ(dialog.cmbSize->count(), 26);
    EXPECT_EQ(dialog.cmbSize->itemText(0), QStringLiteral("5"));
    EXPECT_EQ(dialog.cmbSize->itemText(25), QStringLiteral("30"));
    EXPECT_EQ(dialog.cmbSize->currentText(), QStringLiteral("12"));
    for (QToolButton* b : {dialog.btnBold, dialog.btnItalic, dialog.btnUnderLine, dialog.btnStrike})
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_TRUE(dialog.edtText->text().isEmpty());
    EXPECT_EQ(dialog.Preview().size(), QSize(329, 57));
    // With no text entered, the preview is entirely light.
    EXPECT_EQ(DarkColumns(dialog.Preview()), 0);
    EXPECT_EQ(dialog.btnBold->toolTip(), QStringLiteral("Bold"));
    EXPECT_EQ(dialog.btnStrike->toolTip(), QStringLiteral("Strikethrough"));
}

TEST(TfrmText, OkAndEnterAcceptEscapeAndCancelDoNotAndTheChoiceStays)
{
    TfrmText dialog;
    dialog.show();
    EXPECT_FALSE(dialog.Accepted);
    QTest::keyClicks(dialog.edtText, QStringLiteral("Glimt"));
    dialog.btnBold->click();
    dialog.cmbSize->setCurrentIndex(0);
    // Return in the text box accepts the dialog and hides it.
    QTest::keyClick(dialog.edtText, Qt::Key_Return);
    EXPECT_TRUE(dialog.Accepted);
    EXPECT_FALSE(dialog.isVisible());

    dialog.show(); // a new use: not accepted yet, the last choice kept
    EXPECT_FALSE(dialog.Accepted);
    glimt::TTextChoice text;
    ASSERT_TRUE(dialog.Choice(text));
    EXPECT_EQ(text.Text, QStringLiteral("Glimt"));
    // Index 0 of the size list is 5.
    EXPECT_EQ(text.Size, 5);
    EXPECT_TRUE(text.Bold);
    EXPECT_FALSE(text.Italic);
    EXPECT_EQ(text.FontName, dialog.cmbfont->currentText());

    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog.Accepted);
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    dialog.btnCancel->click();
    EXPECT_FALSE(dialog.Accepted);
    dialog.show();
    dialog.btnOK->click();
    EXPECT_TRUE(dialog.Accepted);
}

TEST(TfrmText, PreviewCentresTheTextAndCutsItAtBothSides)
{
    TfrmText dialog;
    // Without fonts nothing can be drawn, so the layout checks below would fail for reasons
    // unrelated to the preview.
    if (dialog.cmbfont->count() == 0)
        GTEST_SKIP() << "no fonts";
    dialog.edtText->setText(QStringLiteral("I"));
    const QImage narrow = dialog.Preview();
    int first = -1, last = -1;
    for (int x = 0; x < narrow.width(); ++x)
        for (int y = 0; y < narrow.height(); ++y)
            if (qRed(narrow.pixel(x, y)) < 128) {
                last = x;
                if (first < 0)
                    first = x;
            }
    ASSERT_GE(first, 0);
    // The midpoint between the first and last inked columns of a single "I" must lie within 4
    // pixels of the middle of the image.
    EXPECT_NEAR((first + last) / 2.0, narrow.width() / 2.0, 4.0);

    // Eighty M's are wider than the preview, so centred text reaches past both edges and leaves
    // ink within the outermost 6 columns on each side.
    dialog.edtText->setText(QString(80, QLatin1Char('M')));
    const QImage wide = dialog.Preview();
    auto darkAt = [&](int x) {
        for (int y = 0; y < wide.height(); ++y)
            if (qRed(wide.pixel(x, y)) < 128)
                return true;
        return false;
    };
    bool left = false, right = false;
    for (int x = 0; x < 6; ++x) {
        left = left || darkAt(x);
        right = right || darkAt(wide.width() - 1 - x);
    }
    EXPECT_TRUE(left);
    EXPECT_TRUE(right);
}

TEST(TfrmText, ASizeThatIsNoNumberKeepsThePreviewAndGivesNoChoice)
{
    TfrmText dialog;
    dialog.edtText->setText(QStringLiteral("Ab"));
    const QImage before = dialog.Preview();
    // An empty size is not a number: Choice fails and the preview stays as it was, not redrawn at
    // some default size.
    dialog.cmbSize->setEditText(QString());
    glimt::TTextChoice text;
    EXPECT_FALSE(dialog.Choice(text));
    EXPECT_EQ(dialog.Preview(), before);
    // Letters cannot be typed into the size box.
    QTest::keyClicks(dialog.cmbSize, QStringLiteral("x1"));
    // The size box drops the letter and keeps only the digit.
    EXPECT_EQ(dialog.cmbSize->currentText(), QStringLiteral("1"));
}

TEST(TfrmText, ThePreviewWritesInTheColourTheTextWillBePaintedIn)
{
    TfrmText dialog;
    if (dialog.cmbfont->count() == 0)
        GTEST_SKIP() << "no fonts";
    dialog.edtText->setText(QStringLiteral("Glimt"));
    dialog.SetTextColor(TmyPixel::CreateRGBA(0, 0, 255, 255));
    const QImage blue = dialog.Preview();
    int inked = 0, pure = 0, off = 0;
    for (int y = 0; y < blue.height(); ++y)
        for (int x = 0; x < blue.width(); ++x) {
            const QRgb p = blue.pixel(x, y);
            // Every non-white pixel counts as ink, and exact blue pixels show that the full colour
            // is reached, not only its blended edges.
            inked += p != qRgb(255, 255, 255);
            pure += p == qRgb(0, 0, 255);
            // Blue over white, smoothed or not, never loses its blue.
            off += qBlue(p) != 255 || qRed(p) != qGreen(p);
        }
    EXPECT_GT(inked, 0);
    EXPECT_GT(pure, 0);
    EXPECT_EQ(off, 0);
    // The label in the dialog shows the same image that Preview returns; both are converted to
    // RGB32 so that only pixels are compared, not formats.
    EXPECT_EQ(dialog.Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              blue.convertToFormat(QImage::Format_RGB32));
}

TEST(TfrmText, FontNamesAreTheFamiliesWithoutTheirFoundryTags)
{
    const struct {
        const char* listed;
        const char* shown;
    } rows[] = {
        {"C059 [UKWN]", "C059"},
        {"Nimbus Sans [urw]", "Nimbus Sans"},
        {"DejaVu Sans", "DejaVu Sans"},
        {"Font [Beta] Sans", "Font [Beta] Sans"},
        {"[odd]", "[odd]"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.listed);
        EXPECT_EQ(glimt::FontFamilyName(QString::fromLatin1(row.listed)), QString::fromLatin1(row.shown));
    }

    TfrmText dialog;
    QStringList names;
    for (int i = 0; i < dialog.cmbfont->count(); ++i) {
        names << dialog.cmbfont->itemText(i);
        EXPECT_FALSE(names.back().endsWith(QLatin1Char(']'))) << names.back().toStdString();
    }
    QStringList unique = names;
    unique.removeDuplicates();
    // Stripping tags can make several entries equal, so the list must still hold each family only
    // once.
    EXPECT_EQ(names, unique) << "a family made by several foundries is listed once";
}
