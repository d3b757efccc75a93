#include "data/sysutils.h"

namespace data {

Exception::Exception(std::string message) : message_(std::move(message)) {}

}  // namespace data
