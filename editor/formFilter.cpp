/*
 * A custom convolution dialog with 25 weight boxes in a 5 x 5 grid, plus divisor and offset boxes.
 * Picking a sample loads a preset kernel into the boxes, and editing a weight writes the weights'
 * sum into the divisor box. Test filters the preview and OK commits, both only after every box
 * parses as an integer. A key filter on all 27 boxes lets through only digits, minus and
 * non-printing keys.
 */
#include "editor/formFilter.h"

#include "editor/UserDialogs.h"
#include "engine/Errors.h"
#include "engine/Settings.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The sample list: its texts and the preset entries they load ("Shake" and "Shake Less" are
// stored the other way round).
struct TSample {
    const char* text;
    int entry;
};
// The combo lists these in order, so an item index is also an index here; entry -1 loads nothing.
constexpr TSample kSamples[] = {
    {"None", -1},
    {"Emboss Color", 0},
    {"Emboss Light", 1},
    {"Emboss Medium", 2},
    {"Emboss Dark", 3},
    {"Blur", 4},
    {"Blur Soft", 5},
    {"Blur More", 6},
    {"Motion Blur", 7},
    {"Sharpen", 8},
    {"Sharpen More", 9},
    {"Sharpen Less", 10},
    {"Sharpen Directional", 11},
    {"Find Edges (Vertical)", 12},
    {"Find Edges (Horizontal)", 13},
    {"Enhance Edges", 14},
    {"Detect Edges", 15},
    {"Edges Strong", 16},
    {"Edges Weak", 17},
    {"Contour", 18},
    {"Average", 19},
    {"Glow", 20},
    {"Waggle", 21},
    {"Pattern", 22},
    {"Paint Dark", 23},
    {"Paint Bright", 24},
    {"Shake", 26},
    {"Shake Less", 25},
    {"Pale", 27},
    {"Scene", 28},
};

} // namespace

TfrmFilter::TfrmFilter(QWidget* parent)
    : TEffectDialog(parent, "frmFilter", QStringLiteral("Custom Filter"), QStringLiteral("Create custom filter"), true)
{
    lblCaption->setText(QStringLiteral("Custom Filer"));
    auto* layout = new QHBoxLayout(Body());
    auto* weights = new QGridLayout;
    weights->setSpacing(2);
    // Boxes 0 to 24 are weights at row i / 5 and column i % 5, 25 the divisor and 26 the offset.
    // Centre weight 12 and divisor 1 start out as 1 and the rest as 0; only weight boxes trigger
    // the divisor sum.
    for (int i = 0; i < 27; ++i) {
        auto* edit = new QLineEdit(i == 12 || i == 25 ? QStringLiteral("1") : QStringLiteral("0"), Body());
        edit->setObjectName(QStringLiteral("Edit") + QString::number(i + 1));
        edit->setFixedWidth(44);
        edit->setAlignment(Qt::AlignRight);
        edit->installEventFilter(this);
        Edits[std::size_t(i)] = edit;
        if (i < 25) {
            weights->addWidget(edit, i / 5, i % 5);
            connect(edit, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
        }
    }
    layout->addLayout(weights);

    auto* side = new QGridLayout;
    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromLatin1(text), Body());
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    side->addWidget(label("Label1", "Divided by:"), 0, 0);
    side->addWidget(Edits[25], 0, 1);
    side->addWidget(label("Label2", "Offset:"), 1, 0);
    side->addWidget(Edits[26], 1, 1);
    side->addWidget(label("Label3", "Samples"), 2, 0, 1, 2);
    cmbSample = new QComboBox(Body());
    cmbSample->setObjectName(QStringLiteral("cmbSample"));
    for (const TSample& s : kSamples)
        cmbSample->addItem(QString::fromLatin1(s.text));
    side->addWidget(cmbSample, 3, 0, 1, 2);
    btnReset = new QPushButton(QStringLiteral("Reset"), Body());
    btnReset->setObjectName(QStringLiteral("btnReset"));
    // The buttons are not auto-default, so Enter in a box does not press Reset or Test.
    btnReset->setAutoDefault(false);
    btnTest = new QPushButton(QStringLiteral("Test"), Body());
    btnTest->setObjectName(QStringLiteral("btnTest"));
    btnTest->setAutoDefault(false);
    side->addWidget(btnReset, 4, 0);
    side->addWidget(btnTest, 4, 1);
    layout->addLayout(side);

    connect(cmbSample, &QComboBox::currentIndexChanged, this, [this] { cmbSampleChange(); });
    connect(btnReset, &QPushButton::clicked, this, [this] { btnResetClick(); });
    connect(btnTest, &QPushButton::clicked, this, [this] { btnTestClick(); });
}

