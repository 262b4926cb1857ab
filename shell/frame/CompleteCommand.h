// The text of the frame's "終了" command (33097): while the first selected
// task is open and behind what its plan expects by today, ending it also
// raises its progress to the expected value, and the command says so.
#pragma once

#include <string>

class CVornDoc;

namespace frame {

// "予定 (n) まで終了" with the expected value n of the first selected task
// when it has progress figures, has not ended and its expected value
// exceeds its value; "終了" otherwise (also without a document).
std::wstring CompleteCommandText(CVornDoc* doc);

} // namespace frame
