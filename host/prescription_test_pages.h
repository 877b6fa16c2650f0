#pragma once

#include "data/entities/db/base_entity.h"

#include <QImage>
#include <QString>

#include <vector>

namespace halvex::host::test {

// One text of a drawn prescription: its top-left corner as fractions of the page, its pixel size as a share
// of the page's height.
struct PrescriptionText {
    QString text;
    double x = 0;
    double y = 0;
    double size = 0.022;
    int weight = 400;
};

// A synthetic prescription: what is printed where, and the fields a reader should find on it.
struct PrescriptionTestPage {
    QString name;  // the file name in testdata/prescriptions, without ".png"
    std::vector<PrescriptionText> texts;
    bool mirrored = false;
    Json expected;
};

// A statutory form, a private prescription, an accident-insurance form and a mirror-image scan.
const std::vector<PrescriptionTestPage>& prescriptionTestPages();
// The page drawn in the bundled Roboto, black on white, 1600 × 1131 pixels, in grey levels.
QImage drawPrescriptionPage(const PrescriptionTestPage& page);

}  // namespace halvex::host::test
