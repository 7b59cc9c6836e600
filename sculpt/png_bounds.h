// What a PNG file may cost to read: its chunks walked and its pixel data
// inflated into no more room than its header declares, before a decoder
// sees it, so that a small file cannot make a huge one (a "zlib bomb"
// inflates a megabyte into a gigabyte) nor hide bytes after its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Whether `bytes` (a whole PNG file, its signature checked by the caller)
// is a run of whole chunks from its header to its end chunk and nothing
// after, whose image data is one zlib stream that inflates to exactly the
// rows its header declares.  On failure sets `why` to what is wrong, as a
// clause ("it has data after its end chunk").
bool png_within_declared_size(const std::vector<uint8_t> &bytes, std::string *why);
