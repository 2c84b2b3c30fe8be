/*
 * Implements the colour panel: foreground and background swatches, a spectrum and a favourites
 * grid to pick from, a transparent strip, and RGB, opacity and HSB sliders with number edits. The
 * fore colour is the centre of its state: slider moves, typed numbers and clicks on the pictures
 * set m_foreColor, DrawForeColor paints it, and ShowForeColorValues with UpdateHSBFromRGB push it
 * back to the sliders. EditsLive and HsbSync stop sliders and edits from feeding back into one
 * another while one of them is being set. Slider drags, key presses and dialog choices note
 * PrevForeColor, so that ReplacePaletteColor receives the colour before and after the change.
 */
#include "editor/formColors.h"

#include "editor/Artwork.h"
#include "editor/ColorPanel.h"
#include "editor/DialogParts.h"
#include "editor/EditorHost.h"
#include "editor/MyScroll.h"
#include "editor/ToolCursors.h"
#include "editor/Translate.h"
#include "editor/UserDialogs.h"
#include "editor/formDesk.h"
#include "engine/Errors.h"

#include <algorithm>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

using glimt::TColorFrame;
using glimt::TColorImage;

namespace {

// The panel that frmColors returns; set in the constructor, and cleared in the destructor only
// while it still points at that panel.
TfrmColors* g_frmColors = nullptr;

// The panel is at least its designed 165 x 365. Its pictures keep their designed places in
// the top 165 x 264 pixels; the buttons and the sliders below them are laid out for their
// texts and font.
constexpr QSize kPanel(165, 365);
constexpr QSize kPictures(165, 264);
// The back swatch lies 22 pixels right of and below the fore swatch, so the 44 x 40 swatches
// overlap and the raised fore swatch covers part of it.
constexpr QPoint kForeSwatch(8, 8);
constexpr QPoint kBackSwatch(30, 30);
constexpr QSize kSwatch(44, 40);
constexpr QPoint kFavorites(98, 6);
constexpr QPoint kSpectrum(3, 84);
constexpr QPoint kStrip(3, 248);

// One slider row: the object names of the scrollbar and its edit, the tooltip, the slider's
// maximum, and the edit's starting text.
struct TSliderInfo {
    const char* scroll;
    const char* edit;
    const char* hint;
    int max;
    const char* text;
};

// Scrollbar1..Scrollbar7 with Edit1..Edit7.
constexpr TSliderInfo kSliders[7] = {
    {"Scrollbar1", "Edit1", "Red", 255, "255"},       {"ScrollBar2", "Edit2", "Green", 255, "255"},
    {"Scrollbar3", "Edit3", "Blue", 255, "255"},      {"Scrollbar4", "Edit4", "Opacity", 255, "255"},
    {"Scrollbar5", "Edit5", "Hue", 359, "0"},         {"Scrollbar6", "Edit6", "Saturation", 100, "0"},
    {"Scrollbar7", "Edit7", "Brightness", 100, "0"},
};
// Indices into kSliders: opacity is the last row of the RGB group, and the rows from hue on go
// into the HSB group.
constexpr int kOpacity = 3;
constexpr int kHue = 4;

// The ramp drawn over slider i.
QImage SliderPicture(int i)
{
    // One pixel for each value from 0 to 255.
    QImage ramp(256, 1, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x) {
        // The grey ramp is kept for the rows no case names: opacity (3) and brightness (6).
        QRgb c = qRgb(x, x, x);
        switch (i) {
        case 0: c = qRgb(x, 0, 0); break;
        case 1: c = qRgb(0, x, 0); break;
        case 2: c = qRgb(0, 0, x); break;
        case kHue: {
            std::int32_t r = 0, g = 0, b = 0;
            // Spreads 0..255 over hues 0..359 at full saturation and brightness; x = 128 gives 128
            // * 359 / 255 = 180 in integer division.
            TmyPainter::HSVToRGB(x * 359 / 255, 100, 100, r, g, b);
            c = qRgb(r, g, b);
            break;
        }
        // Saturation runs from white at 0 to full red at 255.
        case 5: c = qRgb(255, 255 - x, 255 - x); break;
        default: break;
        }
        ramp.setPixel(x, 0, c);
    }
    return ramp;
}

// A flat button with a word on it, as wide as the word needs in its font and no wider, so that
// the slider modes and the palette's buttons fit in one row of the panel.
class TWordButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    QSize sizeHint() const override
    {
        // The text's size with '&' taken as a mnemonic, plus the frame on both sides and 4 pixels,
        // never below the minimum size set on the button.
        const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
        const int frame = 2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
        return QSize(text.width() + frame + 4, text.height() + frame).expandedTo(minimumSize());
    }
    // Returning the hint here keeps layouts from squeezing the button below its word.
    QSize minimumSizeHint() const override { return sizeHint(); }
};

