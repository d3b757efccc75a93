// The delete confirmation box: "Confirm", question-mark icon, "Delete record?", OK and Cancel.
#pragma once

namespace controls {

// true only for OK; Escape and closing the box count as Cancel.
bool ConfirmDelete();

}  // namespace controls
