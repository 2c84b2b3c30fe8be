/*
 * Provides the Preferences dialog and a colour combo box. The dialog covers the transparency
 * checker and grid look, the answers to the palette and paste questions, a set of option check
 * boxes and the desktop file association. The constructor builds the four tabs. Each
 * program-driven show reloads every control from TOptions through FormShow. The size, grid and
 * colour controls redraw a 48x48 checker sample as they change, using the local CellSize. OK first
 * works out whether the look changed, then writes every control back into TOptions, writes the
 * association settings, and finally hands the change flag to ApplyLook. TColorBox keeps one
 * selected TColor and puts any colour missing from its named list into its Custom row.
 */
#include "shell/formOptions.h"

#include "editor/DialogParts.h"
#include "editor/FormBuilder.h"
#include "editor/UserDialogs.h"
#include "engine/Errors.h"
#include "engine/Settings.h"
#include "engine/language.h"
#include "shell/formMain.h"
#include "shell/registryeditor.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace glimt {

namespace {

// TColor keeps red in the lowest byte, then green, then blue, so 0x0000FF becomes QColor(255, 0,
// 0), matching the Red entry below.
QColor ToQColor(TColor c)
{
    return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

// Reverses ToQColor and drops alpha, so QColor(0, 128, 0) gives 0x008000 with the top byte zero.
TColor FromQColor(const QColor& c)
{
    return TColor(c.red()) | (TColor(c.green()) << 8) | (TColor(c.blue()) << 16);
}

// A grid choice: the RGB of its two checker colours. A -1 in color2's first component marks a row
// with no picture, either Custom or a separator.
struct GridPreset {
    const char* caption;
    int color2[3];
    int color1[3];
};

// Rows 1 and 6 are blank separators; row 0 keeps the custom colours.
const GridPreset GridPresets[kGridPresetCount] = {
    {"Custom", {-1}, {-1}},
    {"", {-1}, {-1}},
    {"Extra Light", {239, 239, 239}, {255, 255, 255}},
    {"Light", {189, 189, 189}, {231, 231, 231}},
    {"Medium", {82, 82, 82}, {156, 156, 156}},
    {"Dark", {33, 33, 33}, {82, 82, 82}},
    {"", {-1}, {-1}},
    {"Red", {255, 206, 206}, {255, 255, 255}},
    {"Orange", {255, 222, 189}, {255, 255, 255}},
    {"Green", {206, 231, 206}, {255, 255, 255}},
    {"Blue", {206, 231, 255}, {255, 255, 255}},
    {"Purple", {231, 206, 255}, {255, 255, 255}},
};

// A colour offered by name in TColorBox, in the same byte order ToQColor reads.
struct NamedColor {
    const char* name;
    TColor color;
};

// The standard colours, then the extended ones.
const NamedColor NamedColors[] = {
    {"Black", 0x000000},       {"Maroon", 0x000080}, {"Green", 0x008000},    {"Olive", 0x008080},
    {"Navy", 0x800000},        {"Purple", 0x800080}, {"Teal", 0x808000},     {"Gray", 0x808080},
    {"Silver", 0xC0C0C0},      {"Red", 0x0000FF},    {"Lime", 0x00FF00},     {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},        {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},    {"White", 0xFFFFFF},
    {"Money Green", 0xC0DCC0}, {"Sky Blue", 0xF0CAA6}, {"Cream", 0xF0FBFF},  {"Medium Gray", 0xA4A0A0},
};

// A 16x12 swatch filled with the colour and outlined in black, so that white and light colours
// stand out against the list.
QIcon Swatch(TColor color)
{
    QPixmap pixmap(16, 12);
    pixmap.fill(ToQColor(color));
    QPainter p(&pixmap);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 15, 11);
    return QIcon(pixmap);
}

} // namespace

