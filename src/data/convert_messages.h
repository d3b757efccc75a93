// The texts of failed conversions and field writes. The "%s" and "%g" are filled with
// data::Format in the order given beside each.
#pragma once

namespace data::msg {

// EConvertError (typed text)
inline constexpr const char* InvalidDate = "'%s' is not a valid date";
inline constexpr const char* InvalidTime = "'%s' is not a valid time";
inline constexpr const char* InvalidDateTime = "'%s' is not a valid date and time";
inline constexpr const char* InvalidSQLTimeStamp = "Could not parse SQL TimeStamp string";

// EDatabaseError
inline constexpr const char* InvalidInteger =
    "'%s' is not a valid integer value for field '%s'";  // text, field
inline constexpr const char* OutOfRange =
    "%g is not a valid value for field '%s'. The allowed range is %g to %g";  // value, field,
                                                                              // lowest, highest
inline constexpr const char* InvalidFloat =
    "'%s' is not a valid floating point value for field '%s'";  // text, field
inline constexpr const char* InvalidBoolean =
    "'%s' is not a valid boolean value for field '%s'";                            // text, field
inline constexpr const char* FieldAccess = "Cannot access field '%s' as type %s";  // field, type
inline constexpr const char* FieldReadOnly = "Field '%s' cannot be modified";      // field
inline constexpr const char* FieldRequired = "Field '%s' must have a value";       // field
inline constexpr const char* NotEditing = "Dataset not in edit or insert mode";
inline constexpr const char* FieldNoDataSet = "Field '%s' has no dataset";  // field
inline constexpr const char* BCDOverflow = "BCD overflow";

}  // namespace data::msg
