// One search of the task list: the text and its six option bytes. Passed by
// address with UM_FIND; the frame keeps the last one, the views search with
// it, the panes build them for task links.
#pragma once

#include <cstdint>
#include <string>

struct FindRequest {
    std::wstring text;
    uint8_t whole_text = 0;
    uint8_t names = 1;
    uint8_t comments = 1;
    uint8_t user_columns = 1;
    uint8_t open_folder = 1;
    uint8_t empty_text = 0;
};