QToolButton* MakeButton(QWidget* parent, const char* name, const char* text, const char* hint)
{
    auto* b = new TWordButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QString::fromLatin1(text));
    b->setToolTip(QString::fromLatin1(hint));
    b->setAutoRaise(true);
    return b;
}

// The rows of sliders with their numbers: a slider takes what its number leaves.
QGridLayout* SliderGrid(QWidget* parent)
{
    auto* grid = new QGridLayout(parent);
    grid->setContentsMargins(3, 0, 3, 0);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    // Column 0 holds the sliders and takes all spare width; column 1 keeps the number edits at
    // their own width.
    grid->setColumnStretch(0, 1);
    return grid;
}

TColorImage* MakeImage(QWidget* parent, const char* name, const char* hint, QPoint at)
{
    auto* image = new TColorImage(parent);
    image->setObjectName(QString::fromLatin1(name));
    // Only pictures given a hint get a tooltip marked for translation; the spectrum and Image6 get
    // none.
    if (hint) {
        image->setToolTip(QString::fromLatin1(hint));
        image->setProperty(glimt::kTranslatedHint, true);
    }
    image->move(at);
    return image;
}

TmyPixel FromColor(TColor color)
{
    // Picture and frame colours carry no opacity, so the status line shows them opaque.
    return glimt::Opaque(TmyPixel::CreateColor(color));
}

} // namespace

// The panel last constructed and still alive, or null.
TfrmColors* frmColors()
{
    return g_frmColors;
}

// ---------------------------------------------------------------------------------------------
// Picture controls

namespace glimt {

TColorImage::TColorImage(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
}

// The control takes the picture's size, so setting a picture also sizes it.
void TColorImage::SetPicture(const QImage& picture)
{
    Picture = picture;
    resize(picture.size());
    update();
}

TColor TColorImage::PixelAt(int x, int y) const
{
    // Coordinates outside the picture read as 0.
    if (!Picture.valid(x, y))
        return 0;
    const QRgb c = Picture.pixel(x, y);
    // Packed with red in the low byte and blue in bits 16 to 23, the same layout that
    // TColorFrame::SetColor and RedrawSwatches unpack.
    return TColor(qRed(c)) | (TColor(qGreen(c)) << 8) | (TColor(qBlue(c)) << 16);
}

void TColorImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, Picture);
}

void TColorImage::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit MouseDown(event->button(), at.x(), at.y());
}

void TColorImage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    emit MouseMove(at.x(), at.y());
}

void TColorImage::mouseReleaseEvent(QMouseEvent* event)
{
    // A click counts only when the left button is released over the control, so releasing
    // elsewhere cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
}

TColorFrame::TColorFrame(QWidget* parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    setAutoFillBackground(true);
    setMouseTracking(true);
    // Puts the starting m_color into the palette's Window role, which the auto-filled background
    // is painted with.
    SetColor(m_color);
}

void TColorFrame::SetColor(TColor color)
{
    m_color = color;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF)));
    setPalette(pal);
}

void TColorFrame::mousePressEvent(QMouseEvent* event)
{
    emit MouseDown(event->button());
}

void TColorFrame::mouseMoveEvent(QMouseEvent*)
{
    emit MouseMove();
}

} // namespace glimt

// ---------------------------------------------------------------------------------------------
// Creation

