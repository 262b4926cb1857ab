// The bulk attachment transfers behind the main frame's commands: every
// attachment of the selected tasks and of what lies visibly below them.
#pragma once

namespace VornApp {

// For each selected task (while nothing is selected, the file the title
// names), followed by the tasks below it that the tree shows
// (the children of open nodes, recursively; a closed folder itself is
// included, its contents are not): every task outside the recycle bin that
// has attachments gets the forced upload (`upload`) or the forced,
// overwriting download of all its attachments. Results show only in the
// transfer log. Nothing without a document.
void TransferSelectedAttachments(bool upload);

} // namespace VornApp
