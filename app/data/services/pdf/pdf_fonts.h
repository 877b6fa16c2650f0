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

// Registers every bundled PDF face now. Adding an application font rebuilds the toolkit's font database,
// which the views' loaded fonts do not survive, so the program does it once at start, beside its own fonts.
void registerPdfFonts();

}  // namespace halvex::pdf
