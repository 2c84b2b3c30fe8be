/*
 * Drives the custom-size edits of TSizeChoice with real key events through QTest. Each test builds
 * a fresh SizeChoice fixture, sets a starting text, replays keys on a size edit, and compares that
 * edit's text with the int the choice keeps in width or height.
 */
#include "editor/DialogParts.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The custom size of the size choice, the edits not kept square unless a row asks.
struct SizeChoice {
    // Members are built in declaration order, so group, controls, width and height all exist
    // before choice is built from them.
    QWidget group;
    glimt::TSizeControls controls;
    int width = 48;
    int height = 48;
    // The choice writes the numbers from its edits into width and height, which the tests read
    // after each key sequence.
    glimt::TSizeChoice choice{&group, controls, width, height};

    SizeChoice()
    {
        // Every row starts with Custom chosen and the square link off, so width and height move on
        // their own.
        controls.rbCustom->click();
        controls.cbSquare->setChecked(false);
    }
};

// The number boxes refuse typed characters other than digits, not the keys that edit a text
// box: after "256", Ctrl+A and "64" give 64.
TEST(TSizeChoice, TheSizeBoxesTakeTheEditingKeysAndRefuseTypedNonDigits)
{
    using Step = std::function<void(SizeChoice&)>;
    // Each helper returns a Step that captures its arguments, so a row lists its keys as data and
    // the loop replays them on that row's own fixture.
    const auto type = [](const char* text) {
        return [text](SizeChoice& s) { QTest::keyClicks(s.controls.edtWidth, QString::fromLatin1(text)); };
    };
    const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        return [key, modifiers](SizeChoice& s) { QTest::keyClick(s.controls.edtWidth, key, modifiers); };
    };
    const struct {
        const char* name;
        const char* start;
        std::vector<Step> steps;
        const char* text;
    } rows[] = {
        {"select all, then digits replace the number", "256", {press(Qt::Key_A, Qt::ControlModifier), type("64")}, "64"},
        {"letters, signs and blanks are refused", "12", {press(Qt::Key_End), type("a-+ .x")}, "12"},
        {"the cursor keys, Delete and Backspace", "123",
         {press(Qt::Key_Home), press(Qt::Key_Delete), press(Qt::Key_End), press(Qt::Key_Backspace), type("7")}, "27"},
        {"select with Shift, then type over", "12", {press(Qt::Key_Home), press(Qt::Key_Right, Qt::ShiftModifier), type("9")},
         "92"},
        {"undo takes back the last typing", "25", {press(Qt::Key_End), type("6"), press(Qt::Key_Z, Qt::ControlModifier)},
         "25"},
        {"cut and paste", "5",
         {press(Qt::Key_A, Qt::ControlModifier), press(Qt::Key_X, Qt::ControlModifier), type("1"),
          press(Qt::Key_V, Qt::ControlModifier)},
         "15"},
    };
    // Worked rows: with "123", Home and Delete give "23", End and Backspace give "2", and 7 gives
    // "27". With "12", Shift+Right selects the 1 and 9 replaces it. Cutting all of "5" puts it on
    // the clipboard, so 1 and then paste give "15".
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SizeChoice s;
        s.controls.edtWidth->setText(QString::fromLatin1(row.start));
        for (const Step& step : row.steps)
            step(s);
        EXPECT_EQ(s.controls.edtWidth->text().toStdString(), row.text);
        // The bound width follows the text: the refused keys leave it at 12, and undo puts 25
        // back.
        EXPECT_EQ(s.width, QString::fromLatin1(row.text).toInt());
    }
}

// A number copied from one box pastes into the other.
TEST(TSizeChoice, ANumberCopiedFromOneSizeBoxPastesIntoTheOther)
{
    SizeChoice s;
    s.controls.edtWidth->setText(QStringLiteral("40"));
    s.controls.edtHeight->setText(QStringLiteral("20"));
    // Ctrl+A and Ctrl+C on the width, then Ctrl+A and Ctrl+V on the height, replace 20 with 40
    // through the clipboard.
    QTest::keyClick(s.controls.edtWidth, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(s.controls.edtWidth, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(s.controls.edtHeight, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(s.controls.edtHeight, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(s.controls.edtHeight->text(), QStringLiteral("40"));
    EXPECT_EQ(s.height, 40);
    // Width keeps the 40 its own text gave it.
    EXPECT_EQ(s.width, 40);
}

} // namespace
