// The .ac reader on any bytes: it reads them or refuses them with one line
// naming the file, and what it reads saves and reads back to the same text.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string path = fuzz::write_input("input.ac", data, size);
    std::string error;
    ac_object *root = read_ac_file(path, &error);
    if (!root) {
        fuzz::check(error.compare(0, path.size(), path) == 0 && error.find('\n') == std::string::npos,
                    "the error does not start with the file name or is not one line: " + error);
        return 0;
    }
    // Saved and read again, a model gives the same file.
    const std::string text = ac_file_text(root);
    host_delete_model(root);
    const std::string again_path = fuzz::write_input(
        "again.ac", reinterpret_cast<const uint8_t *>(text.data()), text.size());
    ac_object *again = read_ac_file(again_path, &error);
    fuzz::check(again != nullptr, "a saved model does not read back: " + error);
    fuzz::check(ac_file_text(again) == text, "a saved model reads back different");
    host_delete_model(again);
    return 0;
}
