/*
 * Builds the brightness and contrast effect dialog: two bars from -100 to 100 whose changes
 * refresh the preview, and an operation that passes both positions to the brightness/contrast
 * adjustment.
 */
#include "editor/formBrightness.h"

#include "editor/advancedtrackbar.h"
#include "engine/myadjustments.h"

#include <QGridLayout>

TfrmBrightness::TfrmBrightness(QWidget* parent)
    : TEffectDialog(parent, "frmBrightness", QStringLiteral("Brightness/Contrast"),
                    QStringLiteral("Adjust brightness and contrast"), false)
{
    auto* grid = new QGridLayout(Body());
    TrackBar1 = AddTrackBar(grid, 0, "TrackBar1", QStringLiteral("Brightness"), -100, 100, 0, [this] { TrackBar1Change(); });
    // The contrast bar shares the brightness bar's handler, since either change only asks for a
    // new preview.
    TrackBar2 = AddTrackBar(grid, 1, "TrackBar2", QStringLiteral("Contrast"), -100, 100, 0, [this] { TrackBar1Change(); });
}

void TfrmBrightness::Operation(TmyImagePal& image)
{
    TmyAdjustments::AdjustBrightnessContrast(image, TrackBar1->Position(), TrackBar2->Position(), false);
}

void TfrmBrightness::Shown()
{
    TrackBar1->SetPosition(0);
    TrackBar2->SetPosition(0);
}
