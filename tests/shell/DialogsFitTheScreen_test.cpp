// Every dialog fits the screen it opens on, with its buttons in view: where the screen is too
// small for it (a small screen, a large scale) its controls scroll between its header and its
// buttons. Also run at a scale of 2, where the test platform's screen is 400 x 300.
#include "editor/TextEntry.h"
#include "editor/formBrightness.h"
#include "editor/formChangepal.h"
#include "editor/formColorBalance.h"
#include "editor/formDimension.h"
#include "editor/formFadeout.h"
#include "editor/formFilter.h"
#include "editor/formFrames.h"
#include "editor/formHue.h"
#include "editor/formImageToIco.h"
#include "editor/formNew.h"
#include "editor/formOpacity.h"
#include "editor/formProperties.h"
#include "editor/formRotate.h"
#include "editor/formTools.h"
#include "editor/formimagebig.h"
#include "editor/formshadow.h"
#include "shell/About.h"
#include "shell/formBatch.h"
#include "shell/formExtract.h"
#include "shell/formMain.h"
#include "shell/formOptions.h"
#include "tests/shell/DialogView.h"
#include "tests/shell/ShellFixtures.h"
#include "tests/support/WaitFor.h"

#include <QAbstractScrollArea>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <functional>

namespace {

using glimt::test::InView;

// Whether `w` lies in the scrolling part of a scroll area.
bool Scrolls(const QWidget* w)
{
    return glimt::test::ScrollingViewport(w) != nullptr;
}

using DialogsFitTheScreen = glimt::test::MainWindowFixture;

TEST_F(DialogsFitTheScreen, EveryDialogLiesOnTheScreenWithItsButtonsInView)
{
    ASSERT_TRUE(m_main->CreateDocumentFromImage(TmyImagePal(16, 16, 32)));
    TfrmMain* main = m_main.get();
    TfrmBatch* batch = main->BatchDialog();
    TfrmNewImage* newImage = main->NewImageDialog();
    TfrmProperties* properties = main->PropertiesDialog();
    const struct {
        const char* name;
        QDialog* dialog;
        std::function<void()> prepare;
    } rows[] = {
        {"batch, icons from images", batch, [batch] { batch->rbIconImage->click(); }},
        {"batch, images from icons", batch, [batch] { batch->rbImageIcon->click(); }},
        {"preferences", main->OptionsDialog(), {}},
        {"about", main->About(), {}},
        {"new image with its source", newImage, [newImage] { newImage->ShowSourceGroup(true); }},
        {"properties", properties, [properties, main] { properties->ShowFor(main->ActiveDesk()); }},
        {"dimension", main->DimensionDialog(), {}},
        {"change palette", main->ChangePalDialog(), {}},
        {"image too big", main->ImageBigDialog(), {}},
        {"free rotation", main->RotateDialog(), {}},
        {"icon from image", main->ImageToIcoDialog(), {}},
        {"text", main->Tools()->TextDialog(), {}},
        {"custom filter", main->CustomFilterDialog(), {}},
        {"extract", main->ExtractDialog(), {}},
        {"GIF frames", glimt::FramesDialog(), {}},
        {"brightness", new TfrmBrightness(main), {}},
        {"colour balance", new TfrmColorBalance(main), {}},
        {"hue", new TfrmHue(main), {}},
        {"opacity", new TfrmOpacity(main), {}},
        {"shadow", new TfrmShadow(main), {}},
        {"fade-out", new TfrmFadeout(main), {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.dialog, nullptr);
        if (row.prepare)
            row.prepare();
        row.dialog->show();
        ASSERT_TRUE(glimt::test::ServeQueued());
        const QScreen* screen = row.dialog->screen();
        ASSERT_NE(screen, nullptr);
        const QRect available = screen->availableGeometry();
        EXPECT_TRUE(available.contains(row.dialog->frameGeometry()))
            << "the dialog at " << row.dialog->frameGeometry().x() << ", " << row.dialog->frameGeometry().y() << ", "
            << row.dialog->frameGeometry().width() << " x " << row.dialog->frameGeometry().height();
        int buttons = 0;
        for (const QPushButton* b : row.dialog->findChildren<QPushButton*>()) {
            if (!b->isVisible() || Scrolls(b))
                continue;
            ++buttons;
            EXPECT_EQ(InView(b).size(), b->size()) << b->objectName().toStdString() << " is cut";
        }
        for (const char* name : {"btnOK", "btnCancel"}) {
            const auto* b = row.dialog->findChild<QPushButton*>(QLatin1String(name));
            if (b && b->isVisible()) {
                EXPECT_FALSE(Scrolls(b)) << name << " scrolls out of view with the controls";
            }
        }
        EXPECT_GT(buttons, 0) << "a button to close the dialog is in view";
        row.dialog->hide();
        ASSERT_TRUE(glimt::test::ServeQueued());
    }
}

// A dialog the program does not lay out itself (a file dialog, a message box), larger than the
// screen, is made as large as the screen allows and lies on it.
TEST_F(DialogsFitTheScreen, AnyOtherDialogIsMadeToFitTooWhenShown)
{
    QDialog other(m_main.get());
    other.resize(3000, 2000);
    other.show();
    ASSERT_TRUE(glimt::test::ServeQueued());
    EXPECT_TRUE(other.screen()->availableGeometry().contains(other.frameGeometry()));
    other.hide();
}

} // namespace
