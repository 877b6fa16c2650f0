#pragma once

#include "data/services/pdf/pdf_layout.h"

namespace halvex::pdf {

// The faces bundled for PDF documents (registered on first use from the program's resources and embedded
// into every PDF that uses them). A face whose file cannot be registered is replaced by Helvetica.
FontFace robotoRegular();
FontFace robotoBold();
FontFace robotoItalic();
FontFace montserratRegular();
FontFace newsreaderMedium();
FontFace notoSansRegular();
FontFace notoSansBold();

// The face the writer falls back to.
FontFace helvetica();

}  // namespace halvex::pdf
