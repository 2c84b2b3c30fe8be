#include "editor/formRotate.h"

#include "editor/MyScroll.h"
#include "editor/framePreview.h"
#include "editor/Effects.h"
#include "engine/Mypreview.h"
#include "engine/Settings.h"
#include "engine/myadjustments.h"
#include "tests/editor/DeskFakes.h"
#include "tests/editor/EffectDialogFakes.h"
#include "tests/support/FakePrompts.h"
#include "tests/support/PixelFixtures.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

// The turned copy is shown in a preview frame: at its real size, and panned by dragging it
// when it is larger than the box.
TEST(TfrmRotate, ThePreviewIsAPannablePreviewFrameOfTheTurnedCopy)
{
    glimt::test::ScopedEditor editor;
    TfrmDesk desk;
    desk.Icon->AddImage(300, 400, 32).Fill(TmyPixel::CreateRGBA(10, 200, 30, 255));
    desk.Icon->Current = 0;
    editor.host.Active = &desk;
    TfrmRotate dialog;
    dialog.Edit1->setText(QStringLiteral("90"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    Tpreview* preview = dialog.findChild<Tpreview*>(QStringLiteral("preview1"));
    ASSERT_EQ(preview, dialog.preview1);
    EXPECT_EQ(preview->Image1->size(), QSize(400, 300));
    const QRgb middle = preview->Image1->Picture.pixel(200, 150); // drawn over the preview colour
    EXPECT_NEAR(qRed(middle), 10, 1);
    EXPECT_NEAR(qGreen(middle), 200, 1);
    EXPECT_NEAR(qBlue(middle), 30, 1);
    QScrollBar* h = preview->ScrollBox1->horizontalScrollBar();
    ASSERT_GT(h->maximum(), 0);
    const QPoint at = preview->Image1->mapToGlobal(QPoint(50, 50));
    preview->Image1MouseDown(Qt::LeftButton, at);
    preview->Image1MouseMove(at - QPoint(10, 0));
    preview->Image1MouseUp();
    EXPECT_EQ(h->value(), 10);
}

// The turned copy of a paletted image is what OK gives under every palette setting; where OK
// is to ask, the preview keeps the palette and the note says so.
TEST(TfrmRotate, ThePreviewOfAPalettedImageShowsWhatOkGivesUnderEverySetting)
{
    for (int depth : {4, 8}) {
        for (int setting : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << depth << " bits, palette setting " << setting);
            glimt::test::ScopedOptions keep;
            Options().PaletteAction = std::uint8_t(setting);
            glimt::test::AnswerPrompts prompts; // "Don't change the palette"
            const glimt::ScopedPrompts install(&prompts);
            glimt::test::EffectDialogEnv env(glimt::test::PalettedPicture(depth));
            TfrmRotate dialog;
            dialog.rbRight->setChecked(true);
            dialog.Edit1->setText(QStringLiteral("30"));
            dialog.show();
            const TmyImagePal previewed = dialog.WorkImage;
            const QImage shown = dialog.preview1->Image1->Picture;
            EXPECT_EQ(prompts.asked, 0);
            EXPECT_EQ(dialog.lblPaletteNote->isVisibleTo(&dialog), setting == 2);
            TmyImagePal raw = env.Image();
            const QPoint c = dialog.CenterDrag->CenterToImage(raw.Width(), raw.Height());
            TmyAdjustments::RotateImage(raw, c.x(), c.y(), 30);
            if (setting != 0) { // a new palette may hold every turned colour
                EXPECT_FALSE(previewed.SamePixels(raw)) << "the turned colours are mapped to the palette";
            }

            EXPECT_TRUE(dialog.btnOKClick());
            EXPECT_EQ(prompts.asked, setting == 2 ? 1 : 0);
            EXPECT_EQ(env.desk.Undo->Count(), 1);
            EXPECT_TRUE(env.Image().SamePixels(previewed));
            QImage rendered;
            TmyPreview::RenderToImage(env.Image(), rendered, Options().PrevColor);
            EXPECT_EQ(shown, rendered);
            dialog.hide();
        }
    }
}

// The angle box refuses typed characters other than digits, but not the keys that edit it; the
// arrow keys in it step the angle as its arrow buttons do, which are no stops of their own.
TEST(TfrmRotate, TheAngleTakesItsEditingKeysAndStepsWithTheArrowKeys)
{
    glimt::test::EffectDialogEnv env(TmyImagePal(3, 2, 32));
    TfrmRotate dialog;
    for (QToolButton* arrow : dialog.SpinButton1->findChildren<QToolButton*>())
        EXPECT_EQ(arrow->focusPolicy(), Qt::NoFocus);
    const struct {
        const char* name;
        const char* start;
        std::function<void(QLineEdit*)> keys;
        const char* angle;
    } rows[] = {
        {"digits are typed, others refused", "", [](QLineEdit* e) { QTest::keyClicks(e, QStringLiteral("4-a 5")); }, "45"},
        {"select all, then type over", "120",
         [](QLineEdit* e) {
             QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(e, QStringLiteral("30"));
         },
         "30"},
        {"Home and Delete", "90",
         [](QLineEdit* e) {
             QTest::keyClick(e, Qt::Key_Home);
             QTest::keyClick(e, Qt::Key_Delete);
         },
         "0"},
        {"Up steps up", "45", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Up); }, "46"},
        {"Down steps down", "45", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Down); }, "44"},
        {"Down stays at 0", "0", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Down); }, "0"},
        {"Up stays at 359", "359", [](QLineEdit* e) { QTest::keyClick(e, Qt::Key_Up); }, "359"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        dialog.Edit1->setText(QString::fromLatin1(row.start));
        row.keys(dialog.Edit1);
        EXPECT_EQ(dialog.Edit1->text().toStdString(), row.angle);
    }
}
