// The main window's part of the colour panel: creating it, the View > Colors command, its
// layout in the settings, "colors.dat", and showing the current image's palette.
#include "editor/ColorPanel.h"
#include "editor/ToolFrame.h"
#include "editor/UserDialogs.h"
#include "editor/formColors.h"
#include "editor/formDesk.h"
#include "editor/formTools.h"
#include "engine/Errors.h"
#include "engine/Settings.h"
#include "shell/formMain.h"

#include <QAction>
#include <QToolButton>

QString TfrmMain::ColorsFileName() const
{
    return DataFolder.isEmpty() ? QString() : DataFolder + QStringLiteral("/colors.dat");
}

void TfrmMain::CreateColorsActions()
{
    // Docked in the work area like the other tool windows; AddToolWindow gives View > Colors
    // its handler, which shows and hides the panel's frame.
    m_frmColors = new TfrmColors(ColorsFileName(), this);
    QAction* a = AddAction("actnColors", tr("Colors"), QStringLiteral("View"), nullptr);
    a->setShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_C));
    AddToolWindow(m_frmColors, TDockMngr::SlotColors, a);
}

void TfrmMain::WireColorPanel()
{
    if (auto* tools = dynamic_cast<TfrmTools*>(glimt::ToolEngine()))
        tools->SetPaintColors(m_frmColors);
}

void TfrmMain::RestoreColorsLayout()
{
    const TOptions& o = Options();
    // The frame's place and visibility come with the other tool windows'.
    if (o.ShowRGB) {
        m_frmColors->btnRGBClick();
        m_frmColors->btnRGB->setChecked(true);
    } else {
        m_frmColors->btnHSBClick();
        m_frmColors->btnHSB->setChecked(true);
    }
    m_frmColors->SetFavoriteIndex(o.FavoritColorPosition);
    m_frmColors->SetForeColor(o.ForeColor);
    m_frmColors->SetBackColor(o.BackColor);
    m_frmColors->DrawBackColor();
    m_frmColors->DrawForeColor();
    m_frmColors->ShowForeColorValues();
    m_frmColors->UpdateHSBFromRGB();
}

void TfrmMain::SaveColorsLayout()
{
    TOptions& o = Options();
    o.ShowRGB = m_frmColors->btnRGB->isChecked();
    o.ForeColor = m_frmColors->ForeColor();
    o.BackColor = m_frmColors->BackColor();
    o.FavoritColorPosition = m_frmColors->GetFavoriteIndex();
}

void TfrmMain::SaveColorsFile()
{
    // Written only when the favourites changed, so that a run that changes none leaves the
    // file, and a folder that cannot be written, alone. They are a convenience: a failure to
    // store them is told with the settings file's at the end and never stops the program.
    const QString path = ColorsFileName();
    if (path.isEmpty() || !m_frmColors->FavoritesChanged())
        return;
    try {
        glimt::SaveFavoritesFile(m_frmColors->FavoritesPicture(), path);
        m_frmColors->FavoritesStored();
    } catch (const glimt::Error& e) {
        m_exitProblems.append(e.Text());
    } catch (...) {
    }
}

void TfrmMain::ShowDocumentColors(TfrmDesk* desk)
{
    if (!m_frmColors)
        return;
    const TmyImagePal* image = desk ? desk->CurrentImage() : nullptr;
    m_frmColors->ShowPalette(image && image->Palette ? &*image->Palette : nullptr);
    const std::uint8_t depth = image ? image->BitDepth : 32;
    m_frmColors->SetColorDepth(depth);
    for (const char* name : {"actSmooth", "actopac"})
        if (QAction* a = Action(QString::fromLatin1(name)))
            a->setEnabled(depth == 32);
}
