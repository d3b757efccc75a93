// Reading stored property values into the framework's types.
#pragma once

#include <string>

#include "data/classes.h"
#include "forms/graphics.h"

namespace forms::propvalues {

bool AsInt(const data::PropValue& v, int& out);
bool AsBool(const data::PropValue& v, bool& out);
bool AsString(const data::PropValue& v, std::string& out);
bool AsIdent(const data::PropValue& v, std::string& out);
bool AsSet(const data::PropValue& v, std::vector<std::string>& out);
// A colour as a number or a colour name (clBtnFace).
bool AsColor(const data::PropValue& v, TColor& out);
// One part of a stored font: Name, Height, Size, Color, Charset, Style.
bool SetFontProperty(TFont& font, const std::string& part, const data::PropValue& v);

}  // namespace forms::propvalues
