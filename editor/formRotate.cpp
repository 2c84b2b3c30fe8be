/*
 * Builds and drives the Free Rotate dialog, with a direction choice, an angle edit with its own
 * arrow pair, a centre pad with a draggable pin, and a preview. Every change to the direction, the
 * angle or the pin reruns rbLeftClick. It copies the image to turn into WorkImage, rotates the
 * copy about the pin's place mapped to image cells, and renders it. OK runs the same rotation on
 * the real target through ChangeEffectTarget. The pad and pin only paint; their mouse events and
 * the angle edit's keys reach the handlers through this dialog's eventFilter.
 */
#include "editor/formRotate.h"

#include "editor/DialogParts.h"
#include "editor/Effects.h"
#include "editor/Translate.h"
#include "editor/UserDialogs.h"
#include "editor/framePreview.h"
#include "engine/Settings.h"
#include "engine/myadjustments.h"

#include <QCursor>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

using glimt::Make;

namespace {

// The centre pad: a rounded frame with a cross through its middle.
class TCenterPad : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The cross marks the pad's middle, where ResetCenterPin puts the pin; the outline uses
    // width() - 1 and height() - 1 so its right and bottom edges fall inside the widget.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRect(0, 0, width() - 1, height() - 1), 5, 5);
        p.drawLine(0, height() / 2, width(), height() / 2);
        p.drawLine(width() / 2, 0, width() / 2, height());
    }
};

// The centre pin: a small circle.
class TCenterPin : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Inset by half a pixel, so the antialiased one-pixel outline stays inside the 13 x 13 widget.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(0.5, 0.5, width() - 1, height() - 1));
    }
};

} // namespace

TfrmRotate::TfrmRotate(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmRotate"));
    setWindowTitle(QStringLiteral("Free Rotate"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    glimt::TDialogBanner banner =
        glimt::MakeDialogBanner(this, 372, QStringLiteral("Rotate"), QStringLiteral("Rotate the current image"));
    Image4 = banner.Image4;
    lblCaption = banner.lblCaption;
    lblHelp = banner.lblHelp;
    QVBoxLayout* layout = glimt::MakeDialogLayout(this, &banner, QSize(372, 230));
    layout->setContentsMargins(0, 8, 0, 8);

    lblDirection = Make<QLabel>(this, "lblDirection", QStringLiteral("Direction: "));
    rbLeft = Make<QRadioButton>(this, "rbLeft", QStringLiteral("Left"));
    rbRight = Make<QRadioButton>(this, "rbRight", QStringLiteral("Right"));
    rbLeft->setChecked(true);
    lblAngle = Make<QLabel>(this, "lblAngle", QStringLiteral("Angle: "));
    Edit1 = Make<QLineEdit>(this, "Edit1", QStringLiteral("0"));
    Edit1->setMinimumWidth(134);
    SpinButton1 = new QWidget(this);
    SpinButton1->setObjectName(QStringLiteral("SpinButton1"));
    SpinButton1->setFixedSize(16, 22);
    // The angle and its arrows are one stop: the arrow keys in the angle step it as the arrows do.
    auto* up = new QToolButton(SpinButton1);
    up->setArrowType(Qt::UpArrow);
    up->setGeometry(0, 0, 16, 11);
    up->setFocusPolicy(Qt::NoFocus);
    auto* down = new QToolButton(SpinButton1);
    down->setArrowType(Qt::DownArrow);
    down->setGeometry(0, 11, 16, 11);
    down->setFocusPolicy(Qt::NoFocus);

    lblCenter = Make<QLabel>(this, "lblCenter", QStringLiteral("Center"));
    pnlCenter = new QFrame(this);
    pnlCenter->setObjectName(QStringLiteral("pnlCenter"));
    // The pad and pin are placed by hand inside this frame, not by a layout; the pad fills the
    // whole 150 x 74 frame, so pad and frame coordinates are the same and the pin moves in them.
    pnlCenter->setFixedSize(150, 74);
    pbCenter = new TCenterPad(pnlCenter);
    pbCenter->setObjectName(QStringLiteral("pbCenter"));
    pbCenter->setGeometry(0, 0, 150, 74);
    spCenter = new TCenterPin(pnlCenter);
    spCenter->setObjectName(QStringLiteral("spCenter"));
    spCenter->setGeometry(0, 0, 13, 13);
    spCenter->setCursor(Qt::SizeAllCursor);
    // Neither widget handles the mouse itself; the filter sends their presses, moves and releases
    // to the pin and pad handlers below.
    pbCenter->installEventFilter(this);
    spCenter->installEventFilter(this);

    // The settings in a grid of labels and controls, the preview beside them.
    auto* settings = new QGridLayout;
    settings->setContentsMargins(10, 0, 0, 0);
    settings->addWidget(lblDirection, 0, 0);
    auto* direction = new QHBoxLayout;
    direction->addWidget(rbLeft);
    direction->addWidget(rbRight);
    direction->addStretch(1);
    settings->addLayout(direction, 0, 1);
    settings->addWidget(lblAngle, 1, 0);
    auto* angle = new QHBoxLayout;
    angle->setSpacing(0);
    angle->addWidget(Edit1, 1);
    angle->addWidget(SpinButton1);
    settings->addLayout(angle, 1, 1);
    settings->addWidget(lblCenter, 2, 0, Qt::AlignTop);
    settings->addWidget(pnlCenter, 2, 1);
    // The empty fourth row takes the spare height, so the three settings rows stay packed at the
    // top.
    settings->setRowStretch(3, 1);

    grpPreview = Make<QGroupBox>(this, "grpPreview", QStringLiteral(" Preview "));
    grpPreview->setMinimumSize(129, 129);
    preview1 = new Tpreview(grpPreview);
    preview1->setMinimumSize(117, 105);
    auto* previewLayout = new QVBoxLayout(grpPreview);
    previewLayout->setContentsMargins(6, previewLayout->contentsMargins().top(), 6, 6);
    previewLayout->addWidget(preview1);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 8, 0);
    body->addLayout(settings, 1);
    body->addWidget(grpPreview);
    layout->addLayout(body, 1);
    lblPaletteNote = glimt::MakePaletteNote(this);
    lblPaletteNote->setContentsMargins(10, 0, 8, 0);
    layout->addWidget(lblPaletteNote);

    auto* Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::HLine);
    layout->addWidget(Bevel1);
    // The OK action returns btnOKClick's result, which is false when the angle is not a number.
    glimt::MakeOkCancel(this, [this] { return btnOKClick(); }, btnOK, btnCancel);
    glimt::AddButtonRow(layout, {btnOK, btnCancel})->setContentsMargins(0, 0, 8, 0);

    // The drag bounds are read from the pad's size (150 x 74), so they are set after the pad's
    // geometry above.
    CenterDrag = std::make_unique<TMove>(spCenter);
    CenterDrag->Bounds = {0, 0, pbCenter->width(), pbCenter->height()};
    // Integer halves put the 13 x 13 pin at (75 - 6, 37 - 6) = (69, 31), its centre over the
    // cross.
    ResetCenterPin();

    // Both radios share one handler: SignedAngle reads the direction from rbLeft, so either click
    // only needs a redraw.
    connect(rbLeft, &QRadioButton::clicked, this, &TfrmRotate::rbLeftClick);
    connect(rbRight, &QRadioButton::clicked, this, &TfrmRotate::rbLeftClick);
    connect(Edit1, &QLineEdit::textChanged, this, &TfrmRotate::Edit1Change);
    Edit1->installEventFilter(this);
    connect(up, &QToolButton::clicked, this, &TfrmRotate::SpinButton1UpClick);
    connect(down, &QToolButton::clicked, this, &TfrmRotate::SpinButton1DownClick);
    glimt::TranslateForm(this);
}