TfrmColors::TfrmColors(const QString& favoritesFile, QWidget* parent) : QWidget(parent)
{
    // Registered first, so frmColors already returns this panel while it is being built.
    g_frmColors = this;
    setObjectName(QStringLiteral("frmColors"));
    setWindowTitle(QStringLiteral("Colors"));
    setMinimumSize(kPanel);
    // The fixed policy keeps the panel at its size hint, and the minimum keeps room for the
    // designed picture area.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setMouseTracking(true);
    CreateControls();
    // Fore, previous and back colours all start as TmyPixel::Create(), the same value the
    // transparent strip sets.
    m_foreColor = PrevForeColor = m_backColor = TmyPixel::Create();
    // The marker must be placed before drawing, because DrawForeColor fills the cell that the
    // marker's position selects.
    SetFavoriteIndex(0);
    RedrawSwatches();
    // Loaded after the swatches are drawn, which paints the selected favourite with the fore
    // colour: the cells keep the colours of the file until a fore colour is shown.
    m_storedFavorites = glimt::LoadFavoritesFile(favoritesFile);
    Image5->SetPicture(m_storedFavorites);
    // The sliders and edits get the fore colour first, and the HSB sliders are then derived from
    // the RGB ones.
    ShowForeColorValues();
    UpdateHSBFromRGB();
}

TfrmColors::~TfrmColors()
{
    // Clears the tools window's paint colours when the tool engine is that window.
    if (auto* tools = dynamic_cast<TfrmTools*>(glimt::ToolEngine()))
        tools->SetPaintColors(nullptr);
    // Only a global still pointing here is cleared, so a panel registered later is kept.
    if (g_frmColors == this)
        g_frmColors = nullptr;
}

