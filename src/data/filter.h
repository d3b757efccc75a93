// Filter expressions: a field name, a comparison and a constant ("status=1"). The text is
// read as data only; nothing of it is ever executed or pasted into a query.
#pragma once

#include <string>

#include "engine/engine.h"

namespace data {

class TDataSet;

struct ParsedFilter {
    enum class ConstantKind { Number, Text };
    std::string fieldName;
    std::string op;  // "=", "<>", "<", ">", "<=", ">="
    ConstantKind kind = ConstantKind::Number;
    std::string constant;  // the number's text, or the text without its quotes
};

// Reads the expression; EDatabaseError "Error in filter expression" when it is not one
// comparison. Names may be bare (letters, digits, "_") or in brackets: [a name].
// Text constants are in single quotes, a doubled quote standing for one.
ParsedFilter ParseFilter(const std::string& expression);

// Checks the parsed expression against the dataset's fields and turns the constant into a
// value of the field's type, with the messages of a failed comparison:
// "Field '%s' not found" (with the dataset's name), "Type mismatch in expression",
// "Constant is not correct type %s", or the date and time conversion errors.
engine::FilterExpr CompileFilter(const std::string& expression, const TDataSet& dataSet);

}  // namespace data