void TfrmRotate::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TfrmRotate::FormShow()
{
    // With no target WorkImage keeps what it last held; the copy means the preview never touches
    // the document.
    if (const TmyImagePal* source = glimt::ActiveEffectTarget().Image)
        WorkImage.Assign(*source);
    preview1->SetBoxColor(Options().PrevColor);
    // The angle, direction and pin remain from the last use, so the preview is rebuilt for them at
    // once.
    rbLeftClick();
    preview1->CenterPreview();
}

bool TfrmRotate::SignedAngle(int& angle) const
{
    bool ok = false;
    // toInt reports failure through ok for empty or non-numeric text; for example "45" with Left
    // checked gives -45.
    angle = Edit1->text().toInt(&ok);
    if (rbLeft->isChecked())
        angle = -angle;
    return ok;
}

void TfrmRotate::rbLeftClick()
{
    const glimt::TEffectTarget target = glimt::ActiveEffectTarget();
    int angle = 0;
    // An empty angle previews nothing until a number is typed.
    if (!target || !SignedAngle(angle))
        return;
    // The pin's place on the pad is turned into a cell of an image of the target's width and
    // height.
    const QPoint c = CenterDrag->CenterToImage(target.Image->Width(), target.Image->Height());
    // A fresh copy each time keeps turns from adding up: moving from 10 to 20 degrees shows 20,
    // not 30.
    WorkImage.Assign(*target.Image);
    const bool asks = glimt::PreviewEffectChange(
        target, WorkImage, [&](TmyImagePal& image) { TmyAdjustments::RotateImage(image, c.x(), c.y(), angle); }, true);
    // The bool returned by the preview decides whether the palette note shows.
    lblPaletteNote->setVisible(asks);
    preview1->Render(WorkImage, Options().PrevColor);
}

