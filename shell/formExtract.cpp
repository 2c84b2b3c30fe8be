#include "shell/formExtract.h"

#include "editor/Translate.h"
#include "editor/UserDialogs.h"
#include "editor/formDesk.h"
#include "engine/MyIcoIO.h"
#include "engine/ShellIcons.h"
#include "engine/language.h"
#include "engine/myUndo.h"
#include "shell/IconFallback.h"
#include "shell/formMain.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmExtract::TfrmExtract(TfrmMain* main) : QDialog(main), m_main(main)
{
    setObjectName(QStringLiteral("frmExtract"));
    setWindowTitle(QStringLiteral("Extract"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    Header.Create(this, QStringLiteral("Extract"), QStringLiteral("Extract icon from files"), 341);
    QVBoxLayout* layout = glimt::MakeDialogLayout(this, &Header, QSize(341, 362), glimt::TDialogSizing::Resizable);
    layout->setContentsMargins(0, 0, 0, 0);

    lblNoIcon = new QLabel(QStringLiteral("No icons in the file"), this);
    lblNoIcon->setObjectName(QStringLiteral("lblNoIcon"));
    lblNoIcon->setAlignment(Qt::AlignCenter);
    lblNoIcon->hide();

    Thumbnails = new TThumbail(this);
    Thumbnails->setObjectName(QStringLiteral("Thumbnails"));
    Thumbnails->CanDrag = false;
    Thumbnails->SelectionMode = TSelectMode::smMultiple;
    Thumbnails->SetShowCaption(true);
    Thumbnails->SetThumbnailSize(65);
    Thumbnails->setFrameShape(QFrame::NoFrame);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    btnExtract = glimt::MakeDialogButton(Panel1, "btnExtract", QStringLiteral("Extract"));
    // Drawn as the button Enter presses.
    btnExtract->setDefault(true);
    btnCancel = glimt::MakeDialogButton(Panel1, "btnCancel", QStringLiteral("Cancel"));
    auto* buttons = new QVBoxLayout(Panel1);
    buttons->setContentsMargins(10, 8, 10, 8);
    glimt::AddButtonRow(buttons, {btnExtract, btnCancel});

    lblNoIcon->setContentsMargins(0, 8, 0, 4);
    layout->addWidget(lblNoIcon);
    layout->addWidget(Thumbnails, 1);
    glimt::DialogButtonArea(layout)->addWidget(Panel1);
    resize(QSize(520, 478).expandedTo(sizeHint()));

    connect(btnExtract, &QPushButton::clicked, this, &TfrmExtract::btnExtractClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Thumbnails, &TThumbail::OnItemDblClicked, btnExtract, &QPushButton::click);
    glimt::TranslateForm(this);
}

void TfrmExtract::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmExtract::FormShow()
{
    {
        glimt::BusyGuard busy;
        Thumbnails->LoadExeIcons(FileName);
        m_listed = Thumbnails->ListedIcons();
    }
    const bool any = Thumbnails->Count() > 0;
    btnExtract->setEnabled(any);
    lblNoIcon->setVisible(!any);
    if (any)
        Thumbnails->SelectIndex(0);
}

void TfrmExtract::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (btnExtract->isEnabled())
            btnExtract->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmExtract::btnExtractClick()
{
    if (Thumbnails->SelectedIndices.empty())
        return;
    const std::vector<int> picked = Thumbnails->SelectedIndices;
    hide();
    // What the icons that could not be copied exactly lost, one line each, told in one warning
    // once every document is made.
    QStringList inexact;
    // Runs from a button's signal: a failure is reported here and ends the extraction.
    glimt::ReportFailures([&] {
        // The file is read once for all picked icons; each icon is copied in memory, so no
        // temporary file is left behind whatever happens.
        glimt::TShellIcons shell;
        {
            const glimt::BusyGuard busy;
            shell.Load(FileName);
        }
        TmyIcoIO reader(true);
        for (int p : picked) {
            if (p < 0 || p >= int(m_listed.size()))
                continue;
            const int index = m_listed[std::size_t(p)].Index;
            if (!m_main->CreateDocumentWindow(QStringLiteral("Untitled")))
                break;
            TfrmDesk* desk = m_main->ActiveDesk();
            // An icon group, an animated cursor's frame: the icon with all its images as stored.
            // A damaged icon is named after the file it comes from.
            const glimt::TWholeIconRead whole = shell.ReadWholeIcon(index, reader, desk->Icon, FileName);
            GroupExtracted = whole != glimt::TWholeIconRead::NotWhole;
            const bool loaded = whole != glimt::TWholeIconRead::Refused;
            if (!GroupExtracted) {
                const QString icon = glimt::MsgI("msgIcon", "Icon %i1", p + 1) + QStringLiteral(": ");
                const glimt::TIconFallback fallback = glimt::TakeShellPicture(shell, index, *desk->Icon);
                if (!fallback.Taken) {
                    // Nothing of the icon could be drawn: no empty document stands for it.
                    inexact << icon + glimt::Msg("msgNoImageRead", "None of its images could be read; no document was made for it.");
                    m_main->DiscardDocumentWindow(desk);
                    continue;
                }
                if (!fallback.Lost.isEmpty())
                    inexact << icon + fallback.Lost;
            }
            if (!loaded) {
                m_main->DiscardDocumentWindow(desk);
                break;
            }
            desk->Saved = false;
            m_main->ShowLoadedDocument(desk);
        }
    });
    if (!inexact.isEmpty())
        glimt::UserDialogs().Warning(glimt::Msg("msgNotExact", "These icons could not be copied exactly:") + QLatin1Char('\n')
                                     + inexact.join(QLatin1Char('\n')));
    accept();
}
