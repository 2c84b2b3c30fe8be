/*
 * Builds and runs the base effect dialog: the constructor stacks the header strip, the subclass's
 * body area, a preview group with its palette note, and an OK/Cancel row. Each show picks the
 * target, copies Source into WorkImage, runs the subclass's Shown and then its first preview. A
 * control change calls UpdatePreview, which starts again from Source and runs Operation as OK
 * would. OK commits through ChangeEffectTarget; both buttons clear Source before closing.
 */
#include "editor/EffectDialog.h"

#include "editor/FormBuilder.h"
#include "editor/advancedtrackbar.h"
#include "editor/framePreview.h"
#include "engine/Settings.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace glimt {

TEffectDialog::TEffectDialog(QWidget* parent, const char* formName, const QString& caption, const QString& help,
                             bool fitPaletteOnOK)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_fitPaletteOnOK(fitPaletteOnOK)
{
    setObjectName(QString::fromLatin1(formName));
    setWindowTitle(caption);
    setModal(true);

    // The program's header strip across the top, the dialog's own controls, the preview and the
    // buttons; the dialog takes its size from them.
    m_header.Create(this, caption, help, 300);
    Panel3 = m_header.Panel3;
    Image4 = m_header.Image4;
    lblCaption = m_header.lblCaption;
    lblHelp = m_header.lblHelp;
    // The header must exist before this call, since the layout places its strip above the
    // controls.
    QVBoxLayout* layout = MakeDialogLayout(this, &m_header);

    m_body = new QWidget(this);
    layout->addWidget(m_body);

    grpPreview = new QGroupBox(QStringLiteral(" Preview "), this);
    grpPreview->setObjectName(QStringLiteral("grpPreview"));
    auto* previewLayout = new QVBoxLayout(grpPreview);
    preview1 = new Tpreview(grpPreview);
    preview1->setMinimumSize(280, 140);
    previewLayout->addWidget(preview1);
    lblPaletteNote = MakePaletteNote(grpPreview);
    previewLayout->addWidget(lblPaletteNote);
    // Stretch 1 gives any spare height to the preview group rather than to the body.
    layout->addWidget(grpPreview, 1);

    MakeOkCancelButtons(this, btnOK, btnCancel);
    // Drawn as the button Enter presses.
    btnOK->setDefault(true);
    AddButtonRow(layout, {btnOK, btnCancel});

    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
}

TAdvancedTrackBar* TEffectDialog::AddTrackBar(QGridLayout* grid, int row, const char* name, const QString& label,
                                              int min, int max, int position, const std::function<void()>& onChange)
{
    auto* caption = new QLabel(label, m_body);
    caption->setObjectName(QStringLiteral("lbl") + QString::fromLatin1(name));
    auto* bar = new TAdvancedTrackBar(m_body);
    bar->setObjectName(QString::fromLatin1(name));
    bar->SetRange(min, max);
    bar->SetTickStyle(TAdvancedTrackBar::tsManual);
    bar->SetPosition(position);
    grid->addWidget(caption, row, 0);
    grid->addWidget(bar, row, 1);
    connect(bar, &TAdvancedTrackBar::Change, this, onChange);
    return bar;
}

void TEffectDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window;
    // skipping them keeps the user's preview instead of resetting it.
    if (!event->spontaneous())
        FormShow();
}

void TEffectDialog::FormShow()
{
    m_target = ActiveEffectTarget();
    Source = m_target.Image;
    if (Source)
        WorkImage = *Source;
    else
        WorkImage = TmyImagePal(1, 1, 32);
    Shown();
    if (Source)
        FirstPreview();
    else
        RenderPreview(WorkImage);
    preview1->CenterPreview();
}

void TEffectDialog::UpdatePreview()
{
    PreviewOperation([this](TmyImagePal& image) { Operation(image); });
}

void TEffectDialog::PreviewOperation(const std::function<void(TmyImagePal&)>& operation)
{
    if (!Source)
        return;
    WorkImage = *Source;
    // The preview answers the palette question with choice 1 (keep) and reports whether it came,
    // which toggles the note.
    const bool asks = PreviewEffectChange(m_target, WorkImage, operation, m_fitPaletteOnOK);
    lblPaletteNote->setVisible(asks);
    RenderPreview(WorkImage);
}

void TEffectDialog::RenderPreview(const TmyImagePal& image)
{
    preview1->SetBoxColor(Options().PrevColor);
    preview1->Render(image, Options().PrevColor);
}

const QImage& TEffectDialog::PreviewPicture() const
{
    return preview1->Image1->Picture;
}

void TEffectDialog::Commit(const std::function<void(TmyImagePal&)>& operation)
{
    if (Source)
        ChangeEffectTarget(m_target, operation, m_fitPaletteOnOK);
    // Cleared so the closed dialog holds no pointer into the document; the next show picks Source
    // again.
    Source = nullptr;
    accept();
}

void TEffectDialog::btnOKClick()
{
    Commit([this](TmyImagePal& image) { Operation(image); });
}

void TEffectDialog::btnCancelClick()
{
    Source = nullptr;
    reject();
}

void TEffectDialog::keyPressEvent(QKeyEvent* event)
{
    // Both Return and the keypad Enter click OK, which goes through the overridable btnOKClick.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        btnOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace glimt