void TfrmColors::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // A fixed-size area for the pictures, placed by hand; the buttons and sliders below it are
    // placed by layouts.
    auto* pictures = new QWidget(this);
    pictures->setFixedSize(kPictures);
    pictures->setMouseTracking(true);
    layout->addWidget(pictures);

    Image4 = MakeImage(pictures, "Image4", "Background Color", kBackSwatch);
    Image3 = MakeImage(pictures, "Image3", "Foreground Color", kForeSwatch);
    // Both swatches start as black 44 x 40 pictures, which DrawForeColor and DrawBackColor later
    // paint into.
    QImage swatch(kSwatch, QImage::Format_RGB32);
    swatch.fill(Qt::black);
    Image3->SetPicture(swatch);
    Image4->SetPicture(swatch);
    connect(Image3, &TColorImage::Click, this, &TfrmColors::Image3Click);
    connect(Image4, &TColorImage::Click, this, &TfrmColors::Image4Click);
    // Hovering a swatch reports its whole colour with opacity, unlike the other pictures, which
    // report opaque colours.
    connect(Image3, &TColorImage::MouseMove, this, [this] { ShowColorStatus(m_foreColor); });
    connect(Image4, &TColorImage::MouseMove, this, [this] { ShowColorStatus(m_backColor); });

    btnResetColor = MakeButton(pictures, "btnResetColor", "R", "Reset");
    btnTwistColor = MakeButton(pictures, "btnTwistColor", "<>", "Change");
    // The reset button sits below the fore swatch and the swap button to its right.
    btnResetColor->setGeometry(8, 54, 18, 18);
    btnTwistColor->setGeometry(56, 8, 18, 18);
    btnResetColor->setIcon(glimt::ButtonGlyph("resetcolors"));
    btnTwistColor->setIcon(glimt::ButtonGlyph("swapcolors"));
    for (QToolButton* b : {btnResetColor, btnTwistColor})
        b->setIconSize(QSize(14, 14));
    connect(btnResetColor, &QToolButton::clicked, this, &TfrmColors::btnResetColorClick);
    connect(btnTwistColor, &QToolButton::clicked, this, &TfrmColors::btnTwistColorClick);

    Image5 = MakeImage(pictures, "Image5", "Favorite Colors", kFavorites);
    // Panel9 is the marker frame over the selected favourite cell; its position holds the selected
    // index, as GetFavoriteIndex reads it back.
    Panel9 = new TColorFrame(pictures);
    Panel9->setObjectName(QStringLiteral("Panel9"));
    Panel9->resize(16, 16);
    connect(Image5, &TColorImage::MouseDown, this, &TfrmColors::Image5MouseDown);
    connect(Panel9, &TColorFrame::MouseDown, this, &TfrmColors::Panel9MouseDown);

    Image1 = MakeImage(pictures, "Image1", nullptr, kSpectrum);
    Image1->SetPicture(glimt::SpectrumPicture());
    connect(Image1, &TColorImage::MouseDown, this, &TfrmColors::Image1MouseDown);

    // Image6 takes the spectrum's place and, like the 14 x 14 Panel8, starts hidden.
    Image6 = MakeImage(pictures, "Image6", nullptr, kSpectrum);
    Image6->hide();
    Panel8 = new TColorFrame(pictures);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    Panel8->resize(14, 14);
    Panel8->hide();
    connect(Image6, &TColorImage::MouseDown, this, &TfrmColors::Image6MouseDown);

    // Moving over these pictures and frames reports the colour under the mouse as opaque.
    for (TColorImage* image : {Image1, Image5, Image6})
        connect(image, &TColorImage::MouseMove, this, [this, image](int x, int y) {
            ShowColorStatus(FromColor(image->PixelAt(x, y)));
        });
    for (TColorFrame* frame : {Panel8, Panel9})
        connect(frame, &TColorFrame::MouseMove, this, [this, frame] { ShowColorStatus(FromColor(frame->Color())); });

    Image2 = MakeImage(pictures, "Image2", "Transparent", kStrip);
    // The strip's pixels are not set here; RedrawSwatches fills them with the checkerboard.
    Image2->SetPicture(QImage(159, 14, QImage::Format_RGB32));
    ApplyPickerCursor();
    connect(Image2, &TColorImage::MouseDown, this, [this](Qt::MouseButton button, int, int) { Image2MouseDown(button); });
    // The transparent strip reports TmyPixel::Create(), the value a click on it sets.
    connect(Image2, &TColorImage::MouseMove, this, [this] { ShowColorStatus(TmyPixel::Create()); });

    btnRGB = MakeButton(this, "btnRGB", "RGB", "RGB");
    btnHSB = MakeButton(this, "btnHSB", "HSB", "HSB");
    for (QToolButton* b : {btnRGB, btnHSB})
        b->setCheckable(true);
    // Checkable auto-exclusive buttons with the same parent act as a radio pair: checking one
    // unchecks the other.
    btnRGB->setAutoExclusive(true);
    btnHSB->setAutoExclusive(true);
    btnRGB->setChecked(true);
    connect(btnRGB, &QToolButton::clicked, this, &TfrmColors::btnRGBClick);
    connect(btnHSB, &QToolButton::clicked, this, &TfrmColors::btnHSBClick);
    btnLoadPal = MakeButton(this, "btnLoadPal", "Load", "Load Palette");
    btnSavePal = MakeButton(this, "btnSavePal", "Save", "Save Palette");
    btnLoadPal->hide();
    btnSavePal->hide();
    connect(btnLoadPal, &QToolButton::clicked, this, &TfrmColors::btnLoadPalClick);
    connect(btnSavePal, &QToolButton::clicked, this, &TfrmColors::btnSavePalClick);
    // The slider modes at the left, the palette's buttons at the right; the panel keeps room
    // for those while they are hidden, so that it does not change its width with the image.
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(3, 2, 4, 0);
    buttons->setSpacing(1);
    for (QToolButton* b : {btnRGB, btnHSB, btnLoadPal, btnSavePal}) {
        // A minimum size also raises TWordButton's hint, which expands to it, so a short word
        // still gets at least this size.
        b->setMinimumSize(b == btnRGB || b == btnHSB ? QSize(34, 18) : QSize(30, 18));
        QSizePolicy policy = b->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        b->setSizePolicy(policy);
    }
    buttons->addWidget(btnRGB);
    buttons->addWidget(btnHSB);
    buttons->addStretch(1);
    buttons->addWidget(btnLoadPal);
    buttons->addWidget(btnSavePal);
    layout->addLayout(buttons);

    // The red, green, blue and opacity rows; the HSB group covers the first three and the
    // opacity row lies below both.
    auto* sliders = new QWidget(this);
    QGridLayout* rgb = SliderGrid(sliders);
    rgb->setContentsMargins(3, 6, 3, 0);
    // Panel4 holds the hue, saturation and brightness rows and lies over the red, green and blue
    // rows (3 rows by 2 columns); its filled background hides them while it is shown.
    Panel4 = new QWidget(sliders);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setAutoFillBackground(true);
    QGridLayout* hsb = SliderGrid(Panel4);
    hsb->setContentsMargins(0, 0, 0, 0);
    Panel4->hide();
    // Rows 0 to 3 go into the RGB grid at rows 0 to 3, rows 4 to 6 into Panel4's grid at rows 0 to
    // 2; saturation (5) thus lies on row 1, over green.
    for (int i = 0; i < 7; ++i) {
        const TSliderInfo& s = kSliders[i];
        QWidget* parent = i >= kHue ? Panel4 : sliders;
        auto* scroll = new TmyScroll(parent);
        scroll->setObjectName(QString::fromLatin1(s.scroll));
        scroll->setToolTip(QString::fromLatin1(s.hint));
        scroll->setProperty(glimt::kTranslatedHint, true);
        scroll->Min = 0;
        scroll->Max = s.max;
        scroll->setFixedHeight(12);
        scroll->setMinimumWidth(100);
        scroll->SetPicture(SliderPicture(i));
        auto* edit = new glimt::TNumberEdit(QString::fromLatin1(s.text), parent, 3, 30);
        edit->setObjectName(QString::fromLatin1(s.edit));
        edit->setFrame(false);
        // The panel screens each edit's keys and clicks in eventFilter.
        edit->installEventFilter(this);
        QGridLayout* grid = i >= kHue ? hsb : rgb;
        const int row = i >= kHue ? i - kHue : i;
        grid->addWidget(scroll, row, 0);
        grid->addWidget(edit, row, 1);
        ScrollBars[std::size_t(i)] = scroll;
        Edits[std::size_t(i)] = edit;
        connect(scroll, &TmyScroll::OnChange, this, [this, i] { ScrollBarChange(i); });
        connect(edit, &QLineEdit::textChanged, this, [this, i] { EditChange(i); });
        // Colour sliders bracket a drag: the press notes the colour before it, and the release
        // passes old and new colour to ReplacePaletteColor; opacity drags do neither.
        if (i != kOpacity) {
            connect(scroll, &TmyScroll::OnMouseDown, this, [this] { PrevForeColor = m_foreColor; });
            connect(scroll, &TmyScroll::OnMouseUp, this, [this] { ReplacePaletteColor(PrevForeColor, m_foreColor); });
        }
    }
    rgb->addWidget(Panel4, 0, 0, 3, 2);
    layout->addWidget(sliders);
    layout->addStretch(1);
    // Moved to the top of the stacking order, so no picture created after them covers them.
    Image3->raise();
    Panel9->raise();
    Panel8->raise();
}

