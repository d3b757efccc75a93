// Reads the desktop's regional settings into the data layer's formats.
#pragma once

#include <QLocale>

#include "data/sysutils.h"

namespace forms {

// The formats of a locale: separators, currency forms, the short date format in the data
// layer's tokens ("m/d/yy" when the locale gives none) and the long time format.
data::TFormatSettings FormatSettingsFromLocale(const QLocale& locale);

// Fills data::FormatSettings() from the locale; run at start and when the desktop
// announces a change of its settings.
void LoadFormatSettings(const QLocale& locale);
void LoadFormatSettings();  // the system locale

}  // namespace forms