// Returns a null image for rows out of range and for rows whose color2 starts with -1. Otherwise
// it returns a 16x16 checker of 4-pixel squares: at (2,2), 0+0 is even and gives color2; at (6,2),
// 1+0 is odd and gives color1. cmbGridChange reads those two pixels back.
QImage GridPresetPicture(int row)
{
    if (row < 0 || row >= kGridPresetCount || GridPresets[row].color2[0] < 0)
        return QImage();
    const GridPreset& g = GridPresets[row];
    QImage picture(16, 16, QImage::Format_RGB32);
    const QColor c2(g.color2[0], g.color2[1], g.color2[2]);
    const QColor c1(g.color1[0], g.color1[1], g.color1[2]);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            picture.setPixelColor(x, y, (x / 4 + y / 4) % 2 == 0 ? c2 : c1);
    return picture;
}

// The picture is filled with color1, then color2 squares are painted on alternating cells. Even
// cell rows start at x 0 and odd ones at x cell, stepping 2*cell; with cell 8, row y 8 paints from
// x 8, 24 and 40. A cell of zero or less returns a plain color1 picture, and the y loop could
// never advance with such a step.
void DrawCheckerSample(QImage& picture, int cell, TColor color1, TColor color2)
{
    picture.fill(ToQColor(color1));
    if (cell <= 0)
        return;
    QPainter p(&picture);
    const QColor c2 = ToQColor(color2);
    for (int y = 0; y < picture.height(); y += cell) {
        for (int x = (y / cell) % 2 == 0 ? 0 : cell; x < picture.width(); x += 2 * cell)
            p.fillRect(x, y, cell, cell, c2);
    }
}

// True when any stored look value differs from the given one. The style is narrowed to a byte
// first, just as OK stores it. The preview colour and grid row play no part.
bool LookChanged(const TOptions& o, int cell, TColor color1, TColor color2, TColor gridColor, int gridStyle)
{
    return !(o.BKSize == cell && o.Color1 == color1 && o.Color2 == color2 && o.GridColor == gridColor &&
             o.GridStyle == std::uint8_t(gridStyle));
}

// Row 0 is the Custom row, with placeholder data 0; the named colours follow. PickCustom defaults
// to the standard colour dialog opened at the current colour, and it can be replaced. Only
// activated, meaning user choices, leads to Changed; programmatic selection stays silent.
TColorBox::TColorBox(QWidget* parent)
    : QComboBox(parent)
{
    addItem(Swatch(0), QStringLiteral("Custom..."), QVariant::fromValue(0u));
    m_customRow = 0;
    for (const NamedColor& c : NamedColors)
        addItem(Swatch(c.color), QString::fromLatin1(c.name), QVariant::fromValue(unsigned(c.color)));
    PickCustom = [this](TColor start) -> std::optional<TColor> {
        const QColor c = QColorDialog::getColor(ToQColor(start), this);
        if (!c.isValid())
            return std::nullopt;
        return FromQColor(c);
    };
    connect(this, &QComboBox::activated, this, &TColorBox::ItemActivated);
    SetSelected(0);
}

// The colour is masked to 24 bits, and the named rows are searched with the Custom row skipped. So
// 0x000000 selects Black even though Custom's data is also 0. A colour with no named match, such
// as 0x123456, is stored in the Custom row with its own swatch, and that row is selected.
void TColorBox::SetSelected(TColor color)
{
    m_selected = color & 0xFFFFFF;
    for (int i = 0; i < count(); ++i) {
        if (i != m_customRow && itemData(i).toUInt() == m_selected) {
            setCurrentIndex(i);
            return;
        }
    }
    setItemData(m_customRow, QVariant::fromValue(unsigned(m_selected)));
    setItemIcon(m_customRow, Swatch(m_selected));
    setCurrentIndex(m_customRow);
}

// Choosing Custom asks PickCustom, starting from the current colour. A cancel or an empty
// PickCustom reselects the previous colour and emits nothing. A picked colour that matches a named
// entry lands on that entry. Any other row just takes its stored colour. Changed follows each
// accepted choice.
void TColorBox::ItemActivated(int index)
{
    if (index == m_customRow) {
        const std::optional<TColor> picked = PickCustom ? PickCustom(m_selected) : std::nullopt;
        if (!picked) {
            SetSelected(m_selected);
            return;
        }
        SetSelected(*picked);
    } else {
        m_selected = itemData(index).toUInt();
    }
    emit Changed();
}

} // namespace glimt

