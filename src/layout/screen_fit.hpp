#pragma once

namespace veltrane {

// The scale of the form's layout (as gtk-xft-dpi: dots per inch × 1024) on a screen of
// `screen_width` logical pixels, for a form `form_width` twips wide. On a screen narrower than
// about one and a half forms at the standard text size (a phone's, held either way), the form
// takes the screen's whole width, or more where the desktop's text size asks for more; on any
// other screen, and where the width is not known (0), the text size alone sets it.
int FittedXftDpi(int text_xft_dpi, int screen_width, int form_width);

// Whether a screen of that size is a phone's: its shorter side narrower than about one and a
// half forms at the standard text size, whichever way it is held (AppStream measures a display's
// length on its shorter side too). False where the size is not known (0).
bool IsPhoneScreen(int screen_width, int screen_height, int form_width);

}  // namespace veltrane