// ---------------------------------------------------------------------------------------------
// Sliders and edits

void TfrmColors::ShowForeColorValues()
{
    // With EditsLive false, ScrollBarChange does not rebuild the fore colour from half-set sliders
    // while the four values go in one by one.
    EditsLive = false;
    const int values[4] = {m_foreColor.R, m_foreColor.G, m_foreColor.B, m_foreColor.A};
    for (int i = 0; i < 4; ++i) {
        ScrollBars[std::size_t(i)]->SetPosition(values[i]);
        Edits[std::size_t(i)]->setText(QString::number(values[i]));
    }
    EditsLive = true;
}

void TfrmColors::ScrollBarChange(int i)
{
    TmyScroll* scroll = ScrollBars[std::size_t(i)];
    QLineEdit* edit = Edits[std::size_t(i)];
    const QString position = QString::number(scroll->Position());
    // HSB sliders only copy their value into the edit and, when it changed, set the RGB sliders;
    // an edit that already shows the value, as after EditChange, skips the conversion.
    if (i >= kHue) {
        if (edit->text() != position) {
            edit->setText(position);
            UpdateRGBFromHSB();
        }
        return;
    }
    if (!EditsLive)
        return;
    // Opacity changes leave hue, saturation and brightness alone, since those come only from red,
    // green and blue.
    ForeColorFromSliders();
    if (i != kOpacity)
        UpdateHSBFromRGB();
    if (edit->text() != position)
        edit->setText(position);
}