bool TfrmRotate::btnOKClick()
{
    const glimt::TEffectTarget target = glimt::ActiveEffectTarget();
    // No target: nothing to turn, so the dialog may still close.
    if (!target)
        return true;
    int angle = 0;
    if (!SignedAngle(angle)) {
        glimt::UserDialogs().Error(QStringLiteral("'%1' is not a valid integer value").arg(Edit1->text()));
        return false;
    }
    // The floating selection turns without an undo step, and its later resizes start from the
    // turned pixels; the current image turns with one and is fitted back to its palette.
    const QPoint c = CenterDrag->CenterToImage(target.Image->Width(), target.Image->Height());
    glimt::ChangeEffectTarget(
        target, [&](TmyImagePal& image) { TmyAdjustments::RotateImage(image, c.x(), c.y(), angle); }, true);
    return true;
}

void TfrmRotate::ResetCenterPin()
{
    // Integer halves of the pad and pin sizes; for 150 x 74 and 13 x 13 the pin goes to (69, 31).
    spCenter->move(pbCenter->width() / 2 - spCenter->width() / 2, pbCenter->height() / 2 - spCenter->height() / 2);
}

void TfrmRotate::Edit1Change()
{
    const QString text = Edit1->text();
    // An empty edit is left alone, so the user can clear it and type; nothing is redrawn until a
    // number is there.
    if (text.isEmpty())
        return;
    bool ok = false;
    const int value = text.toInt(&ok);
    // Setting the corrected text runs this again.
    if (!ok || value >= 360 || text.size() > 4) {
        Edit1->setText(QStringLiteral("359"));
        return;
    }
    // A negative number such as "-5" becomes "0", so the edit only ever settles on 0 to 359.
    if (value < 0) {
        Edit1->setText(QStringLiteral("0"));
        return;
    }
    rbLeftClick();
}

void TfrmRotate::SpinButton1UpClick()
{
    // Empty text counts as 0, so the up arrow gives 1; from 359 it gives 360, which Edit1Change
    // turns back to 359.
    Edit1->setText(QString::number(Edit1->text().toInt() + 1));
}

void TfrmRotate::SpinButton1DownClick()
{
    // From 0 it gives -1, which Edit1Change turns back to 0, so the arrows stop at the ends and do
    // not wrap.
    Edit1->setText(QString::number(Edit1->text().toInt() - 1));
}

void TfrmRotate::spCenterMouseDown(Qt::MouseButton button, QPoint cursor)
{
    // A left press starts a drag from the screen position; a right press puts the pin back in the
    // middle; both redraw.
    if (button == Qt::LeftButton) {
        CenterDrag->BeginDrag(cursor);
        rbLeftClick();
    } else if (button == Qt::RightButton) {
        ResetCenterPin();
        rbLeftClick();
    }
}

void TfrmRotate::spCenterMouseMove(Qt::MouseButtons buttons, QPoint cursor)
{
    if (buttons & Qt::LeftButton) {
        CenterDrag->DragTo(cursor);
        rbLeftClick();
    }
}

void TfrmRotate::spCenterMouseUp(Qt::MouseButton button)
{
    if (button == Qt::LeftButton)
        CenterDrag->EndDrag();
}

void TfrmRotate::pbCenterMouseDown(Qt::MouseButton button, QPoint at, QPoint cursor)
{
    // A left click on the pad first jumps the pin's centre to the clicked point (a click at (100,
    // 20) puts the pin at (94, 14)), then starts the drag as if the pin had been pressed.
    if (button == Qt::LeftButton)
        spCenter->move(at.x() - spCenter->width() / 2, at.y() - spCenter->height() / 2);
    spCenterMouseDown(button, cursor);
}

bool TfrmRotate::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Edit1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            if (key->key() == Qt::Key_Up)
                SpinButton1UpClick();
            else
                SpinButton1DownClick();
            // Returning true swallows the arrow key, so the edit does not also move its text
            // cursor.
            return true;
        }
        return glimt::TypesNonDigit(*key);
    }
    if (watched != pbCenter && watched != spCenter)
        return QDialog::eventFilter(watched, event);
    // The filter also gets non-mouse events for these widgets; those go on to the base handler.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse)
        return QDialog::eventFilter(watched, event);
    // Drags use the screen position, which does not shift as the pin moves under the cursor the
    // way pin-local positions would.
    const QPoint cursor = mouse->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // Only a press on the pad needs the pad-local point; moves and releases from either widget
        // go to the pin handlers, and true keeps them from the widgets.
        if (watched == pbCenter)
            pbCenterMouseDown(mouse->button(), mouse->position().toPoint(), cursor);
        else
            spCenterMouseDown(mouse->button(), cursor);
        return true;
    case QEvent::MouseMove: spCenterMouseMove(mouse->buttons(), cursor); return true;
    case QEvent::MouseButtonRelease: spCenterMouseUp(mouse->button()); return true;
    default: return QDialog::eventFilter(watched, event);
    }
}