int TfrmFilter::SampleEntry(int item)
{
    // An index outside the table, such as -1 for no selection, maps to no preset.
    return item >= 0 && item < int(std::size(kSamples)) ? kSamples[item].entry : -1;
}

void TfrmFilter::SetFilterEdits(const TFilterKernel& kernel)
{
    // Each weight's setText fires Edit1Change, which writes the running sum into the divisor box.
    for (int i = 0; i < 25; ++i)
        Edits[std::size_t(i)]->setText(QString::number(kernel.Weights[std::size_t(i)]));
    // Written last, so that the kernel's own divisor stands and not the sum of its weights.
    Edits[25]->setText(QString::number(kernel.Divisor));
    Edits[26]->setText(QString::number(kernel.Offset));
}

TFilterKernel TfrmFilter::GetFilterKernel() const
{
    TFilterKernel kernel;
    std::array<std::int32_t, 27> values{};
    for (std::size_t i = 0; i < Edits.size(); ++i) {
        const QString text = Edits[i]->text();
        bool ok = false;
        const int v = text.toInt(&ok);
        // An empty box or a lone "-" also fails here, and the whole read is aborted.
        if (!ok)
            throw glimt::Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
        values[i] = v;
    }
    std::copy(values.begin(), values.begin() + 25, kernel.Weights.begin());
    kernel.Divisor = values[25];
    kernel.Offset = values[26];
    return kernel;
}

bool TfrmFilter::ReadKernel(TFilterKernel& kernel) const
{
    try {
        kernel = GetFilterKernel();
        return true;
    } catch (const glimt::Error& e) {
        // The parse error is shown to the user and the caller gets false.
        glimt::UserDialogs().Error(e.Text());
        return false;
    }
}

void TfrmFilter::Edit1Change()
{
    auto* edit = qobject_cast<QLineEdit*>(sender());
    // A box that is empty or holds only "-" is a half-typed entry, so the divisor is left alone.
    if (edit && (edit->text().isEmpty() || edit->text() == QLatin1String("-")))
        return;
    std::int64_t sum = 0;
    for (int i = 0; i < 25; ++i) {
        bool ok = false;
        const int v = Edits[std::size_t(i)]->text().toInt(&ok);
        if (!ok)
            return; // another box holds no number yet: the divisor waits
        sum += v;
    }
    // Example: 25 weights of 1 write 25, and an identity kernel writes 1.
    Edits[25]->setText(QString::number(sum));
}

void TfrmFilter::cmbSampleChange()
{
    const int entry = SampleEntry(cmbSample->currentIndex());
    if (entry >= 0)
        SetFilterEdits(FilterPresets[std::size_t(entry)]);
}

void TfrmFilter::btnResetClick()
{
    TFilterKernel identity;
    // The default kernel with centre weight 1; the blocker keeps the None selection from calling
    // cmbSampleChange.
    identity.Weights[12] = 1;
    SetFilterEdits(identity);
    const QSignalBlocker block(cmbSample);
    cmbSample->setCurrentIndex(0);
}

void TfrmFilter::btnTestClick()
{
    TFilterKernel kernel;
    // Nothing happens without a source image or when a box fails to parse.
    if (!Source || !ReadKernel(kernel))
        return;
    const bool onAlpha = Options().FilterOnAlpha;
    PreviewOperation([&](TmyImagePal& image) { TmyFilter::ApplyFilterKernel(image, kernel, onAlpha); });
}

void TfrmFilter::btnOKClick()
{
    TFilterKernel kernel;
    if (!ReadKernel(kernel))
        return;
    const bool onAlpha = Options().FilterOnAlpha;
    Commit([&](TmyImagePal& image) { TmyFilter::ApplyFilterKernel(image, kernel, onAlpha); });
    emit FilterApplied();
}

void TfrmFilter::Operation(TmyImagePal& image)
{
    // Unlike Test and OK, it calls GetFilterKernel directly, so a box without an integer raises
    // glimt::Error from here.
    TmyFilter::ApplyFilterKernel(image, GetFilterKernel(), Options().FilterOnAlpha);
}

void TfrmFilter::Shown()
{
    // Each showing resets the sample list to None without loading a preset; the boxes keep their
    // values.
    const QSignalBlocker block(cmbSample);
    cmbSample->setCurrentIndex(0);
}

void TfrmFilter::FirstPreview()
{
    // Only Test filters the preview: until then it shows the image unfiltered, as OK's
    // palette rule leaves it.
    PreviewOperation([](TmyImagePal&) {});
}

bool TfrmFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Printable keys other than digits and minus are swallowed. Minus is allowed at any place, so
    // text such as "1-2" can still fail to parse later.
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched)) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (!text.isEmpty() && text.at(0).isPrint()) {
            const QChar c = text.at(0);
            if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('-'))
                return true;
        }
    }
    return TEffectDialog::eventFilter(watched, event);
}