void TfrmColors::ForeColorFromSliders()
{
    m_foreColor.R = std::uint8_t(ScrollBars[0]->Position());
    m_foreColor.G = std::uint8_t(ScrollBars[1]->Position());
    m_foreColor.B = std::uint8_t(ScrollBars[2]->Position());
    // With the opacity slider hidden, a fully transparent colour stays so and any other becomes
    // opaque: A = 128 becomes 255, A = 0 stays 0.
    if (!ScrollBars[kOpacity]->isHidden())
        m_foreColor.A = std::uint8_t(ScrollBars[kOpacity]->Position());
    else if (m_foreColor.A != 0)
        m_foreColor.A = 255;
    DrawForeColor();
}

void TfrmColors::UpdateRGBFromHSB()
{
    // A re-entry guard: setting the RGB sliders here may lead back to UpdateHSBFromRGB, which must
    // not overwrite the HSB sliders in use.
    if (!HsbSync)
        return;
    HsbSync = false;
    std::int32_t r = 0, g = 0, b = 0;
    TmyPainter::HSVToRGB(ScrollBars[4]->Position(), ScrollBars[5]->Position(), ScrollBars[6]->Position(), r, g, b);
    ScrollBars[0]->SetPosition(r);
    ScrollBars[1]->SetPosition(g);
    ScrollBars[2]->SetPosition(b);
    HsbSync = true;
}

void TfrmColors::UpdateHSBFromRGB()
{
    if (!HsbSync)
        return;
    HsbSync = false;
    std::int32_t h = 0, s = 0, v = 0;
    TmyPainter::RGBToHSV(float(ScrollBars[0]->Position()), float(ScrollBars[1]->Position()),
                         float(ScrollBars[2]->Position()), h, s, v);
    ScrollBars[4]->SetPosition(h);
    ScrollBars[5]->SetPosition(s);
    ScrollBars[6]->SetPosition(v);
    HsbSync = true;
}

void TfrmColors::EditChange(int i)
{
    QLineEdit* edit = Edits[std::size_t(i)];
    TmyScroll* scroll = ScrollBars[std::size_t(i)];
    // The text is replaced by what ClampEditText keeps for this slider's maximum; only an
    // unchanged text goes on to set the slider.
    const QString text = glimt::ClampEditText(edit->text(), scroll->Max);
    if (text != edit->text()) {
        edit->setText(text); // comes back here with the kept text
        return;
    }
    const int value = text.toInt();
    // Equal values stop here, which ends the round trip when the slider's own change wrote this
    // text.
    if (value == scroll->Position())
        return;
    scroll->SetPosition(value);
    if (i >= kHue)
        UpdateRGBFromHSB();
}

bool TfrmColors::eventFilter(QObject* watched, QEvent* event)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    // Only the panel's own number edits are screened; any other object gets the default handling.
    if (!edit || std::find(Edits.begin(), Edits.end(), edit) == Edits.end())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Each key press notes the colour before the edit, and the release passes old and new
        // colour to ReplacePaletteColor.
        PrevForeColor = m_foreColor;
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab, Backtab and Delete pass through.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Delete)
            break;
        // Only digits and backspace are typed; keys without text (arrows, Home) still move.
        const QString t = key->text();
        if (!t.isEmpty() && t != QStringLiteral("\b") && !(t.size() == 1 && t[0].isDigit() && t[0].unicode() < 128))
            return true;
        break;
    }
    case QEvent::KeyRelease: ReplacePaletteColor(PrevForeColor, m_foreColor); break;
    case QEvent::MouseButtonRelease: {
        // The edit handles the release first, and the whole number is then selected so that typing
        // replaces it.
        const bool handled = QWidget::eventFilter(watched, event);
        edit->selectAll();
        return handled;
    }
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmColors::btnRGBClick()
{
    Panel4->hide();
}

void TfrmColors::btnHSBClick()
{
    Panel4->show();
    // Raised because it shares the grid with the RGB sliders it must cover.
    Panel4->raise();
}

// ---------------------------------------------------------------------------------------------
// Swatches

void TfrmColors::DrawForeColor()
{
    // The fore colour shows in four places: the selected favourite cell, both marker frames, and
    // the fore swatch drawn with the checkerboard from the options.
    const TColor rgb = m_foreColor.GetColor();
    glimt::FillFavoriteCell(Image5->Picture, GetFavoriteIndex(), rgb);
    Image5->update();
    Panel9->SetColor(rgb);
    Panel8->SetColor(rgb);
    glimt::DrawSwatch(Image3->Picture, m_foreColor, glimt::Checkerboard::FromOptions());
    Image3->update();
}

