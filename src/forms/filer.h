// The failures of reading a window description and of finding a resource.
#pragma once

#include "data/sysutils.h"

namespace forms {

using Exception = data::Exception;

QUORVER_EXCEPTION_CLASS(EStreamError, Exception);
QUORVER_EXCEPTION_CLASS(EFilerError, EStreamError);
QUORVER_EXCEPTION_CLASS(EReadError, EFilerError);
QUORVER_EXCEPTION_CLASS(EClassNotFound, EFilerError);
QUORVER_EXCEPTION_CLASS(EResNotFound, Exception);

}  // namespace forms