namespace {

// Creates a T under the parent and gives it an object name.
template <class T>
T* MakeControl(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The page is created without a parent and belongs to the tab widget once it is added as a tab.
QWidget* Page(QTabWidget* tabs, const char* name, const QString& caption)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    tabs->addTab(page, caption);
    return page;
}

// A colour box at least as wide as designed, and as wide as its longest entry.
glimt::TColorBox* MakeColorBox(QWidget* parent, const char* name)
{
    // The 122-pixel minimum holds even when every entry is shorter. AdjustToContents widens the
    // box for the longest name.
    auto* box = MakeControl<glimt::TColorBox>(parent, name);
    box->setMinimumWidth(122);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// One answer of a question: the radio button made into `button`, its name and text.
struct TAnswer {
    // A reference to the dialog's pointer member, so QuestionGroup fills in the dialog's own
    // field.
    QRadioButton*& button;
    const char* name;
    const char* text;
};

// A group of one question: its label, then its answers set in below it.
QGroupBox* QuestionGroup(QWidget* page, const char* name, const QString& title, const char* labelName,
                         const QString& question, std::initializer_list<TAnswer> answers)
{
    auto* group = glimt::Make<QGroupBox>(page, name, title);
    auto* layout = new QVBoxLayout(group);
    layout->setSpacing(2);
    layout->addWidget(glimt::Make<QLabel>(group, labelName, question));
    // Each answer's radio button is assigned through its reference and set 10 pixels in from the
    // question.
    for (const TAnswer& a : answers) {
        a.button = glimt::Make<QRadioButton>(group, a.name, QString::fromLatin1(a.text));
        auto* row = new QHBoxLayout;
        row->addSpacing(10);
        row->addWidget(a.button);
        layout->addLayout(row);
    }
    return group;
}

} // namespace

using glimt::Make;

// ProgramPath is the running executable, which the association settings point at. The values are
// not loaded here: FormShow loads them on each show.
TfrmOptions::TfrmOptions(QWidget* parent)
    : QDialog(parent)
    , ProgramPath(QCoreApplication::applicationFilePath())
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(QStringLiteral("Preferences"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    glimt::TDialogHeader header;
    header.Create(this, QStringLiteral("Preferences"), QStringLiteral("Change preferences"), 393);
    Image4 = header.Image4;
    QVBoxLayout* layout = glimt::MakeDialogLayout(this, &header, QSize(393, 361));
    layout->setContentsMargins(6, 6, 6, 8);

    // This tab widget holds all four pages, and FormShow always reopens it on the first page.
    Actions = MakeControl<QTabWidget>(this, "Actions");
    Actions->setMinimumSize(381, 266);
    layout->addWidget(Actions, 1);

    // Transparency and grid.
    QWidget* page = Page(Actions, "tsGrid", QStringLiteral("Transparency/Grid"));
    auto* pageLayout = new QVBoxLayout(page);
    auto* grpTransparency = Make<QGroupBox>(page, "grpTransparency", QStringLiteral(" Transparency "));
    auto* transparency = new QGridLayout(grpTransparency);
    transparency->addWidget(Make<QLabel>(grpTransparency, "lblSize", QStringLiteral("Grid Size")), 0, 0);
    cmbSize = MakeControl<QComboBox>(grpTransparency, "cmbSize");
    cmbSize->setMinimumWidth(130);
    // Rows 0, 1 and 2 stand for cells of 4, 8 and 16 pixels (see cmbSizeChange).
    cmbSize->addItems({QStringLiteral("Small"), QStringLiteral("Medium"), QStringLiteral("Large")});
    transparency->addWidget(cmbSize, 0, 1);
    transparency->addWidget(Make<QLabel>(grpTransparency, "lblGrid", QStringLiteral("Grid Color")), 1, 0);
    cmbGrid = MakeControl<QComboBox>(grpTransparency, "cmbGrid");
    cmbGrid->setMinimumWidth(130);
    cmbGrid->setMaxVisibleItems(12);
    // ImageList1 gets one entry per row, null for Custom and the separators, so ImageList1.at(row)
    // matches the combo row that cmbGridChange reads.
    for (int row = 0; row < glimt::kGridPresetCount; ++row) {
        ImageList1.append(glimt::GridPresetPicture(row));
        const QString caption = QString::fromLatin1(glimt::GridPresets[row].caption);
        if (ImageList1.last().isNull())
            cmbGrid->addItem(caption);
        else
            cmbGrid->addItem(QIcon(QPixmap::fromImage(ImageList1.last())), caption);
    }
    transparency->addWidget(cmbGrid, 1, 1);
    transparency->addWidget(Make<QLabel>(grpTransparency, "lblCustom", QStringLiteral("Custom Colors")), 2, 0);
    cbColor2 = MakeColorBox(grpTransparency, "cbColor2");
    cbColor1 = MakeColorBox(grpTransparency, "cbColor1");
    // The two custom colour boxes stay disabled until the Custom row is chosen.
    cbColor1->setEnabled(false);
    cbColor2->setEnabled(false);
    transparency->addWidget(cbColor2, 2, 1);
    transparency->addWidget(cbColor1, 2, 2);
    auto* sampleFrame = MakeControl<QFrame>(grpTransparency, "Bevel1");
    sampleFrame->setFrameShape(QFrame::Box);
    sampleFrame->setFixedSize(52, 52);
    Image1 = MakeControl<QLabel>(sampleFrame, "Image1");
    Image1->setGeometry(2, 2, 48, 48);
    // The sample matches the 48x48 label it is shown in.
    SamplePicture = QImage(48, 48, QImage::Format_RGB32);
    // The sample spans the first two grid rows in column 2.
    transparency->addWidget(sampleFrame, 0, 2, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    transparency->setColumnStretch(3, 1);
    pageLayout->addWidget(grpTransparency);

    auto* grpGrid = Make<QGroupBox>(page, "grpGrid", QStringLiteral(" Grid "));
    auto* grid = new QHBoxLayout(grpGrid);
    grid->addWidget(Make<QLabel>(grpGrid, "lblStyle", QStringLiteral("Style")));
    cmbStyle = MakeControl<QComboBox>(grpGrid, "cmbStyle");
    cmbStyle->setMinimumWidth(120);
    cmbStyle->addItems({QStringLiteral("Solid"), QStringLiteral("Dashed Lines"), QStringLiteral("Dots")});
    grid->addWidget(cmbStyle);
    grid->addStretch(1);
    grid->addWidget(Make<QLabel>(grpGrid, "lblGridColor", QStringLiteral("Color")));
    cbGridColor = MakeColorBox(grpGrid, "cbGridColor");
    grid->addWidget(cbGridColor);
    pageLayout->addWidget(grpGrid);

    auto* grpColors = Make<QGroupBox>(page, "grpColors", QStringLiteral(" Colors "));
    auto* colors = new QHBoxLayout(grpColors);
    colors->addWidget(Make<QLabel>(grpColors, "lblPreviewColor", QStringLiteral("Preview Background Color")));
    colors->addStretch(1);
    cbPreviewColor = MakeColorBox(grpColors, "cbPreviewColor");
    colors->addWidget(cbPreviewColor);
    pageLayout->addWidget(grpColors);
    pageLayout->addStretch(1);

    // Answers to the two questions.
    page = Page(Actions, "tsActions", QStringLiteral("Actions"));
    pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(QuestionGroup(page, "grpPalette", QStringLiteral(" Palette  "), "lblPalette",
        QStringLiteral("If the palette is about to be changed:"),
        {{rbChange, "rbChange", "Change the palette (Better image quality)"},
         {rbNotChange, "rbNotChange", "Don't change the palette"},
         {rbPalPrompt, "rbPalPrompt", "Prompt for action"}}));
    pageLayout->addWidget(QuestionGroup(page, "grpPaste", QStringLiteral(" Paste / Import "), "lblPaste",
        QStringLiteral("If the pasted or imported  image is larger than the canvas:"),
        {{rbResize, "rbResize", "Resize the image"}, {rbCrop, "rbCrop", "Crop the image"},
         {rbPastePrompt, "rbPastePrompt", "Prompt for action"}}));
    pageLayout->addStretch(1);

    page = Page(Actions, "tsOptions", QStringLiteral("Options"));
    pageLayout = new QVBoxLayout(page);
    pageLayout->setSpacing(4);
    // The display order of the check boxes. boxNames below must stay the same length and order,
    // because index i pairs a pointer with its name.
    const std::pair<QCheckBox**, const char*> boxes[] = {
        {&cbCompress, "Compress 256x256 images for Windows Vista"},
        {&cbSmooth, "Smooth edge of brush"},
        {&cbAlpha, "Use filter on alpha channel"},
        {&cbRatio, "Keep aspect ratio when importing from images"},
        {&cbClipbrd, "Empty the clipboard when exiting"},
        {&cbExportAlpha, "Export transparency information when exporting to image"},
        {&cbTransparent, "Preserve the transparency of the selection"},
        {&cbDragAndDrop, "Selection can be dragged between windows"},
        {&cbIcon, "Create empty icon at startup"},
    };
    const char* const boxNames[] = {"cbCompress", "cbSmooth",      "cbAlpha",       "cbRatio", "cbClipbrd",
                                    "cbExportAlpha", "cbTransparent", "cbDragAndDrop", "cbIcon"};
    for (std::size_t i = 0; i < std::size(boxes); ++i) {
        *boxes[i].first = Make<QCheckBox>(page, boxNames[i], QString::fromLatin1(boxes[i].second));
        pageLayout->addWidget(*boxes[i].first);
    }
    pageLayout->addStretch(1);
    // This box is hidden, yet FormShow and OK still load and store its option through OptionBoxes.
    cbIcon->setVisible(false);

    page = Page(Actions, "tsAssociation", QStringLiteral("Association"));
    pageLayout = new QVBoxLayout(page);
    cbAssoc = Make<QCheckBox>(page, "cbAssoc", QStringLiteral("Associate .ICO files with Glimt"));
    cbContext = Make<QCheckBox>(page, "cbContext", QStringLiteral("Offer Glimt in the file manager's Open With menu for every file"));
    pageLayout->addWidget(cbAssoc);
    pageLayout->addWidget(cbContext);
    pageLayout->addStretch(1);

    btnOK = glimt::MakeDialogButton(this, "btnOK", QStringLiteral("OK"));
    btnCancel = glimt::MakeDialogButton(this, "btnCancel", QStringLiteral("Cancel"));
    btnOK->setDefault(true);
    glimt::AddButtonRow(layout, {btnOK, btnCancel});

    // The default ApplyLook hands the change flag to the main window's ApplyPreferences, and only
    // while a main window exists.
    ApplyLook = [](bool RedrawAll) {
        if (TfrmMain* main = frmMain())
            main->ApplyPreferences(RedrawAll);
    };
    // Only activated is connected, so programmatic index changes in FormShow do not redraw or copy
    // preset colours.
    connect(cmbSize, &QComboBox::activated, this, &TfrmOptions::cmbSizeChange);
    connect(cmbGrid, &QComboBox::activated, this, &TfrmOptions::cmbGridChange);
    connect(cbColor1, &glimt::TColorBox::Changed, this, &TfrmOptions::DrawCheckerSample);
    connect(cbColor2, &glimt::TColorBox::Changed, this, &TfrmOptions::DrawCheckerSample);
    connect(btnOK, &QPushButton::clicked, this, &TfrmOptions::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmOptions::btnCancelClick);
    // The dialog sees Enter before the focused control (key preview).
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

// Pairs each check box with its bool member of TOptions, so FormShow and OK walk one list. cbIcon
// comes before cbDragAndDrop here, unlike on the page.
QList<std::pair<QCheckBox*, bool TOptions::*>> TfrmOptions::OptionBoxes() const
{
    // In the order OK writes them.
    return {{cbCompress, &TOptions::Compress},           {cbSmooth, &TOptions::SmoothEdges},
            {cbAlpha, &TOptions::FilterOnAlpha},         {cbRatio, &TOptions::KeepAspectRatio},
            {cbClipbrd, &TOptions::ClearClipboard},      {cbExportAlpha, &TOptions::ExportAlpha},
            {cbTransparent, &TOptions::TransparentSelection}, {cbIcon, &TOptions::NewIcon},
            {cbDragAndDrop, &TOptions::AllowDragAndDrop}};
}

// Gives the index of the first checked button, or -1 when none is checked. OK then leaves the
// stored value alone.
int TfrmOptions::CheckedValue(QRadioButton* first, QRadioButton* second, QRadioButton* third)
{
    return first->isChecked() ? 0 : second->isChecked() ? 1 : third->isChecked() ? 2 : -1;
}

// A value outside 0..2, such as 5, checks no button and leaves the group as it stood.
void TfrmOptions::CheckValue(int value, QRadioButton* first, QRadioButton* second, QRadioButton* third)
{
    if (QRadioButton* rb = value == 0 ? first : value == 1 ? second : value == 2 ? third : nullptr)
        rb->setChecked(true);
}

// Only program-driven shows, from show or exec, reload the settings. A spontaneous show from the
// window system, such as a restore, keeps the edits in progress.
void TfrmOptions::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmOptions::FormShow()
{
    const TOptions& o = Options();
    Actions->setCurrentIndex(0);
    // CellSize takes the stored size even when it is not 4, 8 or 16. The size box then keeps its
    // last row, while the sample uses the stored size.
    CellSize = o.BKSize;
    if (CellSize == 4 || CellSize == 8 || CellSize == 16)
        cmbSize->setCurrentIndex(CellSize == 4 ? 0 : CellSize == 8 ? 1 : 2);
    if (o.SelectedIndex < cmbGrid->count())
        cmbGrid->setCurrentIndex(o.SelectedIndex);
    cbColor1->SetSelected(o.Color1);
    cbColor2->SetSelected(o.Color2);
    if (o.GridStyle < cmbStyle->count())
        cmbStyle->setCurrentIndex(o.GridStyle);
    cbGridColor->SetSelected(o.GridColor);
    cbPreviewColor->SetSelected(o.PrevColor);
    CheckValue(o.PaletteAction, rbChange, rbNotChange, rbPalPrompt);
    CheckValue(o.ClipboardAction, rbResize, rbCrop, rbPastePrompt);
    for (const auto& [box, field] : OptionBoxes())
        box->setChecked(o.*field);
    // Without the ICO key both association boxes are disabled but still show the current state,
    // and OK writes neither of them.
    const bool writable = glimt::HasIcoKey();
    cbAssoc->setEnabled(writable);
    cbContext->setEnabled(writable);
    cbAssoc->setChecked(glimt::IsIcoAssociated());
    cbContext->setChecked(glimt::IsContextMenuSet(ProgramPath));
    // The sample is drawn once at the end, after all colour boxes are set silently.
    DrawCheckerSample();
}

void TfrmOptions::cmbSizeChange()
{
    const int row = cmbSize->currentIndex();
    // Row 0 gives 4, row 1 gives 8, and any other row gives 16.
    CellSize = std::uint8_t(row == 0 ? 4 : row == 1 ? 8 : 16);
    DrawCheckerSample();
}

void TfrmOptions::cmbGridChange()
{
    // The custom colour boxes are usable only on row 0.
    cbColor2->setEnabled(cmbGrid->currentIndex() == 0);
    cbColor1->setEnabled(cmbGrid->currentIndex() == 0);
    // A separator row moves on to the next row: 1 becomes 2 (Extra Light) and 6 becomes 7 (Red).
    if (cmbGrid->currentIndex() == 1 || cmbGrid->currentIndex() == 6)
        cmbGrid->setCurrentIndex(cmbGrid->currentIndex() + 1);
    const int row = cmbGrid->currentIndex();
    // On Custom the colours already in the boxes stay, and the sample is not redrawn.
    if (row == 0)
        return;
    const QImage& picture = ImageList1.at(row);
    // The colours are read back from the preset picture: pixel (2,2) is color2 and (6,2) is
    // color1. For Light that gives 0xBDBDBD and 0xE7E7E7.
    cbColor2->SetSelected(glimt::FromQColor(picture.pixelColor(2, 2)));
    cbColor1->SetSelected(glimt::FromQColor(picture.pixelColor(6, 2)));
    // SetSelected emits nothing, so the sample is redrawn here.
    DrawCheckerSample();
}

void TfrmOptions::DrawCheckerSample()
{
    // The sample uses the dialog's CellSize, with color1 as the ground and color2 as the painted
    // squares.
    glimt::DrawCheckerSample(SamplePicture, CellSize, cbColor1->Selected(), cbColor2->Selected());
    Image1->setPixmap(QPixmap::fromImage(SamplePicture));
}

void TfrmOptions::btnOKClick()
{
    TOptions& o = Options();
    // The change flag must be taken before the fields below overwrite the stored values; otherwise
    // it would always be false.
    const bool changed = glimt::LookChanged(o, CellSize, cbColor1->Selected(), cbColor2->Selected(),
                                            cbGridColor->Selected(), cmbStyle->currentIndex());
    o.BKSize = CellSize;
    o.SelectedIndex = std::uint8_t(cmbGrid->currentIndex());
    o.Color1 = cbColor1->Selected();
    o.Color2 = cbColor2->Selected();
    o.GridStyle = std::uint8_t(cmbStyle->currentIndex());
    o.GridColor = cbGridColor->Selected();
    o.PrevColor = cbPreviewColor->Selected();
    // A -1 from a group with nothing checked keeps the stored answer.
    if (const int v = CheckedValue(rbChange, rbNotChange, rbPalPrompt); v >= 0)
        o.PaletteAction = std::uint8_t(v);
    if (const int v = CheckedValue(rbResize, rbCrop, rbPastePrompt); v >= 0)
        o.ClipboardAction = std::uint8_t(v);
    for (const auto& [box, field] : OptionBoxes())
        o.*field = box->isChecked();
    // The desktop's files are written at once. What cannot be written is told in one box, with
    // the system's reasons; the rest still applies. A change whose files are written but not
    // confirmed on the disk is done, and told apart as a warning.
    QStringList failures;
    QStringList unflushed;
    // Runs one desktop change. A FileNotFlushed text goes to the warnings; any other glimt::Error
    // text goes to the failures; other exceptions are not caught.
    const auto write = [&failures, &unflushed](const std::function<void()>& change) {
        try {
            change();
        } catch (const glimt::FileNotFlushed& e) {
            unflushed.append(e.Text());
        } catch (const glimt::Error& e) {
            failures.append(e.Text());
        }
    };
    // Only enabled boxes are written, so without the ICO key the association is left untouched.
    if (cbAssoc->isEnabled())
        write([&] { glimt::SetIcoAssociation(ProgramPath, cbAssoc->isChecked()); });
    if (cbContext->isEnabled())
        write([&] { glimt::SetContextMenu(ProgramPath, cbContext->isChecked()); });
    // All failures are shown in one error box, under a heading line.
    if (!failures.isEmpty())
        glimt::UserDialogs().Error(glimt::Msg("msgAssocFailed", "The file associations could not be changed:")
                                   + QLatin1Char('\n') + failures.join(QLatin1Char('\n')));
    if (!unflushed.isEmpty())
        glimt::UserDialogs().Warning(unflushed.join(QLatin1Char('\n')));
    // The look is applied after the association messages, with the flag from before the fields
    // were written.
    if (ApplyLook)
        ApplyLook(changed);
    accept();
}

void TfrmOptions::btnCancelClick()
{
    reject();
}

// Return or Enter in any child watched from construction clicks OK and is consumed. Every other
// event gets the default handling.
bool TfrmOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnOK->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