void TfrmColors::DrawBackColor()
{
    glimt::DrawSwatch(Image4->Picture, m_backColor, glimt::Checkerboard::FromOptions());
    Image4->update();
}

void TfrmColors::RedrawSwatches()
{
    DrawForeColor();
    DrawBackColor();
    const glimt::Checkerboard board = glimt::Checkerboard::FromOptions();
    // Fills the strip with the checkerboard, unpacking each TColor with red in the low byte.
    QImage& strip = Image2->Picture;
    for (int y = 0; y < strip.height(); ++y)
        for (int x = 0; x < strip.width(); ++x) {
            const TColor c = board.ColorAt(x, y);
            strip.setPixel(x, y, qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)));
        }
    Image2->update();
}

const QImage& TfrmColors::FavoritesPicture() const
{
    return Image5->Picture;
}

bool TfrmColors::FavoritesChanged() const
{
    // Compared pixel by pixel with the copy taken at loading or at the last FavoritesStored, so a
    // fore colour painted into the selected cell counts as a change.
    return Image5->Picture != m_storedFavorites;
}

void TfrmColors::FavoritesStored()
{
    m_storedFavorites = Image5->Picture;
}

int TfrmColors::GetFavoriteIndex() const
{
    // The inverse of SetFavoriteIndex: the marker sits 2 pixels left of and above its cell, so
    // adding 2 gives the cell's offset; a marker at (3 * cell - 2, cell - 2) gives row 1, column
    // 3, index kFavoriteColumns + 3.
    return ((Panel9->y() - Image5->y() + 2) / glimt::kFavoriteCell) * glimt::kFavoriteColumns
           + (Panel9->x() - Image5->x() + 2) / glimt::kFavoriteCell;
}

void TfrmColors::SetFavoriteIndex(int i)
{
    // A stored position outside the grid (a hand-edited settings file) selects the first cell.
    if (i < 0 || i >= glimt::kFavoriteColumns * glimt::kFavoriteRows)
        i = 0;
    Panel9->move(Image5->x() + (i % glimt::kFavoriteColumns) * glimt::kFavoriteCell - 2,
                 Image5->y() + (i / glimt::kFavoriteColumns) * glimt::kFavoriteCell - 2);
}

// ---------------------------------------------------------------------------------------------
// Direct choices

void TfrmColors::ForeColorsShown()
{
    // Repaints first, then sets the slider positions, then derives HSB from the new RGB sliders.
    DrawForeColor();
    ShowForeColorValues();
    UpdateHSBFromRGB();
}

void TfrmColors::SetForeFromChoice(TColor color)
{
    // A transparent fore colour becomes opaque when a colour is chosen; a partly transparent one
    // keeps its opacity.
    if (m_foreColor.A == 0)
        m_foreColor.A = 255;
    m_foreColor.SetColor(color);
    ForeColorsShown();
}

void TfrmColors::SetBackFromChoice(TColor color)
{
    // The back colour takes the opacity slider's value, with 0 turned into 255.
    const int opacity = ScrollBars[kOpacity]->Position();
    m_backColor.A = std::uint8_t(opacity == 0 ? 255 : opacity);
    m_backColor.SetColor(color);
    DrawBackColor();
}

void TfrmColors::Image1MouseDown(Qt::MouseButton button, int x, int y)
{
    if (button == Qt::LeftButton)
        SetForeFromChoice(Image1->PixelAt(x, y));
    else
        SetBackFromChoice(Image1->PixelAt(x, y));
}

void TfrmColors::Image5MouseDown(Qt::MouseButton button, int x, int y)
{
    const TColor color = Image5->PixelAt(x, y);
    if (button != Qt::LeftButton) {
        SetBackFromChoice(color);
        return;
    }
    // The cell clicked: row y / kFavoriteCell times the column count, plus column x /
    // kFavoriteCell.
    SetFavoriteIndex((y / glimt::kFavoriteCell) * glimt::kFavoriteColumns + x / glimt::kFavoriteCell);
    Panel9->SetColor(color);
    SetForeFromChoice(color);
}

