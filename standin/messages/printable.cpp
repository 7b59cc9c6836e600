// Outside text made fit for a message (standin.h), by the project's one
// rule (common/printable.h).
#include "standin/standin.h"

#include "common/printable.h"

std::string printable(std::string_view text, size_t limit)
{
    const size_t shown_bytes = text.size() < limit ? text.size() : limit;
    std::string shown(PRINTABLE_ROOM(shown_bytes), '\0');
    shown.resize(printable_text(text.data(), text.size(), limit, &shown[0], shown.size()));
    return shown;
}