void TfrmColors::Panel9MouseDown(Qt::MouseButton button)
{
    // Only a right click acts: the marker's colour becomes the back colour with the opacity
    // slider's value, which here is used even when it is 0.
    if (button != Qt::RightButton)
        return;
    m_backColor.SetColor(Panel9->Color());
    m_backColor.A = std::uint8_t(ScrollBars[kOpacity]->Position());
    DrawBackColor();
}

void TfrmColors::Image2MouseDown(Qt::MouseButton button)
{
    if (button == Qt::LeftButton) {
        // A left click makes the fore colour TmyPixel::Create() and clears the palette highlight
        // with -1.
        m_foreColor = TmyPixel::Create();
        ForeColorsShown();
        HighlightPaletteIndex(-1);
    } else {
        m_backColor = TmyPixel::Create();
        DrawBackColor();
    }
}

void TfrmColors::Image3Click()
{
    TColor color = m_foreColor.GetColor();
    // Cancelling the colour dialog changes nothing.
    if (!glimt::UserDialogs().ChooseColor(color))
        return;
    PrevForeColor = m_foreColor;
    SetForeFromChoice(color);
    ReplacePaletteColor(PrevForeColor, m_foreColor);
}

void TfrmColors::Image4Click()
{
    TColor color = m_backColor.GetColor();
    if (!glimt::UserDialogs().ChooseColor(color))
        return;
    SetBackFromChoice(color);
    // A paletted image can only be painted with its palette's colours.
    if (const TmyImagePal* image = PalettedImage()) {
        // The chosen back colour is replaced by the palette's nearest colour, made opaque.
        m_backColor = glimt::Opaque(image->Palette->NearestColor(m_backColor));
        DrawBackColor();
    }
}

void TfrmColors::ResetColors()
{
    // Fore becomes opaque black and back TmyPixel::Create(); the back swatch is left for the
    // caller to repaint.
    m_foreColor = TmyPixel::CreateRGBA(0, 0, 0, 255);
    m_backColor = TmyPixel::Create();
    ShowForeColorValues();
}

void TfrmColors::btnResetColorClick()
{
    PrevForeColor = m_foreColor;
    ResetColors();
    DrawBackColor();
    ForeColorsShown();
    ReplacePaletteColor(PrevForeColor, m_foreColor);
}

void TfrmColors::btnTwistColorClick()
{
    // Swaps whole pixels, opacity included.
    std::swap(m_foreColor, m_backColor);
    // The palette selection follows the colour, so that a later edit rewrites its entry and
    // not the one the other colour came from.
    if (const TmyImagePal* image = PalettedImage())
        HighlightPaletteIndex(image->Palette->IndexOf(m_foreColor));
    DrawBackColor();
    ForeColorsShown();
}

void TfrmColors::ApplyPickerCursor()
{
    // The picker cursor goes over the pictures that set a colour when pressed.
    const QCursor picker = glimt::ScreenCursor(glimt::ToolCursorIndex(glimt::toolPicker));
    for (TColorImage* image : {Image1, Image6, Image2})
        image->setCursor(picker);
}

void TfrmColors::PickForeColor(const TmyPixel& color)
{
    // The picked pixel is taken as it is, with its own opacity, unlike SetForeFromChoice.
    m_foreColor = color;
    if (const TmyImagePal* image = PalettedImage())
        HighlightPaletteIndex(image->Palette->IndexOf(color));
    ForeColorsShown();
}

void TfrmColors::PickBackColor(const TmyPixel& color)
{
    m_backColor = color;
    DrawBackColor();
}

// ---------------------------------------------------------------------------------------------
// Status line and mouse moves

void TfrmColors::ShowColorStatus(const TmyPixel& color)
{
    // Status field 0; with no editor host nothing is shown.
    if (glimt::IEditorHost* host = glimt::EditorHost())
        host->SetStatusText(0, glimt::ColorStatusText(color));
}

void TfrmColors::mouseMoveEvent(QMouseEvent* event)
{
    // Moving over the panel itself clears status field 0; the pictures report their own colours
    // instead.
    if (glimt::IEditorHost* host = glimt::EditorHost())
        host->SetStatusText(0, QString());
    QWidget::mouseMoveEvent(event);
}
